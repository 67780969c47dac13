#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "account/HttpOptions.h"
#include "engine/base/Result.h"

namespace kova::sdk {

/// Request headers, sent in this order.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// Blocking HTTPS GET and POST for the account service. TLS is always verified (peer and host
/// name); only https URLs are fetched; nothing about a request is logged.
class HttpUtil {
public:
    HttpUtil() = delete;

    /// POSTs data (UTF-8) to url and returns the reply body. When the request was sent but the
    /// exchange failed (an error status, a time-out, a broken connection), the failure's
    /// description is returned in place of the body. When it could not be sent at all (a
    /// malformed URL, a refused header, no connection, an untrusted certificate) HttpError is
    /// raised.
    static std::string HttpPost(const std::string& url, const std::string& data,
                                const HeaderList& headDic, const std::string& contentType);
    /// GETs url and returns the reply body, or the description of any failure in its place;
    /// never raises.
    static std::string HttpGet(const std::string& url, const HeaderList& headDic,
                               const std::string& contentType);

    /// Time-outs, extra trusted authorities and the reply size limit of every later request.
    static inline HttpOptions Options;

    /// The largest certificate authority file read: all the public authorities of a system
    /// bundle take about 220 KB.
    static constexpr uint64_t kMaxCaFileBytes = 1 << 20;

    /// Trusts the certificate authorities of a PEM file for every later request, beside the
    /// system's; a file that is not a regular file, is larger than kMaxCaFileBytes, cannot be
    /// read or holds no certificate is an error.
    static engine::Status AddTrustedCaFile(const std::filesystem::path& file);

    /// Back to the default options.
    static void resetStatics();
};

}  // namespace kova::sdk
