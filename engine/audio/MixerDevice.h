#pragma once

#include <string>

namespace engine {

class AudioSystem;

/// The process-wide SDL_mixer device, shared by reference count between the audio system of
/// the running App and clip decoding (SDL_mixer only decodes into an open device's format).
///
/// The device is always opened in the clip format (44.1 kHz, signed 16-bit, stereo); SDL
/// converts to whatever the hardware takes. When the configured driver cannot open, the
/// silent "dummy" driver is tried, so that decoding and the play record keep working on a
/// machine without sound.
class MixerDevice {
public:
    /// Opens the device on the first acquisition; true when a mixer is open afterwards.
    /// `preferDummy`: open the silent driver unless SDL_AUDIODRIVER names one (headless runs).
    static bool acquire(bool preferDummy);
    /// Drops one acquisition; the last one closes the device.
    static void release();
    /// Whether a mixer is open now.
    static bool isOpen();
    /// The SDL driver in use, or the empty text when closed.
    static std::string driverName();
    /// Why the device could not be opened, for messages; empty when it is open.
    static const std::string& failure();

    /// The audio system that keeps the device open for its run, or nullptr. The device is the
    /// process's one mixer, so its keeper is known here: a clip decode has the keeper open
    /// the device (with the driver its run wants) rather than opening and closing it itself.
    static AudioSystem* keeper();
    /// An audio system registers as it starts and clears itself (nullptr) as it ends.
    static void setKeeper(AudioSystem* keeper);
};

/// Holds one acquisition of the mixer device for a scope.
class ScopedMixer {
public:
    explicit ScopedMixer(bool preferDummy) : m_open(MixerDevice::acquire(preferDummy)) {}
    ~ScopedMixer() { MixerDevice::release(); }
    ScopedMixer(const ScopedMixer&) = delete;
    ScopedMixer& operator=(const ScopedMixer&) = delete;
    bool open() const { return m_open; }

private:
    bool m_open;
};

}  // namespace engine
