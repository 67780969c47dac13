// sound_synth: renders a sound recipe (JSON: instruments, notes, envelopes, filters, echo)
// into a 16-bit WAV file. Used by the build to make the game's music and effects.

#include <exception>
#include <iostream>

#include "Recipe.h"
#include "Renderer.h"
#include "WavFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: sound_synth RECIPE.json OUT.wav\n";
        return 2;
    }
    try {
        const sound_synth::Recipe recipe = sound_synth::loadRecipe(argv[1]);
        sound_synth::Renderer renderer(recipe);
        sound_synth::writeWav(argv[2], renderer.render(), recipe.channels, recipe.sampleRate);
    } catch (const std::exception& error) {
        std::cerr << "sound_synth: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
