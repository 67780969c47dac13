#include "engine/audio/MusicWorker.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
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
};

MusicWorker::MusicWorker(MusicStream& stream)
    : m_stream(stream), m_thread(std::make_unique<Thread>()) {
    try {
        m_thread->thread = std::thread([this] {
#if defined(__linux__)
            pthread_setname_np(pthread_self(), "vornex-music");
#endif
            std::unique_lock lock(m_thread->wakeLock);
            while (!m_thread->stop) {
                lock.unlock();
                m_stream.pump();
                lock.lock();
                // The device asks for a refill as it reads; the time-out only bounds a
                // missed call.
                m_thread->wake.wait_for(lock, std::chrono::milliseconds(250), [this] {
                    return m_thread->stop ||
                           m_stream.buffered() + kRefillFrames <= MusicStream::kAheadFrames;
                });
            }
        });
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
