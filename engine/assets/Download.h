#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// One transfer started by a Downloader. It advances only when its Downloader is polled.
class Download {
public:
    explicit Download(std::string url) : m_url(std::move(url)) {}

    const std::string& url() const { return m_url; }
    /// True once the transfer has ended, successfully or not.
    bool isDone() const { return m_done; }
    /// Why the transfer failed, or the empty text.
    const std::string& error() const { return m_error; }
    bool failed() const { return !m_error.empty(); }
    /// What arrived; complete once done without error.
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    /// Hands the received bytes over, leaving none here.
    std::vector<uint8_t> takeBytes() { return std::move(m_bytes); }

private:
    friend class Downloader;
    friend class NetworkDownloads;

    /// Appends what arrived; false (and nothing kept) once it would pass `maxBytes`.
    bool append(const char* data, size_t size, uint64_t maxBytes) {
        if (size > maxBytes || m_bytes.size() > maxBytes - size) {
            m_tooLarge = true;
            return false;
        }
        m_bytes.insert(m_bytes.end(), data, data + size);
        return true;
    }
    /// Forgets a failed try's bytes before the next one.
    void restart() {
        m_bytes.clear();
        m_tooLarge = false;
    }
    void finish(std::string error) {
        m_done = true;
        m_error = std::move(error);
        if (!m_error.empty()) {
            m_bytes.clear();
        }
    }

    std::string m_url;
    std::vector<uint8_t> m_bytes;
    std::string m_error;
    bool m_done = false;
    bool m_tooLarge = false;
};

}  // namespace engine
