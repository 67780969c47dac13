#include "OggFile.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

namespace sound_synth {

namespace {

/// The encoder's state, released in the order libvorbis asks for.
struct Encoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    bool analysing = false;
    bool streaming = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (streaming) {
            ogg_stream_clear(&stream);
        }
        if (analysing) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

void append(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

/// One encoding of `lead` frames of the loop's end, the whole of `samples`, then `leadOut`
/// frames of its start.
struct Pass {
    std::string bytes;
    /// Frames a decoder gets from the first two audio packets (the first gives none).
    long firstOutput = 0;
    /// Frames a decoder gets from all packets, and from the last one.
    long totalOutput = 0;
    long lastOutput = 0;
};

Pass encode(const std::vector<float>& samples, int channels, int sampleRate, float quality,
            size_t lead, size_t leadOut) {
    Encoder encoder;
    if (vorbis_encode_init_vbr(&encoder.info, channels, sampleRate, quality) != 0) {
        throw std::runtime_error("the Vorbis encoder refuses " + std::to_string(channels) +
                                 " channels at " + std::to_string(sampleRate) + " Hz");
    }
    vorbis_comment_add_tag(&encoder.comment, "ENCODER", "vornex sound_synth");
    vorbis_analysis_init(&encoder.dsp, &encoder.info);
    vorbis_block_init(&encoder.dsp, &encoder.block);
    encoder.analysing = true;
    // A fixed serial number keeps the build's output the same from run to run.
    ogg_stream_init(&encoder.stream, 0x566f726e);
    encoder.streaming = true;

    Pass pass;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&encoder.dsp, &encoder.comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&encoder.stream, &header);
    ogg_stream_packetin(&encoder.stream, &commentHeader);
    ogg_stream_packetin(&encoder.stream, &codeHeader);
    ogg_page page;
    // The headers stand on pages of their own, before any audio.
    while (ogg_stream_flush(&encoder.stream, &page) != 0) {
        append(pass.bytes, page);
    }

    const size_t width = static_cast<size_t>(channels);
    const size_t frames = samples.size() / width;
    const size_t fedFrames = lead + frames + leadOut;
    // Frame i of what the encoder is fed: the loop's last `lead` frames, the loop, then its
    // first `leadOut` frames.
    const auto fed = [&](size_t frame, size_t channel) {
        const size_t source = (frame + frames - lead) % frames;
        return samples[source * width + channel];
    };
    constexpr size_t kChunk = 4096;
    size_t done = 0;
    long audioPackets = 0;
    long previousBlock = 0;
    bool ended = false;
    while (!ended) {
        const size_t count = std::min(kChunk, fedFrames - done);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&encoder.dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                for (size_t c = 0; c < width; ++c) {
                    buffer[c][i] = fed(done + i, c);
                }
            }
            vorbis_analysis_wrote(&encoder.dsp, static_cast<int>(count));
            done += count;
        } else {
            // Marks the end: the last packet's granule position becomes the end of the loop.
            vorbis_analysis_wrote(&encoder.dsp, 0);
        }
        while (vorbis_analysis_blockout(&encoder.dsp, &encoder.block) == 1) {
            vorbis_analysis(&encoder.block, nullptr);
            vorbis_bitrate_addblock(&encoder.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&encoder.dsp, &packet) != 0) {
                const long block = vorbis_packet_blocksize(&encoder.info, &packet);
                audioPackets += 1;
                const long output = audioPackets == 1 ? 0 : previousBlock / 4 + block / 4;
                previousBlock = block;
                pass.totalOutput += output;
                if (audioPackets == 2) {
                    pass.firstOutput = output;
                }
                // Moved back by the lead-in: a decoder drops the frames before position 0;
                // the last position is the loop's end, so it also drops the lead-out.
                packet.granulepos -= static_cast<ogg_int64_t>(lead);
                if (packet.e_o_s != 0) {
                    pass.lastOutput = output;
                    packet.granulepos = static_cast<ogg_int64_t>(frames);
                }
                ogg_stream_packetin(&encoder.stream, &packet);
                if (audioPackets == 2) {
                    // A decoder trims the start only from the first packet that carries a
                    // position, so that one ends the first audio page.
                    while (ogg_stream_flush(&encoder.stream, &page) != 0) {
                        append(pass.bytes, page);
                    }
                }
                while (!ended && ogg_stream_pageout(&encoder.stream, &page) != 0) {
                    append(pass.bytes, page);
                    ended = ogg_page_eos(&page) != 0;
                }
            }
        }
        if (count == 0 && !ended) {
            while (ogg_stream_flush(&encoder.stream, &page) != 0) {
                append(pass.bytes, page);
            }
            ended = true;
        }
    }
    return pass;
}

/// A loop's start is coded after a lead-in of its own end and its end before a lead-out of its
/// start, as they sound when it comes round, instead of next to silence. A decoder drops both
/// again only within the first and the last packet that carry a position, so the lead-in must
/// equal what the first gives and the lead-out fit in the last; both depend on the block sizes
/// the encoder picks. Every lead-out that fits gives one candidate encoding.
std::vector<Pass> encodeLoop(const std::vector<float>& samples, int channels, int sampleRate,
                             float quality, size_t frames) {
    size_t lead = 1024;
    std::vector<Pass> fitting;
    for (int attempt = 0; attempt < 4 && fitting.empty(); ++attempt) {
        for (size_t leadOut : {1024, 768, 512, 384, 256, 128, 64, 0}) {
            Pass pass = encode(samples, channels, sampleRate, quality, lead, leadOut);
            if (static_cast<size_t>(pass.firstOutput) != lead) {
                lead = std::min(static_cast<size_t>(pass.firstOutput), frames);
                fitting.clear();
                break;
            }
            const long trimmedAtEnd = pass.totalOutput - static_cast<long>(lead + frames);
            if (trimmedAtEnd >= 0 && trimmedAtEnd <= pass.lastOutput) {
                fitting.push_back(std::move(pass));
            }
        }
    }
    return fitting;
}

/// An encoded stream read back as a decoder plays it (interleaved, -1 to 1).
std::vector<float> decode(const std::string& bytes, int channels) {
    struct Reader {
        const std::string* bytes;
        size_t at = 0;
    } reader{&bytes};
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* target, size_t size, size_t count, void* source) -> size_t {
        auto* r = static_cast<Reader*>(source);
        const size_t wanted = std::min(size * count, r->bytes->size() - r->at);
        std::memcpy(target, r->bytes->data() + r->at, wanted);
        r->at += wanted;
        return size == 0 ? 0 : wanted / size;
    };
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
        throw std::runtime_error("cannot read back the encoded stream");
    }
    std::vector<float> decoded;
    int section = 0;
    while (true) {
        float** pcm = nullptr;
        const long frames = ov_read_float(&file, &pcm, 4096, &section);
        if (frames <= 0) {
            break;
        }
        for (long i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c) {
                decoded.push_back(pcm[c][i]);
            }
        }
    }
    ov_clear(&file);
    return decoded;
}

/// How far the join of a decoded loop is from continuing its slopes, in 16-bit steps: the
/// largest change of slope across the join, in any channel.
double joinStep(const std::vector<float>& s, int channels) {
    const size_t w = static_cast<size_t>(channels);
    const size_t last = s.size() - w;
    double worst = 0;
    for (size_t c = 0; c < w; ++c) {
        const double endSlope = s[last + c] - s[last - w + c];
        const double across = s[c] - s[last + c];
        const double startSlope = s[w + c] - s[c];
        worst = std::max({worst, std::abs(across - endSlope), std::abs(startSlope - across)});
    }
    return worst * 32767.0;
}

/// The coding errors at the two ends of a loop differ (they are coded apart), which shows as
/// a small step at the join; how large varies at random with the lead-out and the exact
/// quality (from about 10 to 300 steps of 16 bits for the game's music). The candidates of a
/// few qualities next to the one asked for are decoded, and the one whose join is smoothest is
/// kept, stopping at the first that is as smooth as the music's own sample-to-sample changes.
Pass encodeSmoothLoop(const std::vector<float>& samples, int channels, int sampleRate,
                      float quality, bool verbose) {
    constexpr double kSmoothEnough = 16;
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    Pass best;
    double bestStep = INFINITY;
    for (float nudge : {0.0f, 0.02f, -0.02f, 0.04f, -0.04f, 0.06f, -0.06f, 0.08f}) {
        if (bestStep <= kSmoothEnough) {
            break;
        }
        for (Pass& pass : encodeLoop(samples, channels, sampleRate, quality + nudge, frames)) {
            const std::vector<float> decoded = decode(pass.bytes, channels);
            if (decoded.size() != samples.size()) {
                continue;
            }
            const double step = joinStep(decoded, channels);
            if (step < bestStep) {
                bestStep = step;
                best = std::move(pass);
            }
        }
    }
    if (best.bytes.empty()) {
        throw std::runtime_error("no encoding of the loop reads back at its length");
    }
    if (verbose) {
        std::cerr << "sound_synth: the loop's join decodes with a step of " << std::lround(bestStep)
                  << " (16-bit)\n";
    }
    return best;
}

}  // namespace

void writeOgg(const std::filesystem::path& file, const std::vector<float>& samples, int channels,
              int sampleRate, float quality, bool loop, bool verbose) {
    if (channels <= 0 || samples.empty() || samples.size() % static_cast<size_t>(channels) != 0) {
        throw std::runtime_error("the samples do not fill whole frames of " +
                                 std::to_string(channels) + " channels");
    }
    Pass pass = encode(samples, channels, sampleRate, quality, 0, 0);
    if (loop) {
        pass = encodeSmoothLoop(samples, channels, sampleRate, quality, verbose);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(pass.bytes.data(), static_cast<std::streamsize>(pass.bytes.size()));
    out.flush();
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace sound_synth
