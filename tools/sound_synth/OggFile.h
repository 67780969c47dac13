#pragma once

#include <filesystem>
#include <vector>

namespace sound_synth {

/// Writes interleaved samples in -1 to 1 as an Ogg Vorbis file of variable bit rate at
/// `quality` (-0.1 to 1, libvorbis's scale); throws on failure. The granule positions make a
/// decoder return exactly the samples given. A `loop` has its start coded after a lead-in of
/// its own end (which the positions make the decoder drop), so that the join is coded as the
/// continuous sound it is and decodes without a click. `verbose` reports on standard error
/// how smooth the join of a loop came out.
void writeOgg(const std::filesystem::path& file, const std::vector<float>& samples, int channels,
              int sampleRate, float quality, bool loop, bool verbose = false);

}  // namespace sound_synth
