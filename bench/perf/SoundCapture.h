#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

/// What the game played, read as it comes from SDL's disk audio driver through a named pipe:
/// the driver writes each block it mixed and then waits a block's time, so the output comes at
/// the pace of a sound card, and each piece is stamped with the steady clock as it arrives.
///
/// A frame's time is when the piece that held it arrived, plus its place in that piece at the
/// sound's own rate: when a device that plays what it gets at once would play it. A real
/// device adds its own queue on top, the same for every block size.
class SoundCapture {
public:
    static constexpr int kRate = 44100;

    /// Makes the pipe `fifo` (the game's SDL_DISKAUDIOFILE) and starts reading it.
    explicit SoundCapture(std::filesystem::path fifo);
    /// Stops reading (the game has ended) and removes the pipe.
    ~SoundCapture();
    SoundCapture(const SoundCapture&) = delete;
    SoundCapture& operator=(const SoundCapture&) = delete;

    /// Waits for the game's end of the output; call after the game has ended.
    void finish();

    /// Left-channel samples received, one per frame.
    const std::vector<int16_t>& left() const { return m_left; }
    /// The time of `frame` (steady clock, ms), -1 when it never came.
    double timeOfFrame(size_t frame) const;
    /// The first frame that arrived at or after `ms`.
    size_t firstFrameAfter(double ms) const;
    /// Samples of either channel at full scale (the mix saturated) from `frame` on.
    int64_t fullScaleSamples(size_t fromFrame) const;

    /// Where `sound` (mono) starts in the output between frames `from` and `to`: the offset
    /// that matches it best (normalised cross-correlation over its first 10 ms).
    std::optional<size_t> findOnset(const std::vector<int16_t>& sound, size_t from,
                                    size_t to) const;

private:
    struct Piece {
        size_t firstFrame;
        double arrivalMs;
    };

    void read();

    std::filesystem::path m_fifo;
    std::vector<int16_t> m_left;
    std::vector<int16_t> m_all;
    std::vector<Piece> m_pieces;
    std::thread m_reader;
    bool m_opened = false;
};
