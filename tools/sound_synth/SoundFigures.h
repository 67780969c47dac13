#pragma once

// Figures that tell how a sound will come across on a small speaker, computed from its samples
// alone: how loud it is (peak, RMS and a K-weighted loudness in the manner of ITU-R BS.1770),
// how much of it lies in the upper range a phone speaker reproduces well (energy share above
// 2 kHz, spectral roll-off) and how soon it speaks (attack time). Header-only, so that the
// synthesiser checks them at build time and the tests measure the shipped files the same way.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <numbers>
#include <vector>

namespace sound_synth {

/// What SoundFigures::measure reports. Levels in dB relative to full scale.
struct Figures {
    /// Highest absolute sample.
    double peakDb = -std::numeric_limits<double>::infinity();
    /// Root mean square of all samples of all channels.
    double rmsDb = -std::numeric_limits<double>::infinity();
    /// K-weighted loudness over the whole sound (LUFS-like, without gating).
    double loudnessDb = -std::numeric_limits<double>::infinity();
    /// K-weighted loudness of the loudest 100 ms: how loud a short effect is heard.
    double loudestDb = -std::numeric_limits<double>::infinity();
    /// Share of the energy above 2 kHz, 0 to 1.
    double shareAbove2k = 0;
    /// The frequency below which 95 % of the energy lies.
    double rolloffHz = 0;
    /// Time from the start until the 5 ms envelope first comes within 10 dB of its highest:
    /// how soon the sound speaks, whatever swells after its first note.
    double attackMs = 0;
};

/// Measures interleaved samples in -1 to 1.
class SoundFigures {
public:
    static constexpr double kWindowSeconds = 0.1;
    static constexpr double kSplitHz = 2000;
    static constexpr double kRolloffShare = 0.95;

    /// A mono sound is measured as the game plays it: the same signal on both speakers, so
    /// its loudness compares with a stereo sound's.
    static Figures measure(const std::vector<float>& samples, int channels, int sampleRate) {
        Figures figures;
        if (channels <= 0 || samples.empty() || sampleRate <= 0) {
            return figures;
        }
        const size_t frames = samples.size() / static_cast<size_t>(channels);
        double peak = 0;
        double sumSquares = 0;
        for (float sample : samples) {
            peak = std::max(peak, static_cast<double>(std::fabs(sample)));
            sumSquares += static_cast<double>(sample) * sample;
        }
        figures.peakDb = toDb(peak);
        figures.rmsDb = 10 * std::log10(sumSquares / static_cast<double>(samples.size()));
        measureLoudness(samples, channels, sampleRate, frames, figures);
        measureSpectrum(samples, channels, sampleRate, frames, figures);
        figures.attackMs = attackMs(samples, channels, sampleRate, frames);
        return figures;
    }

    static double toDb(double amplitude) {
        return amplitude > 0 ? 20 * std::log10(amplitude)
                             : -std::numeric_limits<double>::infinity();
    }

private:
    struct Biquad {
        double b0, b1, b2, a1, a2;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double run(double x) {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    // The two stages of BS.1770's K-weighting, designed for any sample rate from the
    // recommendation's analogue prototypes (its tables give 48 kHz only).
    static Biquad highShelf(int sampleRate) {
        const double k = std::tan(std::numbers::pi * 1681.974450955533 / sampleRate);
        const double q = 0.7071752369554196;
        const double vh = std::pow(10.0, 3.999843853973347 / 20);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1 + k / q + k * k;
        return {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    }
    static Biquad highPass(int sampleRate) {
        const double k = std::tan(std::numbers::pi * 38.13547087602444 / sampleRate);
        const double q = 0.5003270373238773;
        const double a0 = 1 + k / q + k * k;
        return {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    }

    static void measureLoudness(const std::vector<float>& samples, int channels, int sampleRate,
                                size_t frames, Figures& figures) {
        // Per frame, the K-weighted power summed over the speakers.
        std::vector<double> power(frames, 0.0);
        const double speakers = channels == 1 ? 2.0 : 1.0;
        for (int channel = 0; channel < channels; ++channel) {
            Biquad shelf = highShelf(sampleRate);
            Biquad pass = highPass(sampleRate);
            for (size_t n = 0; n < frames; ++n) {
                const double y = pass.run(shelf.run(samples[n * channels + channel]));
                power[n] += speakers * y * y;
            }
        }
        const auto lufs = [](double meanPower) {
            return meanPower > 0 ? -0.691 + 10 * std::log10(meanPower)
                                 : -std::numeric_limits<double>::infinity();
        };
        double total = 0;
        for (double p : power) {
            total += p;
        }
        figures.loudnessDb = lufs(total / static_cast<double>(frames));
        const size_t window =
            std::min(frames, static_cast<size_t>(std::lround(kWindowSeconds * sampleRate)));
        double running = 0;
        double loudest = 0;
        for (size_t n = 0; n < frames; ++n) {
            running += power[n];
            if (n >= window) {
                running -= power[n - window];
            }
            if (n + 1 >= window) {
                loudest = std::max(loudest, running);
            }
        }
        figures.loudestDb = lufs(loudest / static_cast<double>(window));
    }

    static void fft(std::vector<std::complex<double>>& a) {
        const size_t n = a.size();
        for (size_t i = 1, j = 0; i < n; ++i) {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1) {
                j ^= bit;
            }
            j ^= bit;
            if (i < j) {
                std::swap(a[i], a[j]);
            }
        }
        for (size_t len = 2; len <= n; len <<= 1) {
            const double angle = -2 * std::numbers::pi / static_cast<double>(len);
            const std::complex<double> step(std::cos(angle), std::sin(angle));
            for (size_t i = 0; i < n; i += len) {
                std::complex<double> w(1);
                for (size_t k = 0; k < len / 2; ++k) {
                    const std::complex<double> u = a[i + k];
                    const std::complex<double> v = a[i + k + len / 2] * w;
                    a[i + k] = u + v;
                    a[i + k + len / 2] = u - v;
                    w *= step;
                }
            }
        }
    }

    // The power spectrum summed over Hann-windowed blocks that overlap by half; the last
    // block (or a sound shorter than one) is zero-padded, so the end is measured too.
    static void measureSpectrum(const std::vector<float>& samples, int channels, int sampleRate,
                                size_t frames, Figures& figures) {
        constexpr size_t kBlock = 4096;
        std::vector<double> spectrum(kBlock / 2 + 1, 0.0);
        std::vector<std::complex<double>> block(kBlock);
        for (size_t start = 0; start == 0 || start < frames; start += kBlock / 2) {
            for (int channel = 0; channel < channels; ++channel) {
                for (size_t i = 0; i < kBlock; ++i) {
                    const size_t n = start + i;
                    const double hann =
                        0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (kBlock - 1));
                    block[i] = n < frames ? hann * samples[n * channels + channel] : 0.0;
                }
                fft(block);
                for (size_t k = 0; k < spectrum.size(); ++k) {
                    spectrum[k] += std::norm(block[k]);
                }
            }
        }
        double total = 0;
        double above = 0;
        const double binHz = static_cast<double>(sampleRate) / kBlock;
        for (size_t k = 1; k < spectrum.size(); ++k) {  // the DC bin says nothing of the sound
            total += spectrum[k];
            above += k * binHz > kSplitHz ? spectrum[k] : 0;
        }
        if (total <= 0) {
            return;
        }
        figures.shareAbove2k = above / total;
        double cumulative = 0;
        for (size_t k = 1; k < spectrum.size(); ++k) {
            cumulative += spectrum[k];
            if (cumulative >= kRolloffShare * total) {
                figures.rolloffHz = k * binHz;
                break;
            }
        }
    }

    static double attackMs(const std::vector<float>& samples, int channels, int sampleRate,
                           size_t frames) {
        const size_t window = std::max<size_t>(1, static_cast<size_t>(sampleRate / 200));
        std::vector<double> envelope;
        double running = 0;
        for (size_t n = 0; n < frames; ++n) {
            for (int channel = 0; channel < channels; ++channel) {
                const double s = samples[n * channels + channel];
                running += s * s;
                if (n >= window) {
                    const double old = samples[(n - window) * channels + channel];
                    running -= old * old;
                }
            }
            envelope.push_back(std::max(running, 0.0));
        }
        const double highest = *std::max_element(envelope.begin(), envelope.end());
        const double threshold = highest * std::pow(10.0, -10.0 / 10);
        for (size_t n = 0; n < frames; ++n) {
            if (envelope[n] >= threshold) {
                // The window trails the sound: its middle is where the level was reached.
                const double at = static_cast<double>(n) - static_cast<double>(window) / 2;
                return std::max(0.0, at) * 1000 / sampleRate;
            }
        }
        return 0;
    }
};

}  // namespace sound_synth
