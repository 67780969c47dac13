#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

/// SHA-256 digests as 64 lower-case hexadecimal digits.
class Sha256 {
public:
    static std::string hex(const void* data, size_t size);
    static std::string hex(const std::vector<uint8_t>& bytes) {
        return hex(bytes.data(), bytes.size());
    }
    static std::string hex(std::string_view text) { return hex(text.data(), text.size()); }
    /// The digest of a file's contents, or why it cannot be read.
    static Result<std::string> hexOfFile(const std::filesystem::path& file);
    /// Whether text has the form of a digest (64 hexadecimal digits, either case).
    static bool isDigest(std::string_view text);
};

}  // namespace engine
