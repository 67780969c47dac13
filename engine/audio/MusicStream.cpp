/*
 * Decodes one Vorbis clip held in memory into 16-bit stereo at the device's rate and hands it over
 * through a ring buffer. Data goes from the clip's bytes through Decoder into m_pending, then via
 * write() into m_ring, and copyOut() takes it out for the device. pump() and a read() that runs
 * short both drive decodeStep(), so the decoder, m_pending and m_ended are touched only under
 * m_decodeLock. The ring itself needs no lock between its two ends: the producer publishes
 * m_written and the reader publishes m_read.
 */
#include "engine/audio/MusicStream.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MusicWorker.h"

namespace engine {

namespace {

constexpr size_t kStereo = 2;

/// The clip's file as vorbisfile reads it: from memory.
struct MemoryFile {
    // Borrowed from the clip, which the stream's m_clip keeps alive as long as the decoder.
    const std::vector<uint8_t>* bytes = nullptr;
    size_t at = 0;
};

// Counts like fread: whole items are returned, and 0 at the end of the bytes tells vorbisfile that
// the file is over.
size_t readMemory(void* into, size_t size, size_t count, void* source) {
    auto* file = static_cast<MemoryFile*>(source);
    const size_t wanted = size * count;
    const size_t left = file->bytes->size() - file->at;
    const size_t given = std::min(wanted, left);
    std::memcpy(into, file->bytes->data() + file->at, given);
    file->at += given;
    return size == 0 ? 0 : given / size;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(source);
    const auto size = static_cast<ogg_int64_t>(file->bytes->size());
    ogg_int64_t to = offset;
    if (whence == SEEK_CUR) {
        to += static_cast<ogg_int64_t>(file->at);
    } else if (whence == SEEK_END) {
        to += size;
    }
    // A target equal to the size is allowed: vorbisfile seeks to the end to learn the length.
    if (to < 0 || to > size) {
        return -1;
    }
    file->at = static_cast<size_t>(to);
    return 0;
}

long tellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryFile*>(source)->at);
}

}  // namespace

/// Vorbis decoding into the device's format: stereo at its rate, a mono file widened and
/// another rate converted by SDL.
struct MusicStream::Decoder {
    MemoryFile file;
    OggVorbis_File vorbis{};
    bool opened = false;
    int channels = 2;
    SDL_AudioStream* converter = nullptr;
    // Room for 16384 bytes a call, which is 4096 stereo frames or 8192 mono ones.
    std::vector<char> raw = std::vector<char>(16384);

    ~Decoder() {
        if (converter != nullptr) {
            SDL_FreeAudioStream(converter);
        }
        // ov_clear is due only after a successful open; a failed ov_open_callbacks leaves nothing
        // to clear.
        if (opened) {
            ov_clear(&vorbis);
        }
    }

    /// Stereo frames decoded next, appended to `out`; false at the end of the file.
    bool decode(std::vector<int16_t>& out) {
        int section = 0;
        // Asks for signed 16-bit samples in the machine's byte order; the result is a count of
        // bytes, not of frames.
        const long got = ov_read(&vorbis, raw.data(), static_cast<int>(raw.size()),
                                 SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0, 2, 1, &section);
        if (got == OV_HOLE) {
            return true;  // a damaged page: what follows still decodes
        }
        if (got <= 0) {
            return false;
        }
        // The converter also widens mono, so the mono branch below serves only files already at
        // the device's rate. It may hold samples back, so a call can append nothing and still
        // return true.
        if (converter != nullptr) {
            SDL_AudioStreamPut(converter, raw.data(), static_cast<int>(got));
            const int ready = SDL_AudioStreamAvailable(converter);
            const size_t at = out.size();
            out.resize(at + static_cast<size_t>(ready) / sizeof(int16_t));
            const int taken = SDL_AudioStreamGet(converter, out.data() + at, ready);
            // Cuts the vector back to what was really delivered; a failed get returns -1 and
            // counts as nothing.
            out.resize(at + static_cast<size_t>(std::max(taken, 0)) / sizeof(int16_t));
            return true;
        }
        const auto* samples = reinterpret_cast<const int16_t*>(raw.data());
        const size_t count = static_cast<size_t>(got) / sizeof(int16_t);
        if (channels == 1) {
            for (size_t i = 0; i < count; ++i) {
                out.push_back(samples[i]);
                out.push_back(samples[i]);
            }
        } else {
            out.insert(out.end(), samples, samples + count);
        }
        return true;
    }

    bool rewind() { return ov_pcm_seek(&vorbis, 0) == 0; }
};

Result<std::unique_ptr<MusicStream>> MusicStream::open(std::shared_ptr<const AudioClip> clip,
                                                       bool loop) {
    auto decoder = std::make_unique<Decoder>();
    decoder->file.bytes = &clip->encoded();
    // There is no close callback, since the bytes belong to the clip. vorbisfile keeps the address
    // of decoder->file, so the Decoder must stay where it was allocated; only the pointer to it
    // moves.
    const ov_callbacks callbacks{&readMemory, &seekMemory, nullptr, &tellMemory};
    if (ov_open_callbacks(&decoder->file, &decoder->vorbis, nullptr, 0, callbacks) != 0) {
        return Error{"music \"" + clip->name() + "\": not a Vorbis stream"};
    }
    // Set before the checks below, so that their early returns still clear the opened file.
    decoder->opened = true;
    const vorbis_info* info = ov_info(&decoder->vorbis, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2) {
        return Error{"music \"" + clip->name() + "\": only mono and stereo music plays"};
    }
    decoder->channels = info->channels;
    if (info->rate != AudioClip::kSampleRate) {
        decoder->converter = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(info->channels),
                                                static_cast<int>(info->rate), AUDIO_S16SYS, kStereo,
                                                AudioClip::kSampleRate);
        if (decoder->converter == nullptr) {
            return Error{"music \"" + clip->name() +
                         "\": cannot convert its rate: " + SDL_GetError()};
        }
    }
    return std::unique_ptr<MusicStream>(new MusicStream(std::move(clip), std::move(decoder), loop));
}

MusicStream::MusicStream(std::shared_ptr<const AudioClip> clip, std::unique_ptr<Decoder> decoder,
                         bool loop)
    : m_clip(std::move(clip)), m_decoder(std::move(decoder)), m_loop(loop) {
    // One slot stays free, so that a full ring and an empty one look different.
    m_ring.resize((kAheadFrames + 1) * kStereo);
    // Made once the ring has its size, because pump() writes into it and its index arithmetic
    // divides by the slot count.
    m_worker = std::make_unique<MusicWorker>(*this);
}

MusicStream::~MusicStream() {
    // A pump under way gives up at its next step.
    m_stop = true;
    m_worker.reset();
}

void MusicStream::frame() {
    m_worker->frame();
}

size_t MusicStream::space() const {
    const size_t slots = m_ring.size() / kStereo;
    // Adding the slot count keeps the unsigned difference from wrapping. With 44101 slots,
    // m_written at 10 and m_read at 44000, used is 44111 - 44000 = 111.
    const size_t used = (m_written.load(std::memory_order_acquire) + slots -
                         m_read.load(std::memory_order_acquire)) %
                        slots;
    return slots - 1 - used;
}

size_t MusicStream::buffered() const {
    return kAheadFrames - space();
}

// The caller must have checked that count fits in space(); nothing here stops it from overrunning
// unread frames. With 44101 slots, 300 frames at slot 44000 go as 101 up to the end and 199 from
// the start, leaving m_written at 199.
void MusicStream::write(const int16_t* frames, size_t count) {
    const size_t slots = m_ring.size() / kStereo;
    const size_t at = m_written.load(std::memory_order_relaxed);
    const size_t first = std::min(count, slots - at);
    std::memcpy(m_ring.data() + at * kStereo, frames, first * kStereo * sizeof(int16_t));
    std::memcpy(m_ring.data(), frames + first * kStereo,
                (count - first) * kStereo * sizeof(int16_t));
    // Released only after the samples are copied, so a reader that sees the new index also sees
    // the frames behind it.
    m_written.store((at + count) % slots, std::memory_order_release);
}

void MusicStream::pump() {
    while (!m_stop) {
        // Taken anew for each step, so a device that has run dry waits for about one step and not
        // for the whole buffer to fill.
        std::lock_guard lock(m_decodeLock);
        if (!decodeStep()) {
            return;
        }
    }
}

// Either writes or decodes in one call, never both; true means "call again", even when the step
// produced no frames.
bool MusicStream::decodeStep() {
    const size_t pendingFrames = (m_pending.size() - m_pendingAt) / kStereo;
    if (pendingFrames > 0) {
        const size_t count = std::min(pendingFrames, space());
        if (count == 0) {
            return false;
        }
        write(m_pending.data() + m_pendingAt, count);
        m_pendingAt += count * kStereo;
        return true;
    }
    m_pending.clear();
    m_pendingAt = 0;
    if (m_ended) {
        return false;
    }
    // At the end nothing was appended, yet the step returns true: a rewound loop decodes from the
    // start on the next call, while m_ended makes that call return false.
    if (!m_decoder->decode(m_pending)) {
        // The end of the file: a loop runs straight on into its start.
        if (!m_loop || !m_decoder->rewind()) {
            m_ended = true;
        }
    }
    return true;
}

size_t MusicStream::copyOut(int16_t* out, size_t frames) {
    const size_t slots = m_ring.size() / kStereo;
    // Relaxed is enough for the reader's own index, which only copyOut() changes; m_written needs
    // acquire to pair with the release in write().
    const size_t at = m_read.load(std::memory_order_relaxed);
    const size_t written = m_written.load(std::memory_order_acquire);
    const size_t ready = (written + slots - at) % slots;
    const size_t count = std::min(frames, ready);
    // In at most two runs: up to the ring's end, then from its start.
    const size_t first = std::min(count, slots - at);
    std::memcpy(out, m_ring.data() + at * kStereo, first * kStereo * sizeof(int16_t));
    std::memcpy(out + first * kStereo, m_ring.data(), (count - first) * kStereo * sizeof(int16_t));
    // Hands the slots back only once they are copied out, since the producer may overwrite them
    // from here on.
    m_read.store((at + count) % slots, std::memory_order_release);
    return count;
}

size_t MusicStream::read(int16_t* out, size_t frames) {
    size_t count = copyOut(out, frames);
    if (count < frames && MusicWorker::deviceDecodesWhenDry()) {
        // The worker has fallen behind: decode what this block needs here rather than leave
        // a gap in the music. It may have filled the buffer up since the copy above, which
        // would leave no room to decode into: what it wrote is taken first.
        std::lock_guard lock(m_decodeLock);
        count += copyOut(out + count * kStereo, frames - count);
        // Holding the lock makes the device the ring's producer for now. If 100 of 256 frames were
        // ready and nothing is pending, one step decodes, the next writes to the ring, and the
        // copy then takes the missing 156. Once the music has ended, the count stays short.
        while (count < frames && decodeStep()) {
            count += copyOut(out + count * kStereo, frames - count);
        }
    }
    m_worker->afterRead();
    return count;
}

}  // namespace engine
