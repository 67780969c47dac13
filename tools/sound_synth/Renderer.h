#pragma once

#include <cstdint>
#include <vector>

#include "Recipe.h"

namespace sound_synth {

/// Renders a recipe to interleaved samples in -1 to 1, normalised to the recipe's peak.
class Renderer {
public:
    explicit Renderer(const Recipe& recipe);

    /// The finished sound: frames x channels interleaved.
    std::vector<float> render();

private:
    void renderNote(const Track& track, const Instrument& instrument, const Note& note);
    void renderVoice(const Instrument& instrument, double midi, double startSeconds,
                     double durationSeconds, double amplitude, double pan);
    void add(size_t frame, int channel, double value);
    void applyEcho();
    void trimTail();
    void finish(std::vector<float>& out);
    size_t frames() const { return m_mix.size() / static_cast<size_t>(m_recipe.channels); }

    const Recipe& m_recipe;
    /// Fixed at the loop's length for loops; grows to fit the longest tail otherwise.
    std::vector<double> m_mix;
    size_t m_loopFrames = 0;
    uint32_t m_noiseState = 0x12345678u;
};

}  // namespace sound_synth
