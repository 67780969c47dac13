#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

/// A file's contents as they are, for data the game decodes itself (tables, texts).
class RawBytesAsset : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::RawBytes;

    RawBytesAsset(std::string name, std::vector<uint8_t> bytes)
        : Asset(std::move(name)), m_bytes(std::move(bytes)) {}

    AssetKind kind() const override { return kKind; }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    /// The bytes viewed as text.
    std::string_view text() const {
        return {reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()};
    }

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace engine
