#pragma once

#include <filesystem>

#include "engine/base/Result.h"

namespace account_service {

/// A certificate and its private key as PEM files.
struct CertificateFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

/// Makes the loopback service's own certificate.
class SelfSignedCertificate {
public:
    SelfSignedCertificate() = delete;

    /// The files "cert.pem" and "key.pem" of folder: kept when both exist, otherwise made as a
    /// new self-signed certificate for 127.0.0.1 and localhost, valid for a year, that can
    /// serve as its own trusted authority. The key file is readable by its owner only.
    static engine::Result<CertificateFiles> inFolder(const std::filesystem::path& folder);
};

}  // namespace account_service
