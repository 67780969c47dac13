/*
 * Turns a recipe into finished samples by summing voices into one interleaved buffer of doubles
 * and then working on that buffer in place. Each pitch of a note becomes a voice, in which
 * oscillators feed an optional low-pass and the result is scaled by the envelope and panned. The
 * echo is added after the last note, and the final stage removes offset, trims and fades a
 * one-shot, and scales to the peak. A non-zero loop length makes notes and echoes wrap around;
 * zero selects the one-shot path throughout. The buffer and the noise state carry over between
 * calls and are not reset, so one object serves one render.
 */
#include "Renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sound_synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
/// Below this an envelope counts as silent (-80 dB).
constexpr double kSilent = 1e-4;
/// No single note rings longer than this, whatever its envelope says.
constexpr double kLongestNote = 12.0;

// Equal temperament around A4: 69 gives 440 Hz and 81 gives 880 Hz. Fractional pitches work too,
// so a transpose need not be whole semitones.
double frequencyOf(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

/// Removes the step of a naive saw or square at a phase wrap (polyBLEP), which keeps the
/// bright waves from aliasing into harsh, inharmonic tones.
double polyBlep(double phase, double increment) {
    // Covers the one sample just after the wrap. With an increment of 0.01, phase 0.005 gives t =
    // 0.5 and a correction of -0.25, which fades to 0 at the end of the interval.
    if (phase < increment) {
        const double t = phase / increment;
        return t + t - t * t - 1.0;
    }
    // The mirror case just before the wrap, where t runs from -1 to 0: phase 0.995 at increment
    // 0.01 gives +0.25.
    if (phase > 1.0 - increment) {
        const double t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

/// The zero-delay-feedback state-variable low-pass: stays stable while its cutoff moves.
class LowPass {
public:
    double process(double input, double cutoff, double resonance, double sampleRate) {
        // The tangent below grows without bound at half the sample rate, so the cutoff stays under
        // it. At 44100 Hz the ceiling is 19845 Hz, which the recipe's default cutoff of 20000
        // already reaches.
        const double limited = std::clamp(cutoff, 20.0, 0.45 * sampleRate);
        const double g = std::tan(std::numbers::pi * limited / sampleRate);
        // Damping is the inverse of resonance; the floor of 0.1 keeps a zero resonance from
        // dividing by zero.
        const double k = 1.0 / std::max(resonance, 0.1);
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = input - m_ic2;
        const double v1 = a1 * m_ic1 + a2 * v3;
        const double v2 = m_ic2 + a2 * m_ic1 + a3 * v3;
        // Both states must be updated after v1 and v2 are computed, since those use the values
        // left by the previous sample.
        m_ic1 = 2.0 * v1 - m_ic1;
        m_ic2 = 2.0 * v2 - m_ic2;
        return v2;
    }

private:
    // The filter's memory between samples. Each oscillator needs its own filter object, or the two
    // signals would mix in here.
    double m_ic1 = 0;
    double m_ic2 = 0;
};

/// One oscillator of a voice, keeping its phase.
class Oscillator {
public:
    // The noise state is held by reference and shared by all voices of a renderer, so successive
    // notes draw different noise while the whole render stays repeatable from the fixed seed.
    Oscillator(const Instrument& instrument, uint32_t& noise)
        : m_instrument(instrument), m_noise(noise) {}

    /// The next sample at `frequency`; `envelope` shapes the partials' own decays.
    double next(double frequency, double sampleRate, double envelope) {
        const double increment = frequency / sampleRate;
        const double phase = m_phase;
        // Accumulating phase, rather than computing it from time, keeps the wave continuous while
        // vibrato changes the frequency. Subtracting the floor keeps it in 0 to 1.
        m_phase += increment;
        m_phase -= std::floor(m_phase);
        const std::string& wave = m_instrument.wave;
        if (wave == "sine") {
            return std::sin(kTwoPi * phase);
        }
        if (wave == "triangle") {
            return 1.0 - 4.0 * std::fabs(phase - 0.5);
        }
        if (wave == "saw") {
            // At phase 0 the naive value is -1 and the correction is -1, so the sample lands on 0,
            // halfway through the jump.
            return 2.0 * phase - 1.0 - polyBlep(phase, increment);
        }
        if (wave == "square") {
            // The square also jumps in mid-cycle. Shifting the phase by half a cycle turns that
            // fall into a wrap which the same correction can smooth, with the opposite sign.
            const double half = phase + 0.5 - std::floor(phase + 0.5);
            return (phase < 0.5 ? 1.0 : -1.0) + polyBlep(phase, increment) -
                   polyBlep(half, increment);
        }
        if (wave == "noise") {
            return white();
        }
        double sum = 0;
        for (const Partial& partial : m_instrument.partials) {
            // Skips partials too near half the sample rate, which would fold back as false tones.
            // The test is made per sample, so it follows vibrato.
            if (frequency * partial.ratio < 0.45 * sampleRate) {
                // The voice multiplies by the envelope once more later, so the exponent here is
                // one less than decayScale. At level 0.5 a scale of 2 gives 0.5 here and 0.25 in
                // the end.
                sum += partial.amplitude * std::sin(kTwoPi * phase * partial.ratio) *
                       std::pow(envelope, partial.decayScale - 1.0);
            }
        }
        return sum;
    }

    double white() {
        m_noise = m_noise * 1664525u + 1013904223u;
        // Uses the upper 24 bits, as the low bits of such a generator repeat quickly. The result
        // runs from -1 up to just below 1.
        return static_cast<double>(m_noise >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    const Instrument& m_instrument;
    uint32_t& m_noise;
    double m_phase = 0;
};

/// The envelope level `t` seconds into a note released at `off` seconds.
double envelopeAt(const Envelope& e, double t, double off) {
    auto held = [&](double time) {
        if (time < e.attack) {
            return time / std::max(e.attack, 1e-6);
        }
        // Falls from 1 towards the sustain level. With decay 0.3 and sustain 0, the level 0.3 s
        // after the attack is 0.37.
        return e.sustain +
               (1.0 - e.sustain) * std::exp(-(time - e.attack) / std::max(e.decay, 1e-6));
    };
    if (t < off) {
        return held(t);
    }
    // Release starts from the level reached at `off`, so a note let go during its attack does not
    // jump: released halfway up, it fades from 0.5.
    return held(off) * std::exp(-(t - off) / std::max(e.release, 1e-6));
}

}  // namespace

Renderer::Renderer(const Recipe& recipe) : m_recipe(recipe) {
    const auto lengthFrames =
        static_cast<size_t>(std::llround(recipe.length * recipe.beatSeconds() * recipe.sampleRate));
    // A loop of 8 beats at tempo 120 and 44100 Hz has 176400 frames. A loop whose length is zero
    // is handled as a one-shot from here on.
    m_loopFrames = recipe.loop ? lengthFrames : 0;
    m_mix.assign(lengthFrames * static_cast<size_t>(recipe.channels), 0.0);
}

void Renderer::add(size_t frame, int channel, double value) {
    if (m_loopFrames > 0) {
        // In a loop of 176400 frames, frame 176500 lands on frame 100. The modulo also handles
        // tails that go round several times.
        frame %= m_loopFrames;
    } else if (frame >= frames()) {
        m_mix.resize((frame + 1) * static_cast<size_t>(m_recipe.channels), 0.0);
    }
    m_mix[frame * static_cast<size_t>(m_recipe.channels) + static_cast<size_t>(channel)] += value;
}

void Renderer::renderNote(const Track& track, const Instrument& instrument, const Note& note) {
    const double beat = m_recipe.beatSeconds();
    for (double midi : note.pitches) {
        // Each pitch of a chord is a full-level voice of its own; the sum may exceed 1, as scaling
        // comes last.
        renderVoice(instrument, midi + m_recipe.transpose, note.start * beat, note.duration * beat,
                    note.velocity * track.gain * instrument.gain, track.pan);
    }
}

void Renderer::renderVoice(const Instrument& instrument, double midi, double startSeconds,
                           double durationSeconds, double amplitude, double pan) {
    const double rate = m_recipe.sampleRate;
    const bool pair = instrument.detuneCents != 0;
    Oscillator first(instrument, m_noiseState);
    Oscillator second(instrument, m_noiseState);
    Oscillator clickNoise(instrument, m_noiseState);
    LowPass filterFirst;
    LowPass filterSecond;
    const double base = frequencyOf(midi);
    // The pair is divided and multiplied by this ratio, so it stays centred on the written pitch.
    const double sharp = std::pow(2.0, instrument.detuneCents / 1200.0);
    const auto startFrame = static_cast<size_t>(std::llround(startSeconds * rate));
    // Equal-power pan of each oscillator; a detuned pair sits either side of the track's pan.
    auto gains = [](double position) {
        // Centre gives about 0.707 on each side, and -1 gives 1 and 0. The clamp matters when pan
        // and spread together pass the edge.
        const double angle = (std::clamp(position, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
        return std::pair{std::cos(angle), std::sin(angle)};
    };
    const auto [firstLeft, firstRight] = gains(pan - (pair ? instrument.spread : 0.0));
    const auto [secondLeft, secondRight] = gains(pan + (pair ? instrument.spread : 0.0));

    const auto maxFrames = static_cast<size_t>(kLongestNote * rate);
    for (size_t i = 0; i < maxFrames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double env = envelopeAt(instrument.envelope, t, durationSeconds);
        // The envelope rises from zero, so the silence test must wait for the attack to end or the
        // voice would stop on its first sample.
        if (t > instrument.envelope.attack && env < kSilent) {
            break;
        }
        double frequency = base;
        if (instrument.vibratoCents > 0) {
            frequency *= std::pow(2.0, instrument.vibratoCents / 1200.0 *
                                           std::sin(kTwoPi * instrument.vibratoRate * t));
        }
        double click = 0;
        if (instrument.click > 0) {
            // Drawn once per frame, outside `shape`, so both oscillators of a pair carry the same
            // click. It passes through the filter and the envelope with the tone.
            click = instrument.click * clickNoise.white() *
                    std::exp(-t / std::max(instrument.clickDecay, 1e-5));
        }
        const Filter& f = instrument.filter;
        const double cutoff = f.cutoff + f.envAmount * std::exp(-t / std::max(f.envDecay, 1e-5));
        auto shape = [&](Oscillator& osc, LowPass& filter, double freq) {
            const double raw = osc.next(freq, rate, env) + click;
            return f.enabled ? filter.process(raw, cutoff, f.resonance, rate) : raw;
        };
        double a = 0;
        double b = 0;
        if (pair) {
            // Halving keeps a detuned pair from being louder than a single oscillator.
            a = 0.5 * shape(first, filterFirst, frequency / sharp);
            b = 0.5 * shape(second, filterSecond, frequency * sharp);
        } else {
            a = shape(first, filterFirst, frequency);
        }
        const double level = amplitude * env;
        if (m_recipe.channels == 1) {
            add(startFrame + i, 0, level * (a + b));
        } else {
            add(startFrame + i, 0, level * (a * firstLeft + b * secondLeft));
            add(startFrame + i, 1, level * (a * firstRight + b * secondRight));
        }
    }
}

void Renderer::applyEcho() {
    const Echo& echo = m_recipe.echo;
    if (!echo.enabled) {
        return;
    }
    const int channels = m_recipe.channels;
    const double beat = m_recipe.beatSeconds() * m_recipe.sampleRate;
    if (m_loopFrames == 0) {
        // Room for the echoes to die away: until the feedback has fallen below -60 dB.
        const double repeats = echo.feedback > 0 ? std::log(1e-3) / std::log(echo.feedback) : 1;
        const double longest = std::max(echo.delayLeft, echo.delayRight) * beat * (repeats + 1);
        m_mix.resize((frames() + static_cast<size_t>(longest)) * static_cast<size_t>(channels), 0);
    }
    const size_t count = frames();
    const std::vector<double> dry = m_mix;
    for (int channel = 0; channel < channels; ++channel) {
        const double delayBeats = channel == 0 ? echo.delayLeft : echo.delayRight;
        // At least one frame, because a zero delay would make wet[n] depend on itself.
        const auto delay = std::max<size_t>(1, static_cast<size_t>(delayBeats * beat));
        // wet[n] = dry[n - delay] + feedback * wet[n - delay]. A loop wraps around and is run
        // until the wrapped echoes have settled, so its end flows into its start.
        std::vector<double> wet(count, 0.0);
        // A one-shot reads only earlier frames, so one pass completes it. In a loop the first
        // frames read the end, which is still zero on the first pass; later passes overwrite `wet`
        // with better values rather than adding to it.
        const int passes = m_loopFrames > 0 ? 6 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            for (size_t n = 0; n < count; ++n) {
                double source = 0;
                double fed = 0;
                if (n >= delay) {
                    source = dry[(n - delay) * channels + channel];
                    fed = wet[n - delay];
                } else if (m_loopFrames > 0) {
                    // Reducing the delay first keeps the unsigned subtraction from going below
                    // zero when the delay exceeds the loop. With 100 frames, delay 30 and n = 10
                    // this reads frame 80.
                    const size_t wrapped = (n + count - delay % count) % count;
                    source = dry[wrapped * channels + channel];
                    fed = wet[wrapped];
                }
                wet[n] = source + echo.feedback * fed;
            }
        }
        for (size_t n = 0; n < count; ++n) {
            m_mix[n * channels + channel] += echo.mix * wet[n];
        }
    }
}

void Renderer::trimTail() {
    // An effect ends where its ring has fallen 50 dB below its peak: the rest is inaudible
    // and would only keep a mixer channel busy.
    double peak = 0;
    for (double sample : m_mix) {
        peak = std::max(peak, std::fabs(sample));
    }
    size_t last = m_mix.size();
    // In an entirely silent buffer the strict comparison fails at once, so nothing is trimmed.
    while (last > 0 && std::fabs(m_mix[last - 1]) < peak * 3e-3) {
        --last;
    }
    const auto channels = static_cast<size_t>(m_recipe.channels);
    // Rounds up to a whole frame: in stereo, 5 remaining samples become 6, so the channels stay
    // aligned.
    m_mix.resize((last + channels - 1) / channels * channels);
}

void Renderer::finish(std::vector<float>& out) {
    const int channels = m_recipe.channels;
    {
        const size_t count = frames();
        for (int channel = 0; channel < channels; ++channel) {
            double mean = 0;
            for (size_t n = 0; n < count; ++n) {
                mean += m_mix[n * channels + channel];
            }
            // The offset is removed per channel and before trimming, since a constant offset could
            // hold the tail above the trim threshold.
            mean /= static_cast<double>(std::max<size_t>(count, 1));
            for (size_t n = 0; n < count; ++n) {
                m_mix[n * channels + channel] -= mean;
            }
        }
    }
    if (m_loopFrames == 0) {
        trimTail();
    }
    const size_t count = frames();
    if (m_loopFrames == 0) {
        // A one-shot starts and ends on silence, so it never clicks when it starts or stops.
        const size_t fade = std::min<size_t>(count / 2, m_recipe.sampleRate / 200);
        // Runs after the trim so that it shapes the real end. At 44100 Hz it spans 220 frames, or
        // half of a shorter sound so the two ramps do not overlap; the first and last frames
        // become exactly zero.
        for (size_t n = 0; n < fade; ++n) {
            const double gain = static_cast<double>(n) / static_cast<double>(fade);
            for (int channel = 0; channel < channels; ++channel) {
                m_mix[n * channels + channel] *= gain;
                m_mix[(count - 1 - n) * channels + channel] *= gain;
            }
        }
    }
    double peak = 0;
    for (double sample : m_mix) {
        peak = std::max(peak, std::fabs(sample));
    }
    const double target = std::pow(10.0, m_recipe.peakDb / 20.0);
    // The peak is taken after the fades, so the result meets the target: -12 dB is 0.251, and a
    // peak of 0.5 is scaled by 0.502. Silence gets 0 instead of a division by zero.
    const double scale = peak > 0 ? target / peak : 0;
    out.resize(m_mix.size());
    for (size_t i = 0; i < m_mix.size(); ++i) {
        out[i] = static_cast<float>(m_mix[i] * scale);
    }
}

std::vector<float> Renderer::render() {
    for (const Track& track : m_recipe.tracks) {
        // `at` throws std::out_of_range if a track names an instrument the recipe does not define.
        const Instrument& instrument = m_recipe.instruments.at(track.instrument);
        for (const Note& note : track.notes) {
            renderNote(track, instrument, note);
        }
    }
    applyEcho();
    std::vector<float> out;
    finish(out);
    return out;
}

}  // namespace sound_synth
