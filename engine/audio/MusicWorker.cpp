#include "engine/audio/MusicWorker.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "engine/audio/MusicStream.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

/// The thread decodes once this much room is free, so it wakes a few times a second.
constexpr size_t kRefillFrames = MusicStream::kAheadFrames / 4;

}  // namespace

struct MusicWorker::Thread {
    std::mutex wakeLock;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;

    /// Decodes whenever there is room for a refill, until told to stop.
    void run(MusicStream& stream) {
#if defined(__linux__)
        pthread_setname_np(pthread_self(), "vornex-music");
#endif
        std::unique_lock lock(wakeLock);
        while (!stop) {
            lock.unlock();
            stream.pump();
            lock.lock();
            // The device asks for a refill as it reads; the time-out only bounds a missed call.
            wake.wait_for(lock, std::chrono::milliseconds(250), [&] {
                return stop || stream.buffered() + kRefillFrames <= MusicStream::kAheadFrames;
            });
        }
    }
};

MusicWorker::MusicWorker(MusicStream& stream)
    : m_stream(stream), m_thread(std::make_unique<Thread>()) {
    try {
        m_thread->thread = std::thread(&Thread::run, m_thread.get(), std::ref(m_stream));
    } catch (const std::system_error& error) {
        Log::warning(std::string("audio: no thread to decode the music ahead (") + error.what() +
                     "); it is decoded between frames");
        m_stream.pump();
    }
}

MusicWorker::~MusicWorker() {
    {
        const std::lock_guard lock(m_thread->wakeLock);
        m_thread->stop = true;
    }
    m_thread->wake.notify_one();
    if (m_thread->thread.joinable()) {
        m_thread->thread.join();
    }
}

void MusicWorker::afterRead() {
    if (m_stream.buffered() + kRefillFrames <= MusicStream::kAheadFrames) {
        m_thread->wake.notify_one();
    }
}

void MusicWorker::frame() {
    if (!m_thread->thread.joinable()) {
        m_stream.pump();
    }
}

bool MusicWorker::deviceDecodesWhenDry() {
    // A device that runs faster than real time (SDL's disk driver unpaced) or a thread
    // starved of the processor must not leave a gap in the music. In play the buffer is a
    // second ahead and this never happens.
    return true;
}

}  // namespace engine
