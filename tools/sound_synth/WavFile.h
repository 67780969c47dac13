#pragma once

#include <filesystem>
#include <vector>

namespace sound_synth {

/// Writes interleaved samples in -1 to 1 as a 16-bit PCM WAV file; throws on failure.
void writeWav(const std::filesystem::path& file, const std::vector<float>& samples, int channels,
              int sampleRate);

}  // namespace sound_synth
