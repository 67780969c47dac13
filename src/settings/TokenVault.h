#pragma once

#include <filesystem>
#include <string_view>

/// Keeps account tokens in the settings store sealed by the engine's SecretBox, never in the
/// clear. The sealing key lives in a file of its own (owner-only) in the user's data folder,
/// apart from the settings database, so a copy of the database alone opens nothing.
class TokenVault {
public:
    TokenVault() = delete;

    /// The file that holds the sealing key of this install.
    static std::filesystem::path keyFile();
    /// Seals `token` and stores it under `key`. When the key file cannot be opened or made,
    /// or there is no running application, an error is logged and nothing is stored.
    static bool Store(std::string_view key, std::string_view token);
    /// Whether a token is stored under `key`.
    static bool Has(std::string_view key);
};
