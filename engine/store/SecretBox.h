#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/base/Result.h"

namespace engine {

/// Seals secrets (account tokens) for storage with AES-256-GCM under a per-install key, so that
/// the settings store never holds them in the clear and any change to a sealed text is detected.
class SecretBox {
public:
    static constexpr size_t kKeySize = 32;

    /// Loads the key from keyFile, creating the file (mode 0600) with a fresh random key when it
    /// is absent. Fails when the file cannot be read or created or does not hold exactly a key.
    static Result<SecretBox> open(const std::filesystem::path& keyFile);
    /// Wipes the key from memory.
    ~SecretBox();
    SecretBox(const SecretBox& other) = default;
    SecretBox& operator=(const SecretBox& other) = default;

    /// Encrypts plain into base64 text of nonce | ciphertext | tag, with a fresh random nonce on
    /// every call. Returns the empty text (which never unseals) if the cipher fails.
    std::string seal(std::string_view plain) const;
    /// Decrypts a text made by seal() with the same key; fails on bad base64, a short text, a
    /// changed text or another key.
    Result<std::string> unseal(std::string_view sealed) const;

private:
    using Key = std::array<unsigned char, kKeySize>;
    explicit SecretBox(const Key& key) : m_key(key) {}

    Key m_key{};
};

}  // namespace engine
