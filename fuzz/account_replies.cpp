// Feeds arbitrary bytes to the three readers of the account service's replies and to the token
// blanking that every logged reply goes through. A reply that cannot be read must end in
// RecordError, never in a crash, a hang or another exception.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "account/JwtBlanker.h"
#include "account/LoginApplyResult.h"
#include "account/LoginResult.h"
#include "account/RecordError.h"
#include "account/SDKManager.h"
#include "account/UserMeResult.h"

namespace {

template <class Read>
void readOrRefuse(Read read) {
    try {
        read();
    } catch (const kova::sdk::RecordError&) {
        // An unreadable reply: the one failure a reader may report.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readOrRefuse([&] {
        const kova::sdk::LoginResult login(text);
        if (login.User().Username()) {
            kova::sdk::SDKManager::CheckUserIsOkByLoginData(login);
        }
    });
    readOrRefuse([&] { kova::sdk::UserMeResult me(text); });
    readOrRefuse([&] { kova::sdk::LoginApplyResult::FromJson(text); });

    // Blanking is idempotent: a blanked text has nothing left to blank.
    const std::string blanked = kova::sdk::JwtBlanker::blank(text);
    if (kova::sdk::JwtBlanker::blank(blanked) != blanked) {
        std::abort();
    }
    return 0;
}
