#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Download.h"

namespace engine {

/// The https tries of a Downloader: starts them, advances them when polled and says how each
/// ended. The desktop's run on libcurl's multi interface, loaded on the first try, so that a
/// game served from its own files never loads libcurl; the browser's on the browser's own
/// requests. Either way the bytes arrive in the Download within its size limit, redirects lead
/// to https only, and a try that moves no byte for the stall time ends.
class NetworkDownloads {
public:
    struct Settings {
        long stallSeconds = 30;
        /// Trusted instead of the system's certificates (the browser keeps its own trust).
        std::optional<std::filesystem::path> caFile;
    };

    /// How starting a try went: when not started, the reason if there is one to tell.
    struct Start {
        bool started = false;
        std::string refusal;
    };

    /// A try that ended: `detail` names the failure, empty when it succeeded.
    struct Ended {
        Download* download = nullptr;
        std::string detail;
        bool tooLarge = false;
        /// The failure may pass: another try may succeed.
        bool passing = false;
    };

    NetworkDownloads();
    NetworkDownloads(const NetworkDownloads&) = delete;
    NetworkDownloads& operator=(const NetworkDownloads&) = delete;
    /// Tries still running are abandoned; their Downloads are left as they are.
    ~NetworkDownloads();

    /// Starts fetching the download's URL (percent-encoded already) into it.
    Start start(std::shared_ptr<Download> download, const std::string& encodedUrl,
                uint64_t maxBytes, const Settings& settings);
    /// Advances every try without blocking; the tries that ended since the last poll.
    std::vector<Ended> poll();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace engine
