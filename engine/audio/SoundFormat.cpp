#include "engine/audio/SoundFormat.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace engine {

namespace {

/// The rate sounds are decoded at (AudioClip::kSampleRate, which builds on this class).
constexpr uint32_t kClipRate = 44100;

uint64_t littleEndian(std::span<const std::uint8_t> bytes, size_t at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        value |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

bool startsWith(std::span<const std::uint8_t> bytes, size_t at, const char* text) {
    const size_t size = std::strlen(text);
    return at + size <= bytes.size() && std::memcmp(bytes.data() + at, text, size) == 0;
}

Status checkRate(uint64_t rate) {
    if (rate < SoundFormat::kMinSampleRate || rate > SoundFormat::kMaxSampleRate) {
        return Error{"its sample rate of " + std::to_string(rate) + " Hz is outside " +
                     std::to_string(SoundFormat::kMinSampleRate) + " to " +
                     std::to_string(SoundFormat::kMaxSampleRate) + " Hz"};
    }
    return {};
}

// ---- RIFF/WAVE --------------------------------------------------------------------------

/// The "fmt " chunk's fields that decoding needs.
struct WavFields {
    uint64_t tag = 0;
    uint64_t channels = 0;
    uint64_t rate = 0;
    uint64_t blockAlign = 0;
    uint64_t bits = 0;
};

Status checkWavFields(const WavFields& fields) {
    if (fields.tag != 1) {
        return Error{"it is a WAV file of format " + std::to_string(fields.tag) +
                     ", not of PCM samples (format 1)"};
    }
    if (fields.channels < 1 || fields.channels > 2) {
        return Error{"it has " + std::to_string(fields.channels) + " channels; a sound has 1 or 2"};
    }
    if (fields.bits != 8 && fields.bits != 16) {
        return Error{"it has " + std::to_string(fields.bits) + "-bit samples; a sound has 8 or 16"};
    }
    if (fields.blockAlign != fields.channels * fields.bits / 8) {
        return Error{"its frame size of " + std::to_string(fields.blockAlign) +
                     " bytes does not match its channels and bits"};
    }
    return checkRate(fields.rate);
}

// ---- Ogg Vorbis -------------------------------------------------------------------------

/// The checksum of an Ogg page: CRC-32 with the polynomial 0x04c11db7, most significant bit
/// first, no reflection, starting from 0. A decoder that meets a page with a wrong checksum
/// searches the bytes after it for another page, so pages hidden in a damaged one would be
/// decoded without having been counted here: a damaged page refuses the file instead.
uint32_t oggChecksum(std::span<const std::uint8_t> page) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> made{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = i << 24;
            for (int bit = 0; bit < 8; ++bit) {
                value = (value & 0x80000000u) != 0 ? (value << 1) ^ 0x04c11db7u : value << 1;
            }
            made[i] = value;
        }
        return made;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < page.size(); ++i) {
        // The checksum field itself (bytes 22 to 25) counts as zeros.
        const uint8_t byte = i >= 22 && i < 26 ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
    }
    return crc;
}

/// One page of an Ogg stream, as its header describes it.
struct OggPage {
    size_t size = 0;
    uint8_t flags = 0;
    uint32_t serial = 0;
    size_t bodyOffset = 0;
    /// Packets that end on this page.
    uint64_t packetsEnded = 0;
    /// The first segment's length run: the size of the page's first packet when it ends here.
    size_t firstPacketBytes = 0;
    bool firstPacketEnds = false;
};

constexpr uint8_t kContinued = 0x01;
constexpr uint8_t kFirstPage = 0x02;

Result<OggPage> readOggPage(std::span<const std::uint8_t> bytes, size_t at) {
    if (!startsWith(bytes, at, "OggS")) {
        return Error{"it has bytes that are not an Ogg page at byte " + std::to_string(at)};
    }
    if (at + 27 > bytes.size() || at + 27 + bytes[at + 26] > bytes.size()) {
        return Error{"its Ogg page at byte " + std::to_string(at) + " is cut short"};
    }
    if (bytes[at + 4] != 0) {
        return Error{"its Ogg page at byte " + std::to_string(at) + " is of an unknown version"};
    }
    OggPage page;
    page.flags = bytes[at + 5];
    page.serial = static_cast<uint32_t>(littleEndian(bytes, at + 14, 4));
    const size_t segments = bytes[at + 26];
    page.bodyOffset = at + 27 + segments;
    size_t body = 0;
    bool inFirstPacket = true;
    for (size_t i = 0; i < segments; ++i) {
        const uint8_t lacing = bytes[at + 27 + i];
        body += lacing;
        if (inFirstPacket) {
            page.firstPacketBytes += lacing;
        }
        if (lacing < 255) {
            ++page.packetsEnded;
            page.firstPacketEnds = page.firstPacketEnds || inFirstPacket;
            inFirstPacket = false;
        }
    }
    page.size = 27 + segments + body;
    if (at + page.size > bytes.size()) {
        return Error{"its Ogg page at byte " + std::to_string(at) + " is cut short"};
    }
    const auto whole = bytes.subspan(at, page.size);
    if (oggChecksum(whole) != static_cast<uint32_t>(littleEndian(bytes, at + 22, 4))) {
        return Error{"its Ogg page at byte " + std::to_string(at) + " is damaged (checksum)"};
    }
    return page;
}

/// The Vorbis identification header: channels, rate and the larger block size.
struct VorbisIdentity {
    int channels = 0;
    uint32_t rate = 0;
    uint32_t longBlock = 0;
};

Result<VorbisIdentity> readVorbisIdentity(std::span<const std::uint8_t> bytes,
                                          const OggPage& first) {
    if ((first.flags & kFirstPage) == 0 || (first.flags & kContinued) != 0 ||
        !first.firstPacketEnds) {
        return Error{"its first Ogg page does not begin a stream"};
    }
    const size_t at = first.bodyOffset;
    static constexpr uint8_t kMagic[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    if (first.firstPacketBytes < sizeof(kMagic) ||
        std::memcmp(bytes.data() + at, kMagic, sizeof(kMagic)) != 0) {
        return Error{"it is an Ogg file without Vorbis sound"};
    }
    if (first.firstPacketBytes != 30 || littleEndian(bytes, at + 7, 4) != 0 ||
        (bytes[at + 29] & 1) == 0) {
        return Error{"its Vorbis identification header is damaged"};
    }
    VorbisIdentity identity;
    identity.channels = bytes[at + 11];
    const uint64_t rate = littleEndian(bytes, at + 12, 4);
    const int shortExponent = bytes[at + 28] & 0x0f;
    const int longExponent = bytes[at + 28] >> 4;
    if (shortExponent < 6 || longExponent > 13 || shortExponent > longExponent) {
        return Error{"its Vorbis identification header is damaged (block sizes)"};
    }
    if (identity.channels < 1 || identity.channels > 2) {
        return Error{"it has " + std::to_string(identity.channels) +
                     " channels; a sound has 1 or 2"};
    }
    if (auto rateOk = checkRate(rate); !rateOk) {
        return Error{rateOk.error()};
    }
    identity.rate = static_cast<uint32_t>(rate);
    identity.longBlock = 1u << longExponent;
    return identity;
}

/// Reads a Vorbis packet's fields, which are packed from each byte's lowest bit up.
class VorbisBits {
public:
    explicit VorbisBits(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    /// The next `count` bits (at most 32) as a number, or false when the packet ends first.
    bool read(int count, uint32_t& value) {
        if (!skip(static_cast<uint64_t>(count))) {
            return false;
        }
        value = 0;
        for (int i = 0; i < count; ++i) {
            const uint64_t bit = m_bit - static_cast<uint64_t>(count - i);
            value |= static_cast<uint32_t>((m_bytes[bit / 8] >> (bit % 8)) & 1) << i;
        }
        return true;
    }
    bool skip(uint64_t count) {
        if (count > m_bytes.size() * 8 - m_bit) {
            return false;
        }
        m_bit += count;
        return true;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    uint64_t m_bit = 0;
};

int bitsOf(uint64_t value) {
    int bits = 0;
    for (; value != 0; value >>= 1) {
        ++bits;
    }
    return bits;
}

/// The largest whole number whose `dim`-th power is at most `entries`: how many values each
/// dimension of a lattice codebook takes.
uint64_t latticeValues(uint64_t entries, uint32_t dim) {
    auto fits = [&](uint64_t root) {
        uint64_t power = 1;
        for (uint32_t i = 0; i < dim; ++i) {
            power *= root;
            if (power > entries) {
                return false;
            }
        }
        return true;
    };
    uint64_t root = 1;
    while (fits(root + 1)) {
        ++root;
    }
    return root;
}

/// The code lengths of a codebook's entries, added up as a prefix code spends them: a
/// complete code spends exactly kWholeCode.
constexpr uint64_t kWholeCode = 1ull << 32;

/// Reads past one codebook of a Vorbis setup header; false when the Vorbis library would fail
/// to set it up, or when it has no dimensions. The library divides by a codebook's dimensions
/// while it decodes, and once it has failed to set up one codebook, it goes on, when asked
/// again, with the ones after it left blank: such a file would stop the game while it plays.
bool skipCodebook(VorbisBits& bits) {
    uint32_t sync = 0;
    uint32_t dim = 0;
    uint32_t entries = 0;
    uint32_t ordered = 0;
    if (!bits.read(24, sync) || sync != 0x564342 || !bits.read(16, dim) ||
        !bits.read(24, entries) || dim == 0 || bitsOf(dim) + bitsOf(entries) > 24 ||
        !bits.read(1, ordered)) {
        return false;
    }
    // The entries' code lengths must make a whole prefix code, unless just one entry is used.
    uint64_t spent = 0;
    uint64_t used = 0;
    uint32_t value = 0;
    if (ordered == 0) {
        uint32_t sparse = 0;
        if (!bits.read(1, sparse)) {
            return false;
        }
        uint32_t flag = 1;
        for (uint32_t entry = 0; entry < entries; ++entry) {
            if (sparse != 0 && !bits.read(1, flag)) {
                return false;
            }
            if (flag != 0) {
                if (!bits.read(5, value)) {
                    return false;
                }
                spent += kWholeCode >> (value + 1);
                ++used;
            }
        }
    } else {
        uint32_t length = 0;
        if (!bits.read(5, length)) {
            return false;
        }
        for (uint32_t entry = 0; entry < entries; ++length) {
            if (length >= 32 || !bits.read(bitsOf(entries - entry), value) ||
                value > entries - entry) {
                return false;
            }
            spent += static_cast<uint64_t>(value) * (kWholeCode >> (length + 1));
            used += value;
            entry += value;
        }
    }
    if (used > 1 && spent != kWholeCode) {
        return false;
    }
    uint32_t lookup = 0;
    if (!bits.read(4, lookup) || lookup > 2) {
        return false;
    }
    if (lookup == 0) {
        return true;
    }
    uint32_t valueBits = 0;
    if (!bits.skip(64) || !bits.read(4, valueBits) || !bits.skip(1)) {
        return false;
    }
    const uint64_t values = lookup == 1 ? latticeValues(entries, dim) : uint64_t(entries) * dim;
    return bits.skip(values * (valueBits + 1));
}

/// Whether a Vorbis setup header's codebooks are whole, each with dimensions and a whole code.
bool codebooksHold(std::span<const std::uint8_t> setup) {
    static constexpr uint8_t kMagic[] = {5, 'v', 'o', 'r', 'b', 'i', 's'};
    if (setup.size() < sizeof(kMagic) || std::memcmp(setup.data(), kMagic, sizeof(kMagic)) != 0) {
        return false;
    }
    VorbisBits bits(setup.subspan(sizeof(kMagic)));
    uint32_t count = 0;
    if (!bits.read(8, count)) {
        return false;
    }
    for (uint32_t book = 0; book <= count; ++book) {
        if (!skipCodebook(bits)) {
            return false;
        }
    }
    return true;
}

}  // namespace

uint64_t SoundFormat::decodedBytes(int channels) const {
    // Resampled to the clip rate, rounded up, two bytes a sample.
    const uint64_t frames = (m_maxFrames * kClipRate + m_sampleRate - 1) / m_sampleRate;
    return frames * static_cast<uint64_t>(channels) * 2;
}

Result<SoundFormat> SoundFormat::read(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return Error{"the file is empty"};
    }
    if (bytes.size() > kMaxFileBytes) {
        return Error{"the file is larger than the " + std::to_string(kMaxFileBytes) +
                     " bytes a sound may have"};
    }
    Result<SoundFormat> format =
        startsWith(bytes, 0, "RIFF") ? readWav(bytes)
        : startsWith(bytes, 0, "OggS")
            ? readOggVorbis(bytes)
            : Result<SoundFormat>(Error{"it is neither a WAV (RIFF/WAVE) nor an Ogg Vorbis file"});
    if (!format) {
        return format;
    }
    const int decodedChannels = format->m_container == Container::Wav ? format->m_channels : 2;
    if (format->decodedBytes(decodedChannels) > kMaxDecodedBytes) {
        return Error{"it would take more than the " + std::to_string(kMaxDecodedBytes) +
                     " bytes a sound may have once decoded"};
    }
    return format;
}

Result<SoundFormat> SoundFormat::readWav(std::span<const std::uint8_t> bytes) {
    if (!startsWith(bytes, 8, "WAVE")) {
        return Error{"it is a RIFF file but not a WAV file"};
    }
    SoundFormat format;
    WavFields fields;
    bool haveFields = false;
    // Chunks follow one another, each padded to an even size; the samples are in "data",
    // after "fmt ". Sizes are checked against the bytes there are before anything is read.
    uint64_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint64_t size = littleEndian(bytes, static_cast<size_t>(at) + 4, 4);
        const uint64_t body = at + 8;
        if (startsWith(bytes, static_cast<size_t>(at), "data")) {
            if (!haveFields) {
                return Error{"its samples come before their format (no \"fmt \" chunk)"};
            }
            if (body + size > bytes.size()) {
                return Error{"its samples run past the end of the file"};
            }
            format.m_dataOffset = static_cast<size_t>(body);
            format.m_maxFrames = size / fields.blockAlign;
            format.m_dataBytes = static_cast<size_t>(format.m_maxFrames * fields.blockAlign);
            format.m_channels = static_cast<int>(fields.channels);
            format.m_sampleRate = static_cast<uint32_t>(fields.rate);
            format.m_bitsPerSample = static_cast<int>(fields.bits);
            return format;
        }
        if (startsWith(bytes, static_cast<size_t>(at), "fmt ")) {
            if (haveFields) {
                return Error{"it has two \"fmt \" chunks"};
            }
            if (size < 16 || body + size > bytes.size()) {
                return Error{"its \"fmt \" chunk is damaged"};
            }
            const auto b = static_cast<size_t>(body);
            fields = {littleEndian(bytes, b, 2), littleEndian(bytes, b + 2, 2),
                      littleEndian(bytes, b + 4, 4), littleEndian(bytes, b + 12, 2),
                      littleEndian(bytes, b + 14, 2)};
            if (auto fieldsOk = checkWavFields(fields); !fieldsOk) {
                return Error{fieldsOk.error()};
            }
            haveFields = true;
        }
        at = body + size + size % 2;
    }
    return Error{haveFields ? "it has no samples (no \"data\" chunk)" : "it has no \"fmt \" chunk"};
}

Result<SoundFormat> SoundFormat::readOggVorbis(std::span<const std::uint8_t> bytes) {
    // One logical stream of pages back to back from the first byte to the last: what the
    // decoder will read is exactly what is counted here.
    auto first = readOggPage(bytes, 0);
    if (!first) {
        return Error{first.error()};
    }
    auto identity = readVorbisIdentity(bytes, first.value());
    if (!identity) {
        return Error{identity.error()};
    }
    // The first three packets are headers, the third one the setup with the codebooks.
    static constexpr uint64_t kHeaderPackets = 3;
    uint64_t packets = 0;
    std::vector<std::uint8_t> setup;
    for (size_t at = 0; at < bytes.size();) {
        auto page = readOggPage(bytes, at);
        if (!page) {
            return Error{page.error()};
        }
        if (page->serial != first->serial || (at > 0 && (page->flags & kFirstPage) != 0)) {
            return Error{"it holds more than one Ogg stream"};
        }
        size_t body = page->bodyOffset;
        uint64_t ended = packets;
        for (size_t i = 0; i < bytes[at + 26] && ended < kHeaderPackets; ++i) {
            const uint8_t lacing = bytes[at + 27 + i];
            if (ended == kHeaderPackets - 1) {
                setup.insert(setup.end(), bytes.begin() + static_cast<long>(body),
                             bytes.begin() + static_cast<long>(body + lacing));
            }
            body += lacing;
            ended += lacing < 255 ? 1 : 0;
        }
        packets += page->packetsEnded;
        at += page->size;
    }
    if (!codebooksHold(setup)) {
        return Error{"its Vorbis setup header is damaged (codebooks)"};
    }
    // Each audio packet gives at most half a long block.
    SoundFormat format;
    format.m_container = Container::OggVorbis;
    format.m_channels = identity->channels;
    format.m_sampleRate = identity->rate;
    format.m_maxFrames =
        packets > kHeaderPackets ? (packets - kHeaderPackets) * (identity->longBlock / 2) : 0;
    return format;
}

}  // namespace engine
