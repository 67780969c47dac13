#pragma once

#include <chrono>
#include <string>

namespace kova::sdk {

/// How HttpUtil talks to the account service.
struct HttpOptions {
    /// Longest wait for the connection, TLS handshake included.
    std::chrono::milliseconds connectTimeout{5000};
    /// Longest wait for a whole exchange; a silent server must not freeze the game for ever.
    std::chrono::milliseconds totalTimeout{15000};
    /// Extra trusted certificate authorities (PEM), beside the system's; empty for none.
    std::string extraCaPem;
    /// Largest reply body read; a longer answer is a failure.
    size_t maxReplyBytes = 1 << 20;
};

}  // namespace kova::sdk
