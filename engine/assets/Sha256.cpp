/*
 * Computes SHA-256 over a memory block or a file and gives it as text. Both ways feed a context
 * and end in finish(), which closes it and formats the digest through toHex(). isDigest() looks
 * only at the form of a text and hashes nothing.
 */
#include "engine/assets/Sha256.h"

// The low-level digest functions, not EVP: EVP loads OpenSSL's configuration and its
// providers on first use, 1.7 MB of the library's pages resident, to hash a few bytes.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <array>
#include <fstream>

namespace engine {

namespace {

std::string toHex(const unsigned char* digest, unsigned int size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        // The high four bits come first: the byte 0xa7 becomes "a7".
        text.push_back(kDigits[digest[i] >> 4]);
        text.push_back(kDigits[digest[i] & 0x0f]);
    }
    return text;
}

std::string finish(SHA256_CTX& context) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256_Final(digest.data(), &context);
    return toHex(digest.data(), static_cast<unsigned int>(digest.size()));
}

}  // namespace

std::string Sha256::hex(const void* data, size_t size) {
    SHA256_CTX context;
    SHA256_Init(&context);
    SHA256_Update(&context, data, size);
    return finish(context);
}

Result<std::string> Sha256::hexOfFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Error{"cannot read " + file.string()};
    }
    SHA256_CTX context;
    SHA256_Init(&context);
    std::array<char, 64 * 1024> buffer{};
    while (in) {
        in.read(buffer.data(), buffer.size());
        // The last read usually comes up short and sets the fail bit, yet its bytes count, so the
        // length is gcount() and not the buffer's size. An empty file adds zero bytes.
        SHA256_Update(&context, buffer.data(), static_cast<size_t>(in.gcount()));
    }
    // Reaching the end also sets the fail bit, so bad() is what tells a read error from a normal
    // end.
    if (in.bad()) {
        return Error{"cannot read " + file.string()};
    }
    return finish(context);
}

bool Sha256::isDigest(std::string_view text) {
    if (text.size() != 64) {
        return false;
    }
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !letter) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
