#include "account/HttpUtil.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "account/HttpError.h"
#include "core/GameState.h"
#include "engine/assets/FileBytes.h"
#include "engine/base/SharedLibrary.h"

namespace kova::sdk {

namespace {

// ---- request checks -----------------------------------------------------------------------

bool isTokenChar(unsigned char c) {
    // The punctuation HTTP allows in a header name; a colon, a blank or a control character is
    // refused.
    static const std::string_view kMarks = "!#$%&'*+-.^_`|~";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kMarks.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isHeaderName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        if (!isTokenChar(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

/// A header value may not break the header block (no line breaks, no NUL).
bool isHeaderValue(std::string_view value) {
    // The length 3 is given because the literal holds a NUL, where a plain C string would end and
    // leave NUL unchecked.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

/// Why a header list cannot be sent, or the empty text. The value never appears in it: it may
/// be a token.
std::string refusedHeader(const HeaderList& headers, const std::string& contentType) {
    if (!isHeaderValue(contentType)) {
        return "the content type holds a line break";
    }
    for (const auto& [name, value] : headers) {
        if (!isHeaderName(name)) {
            return "\"" + name + "\" is not a valid header name";
        }
        if (!isHeaderValue(value)) {
            return "the value of header \"" + name + "\" holds a line break";
        }
    }
    return {};
}

// ---- exchanges ----------------------------------------------------------------------------

/// The TLS context's trust store through the libssl that libcurl loaded with itself: the
/// program does not link libssl, which only an exchange with an authority of its own needs.
X509_STORE* trustStoreOf(SSL_CTX* context) {
    using StoreOf = X509_STORE* (*)(const SSL_CTX*);
    constexpr const char* kLibssl = "libssl.so.3";
    if (!engine::SharedLibrary::loadedElsewhere(kLibssl)) {
        return nullptr;
    }
    engine::Result<engine::SharedLibrary> ssl = engine::SharedLibrary::open(kLibssl);
    if (!ssl) {
        return nullptr;
    }
    StoreOf storeOf = nullptr;
    ssl.value().need("SSL_CTX_get_cert_store", storeOf);
    // Closing this handle leaves the library loaded: libcurl holds it.
    return storeOf != nullptr ? storeOf(context) : nullptr;
}

/// Adds the configured extra authorities to the TLS context's trust store.
CURLcode trustExtraAuthorities(CURL* /*easy*/, void* context, void* user) {
    const auto* pem = static_cast<const std::string*>(user);
    X509_STORE* store = trustStoreOf(static_cast<SSL_CTX*>(context));
    if (store == nullptr) {
        return CURLE_SSL_CACERT_BADFILE;
    }
    BIO* bio = BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size()));
    while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, certificate);
        X509_free(certificate);
    }
    BIO_free(bio);
    ERR_clear_error();  // the end of the PEM text reads as an error
    return CURLE_OK;
}

// What the delivery lambdas need from an exchange. For a failed POST, sent chooses between onReply
// and the HttpError path.
struct Outcome {
    bool ok = false;
    /// The body, or the description of the failure.
    std::string text;
    /// Whether the request left this machine (any of its bytes were sent).
    bool sent = false;
};

Outcome failure(std::string text, bool sent) {
    return {false, std::move(text), sent};
}

/// What the caller is told of an ended exchange.
Outcome outcomeOf(engine::HttpResult result, size_t limit) {
    // The order of the checks matters: a request that never started has no code or status worth
    // reading, and the size limit is tested before the transfer code so that the message names the
    // limit instead of a general transfer error.
    if (!result.notStarted.empty()) {
        return failure(HttpUtil::kNotSent + result.notStarted, false);
    }
    if (result.tooLong) {
        return failure("the reply is longer than " + std::to_string(limit) + " bytes", result.sent);
    }
    if (result.code != CURLE_OK) {
        return failure(HttpUtil::kFailed + result.error, result.sent);
    }
    // A redirect is not followed (the service never sends one, and a token must not travel
    // to another host): it is a failure like an error status, not an empty answer.
    if (result.status >= 300) {
        // Status 404 with the reason "Not Found" reads "the server answered with status 404 (Not
        // Found)"; with no reason the brackets are left out.
        std::string text = HttpUtil::kStatus + std::to_string(result.status);
        if (!result.reason.empty()) {
            text += " (" + result.reason + ")";
        }
        // A status proves the request went out, so a POST reports it through onReply and not as an
        // HttpError.
        return failure(std::move(text), true);
    }
    return {true, std::move(result.body), true};
}

engine::HttpRequest requestFor(const std::string& url, const std::string* postData,
                               const HeaderList& headers, const std::string& contentType) {
    const HttpOptions& options = HttpUtil::Options();
    engine::HttpRequest request;
    request.url = url;
    request.protocols = "https";
    request.connectTimeoutMs = static_cast<long>(options.connectTimeout.count());
    request.totalTimeoutMs = static_cast<long>(options.totalTimeout.count());
    request.maxReplyBytes = options.maxReplyBytes;
    if (!options.extraCaPem.empty()) {
        request.trustHook = trustExtraAuthorities;
        request.trustData = options.extraCaPem;
    }
    request.headerLines.push_back("Content-Type: " + contentType);
    for (const auto& [name, value] : headers) {
        request.headerLines.push_back(name + ": " + value);
    }
    request.headerLines.push_back("Expect:");  // no 100-continue round trip before a body
    if (postData != nullptr) {
        request.post = true;
        request.body = *postData;
    }
    return request;
}

}  // namespace

HttpUtil::State& HttpUtil::state() {
    return GameState::current().part<State>();
}

HttpOptions& HttpUtil::Options() {
    return state().Options;
}

engine::HttpClient& HttpUtil::client() {
    return state().requests;
}

HttpUtil::Request HttpUtil::HttpPost(const std::string& url, const std::string& data,
                                     const HeaderList& headDic, const std::string& contentType,
                                     ReplyHandler onReply, UnsentHandler onUnsent) {
    if (const std::string refused = refusedHeader(headDic, contentType); !refused.empty()) {
        throw HttpError(kNotSent + refused);
    }
    const size_t limit = Options().maxReplyBytes;
    return client().start(requestFor(url, &data, headDic, contentType),
                          [limit, onReply = std::move(onReply),
                           onUnsent = std::move(onUnsent)](engine::HttpResult result) {
                              Outcome outcome = outcomeOf(std::move(result), limit);
                              if (!outcome.ok && !outcome.sent) {
                                  const HttpError error(outcome.text);
                                  if (!onUnsent) {
                                      throw error;
                                  }
                                  onUnsent(error);
                                  return;
                              }
                              if (onReply) {
                                  onReply(std::move(outcome.text));
                              }
                          });
}

HttpUtil::Request HttpUtil::HttpGet(const std::string& url, const HeaderList& headDic,
                                    const std::string& contentType, ReplyHandler onReply) {
    const size_t limit = Options().maxReplyBytes;
    auto deliver = [limit, onReply = std::move(onReply)](engine::HttpResult result) {
        if (onReply) {
            onReply(outcomeOf(std::move(result), limit).text);
        }
    };
    if (const std::string refused = refusedHeader(headDic, contentType); !refused.empty()) {
        return client().refuse(refused, std::move(deliver));
    }
    return client().start(requestFor(url, nullptr, headDic, contentType), std::move(deliver));
}

void HttpUtil::Poll() {
    client().poll();
}

size_t HttpUtil::Pending() {
    return client().pending();
}

bool HttpUtil::WhenAnswered(Request request, std::function<void()> then) {
    // Id 0 names no request, so it is answered without asking the client, and `then` is dropped
    // unrun whenever this returns false.
    return request != 0 && client().afterDelivery(request, std::move(then));
}

bool HttpUtil::IsPending(Request request) {
    return request != 0 && client().isPending(request);
}

bool HttpUtil::Cancel(Request request) {
    return request != 0 && client().cancel(request);
}

bool HttpUtil::WaitForAll(std::chrono::milliseconds limit) {
    // The steady clock keeps the limit right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        // Polling comes before the deadline test, so even a limit of zero delivers what is already
        // due. A handler's error leaves the loop from here, with later answers still queued.
        Poll();
        if (Pending() == 0) {
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Waits in slices of at most 50 ms: with 120 ms left and a silent network, about 50, 50
        // and 20. The cap also keeps the value within int.
        client().wait(static_cast<int>(std::min<int64_t>(left.count(), 50)));
    }
}

engine::Status HttpUtil::AddTrustedCaFile(const std::filesystem::path& file) {
    // A regular file within a bound: a device would be read for ever and a pipe waited on.
    const engine::Result<std::vector<uint8_t>> bytes =
        engine::FileBytes::read(file, kMaxCaFileBytes);
    if (!bytes) {
        return engine::Error{"cannot read the certificate authority file: " + bytes.error()};
    }
    const std::string pem(bytes->begin(), bytes->end());
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    int certificates = 0;
    while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        ++certificates;
        X509_free(certificate);
    }
    BIO_free(bio);
    ERR_clear_error();
    if (certificates == 0) {
        return engine::Error{"the certificate authority file " + file.string() +
                             " holds no PEM certificate"};
    }
    Options().extraCaPem += pem;
    if (!pem.ends_with('\n')) {
        Options().extraCaPem += '\n';
    }
    return engine::Status::success();
}

}  // namespace kova::sdk
