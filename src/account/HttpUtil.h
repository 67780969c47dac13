#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "account/HttpError.h"
#include "account/HttpOptions.h"
#include "engine/assets/HttpClient.h"
#include "engine/base/Result.h"

namespace kova::sdk {

/// Request headers, sent in this order.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// HTTPS GET and POST for the account service, off the frame loop: a request starts at once
/// and its answer arrives on a later frame, when Poll() (called once per frame) finds the
/// exchange ended; answers are delivered in the order the requests were made. TLS is always
/// verified (peer and host name); only https URLs are fetched; nothing about a request is
/// logged.
class HttpUtil {
public:
    HttpUtil() = delete;

    /// Receives the reply text: the body, or the description of the failure in its place.
    using ReplyHandler = std::function<void(std::string)>;
    /// Receives the error of a POST that could not be sent.
    using UnsentHandler = std::function<void(const HttpError&)>;
    /// Names a request that has not been answered yet; 0 names none.
    using Request = engine::HttpClient::Id;

    /// The start of every failure description of a request that was not sent.
    static constexpr const char* kNotSent = "the request was not sent: ";
    /// The start of every failure description of a request that failed on its way.
    static constexpr const char* kFailed = "the request failed: ";
    /// The start of the description of an error status.
    static constexpr const char* kStatus = "the server answered with status ";

    /// POSTs data (UTF-8) to url. The reply body reaches onReply; when the request was sent but
    /// the exchange failed (an error status, a time-out, a broken connection), the failure's
    /// description does in its place. When it could not be sent at all (no connection, an
    /// untrusted certificate) the HttpError reaches onUnsent, or is raised by the Poll() that
    /// delivers it when there is no onUnsent. A request refused before it starts (a malformed
    /// URL, a refused header) raises HttpError at once.
    static Request HttpPost(const std::string& url, const std::string& data,
                            const HeaderList& headDic, const std::string& contentType,
                            ReplyHandler onReply, UnsentHandler onUnsent = {});
    /// GETs url; the reply body, or the description of any failure in its place, reaches
    /// onReply. Never raises.
    static Request HttpGet(const std::string& url, const HeaderList& headDic,
                           const std::string& contentType, ReplyHandler onReply);

    /// Advances the requests and delivers the answers that are due; once per frame. An error
    /// raised by a handler ends the call with it (the later answers stay queued).
    static void Poll();
    /// Requests not answered yet.
    static size_t Pending();
    /// Runs `then` once the request's answer has been delivered (whatever its handlers did);
    /// false when the request is not pending.
    static bool WhenAnswered(Request request, std::function<void()> then);
    /// Whether the request has not been answered yet.
    static bool IsPending(Request request);
    /// Drops a request that has not been answered; its handlers never run.
    static bool Cancel(Request request);
    /// Polls until every request is answered or `limit` has passed, sleeping while the
    /// network has nothing; for tools and tests that have no frame loop. False on time-out.
    static bool WaitForAll(std::chrono::milliseconds limit);

    /// Time-outs, extra trusted authorities and the reply size limit of every later request,
    /// kept in the game state. A request takes its own copy of them when it is made, so its
    /// transfer never reads them again.
    static HttpOptions& Options();

    /// The largest certificate authority file read: all the public authorities of a system
    /// bundle take about 220 KB.
    static constexpr uint64_t kMaxCaFileBytes = 1 << 20;

    /// Trusts the certificate authorities of a PEM file for every later request, beside the
    /// system's; a file that is not a regular file, is larger than kMaxCaFileBytes, cannot be
    /// read or holds no certificate is an error.
    static engine::Status AddTrustedCaFile(const std::filesystem::path& file);

private:
    /// The game state's share: the options and the requests of that game, which are dropped
    /// unanswered when it ends.
    struct State {
        HttpOptions Options;
        engine::HttpClient requests;
    };
    static State& state();
    static engine::HttpClient& client();
};

}  // namespace kova::sdk
