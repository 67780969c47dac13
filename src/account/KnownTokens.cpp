#include "account/KnownTokens.h"

#include <algorithm>

#include "core/GameState.h"

namespace kova::sdk {

void KnownTokens::Remember(std::string_view token) {
    if (token.size() < kShortest) {
        return;
    }
    std::erase(s_tokens(), token);
    s_tokens().emplace_back(token);
    if (s_tokens().size() > kKept) {
        s_tokens().erase(s_tokens().begin());
    }
}

const std::vector<std::string>& KnownTokens::All() {
    return s_tokens();
}

std::vector<std::string>& KnownTokens::s_tokens() {
    return GameState::current().part<State>().s_tokens;
}

}  // namespace kova::sdk
