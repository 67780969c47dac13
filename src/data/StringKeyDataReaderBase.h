#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/ServiceSlots.h"
#include "core/TSingleton.h"
#include "data/ConfigTable.h"
#include "engine/assets/Asset.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/assets/FileBytes.h"
#include "engine/log/Log.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Host.h"

/// A config table keyed by text instead of number, read at once from the built-in resources.
///
/// T is the concrete reader (one instance per game state), T1 the table's list message, T2
/// its record.
/// Like DataReaderBase, the table stays as it is once a decode has succeeded.
template <class T, class T1, class T2>
class StringKeyDataReaderBase : public TSingleton<T>, public ConfigTable<T1, T2, std::string> {
public:
    /// The record with this key, or nullptr when there is none or the table is not loaded.
    virtual const T2* GetItemByID(const std::string& stringID) const = 0;

    /// Reads and decodes the table file at dataPath from the built-in resources, now. Unlike
    /// DataReaderBase it neither goes through the resource loader nor holds up the game's
    /// pending-load counter.
    void LoadTable(const std::string& dataPath) {
        if (this->m_bLoadTalbe) {
            return;
        }
        if (dataPath.empty()) {
            engine::Log::error("load Table path is empty !!");
            return;
        }
        std::optional<std::vector<uint8_t>> bytes = readBuiltin(dataPath);
        if (!bytes) {
            engine::Log::error("load Table" + dataPath + "failed!!");
            return;
        }
        this->bytesToConfig(*bytes, dataPath);
    }

protected:
    StringKeyDataReaderBase() = default;

private:
    static std::optional<std::vector<uint8_t>> readBuiltin(const std::string& dataPath) {
        engine::Host* host = ServiceSlots::host();
        if (host == nullptr) {
            return std::nullopt;
        }
        const engine::BuiltinResources resources(host->folders().dataPath / "Resources",
                                                 &host->componentTypes());
        std::optional<std::filesystem::path> file =
            resources.find(dataPath, engine::AssetKind::RawBytes);
        if (!file) {
            return std::nullopt;
        }
        auto bytes = engine::FileBytes::read(*file);
        if (!bytes) {
            return std::nullopt;
        }
        return std::move(bytes).value();
    }
};
