#pragma once

#include <string>

namespace testing_support {

/// A loopback socket that listens but never accepts: the kernel completes the TCP handshake
/// for it, so a client waits in the TLS handshake until its time-out or until this closes.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    /// "https://127.0.0.1:PORT", without a trailing slash.
    const std::string& origin() const { return m_origin; }
    /// Closing it resets the connections it never accepted.
    void close();

private:
    int m_socket;
    std::string m_origin;
};

}  // namespace testing_support
