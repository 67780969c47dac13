#include "account/SDKManager.h"

#include <exception>
#include <string_view>
#include <vector>

#include "account/FormEncoding.h"
#include "account/HttpUtil.h"
#include "account/JwtBlanker.h"
#include "account/KnownTokens.h"
#include "account/LoggedText.h"
#include "account/LoginApplyResult.h"
#include "account/RecordError.h"
#include "core/GameState.h"
#include "engine/log/Log.h"

namespace kova::sdk {

namespace {

constexpr const char* kGetContentType = "application/x-www-form-urlencoded;";
constexpr const char* kPostContentType = "application/x-www-form-urlencoded";
constexpr const char* kTempPrefix = "temp-";

std::string url(const char* pathAndQuery) {
    return SDKManager::KOVA_API_HOST() + pathAndQuery;
}

HeaderList bearer(const std::string& jwt) {
    return {{"authorization", "Bearer " + jwt}};
}

/// The service expects the two values of the mining and invitation requests as headers.
HeaderList tokenAndUser(const std::string& jwt, const std::string& userId) {
    return {{"token", "Bearer " + jwt}, {"user_id", "Bearer " + userId}};
}

/// `text` as the client hands it on: no token it knows, `jwt` included, and no value under a
/// key that names a token.
std::string shown(std::string_view text, std::string_view jwt = {}) {
    std::vector<std::string> tokens = KnownTokens::All();
    tokens.emplace_back(jwt);
    return JwtBlanker::blank(text, tokens);
}

void logReply(const std::string& reply, const std::string& jwt = {}) {
    engine::Log::info(LoggedText::of(reply, jwt));
}

/// The UserMeResult step shared by the profile and set-up requests.
void deliverUserMe(const std::string& reply, const std::string& jwt,
                   const SDKManager::UserMeCallback& callback) {
    // Logged before it is read, so a reply that fails to parse still shows in the log.
    logReply(reply, jwt);
    try {
        UserMeResult result(reply);
        if (callback) {
            // An exception from the callback lands in the same catch as a parse error: it is
            // logged and goes no further.
            callback(std::move(result));
        }
    } catch (const std::exception& error) {
        engine::Log::error(LoggedText::of(error.what(), jwt));
    }
}

/// What happens to the error of a POST that could not be sent: the caller's handler, or,
/// without one, the error raised where the answer is delivered.
HttpUtil::UnsentHandler unsentTo(SDKManager::UnsentCallback callback, std::string jwt) {
    if (!callback) {
        return {};
    }
    return [callback = std::move(callback), jwt = std::move(jwt)](const HttpError& error) {
        callback(HttpError(shown(error.what(), jwt)));
    };
}

}  // namespace

std::string& SDKManager::KOVA_API_HOST() {
    return GameState::current().part<State>().KOVA_API_HOST;
}

engine::Status SDKManager::UseApiHost(const std::string& url) {
    std::string host = url;
    while (host.ends_with('/')) {
        host.pop_back();
    }
    const std::string_view scheme = "https://";
    const bool https =
        host.size() > scheme.size() && host.starts_with(scheme) && host[scheme.size()] != '/';
    const bool plain = host.find_first_of(" \t\r\n?#") == std::string::npos;
    if (!https || !plain) {
        return engine::Error{
            "the account service URL must be an https URL such as "
            "https://accounts.example.com, not \"" +
            url + "\""};
    }
    // A user name or password in the URL would travel with every request and show in logs;
    // the URL itself is not repeated, as it holds them.
    const std::string_view authority =
        std::string_view(host).substr(scheme.size(), host.find('/', scheme.size()) - scheme.size());
    if (authority.find('@') != std::string_view::npos) {
        return engine::Error{
            "the account service URL must not carry a user name or password (user:password@)"};
    }
    KOVA_API_HOST() = host;
    return engine::Status::success();
}

HttpUtil::Request SDKManager::LoginApply(const std::string& countryCode, const std::string& number,
                                         ILoginApplyInterface* callback) {
    return HttpUtil::HttpGet(
        url("/v1/phone/verify?code=") + FormEncoding::encode(countryCode) +
            "&number=" + FormEncoding::encode(number),
        {}, kGetContentType, [countryCode, number, callback](const std::string& reply) {
            if (callback == nullptr) {
                return;
            }
            const std::string failure = shown(reply);
            try {
                const LoginApplyResult result = LoginApplyResult::FromJson(reply);
                if (result.message == "sms is sent") {
                    callback->OnSuccess(countryCode, number);
                } else {
                    callback->OnFail(failure);
                }
            } catch (const std::exception&) {
                // A failing OnFail is called a second time, and then its error is the
                // caller's: it reaches whoever delivers the answer.
                callback->OnFail(failure);
            }
        });
}

HttpUtil::Request SDKManager::OnLogin(const std::string& countryCode, const std::string& number,
                                      const std::string& smsToken, ILoginInterface* callback) {
    return HttpUtil::HttpGet(
        url("/v1/auth/phone/callback?&code=") + FormEncoding::encode(countryCode) + "&number=" +
            FormEncoding::encode(number) + "&access_token=" + FormEncoding::encode(smsToken),
        {}, kGetContentType, [callback](const std::string& reply) {
            engine::Log::info(LoggedText::of(reply));
            std::string jwt;
            try {
                LoginResult result(reply);
                jwt = result.JWT().value_or("");
                KnownTokens::Remember(jwt);
                if (callback != nullptr) {
                    callback->OnSuccess(std::move(result));
                }
            } catch (const std::exception& error) {
                engine::Log::error(LoggedText::of(error.what(), jwt));
                if (callback != nullptr) {
                    callback->OnFail(shown(reply, jwt));
                }
            }
        });
}

HttpUtil::Request SDKManager::FetchMe(const std::string& jwt, UserMeCallback callback) {
    KnownTokens::Remember(jwt);
    return HttpUtil::HttpGet(url("/v1/user/me"), bearer(jwt), kGetContentType,
                             [jwt, callback = std::move(callback)](const std::string& reply) {
                                 deliverUserMe(reply, jwt, callback);
                             });
}

HttpUtil::Request SDKManager::SetupAccount(const std::string& nickName, const std::string& userName,
                                           const std::string& jwt, UserMeCallback callback,
                                           UnsentCallback onUnsent) {
    KnownTokens::Remember(jwt);
    const std::string body =
        "name=" + FormEncoding::encode(nickName) + "&username=" + FormEncoding::encode(userName);
    return HttpUtil::HttpPost(
        url("/v1/user/setup"), body, bearer(jwt), kPostContentType,
        [jwt, callback = std::move(callback)](const std::string& reply) {
            deliverUserMe(reply, jwt, callback);
        },
        unsentTo(std::move(onUnsent), jwt));
}

HttpUtil::Request SDKManager::UserMine(const std::string& jwt, const std::string& user_id,
                                       UnsentCallback onUnsent) {
    KnownTokens::Remember(jwt);
    return HttpUtil::HttpPost(
        url("/v1/user/mine"), "", tokenAndUser(jwt, user_id), kPostContentType,
        [jwt](const std::string& reply) { logReply(reply, jwt); },
        unsentTo(std::move(onUnsent), jwt));
}

HttpUtil::Request SDKManager::InvitedBy(const std::string& userName, const std::string& jwt,
                                        const std::string& user_id, UnsentCallback onUnsent) {
    KnownTokens::Remember(jwt);
    return HttpUtil::HttpPost(
        url("/v1/user/invitedby"), "username=" + FormEncoding::encode(userName),
        tokenAndUser(jwt, user_id), kPostContentType,
        [jwt](const std::string& reply) { logReply(reply, jwt); },
        unsentTo(std::move(onUnsent), jwt));
}

bool SDKManager::Cancel(HttpUtil::Request request) {
    return HttpUtil::Cancel(request);
}

bool SDKManager::CheckUserIsOkByLoginData(const LoginResult& result) {
    const OptionalText& name = result.User().Username();
    // A missing name raises an error instead of giving false, which keeps it apart from a name
    // that is still temporary.
    if (!name.has_value()) {
        throw RecordError("the login's user has no user name");
    }
    return CheckUserNameLegitimate(*name);
}

bool SDKManager::CheckUserNameLegitimate(const std::string& name) {
    // "temp-42" gives false, while "Temp-42" and an empty name give true.
    return !name.starts_with(kTempPrefix);
}

}  // namespace kova::sdk
