#include "account/HttpUtil.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "account/HttpError.h"
#include "engine/assets/CurlLibrary.h"
#include "engine/assets/FileBytes.h"

namespace kova::sdk {

namespace {

// ---- request checks -----------------------------------------------------------------------

bool isTokenChar(unsigned char c) {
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

// ---- libcurl plumbing ---------------------------------------------------------------------

struct CurlDeleter {
    const engine::CurlLibrary* curl;
    void operator()(CURL* easy) const { curl->easyCleanup(easy); }
};
struct HeaderListDeleter {
    const engine::CurlLibrary* curl;
    void operator()(curl_slist* list) const { curl->slistFreeAll(list); }
};

struct Reply {
    std::string body;
    size_t limit = 0;
    bool tooLong = false;
    /// The reason phrase of the last status line, e.g. "Internal Server Error".
    std::string reason;
};

size_t receiveBody(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<Reply*>(user);
    const size_t bytes = size * count;
    if (reply->body.size() + bytes > reply->limit) {
        reply->tooLong = true;
        return 0;
    }
    reply->body.append(data, bytes);
    return bytes;
}

size_t receiveHeader(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<Reply*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // "HTTP/1.1 500 Internal Server Error\r\n": the reason follows the second blank.
        const size_t first = line.find(' ');
        const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        std::string_view reason =
            second == std::string_view::npos ? std::string_view() : line.substr(second + 1);
        while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) {
            reason.remove_suffix(1);
        }
        reply->reason = std::string(reason);
    }
    return size * count;
}

/// Adds the configured extra authorities to the TLS context's trust store.
CURLcode trustExtraAuthorities(CURL* /*easy*/, void* context, void* user) {
    const auto* pem = static_cast<const std::string*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
    BIO* bio = BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size()));
    while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, certificate);
        X509_free(certificate);
    }
    BIO_free(bio);
    ERR_clear_error();  // the end of the PEM text reads as an error
    return CURLE_OK;
}

/// The system's bundle of trusted authorities: the file SSL_CERT_FILE names, as for every
/// OpenSSL program, or else the one libcurl was built to read (on Debian
/// /etc/ssl/certs/ca-certificates.crt, from the package ca-certificates).
std::string systemCaBundle(const engine::CurlLibrary& curl, CURL* handle) {
    if (const char* named = std::getenv("SSL_CERT_FILE"); named != nullptr && *named != '\0') {
        return named;
    }
    char* builtIn = nullptr;
    if (curl.easyGetinfo(handle, CURLINFO_CAINFO, &builtIn) == CURLE_OK && builtIn != nullptr) {
        return builtIn;
    }
    return {};
}

/// Sets which authorities the request trusts: the system's bundle when there is one, and the
/// configured extra authorities beside it. Without a bundle libcurl would refuse every
/// request ("error setting certificate file"), even one that the extra authorities vouch for;
/// they are then the only ones trusted. Whether the system has a bundle.
bool trustAuthorities(const engine::CurlLibrary& curl, CURL* handle, const HttpOptions& options) {
    const std::string bundle = systemCaBundle(curl, handle);
    std::error_code failure;
    const bool hasBundle = !bundle.empty() && std::filesystem::is_regular_file(bundle, failure);
    curl.easySetopt(handle, CURLOPT_CAINFO, hasBundle ? bundle.c_str() : nullptr);
    if (!options.extraCaPem.empty()) {
        curl.easySetopt(handle, CURLOPT_SSL_CTX_FUNCTION, trustExtraAuthorities);
        curl.easySetopt(handle, CURLOPT_SSL_CTX_DATA, &options.extraCaPem);
    }
    return hasBundle;
}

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

Outcome exchange(const std::string& url, const std::string* postData, const HeaderList& headers,
                 const std::string& contentType) {
    if (const std::string refused = refusedHeader(headers, contentType); !refused.empty()) {
        return failure("the request was not sent: " + refused, false);
    }
    const engine::Result<const engine::CurlLibrary*> library = engine::CurlLibrary::shared();
    if (!library) {
        return failure("the request was not sent: " + library.error(), false);
    }
    const engine::CurlLibrary& curl = **library;
    const std::unique_ptr<CURL, CurlDeleter> easy(curl.easyInit(), CurlDeleter{&curl});
    if (!easy) {
        return failure("the request was not sent: no HTTP session could be made", false);
    }
    const HttpOptions& options = HttpUtil::Options;
    CURL* handle = easy.get();
    Reply reply;
    reply.limit = options.maxReplyBytes;
    char errorText[CURL_ERROR_SIZE] = {};

    std::unique_ptr<curl_slist, HeaderListDeleter> headerList(nullptr, HeaderListDeleter{&curl});
    auto append = [&headerList, &curl](const std::string& line) {
        headerList.reset(curl.slistAppend(headerList.release(), line.c_str()));
    };
    append("Content-Type: " + contentType);
    for (const auto& [name, value] : headers) {
        append(name + ": " + value);
    }
    append("Expect:");  // no 100-continue round trip before a body

    curl.easySetopt(handle, CURLOPT_URL, url.c_str());
    curl.easySetopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl.easySetopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                    static_cast<long>(options.connectTimeout.count()));
    curl.easySetopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    curl.easySetopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easySetopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const bool systemBundle = trustAuthorities(curl, handle, options);
    curl.easySetopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    curl.easySetopt(handle, CURLOPT_WRITEFUNCTION, receiveBody);
    curl.easySetopt(handle, CURLOPT_WRITEDATA, &reply);
    curl.easySetopt(handle, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl.easySetopt(handle, CURLOPT_HEADERDATA, &reply);
    curl.easySetopt(handle, CURLOPT_ERRORBUFFER, errorText);
    if (postData != nullptr) {
        curl.easySetopt(handle, CURLOPT_POST, 1L);
        curl.easySetopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                        static_cast<curl_off_t>(postData->size()));
        curl.easySetopt(handle, CURLOPT_POSTFIELDS, postData->data());
    } else {
        curl.easySetopt(handle, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl.easyPerform(handle);
    long requestBytes = 0;
    curl.easyGetinfo(handle, CURLINFO_REQUEST_SIZE, &requestBytes);
    const bool sent = requestBytes > 0;
    if (reply.tooLong) {
        return failure("the reply is longer than " + std::to_string(reply.limit) + " bytes", sent);
    }
    if (code != CURLE_OK) {
        std::string detail = errorText[0] != '\0' ? errorText : curl.easyStrerror(code);
        if (code == CURLE_PEER_FAILED_VERIFICATION && !systemBundle) {
            detail +=
                " (this system has no bundle of certificate authorities: install "
                "ca-certificates, or name the service's authority with --ca-file)";
        }
        return failure("the request failed: " + detail, sent);
    }
    long status = 0;
    curl.easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) {
        std::string text = "the server answered with status " + std::to_string(status);
        if (!reply.reason.empty()) {
            text += " (" + reply.reason + ")";
        }
        return failure(std::move(text), true);
    }
    return {true, std::move(reply.body), true};
}

}  // namespace

std::string HttpUtil::HttpPost(const std::string& url, const std::string& data,
                               const HeaderList& headDic, const std::string& contentType) {
    Outcome outcome = exchange(url, &data, headDic, contentType);
    if (!outcome.ok && !outcome.sent) {
        throw HttpError(outcome.text);
    }
    return std::move(outcome.text);
}

std::string HttpUtil::HttpGet(const std::string& url, const HeaderList& headDic,
                              const std::string& contentType) {
    try {
        return exchange(url, nullptr, headDic, contentType).text;
    } catch (const std::exception& error) {
        return std::string("the request failed: ") + error.what();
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
    Options.extraCaPem += pem;
    if (!pem.ends_with('\n')) {
        Options.extraCaPem += '\n';
    }
    return engine::Status::success();
}

void HttpUtil::resetStatics() {
    Options = HttpOptions{};
}

}  // namespace kova::sdk
