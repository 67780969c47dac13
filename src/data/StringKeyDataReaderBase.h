#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/LogManager.h"
#include "core/TSingleton.h"
#include "data/TableDecoder.h"
#include "engine/assets/Asset.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/assets/FileBytes.h"
#include "engine/runtime/App.h"

/// A config table keyed by text instead of number, read at once from the built-in resources.
///
/// T is the concrete reader (one instance each), T1 the table's list message, T2 its record.
/// Like DataReaderBase, the table stays as it is once a decode has succeeded.
template <class T, class T1, class T2>
class StringKeyDataReaderBase : public TSingleton<T> {
public:
    /// The decoded table; nullptr until the first successful decode.
    std::unique_ptr<T1> config;
    /// Record key to its position in config->items(); the first record with a key wins.
    std::unordered_map<std::string, int32_t> id2indexDic;

    /// Fills id2indexDic from config.
    virtual void ConvertIDToIndex() = 0;
    /// The record with this key, or nullptr when there is none or the table is not loaded.
    virtual const T2* GetItemByID(const std::string& stringID) const = 0;

    /// Whether a decode has succeeded.
    bool isLoadTable() const { return m_bLoadTalbe; }

    /// Reads and decodes the table file at dataPath from the built-in resources, now. Unlike
    /// DataReaderBase it neither goes through the resource loader nor holds up the game's
    /// pending-load counter.
    void LoadTable(const std::string& dataPath) {
        if (m_bLoadTalbe) {
            return;
        }
        if (dataPath.empty()) {
            LogManager::LogError("load Table path is empty !!");
            return;
        }
        std::optional<std::vector<uint8_t>> bytes = readBuiltin(dataPath);
        if (!bytes) {
            LogManager::LogError("load Table" + dataPath + "failed!!");
            return;
        }
        bytesToConfig(*bytes, dataPath);
    }

    /// Decodes a whole table file from memory into config; dataPath only names it in errors.
    /// On failure the reader keeps the table it had (or stays unloaded).
    bool bytesToConfig(std::span<const uint8_t> bytes, const std::string& dataPath) {
        std::unique_ptr<T1> table = TableDecoder::decode<T1>(bytes, dataPath);
        if (table == nullptr) {
            return false;
        }
        config = std::move(table);
        m_bLoadTalbe = true;
        // The index describes the table now held, never a replaced one.
        id2indexDic.clear();
        ConvertIDToIndex();
        return true;
    }

protected:
    StringKeyDataReaderBase() = default;

    /// ConvertIDToIndex by a key taken from each record: the first record of a key wins.
    template <class KeyOf>
    void indexItemsBy(KeyOf keyOf) {
        if (config == nullptr) {
            return;
        }
        for (int32_t position = 0; position < config->items_size(); ++position) {
            id2indexDic.try_emplace(std::string(keyOf(config->items(position))), position);
        }
    }

    /// GetItemByID through id2indexDic.
    const T2* itemByKey(const std::string& key) const {
        auto found = id2indexDic.find(key);
        if (config == nullptr || found == id2indexDic.end()) {
            return nullptr;
        }
        return &config->items(found->second);
    }

private:
    static std::optional<std::vector<uint8_t>> readBuiltin(const std::string& dataPath) {
        engine::App* app = engine::App::current();
        if (app == nullptr) {
            return std::nullopt;
        }
        const engine::BuiltinResources resources(app->folders().dataPath / "Resources",
                                                 &app->componentTypes());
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

    bool m_bLoadTalbe = false;
};
