#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "account/JwtBlanker.h"

namespace kova::sdk {

/// The account tokens this client has met in this run: each one a login delivered and each one
/// sent with a request. A later reply may repeat any of them anywhere (a member, free text, a
/// reason phrase), so every text the client logs or hands on has all of them blanked.
class KnownTokens {
public:
    KnownTokens() = delete;

    /// How many tokens are kept; the oldest is forgotten first. A run meets one or two.
    static constexpr size_t kKept = 8;
    /// A shorter text is not taken for a token: blanking it everywhere would spoil the log.
    static constexpr size_t kShortest = JwtBlanker::kShortestRepeat;

    /// Keeps `token` (when it is long enough to be one) among the known tokens.
    static void Remember(std::string_view token);
    /// The known tokens, oldest first.
    static const std::vector<std::string>& All();

private:
    /// The game state's share: the tokens, oldest first.
    struct State {
        std::vector<std::string> s_tokens;
    };
    static std::vector<std::string>& s_tokens();
};

}  // namespace kova::sdk
