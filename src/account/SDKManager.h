#pragma once

#include <functional>
#include <string>

#include "account/HttpError.h"
#include "account/HttpUtil.h"
#include "account/ILoginApplyInterface.h"
#include "account/ILoginInterface.h"
#include "account/LoginResult.h"
#include "account/UserMeResult.h"
#include "engine/base/Result.h"

namespace kova::sdk {

/// The account service's requests, one static operation each. A request starts at once and
/// returns; its answer arrives on a later frame (HttpUtil::Poll), where the callbacks run in
/// the order described below, and answers come in the order the requests were made. A
/// callback object passed by pointer must outlive its request, or the request be cancelled
/// first. No token and no request header is ever logged: before a reply text is logged or
/// handed to OnFail, the values under keys that name a token are blanked, and so is every token
/// the client knows (KnownTokens: those a login delivered and those sent with a request),
/// wherever the text repeats it; a logged reply is one printable line without whole phone
/// numbers.
class SDKManager {
public:
    SDKManager() = delete;

    /// Callback of the profile and set-up requests.
    using UserMeCallback = std::function<void(UserMeResult)>;
    /// Receives the error of a POST that could not be sent (no connection); without one the
    /// error is raised where the answer is delivered.
    using UnsentCallback = std::function<void(const HttpError&)>;

    /// The base URL every run starts with: the local account service's default address.
    static constexpr const char* kDefaultApiHost = "https://127.0.0.1:8443";
    /// The service's base URL, https, without a trailing "/"; kept in the game state.
    static std::string& KOVA_API_HOST();

    /// Sets KOVA_API_HOST; only an https URL with a host is accepted (a trailing "/" is
    /// dropped), anything else is an error and leaves the host as it was.
    static engine::Status UseApiHost(const std::string& url);

    /// Asks for an SMS code: OnSuccess(countryCode, number) when the service says "sms is
    /// sent", OnFail(reply text) otherwise.
    static HttpUtil::Request LoginApply(const std::string& countryCode, const std::string& number,
                                        ILoginApplyInterface* callback);
    /// Logs in with the SMS code: the reply is logged, then OnSuccess(result) when it reads as
    /// a LoginResult, OnFail(reply text) otherwise or when OnSuccess itself fails.
    static HttpUtil::Request OnLogin(const std::string& countryCode, const std::string& number,
                                     const std::string& smsToken, ILoginInterface* callback);
    /// Fetches the profile; the callback runs when the reply reads as a UserMeResult.
    static HttpUtil::Request FetchMe(const std::string& jwt, UserMeCallback callback);
    /// Sets the account's names; the callback runs when the reply reads as a UserMeResult.
    /// Raises HttpError at once when the request is refused before it starts.
    static HttpUtil::Request SetupAccount(const std::string& nickName, const std::string& userName,
                                          const std::string& jwt, UserMeCallback callback,
                                          UnsentCallback onUnsent = {});
    /// Mining state; the reply goes to the engine log.
    static HttpUtil::Request UserMine(const std::string& jwt, const std::string& user_id,
                                      UnsentCallback onUnsent = {});
    /// Records who invited this user; the reply goes to the engine log.
    static HttpUtil::Request InvitedBy(const std::string& userName, const std::string& jwt,
                                       const std::string& user_id, UnsentCallback onUnsent = {});
    /// Drops a request that has not been answered; none of its callbacks runs.
    static bool Cancel(HttpUtil::Request request);

    /// Whether the login's user has chosen a name (it does not begin with "temp-"). A user
    /// without a user name raises RecordError.
    static bool CheckUserIsOkByLoginData(const LoginResult& result);
    /// Whether a name may be chosen: it does not begin with "temp-" (case-sensitive).
    static bool CheckUserNameLegitimate(const std::string& name);

private:
    /// The game state's share.
    struct State {
        std::string KOVA_API_HOST = kDefaultApiHost;
    };
};

}  // namespace kova::sdk
