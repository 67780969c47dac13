/*
 * Supplies a PEM certificate and key for a folder, reusing a pair already there. When either file
 * is absent, a P-256 key is generated, a certificate is filled in around its public half and
 * signed with its private half, and both are written out. OpenSSL objects stay in memory until
 * signing has succeeded, so a failure before then leaves the folder's files untouched. Failures
 * come back as an error with a message.
 */
#include "SelfSignedCertificate.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace account_service {

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

// Adds one extension from its text form. X509_add_ext stores a copy, so the extension made here is
// freed whether or not adding worked.
bool addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate because it signs itself. The "hash" value is
    // computed from the subject's public key, so the key must be set before this runs.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) {
        return false;
    }
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

/// Opens a file for writing with the given permissions, replacing an older one.
FILE* create(const std::filesystem::path& file, mode_t mode) {
    ::unlink(file.c_str());
    // The mode applies only when open creates the file, hence the unlink first: an older file
    // would keep its own permissions.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    return descriptor < 0 ? nullptr : ::fdopen(descriptor, "w");
}

engine::Status make(const CertificateFiles& files) {
    const std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
    const std::unique_ptr<X509, CertificateDeleter> certificate(X509_new());
    if (!key || !certificate) {
        return engine::Error{"cannot make a key pair"};
    }
    X509* x509 = certificate.get();
    // Versions count from zero, so 2 means X.509 v3, the one that allows extensions.
    X509_set_version(x509, 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the encoded serial within 8 bytes: a first byte of 0xFF becomes
    // 0x7F and needs no leading zero.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(x509));
    BN_free(number);
    // Starting a minute back tolerates a client clock slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(x509), -60);
    X509_gmtime_adj(X509_getm_notAfter(x509), 365L * 24 * 3600);
    X509_set_pubkey(x509, key.get());
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC,
        reinterpret_cast<const unsigned char*>("Vornex local account service"), -1, -1, 0);
    X509_set_issuer_name(x509, name);
    const bool extended =
        addExtension(x509, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
        addExtension(x509, NID_basic_constraints, "critical,CA:TRUE") &&
        addExtension(x509, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
        addExtension(x509, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers every field set above; X509_sign returns the
    // signature's length, or 0 on failure.
    if (!extended || X509_sign(x509, key.get(), EVP_sha256()) == 0) {
        return engine::Error{"cannot sign the certificate"};
    }
    FILE* keyOut = create(files.key, 0600);
    if (keyOut == nullptr) {
        return engine::Error{"cannot write " + files.key.string()};
    }
    const bool keyWritten =
        PEM_write_PrivateKey(keyOut, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(keyOut);
    FILE* certificateOut = create(files.certificate, 0644);
    if (certificateOut == nullptr) {
        return engine::Error{"cannot write " + files.certificate.string()};
    }
    const bool certificateWritten = PEM_write_X509(certificateOut, x509) == 1;
    std::fclose(certificateOut);
    if (!keyWritten || !certificateWritten) {
        return engine::Error{"cannot write the certificate files"};
    }
    return engine::Status::success();
}

}  // namespace

engine::Result<CertificateFiles> SelfSignedCertificate::inFolder(
    const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return engine::Error{"cannot make the folder " + folder.string() + ": " + error.message()};
    }
    // Absolute paths stay right if the working directory changes later.
    CertificateFiles files{std::filesystem::absolute(folder / "cert.pem"),
                           std::filesystem::absolute(folder / "key.pem")};
    // One file alone is not enough: both are then made anew, so key and certificate match.
    if (std::filesystem::exists(files.certificate) && std::filesystem::exists(files.key)) {
        return files;
    }
    if (const engine::Status made = make(files); !made.ok()) {
        return engine::Error{made.error()};
    }
    return files;
}

}  // namespace account_service
