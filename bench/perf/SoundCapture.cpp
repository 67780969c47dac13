/*
 * A background thread drains the named pipe and turns its bytes into samples, noting for each
 * piece when it came and at which frame it starts. The queries map frames to times and back
 * through those pieces, and search or count the samples. The thread fills these vectors without a
 * lock, so finish() must join it before a query runs.
 */
#include "SoundCapture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "GameRun.h"

SoundCapture::SoundCapture(std::filesystem::path fifo) : m_fifo(std::move(fifo)) {
    // mkfifo fails on a path that exists, so a leftover goes first. If it still fails, no thread
    // starts and the capture stays empty.
    std::filesystem::remove(m_fifo);
    if (mkfifo(m_fifo.c_str(), 0600) == 0) {
        m_reader = std::thread(&SoundCapture::read, this);
    }
}

SoundCapture::~SoundCapture() {
    finish();
    std::filesystem::remove(m_fifo);
}

void SoundCapture::finish() {
    if (!m_reader.joinable()) {
        return;
    }
    // A game that never opened its sound device leaves the reader waiting for a writer: be one.
    const int unblock = open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) {
        // Closing the only writer gives the reader end of file, which ends its loop.
        close(unblock);
    }
    m_reader.join();
}

void SoundCapture::read() {
    const int fd = open(m_fifo.c_str(), O_RDONLY);
    if (fd < 0) {
        return;
    }
    std::vector<uint8_t> carry;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        const double arrival = GameRun::nowMs();
        carry.insert(carry.end(), buffer, buffer + got);
        // A read may stop inside a frame (4 bytes, two channels): 10 bytes make 2 frames and leave
        // 2 bytes for the next read.
        const size_t frames = carry.size() / 4;
        if (frames == 0) {
            continue;
        }
        m_pieces.push_back({m_left.size(), arrival});
        for (size_t i = 0; i < frames; ++i) {
            const auto l = static_cast<int16_t>(carry[4 * i] | (carry[4 * i + 1] << 8));
            const auto r = static_cast<int16_t>(carry[4 * i + 2] | (carry[4 * i + 3] << 8));
            m_left.push_back(l);
            m_all.push_back(l);
            m_all.push_back(r);
        }
        carry.erase(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(frames * 4));
    }
    close(fd);
}

double SoundCapture::timeOfFrame(size_t frame) const {
    if (frame >= m_left.size() || m_pieces.empty()) {
        return -1;
    }
    // The piece before the first one starting past the frame holds it. With pieces at 0 and 1024,
    // frame 1465 is 441 frames into the second: its arrival plus 10 ms.
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), frame,
                                        [](size_t f, const Piece& p) { return f < p.firstFrame; });
    const Piece& piece = *(after - 1);
    return piece.arrivalMs + 1000.0 * static_cast<double>(frame - piece.firstFrame) / kRate;
}

size_t SoundCapture::firstFrameAfter(double ms) const {
    for (const Piece& piece : m_pieces) {
        if (piece.arrivalMs >= ms) {
            return piece.firstFrame;
        }
    }
    return m_left.size();
}

int64_t SoundCapture::fullScaleSamples(size_t fromFrame) const {
    // Two samples per frame, hence the doubling; a start past the end counts nothing.
    return std::count_if(
        m_all.begin() + static_cast<std::ptrdiff_t>(std::min(fromFrame * 2, m_all.size())),
        m_all.end(), [](int16_t s) { return s >= 32767 || s <= -32767; });
}

std::optional<size_t> SoundCapture::findOnset(const std::vector<int16_t>& sound, size_t from,
                                              size_t to) const {
    const size_t length = std::min<size_t>(sound.size(), kRate / 100);
    if (length == 0 || to > m_left.size() || to < from + length) {
        return std::nullopt;
    }
    double soundEnergy = 0;
    for (size_t i = 0; i < length; ++i) {
        soundEnergy += static_cast<double>(sound[i]) * sound[i];
    }
    double best = 0;
    std::optional<size_t> at;
    for (size_t offset = from; offset + length <= to; ++offset) {
        double dot = 0;
        double energy = 0;
        for (size_t i = 0; i < length; ++i) {
            const double x = m_left[offset + i];
            dot += x * sound[i];
            energy += x * x;
        }
        // Dividing by both energies makes the score independent of loudness; silence scores 0.
        const double score = energy > 0 ? dot / std::sqrt(energy * soundEnergy) : 0;
        // Strictly greater, so the earliest of equal matches stays.
        if (score > best) {
            best = score;
            at = offset;
        }
    }
    // Below this the window holds something else than the sound (it was not played).
    return best > 0.5 ? at : std::nullopt;
}
