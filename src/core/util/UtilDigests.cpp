/*
 * Computes MD5 digests through OpenSSL's EVP interface and writes them as hex text. A file is
 * streamed through the digest in blocks, while a text is added in one go; both then finish the
 * digest and format its bytes. Failures travel as std::runtime_error, and for files one common
 * prefix is put before the reason.
 */
#include "core/util/Util.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// Takes the oldest entry off OpenSSL's error queue for this thread; an empty queue gives code 0
// and so the fixed text.
std::string openSslReason() {
    const unsigned long code = ERR_get_error();
    if (code == 0) {
        return "the digest failed";
    }
    std::array<char, 256> text{};
    ERR_error_string_n(code, text.data(), text.size());
    return text.data();
}

/// Feeds an MD5 digest; throws std::runtime_error with the bare reason on failure.
class Md5 {
public:
    // m_context is already built when the body throws, so the context is freed although Md5's own
    // destructor does not run then.
    Md5() : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
        if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_md5(), nullptr) != 1) {
            throw std::runtime_error("MD5 is not available: " + openSslReason());
        }
    }
    void add(const void* data, size_t size) {
        if (EVP_DigestUpdate(m_context.get(), data, size) != 1) {
            throw std::runtime_error(openSslReason());
        }
    }
    // Call this once, after the last add: a finalised context takes no more data until it is
    // initialised again.
    std::array<unsigned char, 16> finish() {
        std::array<unsigned char, 16> digest{};
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(m_context.get(), digest.data(), &length) != 1 ||
            length != digest.size()) {
            throw std::runtime_error(openSslReason());
        }
        return digest;
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
};

std::string hex(const unsigned char* bytes, size_t count, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // The high half goes first: byte 0x3a gives '3' (0x3a >> 4), then 'a' (0x3a & 0x0f).
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0f]);
    }
    return text;
}

std::string fileDigest(const std::string& file) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> stream(std::fopen(file.c_str(), "rb"),
                                                              &std::fclose);
    if (!stream) {
        throw std::runtime_error("cannot open " + file + ": " + std::strerror(errno));
    }
    Md5 digest;
    std::array<char, 64 * 1024> buffer{};
    size_t got = 0;
    // fread returns 0 both at the end of the file and on an error, so ferror has to tell them
    // apart after the loop; otherwise a partly read file would get a digest. An empty file skips
    // the loop and yields the MD5 of no bytes.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), stream.get())) > 0) {
        digest.add(buffer.data(), got);
    }
    if (std::ferror(stream.get()) != 0) {
        throw std::runtime_error("cannot read " + file + ": " + std::strerror(errno));
    }
    const auto bytes = digest.finish();
    return hex(bytes.data(), bytes.size(), false);
}

}  // namespace

// ---- digests ------------------------------------------------------------------------------

std::string Util::MD5File(const std::string& file) {
    try {
        return fileDigest(file);
    } catch (const std::exception& failure) {
        throw std::runtime_error(std::string("md5file() fail, error:") + failure.what());
    }
}

std::string Util::md5file(const std::string& file) {
    return MD5File(file);
}

std::string Util::MD5String(std::string_view str) {
    Md5 digest;
    digest.add(str.data(), str.size());
    const auto bytes = digest.finish();
    // Skips 4 of the 16 bytes and formats the next 8, which are digits 9 to 24 of the full
    // 32-digit form.
    return hex(bytes.data() + 4, 8, true);
}
