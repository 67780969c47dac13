#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

class AudioClip;
class MusicWorker;

/// A streamed clip's music, decoded ahead of the device into a buffer of its own, so that the
/// device's callback only copies. Decoding in the callback would tie the device's block to
/// the decoder's cost: a block small enough for an effect to start on time would wake the
/// decoder hundreds of times a second. Its MusicWorker keeps the buffer filled: a thread of
/// its own where there are threads, else the owner's frames, which call frame().
///
/// read() is for the device alone, pump() for one other thread (the worker's, else the
/// owner's); the buffer between them is a single-producer, single-consumer ring, written by
/// whoever holds the decoder's lock.
class MusicStream {
public:
    /// How much is decoded ahead, in frames: a second, many frames of a stalled main thread.
    static constexpr size_t kAheadFrames = 44100;

    /// Starts decoding `clip` (a streamed one, see AudioClip::streamed), from its start, over
    /// and over when `loop`; an error when its file cannot be opened as Ogg Vorbis.
    static Result<std::unique_ptr<MusicStream>> open(std::shared_ptr<const AudioClip> clip,
                                                     bool loop);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    /// Copies up to `frames` decoded stereo frames into `out`; how many there were.
    size_t read(int16_t* out, size_t frames);
    /// Decodes until the buffer is full or the music has ended.
    void pump();
    /// From each of the owner's frames: the worker fills the buffer here where it has no
    /// thread.
    void frame();
    /// Frames decoded and not yet read.
    size_t buffered() const;

private:
    struct Decoder;

    MusicStream(std::shared_ptr<const AudioClip> clip, std::unique_ptr<Decoder> decoder, bool loop);
    size_t space() const;
    void write(const int16_t* frames, size_t count);
    /// One step of decoding, with m_decodeLock held: writes what is pending, or decodes the
    /// next piece; false when the buffer is full or the music has ended.
    bool decodeStep();
    size_t copyOut(int16_t* out, size_t frames);

    std::shared_ptr<const AudioClip> m_clip;
    std::unique_ptr<Decoder> m_decoder;
    bool m_loop;
    bool m_ended = false;
    /// Held by whoever decodes: the worker, piece by piece, or the device when the buffer
    /// has run dry.
    std::mutex m_decodeLock;
    /// Decoded frames not yet written to the ring (a decoder gives what it has).
    std::vector<int16_t> m_pending;
    size_t m_pendingAt = 0;
    std::vector<int16_t> m_ring;
    std::atomic<size_t> m_written{0};
    std::atomic<size_t> m_read{0};
    std::atomic<bool> m_stop{false};
    /// Last, so that it stops before what it fills goes.
    std::unique_ptr<MusicWorker> m_worker;
};

}  // namespace engine
