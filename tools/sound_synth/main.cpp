// sound_synth: renders a sound recipe (JSON: instruments, notes, envelopes, filters, echo)
// into a 16-bit WAV file, or an Ogg Vorbis file when the output ends in ".ogg". Used by the
// build to make the game's music and effects. Prints nothing on success unless --verbose
// comes first, which reports how smooth the join of a looped Ogg came out.

#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "OggFile.h"
#include "Recipe.h"
#include "Renderer.h"
#include "WavFile.h"

namespace {

/// Vorbis quality of the music: high enough that the coding noise stays well under what the
/// loop's join can tolerate, still about a tenth of the WAV's size.
constexpr float kOggQuality = 0.5f;

}  // namespace

int main(int argc, char** argv) {
    const bool verbose = argc > 1 && std::string_view(argv[1]) == "--verbose";
    if (verbose) {
        --argc;
        ++argv;
    }
    if (argc != 3) {
        std::cerr << "usage: sound_synth [--verbose] RECIPE.json OUT.wav|OUT.ogg\n";
        return 2;
    }
    try {
        const sound_synth::Recipe recipe = sound_synth::loadRecipe(argv[1]);
        sound_synth::Renderer renderer(recipe);
        const std::filesystem::path output = argv[2];
        const std::vector<float> samples = renderer.render();
        if (output.extension() == ".ogg") {
            sound_synth::writeOgg(output, samples, recipe.channels, recipe.sampleRate, kOggQuality,
                                  recipe.loop, verbose);
        } else {
            sound_synth::writeWav(output, samples, recipe.channels, recipe.sampleRate);
        }
    } catch (const std::exception& error) {
        std::cerr << "sound_synth: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
