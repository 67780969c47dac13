#pragma once

#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sound_synth {

/// Attack, decay, sustain, release. Attack is a straight rise; decay and release are
/// exponential, the times being the time constants (the level falls to 37 % in that time).
struct Envelope {
    double attack = 0.005;
    double decay = 0.3;
    double sustain = 0.0;
    double release = 0.2;
};

/// A resonant low-pass whose cutoff opens by `envAmount` Hz at the note's start and closes
/// back to `cutoff` with the time constant `envDecay`.
struct Filter {
    bool enabled = false;
    double cutoff = 20000;
    double resonance = 0.7;
    double envAmount = 0;
    double envDecay = 0.2;
};

/// One sine partial: frequency ratio, amplitude, and how much faster than the envelope it
/// decays (bells lose their high partials first).
struct Partial {
    double ratio = 1;
    double amplitude = 1;
    double decayScale = 1;
};

/// How one note sounds.
struct Instrument {
    std::string wave = "sine";  ///< sine, triangle, saw, square, noise, or partials
    std::vector<Partial> partials;
    Envelope envelope;
    Filter filter;
    /// A second oscillator this many cents sharp (and the first as many flat), for width.
    double detuneCents = 0;
    /// With a detuned pair, how far apart they are panned (0 to 1).
    double spread = 0;
    double vibratoRate = 0;
    double vibratoCents = 0;
    /// Amount of a short noise burst at the start, for a soft click or breath.
    double click = 0;
    double clickDecay = 0.004;
    double gain = 1;
};

/// A note: start and duration in beats, MIDI pitches (a chord when several), loudness 0 to 1.
struct Note {
    double start = 0;
    double duration = 1;
    std::vector<double> pitches;
    double velocity = 0.8;
};

/// Notes on one instrument, with their own level and stereo position (-1 left to 1 right).
struct Track {
    std::string instrument;
    double gain = 1;
    double pan = 0;
    std::vector<Note> notes;
};

/// A feedback echo; delay in beats, separate left and right so the echo spreads.
struct Echo {
    bool enabled = false;
    double delayLeft = 0.75;
    double delayRight = 0.5;
    double feedback = 0.3;
    double mix = 0.25;
};

/// Bounds the finished sound must keep, checked by the synthesiser on every build (an unset
/// bound is NaN). Levels in dB as SoundFigures measures them.
struct Requirements {
    double maxPeakDb = std::numeric_limits<double>::quiet_NaN();
    double minLoudnessDb = std::numeric_limits<double>::quiet_NaN();
    double maxLoudnessDb = std::numeric_limits<double>::quiet_NaN();
    double minShareAbove2k = std::numeric_limits<double>::quiet_NaN();
    double minRolloffHz = std::numeric_limits<double>::quiet_NaN();
    double maxAttackMs = std::numeric_limits<double>::quiet_NaN();
    /// The largest file the sound may make, in bytes.
    double maxBytes = std::numeric_limits<double>::quiet_NaN();
};

/// Everything needed to render one sound file.
struct Recipe {
    int sampleRate = 44100;
    int channels = 1;
    double tempo = 120;
    /// Length in beats; for a loop exactly the file's length, otherwise the least length.
    double length = 0;
    /// Render as a seamless loop: sounds that run past the end wrap around into the start.
    bool loop = false;
    /// Peak level of the result in dBFS, unless a loudness is given.
    double peakDb = -12;
    /// When set, the result is scaled to this loudness instead (dB, K-weighted): a loop's
    /// over its whole length, a one-shot's over its loudest 100 ms. So effects and music
    /// are set against each other as a listener hears them, not by their peaks.
    double loudnessDb = std::numeric_limits<double>::quiet_NaN();
    Requirements require;
    /// Vorbis quality (-0.1 to 1, libvorbis's scale) when the output is Ogg: high enough that
    /// the coding noise stays under what the loop's join tolerates, low enough for the size.
    float oggQuality = 0.5f;
    std::map<std::string, Instrument> instruments;
    std::vector<Track> tracks;
    Echo echo;

    /// Semitones added to every note: one recipe rendered at several pitches (from the
    /// command line, not the file).
    double transpose = 0;

    double beatSeconds() const { return 60.0 / tempo; }
};

/// Reads a recipe; throws std::runtime_error naming the file and the JSON path on bad input.
Recipe loadRecipe(const std::filesystem::path& file);

/// The MIDI number of a note name ("C4" is 60, "A4" is 69; "#" and "b" alter).
double midiOfName(const std::string& name);

}  // namespace sound_synth
