#pragma once

#include <string>

// The records that the channel SDK hands to its listener. The game reads only the fields
// named here; a real SDK's records carry more.

/// The player the channel logged in.
struct ChannelUser {
    std::string userId;
    std::string userName;
    /// The channel's session token: a secret, never written to any log.
    std::string token;
    std::string errorText;
};

/// Why an SDK operation failed.
struct ChannelError {
    std::string errorText;
};

/// The outcome of a payment (payments are not used by the game).
struct ChannelPayResult {
    std::string orderId;
    std::string errorText;
};
