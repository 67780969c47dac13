#pragma once

#include <memory>

namespace engine {

class MusicStream;

/// Keeps a MusicStream's decode-ahead buffer filled, the platform's way. On the desktop a
/// thread of its own decodes whenever a quarter of the buffer is free, woken by the device as
/// it reads, and the device decodes a block itself when the buffer has run dry. A browser
/// runs the game on one thread and plays the device's blocks between its frames: there the
/// buffer is filled from the main thread's frames, and the device only ever copies.
class MusicWorker {
public:
    /// Starts keeping `stream` filled; the stream outlives its worker.
    explicit MusicWorker(MusicStream& stream);
    ~MusicWorker();
    MusicWorker(const MusicWorker&) = delete;
    MusicWorker& operator=(const MusicWorker&) = delete;

    /// From the device, after each block it read: a thread that waits for room is woken.
    void afterRead();
    /// From each of the main thread's frames: fills the buffer where no thread does.
    void frame();
    /// Whether the device decodes what a block lacks when the buffer has run dry.
    static bool deviceDecodesWhenDry();

private:
    struct Thread;

    MusicStream& m_stream;
    /// The desktop's decoding thread; none in a browser.
    std::unique_ptr<Thread> m_thread;
};

}  // namespace engine
