#include "engine/store/SecretBox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "engine/log/Log.h"

namespace engine {

namespace {

constexpr size_t kNonceSize = 12;  // the size GCM is defined for without extra hashing
// The full GCM tag length. Stored texts carry no sizes of their own, so changing this or
// kNonceSize makes existing ones unreadable.
constexpr size_t kTagSize = 16;
// EVP takes int lengths; longer texts go through in pieces.
constexpr size_t kChunkSize = size_t{1} << 20;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Holds null when the allocation fails, which seal() and unseal() test for. The deleter also
// clears the key material kept in the context.
CipherContext newContext() {
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

std::string systemError(int error) {
    return std::generic_category().message(error);
}

/// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// ---------------------------------------------------------------------------------------------
// Base64

std::string encodeBase64(const std::string& bytes) {
    // Four characters for each group of three bytes begun: 28 bytes give 4 * 10 = 40.
    // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(written));
    return text;
}

bool isBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

/// Strict decoding: OpenSSL's block decoder skips whitespace and counts padding as data, so the
/// shape of the text is checked here first.
std::optional<std::string> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    size_t padding = 0;
    // At most two are taken as padding: in "A===" the third from the end stays in the part checked
    // below and fails there, because '=' is not a base64 character.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    for (size_t i = 0; i < text.size() - padding; ++i) {
        if (!isBase64Character(text[i])) {
            return std::nullopt;
        }
    }
    std::string bytes(3 * (text.size() / 4), '\0');
    int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (decoded < 0) {
        return std::nullopt;
    }
    // The decoder counts whole groups of three, so "QQ==" reports 3 and is cut to the single byte
    // it encodes.
    bytes.resize(static_cast<size_t>(decoded) - padding);
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Key file

Result<std::array<unsigned char, SecretBox::kKeySize>> readKey(const std::filesystem::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return Error{"key file " + file.string() + ": cannot read: " + systemError(errno)};
    }
    struct stat info {};
    // Examined through the open descriptor, so the checks hold for the very file that is read,
    // even if the path is renamed meanwhile.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return Error{"key file " + file.string() + ": is not a regular file"};
    }
    // The size must match exactly: a key followed by a newline is 33 bytes and is refused, not
    // cut.
    if (static_cast<size_t>(info.st_size) != SecretBox::kKeySize) {
        return Error{"key file " + file.string() + ": holds " + std::to_string(info.st_size) +
                     " bytes, not a " + std::to_string(SecretBox::kKeySize) + "-byte key"};
    }
    std::array<unsigned char, SecretBox::kKeySize> key{};
    ssize_t got = ::read(fd.get(), key.data(), key.size());
    if (got != static_cast<ssize_t>(key.size())) {
        OPENSSL_cleanse(key.data(), key.size());
        return Error{"key file " + file.string() + ": cannot read the key"};
    }
    return key;
}

/// Flushes a folder's entries to the disk, so that a name just linked into it survives a power
/// loss. A file system that cannot flush folders (EINVAL) has nothing to flush.
bool syncFolder(const std::filesystem::path& folder) {
    const std::filesystem::path target = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

/// Writes a fresh key under a temporary name and links it into place, so that a crash never
/// leaves a half-written key file and two processes starting at once agree on one key. The
/// key is on the disk before its name, and the name before the key is used.
Status createKeyFile(const std::filesystem::path& file) {
    std::error_code failure;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), failure);
        if (failure) {
            return Error{"key file " + file.string() +
                         ": cannot create its folder: " + failure.message()};
        }
    }
    std::array<unsigned char, SecretBox::kKeySize> key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        return Error{"key file " + file.string() + ": no random bytes for a key"};
    }
    std::filesystem::path temporary = file;
    temporary += ".new-" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        OPENSSL_cleanse(key.data(), key.size());
        return Error{"key file " + file.string() + ": cannot create: " + systemError(errno)};
    }
    bool written =
        ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    int writeError = errno;
    ::close(fd);
    OPENSSL_cleanse(key.data(), key.size());
    if (!written) {
        ::unlink(temporary.c_str());
        return Error{"key file " + file.string() + ": cannot write: " + systemError(writeError)};
    }
    // link() refuses to replace a key another process created meanwhile; that key then wins.
    int linked = ::link(temporary.c_str(), file.c_str());
    int linkError = errno;
    if (linked != 0 && (linkError == EMLINK || linkError == ENOSYS || linkError == EPERM)) {
        // A file system without hard links (a browser page's, which holds one game) takes the
        // name by a rename, unless a key is there already.
        std::error_code ignored;
        if (std::filesystem::exists(file, ignored)) {
            linkError = EEXIST;
        } else {
            linked = ::rename(temporary.c_str(), file.c_str());
            linkError = errno;
        }
    }
    ::unlink(temporary.c_str());
    if (linked != 0 && linkError != EEXIST) {
        return Error{"key file " + file.string() + ": cannot create: " + systemError(linkError)};
    }
    if (!syncFolder(file.parent_path())) {
        return Error{"key file " + file.string() +
                     ": cannot flush its folder: " + systemError(errno)};
    }
    return Status::success();
}

}  // namespace

Result<SecretBox> SecretBox::open(const std::filesystem::path& keyFile) {
    std::error_code failure;
    // A link itself is examined, not its target, so a dangling one counts as present and fails in
    // readKey() instead of having a key made. When the status cannot be determined, creation is
    // tried, and link() still replaces nothing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(keyFile, failure))) {
        if (Status created = createKeyFile(keyFile); !created) {
            return Error{created.error()};
        }
    }
    Result<Key> key = readKey(keyFile);
    if (!key) {
        return Error{key.error()};
    }
    SecretBox box(*key);
    OPENSSL_cleanse(key->data(), key->size());
    return box;
}

SecretBox::~SecretBox() {
    // OPENSSL_cleanse is not optimised away, as a plain memset on a dying object may be.
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

std::string SecretBox::seal(std::string_view plain) const {
    // GCM ciphertext is as long as its plaintext: 5 bytes need 12 + 5 + 16 = 33, or 44 characters
    // once encoded.
    std::string sealed(kNonceSize + plain.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    CipherContext context = newContext();
    // The nonce is written to the front of the output, and the cipher reads it from there. It must
    // be fresh for each text: GCM loses both secrecy and tamper detection when a nonce repeats
    // under one key.
    bool ok = context != nullptr && RAND_bytes(out, static_cast<int>(kNonceSize)) == 1 &&
              EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, m_key.data(), out) == 1;
    size_t done = 0;
    // A text of 2.5 MiB passes in three pieces. An empty one skips the loop and still gets a tag.
    // A failed update ends the loop through ok.
    while (ok && done < plain.size()) {
        int piece = static_cast<int>(std::min(kChunkSize, plain.size() - done));
        int written = 0;
        ok = EVP_EncryptUpdate(context.get(), out + kNonceSize + done, &written,
                               reinterpret_cast<const unsigned char*>(plain.data()) + done,
                               piece) == 1;
        done += static_cast<size_t>(written);
    }
    int finalWritten = 0;
    // The final step adds no bytes in GCM but completes the tag, which can only be fetched after
    // it.
    ok = ok && EVP_EncryptFinal_ex(context.get(), out + kNonceSize + done, &finalWritten) == 1 &&
         EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                             out + kNonceSize + plain.size()) == 1;
    if (!ok) {
        Log::error("secret box: the cipher failed; nothing was sealed");
        return {};
    }
    return encodeBase64(sealed);
}

Result<std::string> SecretBox::unseal(std::string_view sealedText) const {
    std::optional<std::string> sealed = decodeBase64(sealedText);
    if (!sealed) {
        return Error{"sealed text is not valid base64"};
    }
    // Has to come before the subtraction below, which would wrap around for a shorter text.
    // Exactly 28 bytes is allowed and stands for an empty plaintext.
    if (sealed->size() < kNonceSize + kTagSize) {
        return Error{"sealed text is too short to hold a nonce and a tag"};
    }
    const auto* in = reinterpret_cast<const unsigned char*>(sealed->data());
    const size_t cipherSize = sealed->size() - kNonceSize - kTagSize;
    std::string plain(cipherSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());

    CipherContext context = newContext();
    bool ok = context != nullptr &&
              EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, m_key.data(), in) == 1;
    size_t done = 0;
    while (ok && done < cipherSize) {
        int piece = static_cast<int>(std::min(kChunkSize, cipherSize - done));
        int written = 0;
        ok = EVP_DecryptUpdate(context.get(), out + done, &written, in + kNonceSize + done,
                               piece) == 1;
        done += static_cast<size_t>(written);
    }
    // The tag is checked by the final step; a changed byte anywhere or another key fails there.
    auto* tag = const_cast<unsigned char*>(in + kNonceSize + cipherSize);
    int finalWritten = 0;
    // The expected tag must be set before the final call, which compares it with the computed one.
    ok = ok &&
         EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                             tag) == 1 &&
         EVP_DecryptFinal_ex(context.get(), out + done, &finalWritten) == 1;
    if (!ok) {
        // The bytes decrypted so far were never verified, so they are wiped and not handed out.
        OPENSSL_cleanse(plain.data(), plain.size());
        return Error{
            "sealed text failed authentication: it was changed or sealed with another key"};
    }
    return plain;
}

}  // namespace engine
