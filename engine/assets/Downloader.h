#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Download.h"
#include "engine/assets/NetworkDownloads.h"

namespace engine {

/// Downloads files over file:// and https:// without threads: whoever owns the Downloader polls
/// it once per frame and the transfers advance a little. A file:// URL is read from the disk on
/// the next poll; https:// runs on the platform's network (NetworkDownloads: libcurl on the
/// desktop, the browser's own requests in a page).
/// Certificates are always verified; tests point the CA file at their own certificate.
/// Stalled transfers end with an error, so no download waits without end. A transfer that
/// fails for a passing reason (no connection, a timeout, a server error) is tried again after
/// a growing pause, up to a bounded number of tries; one that grows past its size limit is
/// refused at once.
class Downloader {
public:
    /// Seconds on a steady clock; replaceable so that tests need not wait.
    using Clock = std::function<double()>;

    /// The size limit of a download that names none.
    static constexpr uint64_t kDefaultMaxBytes = 256ull << 20;

    Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;
    /// Transfers still running end with an error.
    ~Downloader();

    /// Trusts the certificates in this PEM file instead of the system's.
    void setCaFile(std::filesystem::path file) { m_networkSettings.caFile = std::move(file); }
    /// A transfer that moves no byte for this long fails (default 30 s).
    void setStallSeconds(long seconds) { m_networkSettings.stallSeconds = seconds; }
    /// The size limit of downloads started without one (default kDefaultMaxBytes).
    void setMaxBytes(uint64_t maxBytes) { m_maxBytes = maxBytes; }
    /// The size limit of downloads started without one.
    uint64_t maxBytes() const { return m_maxBytes; }
    /// Tries per download (at least 1, default 3) and the pause before the second one, which
    /// doubles for each further try (default 0.5 s).
    void setRetries(int tries, double firstPauseSeconds);
    void setClock(Clock clock) { m_clock = std::move(clock); }

    /// Starts fetching `url`; other schemes than file and https fail. Spaces and other bytes
    /// that cannot stand in a URL are percent-encoded first. More than `maxBytes` (0: the
    /// Downloader's limit) is refused.
    std::shared_ptr<Download> get(std::string url, uint64_t maxBytes = 0);
    /// Advances every transfer without blocking; call once per frame.
    void poll();
    /// Transfers not yet ended, those waiting for another try included.
    size_t activeCount() const { return m_active.size() + m_waiting.size() + m_local.size(); }

private:
    /// What a transfer needs besides its Download: kept across its tries.
    struct Transfer {
        std::shared_ptr<Download> download;
        uint64_t maxBytes = 0;
        int tries = 0;
        double startAt = 0;
        /// Set when the URL cannot be fetched at all: the reason, reported on the next poll.
        std::string refusal;
    };

    void start(Transfer transfer);
    void startOverNetwork(Transfer transfer);
    void finishLocal();
    void finished(const NetworkDownloads::Ended& ended);
    void startDueRetries();

    NetworkDownloads m_networkDownloads;
    /// Transfers on the network, by their Download.
    std::map<Download*, Transfer> m_active;
    /// File reads and refused URLs, completed on the next poll.
    std::vector<Transfer> m_local;
    std::vector<Transfer> m_waiting;
    NetworkDownloads::Settings m_networkSettings;
    uint64_t m_maxBytes = kDefaultMaxBytes;
    int m_tries = 3;
    double m_firstPause = 0.5;
    Clock m_clock;
};

}  // namespace engine
