// sound_synth: renders a sound recipe (JSON: instruments, notes, envelopes, filters, echo)
// into a 16-bit WAV file, or an Ogg Vorbis file when the output ends in ".ogg". Used by the
// build to make the game's music and effects. The finished sound is measured (SoundFigures)
// and held to the recipe's "require" bounds: a sound out of bounds fails the build, naming
// each figure, and leaves no file behind. Prints nothing on success unless --verbose comes
// first, which reports the figures and how smooth the join of a looped Ogg came out;
// --transpose N renders every note N semitones higher (one recipe at several pitches).

#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "OggFile.h"
#include "Recipe.h"
#include "Renderer.h"
#include "SoundFigures.h"
#include "WavFile.h"

namespace {

/// Scales the sound to the recipe's loudness, if it names one: a loop by its whole, a
/// one-shot by its loudest 100 ms.
void setLoudness(const sound_synth::Recipe& recipe, std::vector<float>& samples) {
    if (std::isnan(recipe.loudnessDb)) {
        return;
    }
    const sound_synth::Figures figures =
        sound_synth::SoundFigures::measure(samples, recipe.channels, recipe.sampleRate);
    const double measured = recipe.loop ? figures.loudnessDb : figures.loudestDb;
    if (!std::isfinite(measured)) {
        throw std::runtime_error("a silent sound cannot be set to a loudness");
    }
    const double scale = std::pow(10.0, (recipe.loudnessDb - measured) / 20);
    for (float& sample : samples) {
        sample = static_cast<float>(sample * scale);
    }
}

/// Every bound of the recipe that the figures break, one per line; empty when all hold.
std::string brokenBounds(const sound_synth::Recipe& recipe, const sound_synth::Figures& f,
                         double bytes) {
    const sound_synth::Requirements& r = recipe.require;
    const double loudness = recipe.loop ? f.loudnessDb : f.loudestDb;
    std::ostringstream out;
    const auto atMost = [&out](const char* what, double value, double bound) {
        if (!std::isnan(bound) && !(value <= bound)) {
            out << "\n  " << what << " " << value << " is above " << bound;
        }
    };
    const auto atLeast = [&out](const char* what, double value, double bound) {
        if (!std::isnan(bound) && !(value >= bound)) {
            out << "\n  " << what << " " << value << " is below " << bound;
        }
    };
    atMost("peak (dBFS)", f.peakDb, r.maxPeakDb);
    atLeast("loudness (dB)", loudness, r.minLoudnessDb);
    atMost("loudness (dB)", loudness, r.maxLoudnessDb);
    atLeast("energy share above 2 kHz", f.shareAbove2k, r.minShareAbove2k);
    atLeast("95 % roll-off (Hz)", f.rolloffHz, r.minRolloffHz);
    atMost("attack (ms)", f.attackMs, r.maxAttackMs);
    atMost("file size (bytes)", bytes, r.maxBytes);
    return out.str();
}

void report(const std::filesystem::path& output, const sound_synth::Figures& f, double bytes) {
    std::cerr << "sound_synth: " << output.filename().string() << ": peak " << f.peakDb
              << " dBFS, RMS " << f.rmsDb << " dB, loudness " << f.loudnessDb
              << " dB (loudest 100 ms " << f.loudestDb << "), above 2 kHz " << f.shareAbove2k * 100
              << " %, roll-off " << f.rolloffHz << " Hz, attack " << f.attackMs << " ms, " << bytes
              << " bytes\n";
}

}  // namespace

int main(int argc, char** argv) {
    const bool verbose = argc > 1 && std::string_view(argv[1]) == "--verbose";
    if (verbose) {
        --argc;
        ++argv;
    }
    double transpose = 0;
    if (argc > 2 && std::string_view(argv[1]) == "--transpose") {
        char* end = nullptr;
        transpose = std::strtod(argv[2], &end);
        if (end == argv[2] || *end != '\0' || !std::isfinite(transpose)) {
            std::cerr << "sound_synth: --transpose wants a number of semitones, not \"" << argv[2]
                      << "\"\n";
            return 2;
        }
        argc -= 2;
        argv += 2;
    }
    if (argc != 3) {
        std::cerr << "usage: sound_synth [--verbose] [--transpose SEMITONES] RECIPE.json "
                     "OUT.wav|OUT.ogg\n";
        return 2;
    }
    try {
        sound_synth::Recipe recipe = sound_synth::loadRecipe(argv[1]);
        recipe.transpose = transpose;
        sound_synth::Renderer renderer(recipe);
        const std::filesystem::path output = argv[2];
        std::vector<float> samples = renderer.render();
        setLoudness(recipe, samples);
        if (output.extension() == ".ogg") {
            sound_synth::writeOgg(output, samples, recipe.channels, recipe.sampleRate,
                                  recipe.oggQuality, recipe.loop, verbose);
        } else {
            sound_synth::writeWav(output, samples, recipe.channels, recipe.sampleRate);
        }
        const sound_synth::Figures figures =
            sound_synth::SoundFigures::measure(samples, recipe.channels, recipe.sampleRate);
        const double bytes = static_cast<double>(std::filesystem::file_size(output));
        if (verbose) {
            report(output, figures, bytes);
        }
        const std::string broken = brokenBounds(recipe, figures, bytes);
        if (!broken.empty()) {
            // Without its file the build tries the sound again next time instead of shipping it.
            std::filesystem::remove(output);
            std::cerr << "sound_synth: " << argv[1] << ": the sound is out of bounds:" << broken
                      << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "sound_synth: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
