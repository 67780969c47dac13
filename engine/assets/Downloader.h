#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/Download.h"

namespace engine {

/// Downloads files over file:// and https:// on libcurl's multi interface, without threads:
/// whoever owns the Downloader polls it once per frame and the transfers advance a little.
/// Certificates are always verified; tests point the CA file at their own certificate.
/// Stalled transfers end with an error, so no download waits without end.
class Downloader {
public:
    Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;
    /// Transfers still running end with an error.
    ~Downloader();

    /// Trusts the certificates in this PEM file instead of the system's.
    void setCaFile(std::filesystem::path file) { m_caFile = std::move(file); }
    /// A transfer that moves no byte for this long fails (default 30 s).
    void setStallSeconds(long seconds) { m_stallSeconds = seconds; }

    /// Starts fetching `url`; other schemes than file and https fail. Spaces and other bytes
    /// that cannot stand in a URL are percent-encoded first.
    std::shared_ptr<Download> get(std::string url);
    /// Advances every transfer without blocking; call once per frame.
    void poll();
    /// Transfers not yet ended.
    size_t activeCount() const { return m_active.size(); }

private:
    static size_t receive(char* data, size_t size, size_t count, void* target);

    void* m_multi = nullptr;
    std::map<void*, std::shared_ptr<Download>> m_active;
    std::map<void*, std::unique_ptr<char[]>> m_errorBuffers;
    std::optional<std::filesystem::path> m_caFile;
    long m_stallSeconds = 30;
};

}  // namespace engine
