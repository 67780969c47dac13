#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/GameMain.h"
#include "core/LogManager.h"
#include "core/TSingleton.h"
#include "data/LoadSuccess.h"
#include "data/TableDecoder.h"
#include "engine/assets/Asset.h"
#include "engine/assets/RawBytesAsset.h"
#include "engine/log/Log.h"
#include "resources/ResourceLoadManager.h"
#include "ui/UIManager.h"

/// A config table read once from its file and indexed by record ID.
///
/// T is the concrete reader (one instance each), T1 the table's list message, T2 its record.
/// The table is unloaded until a decode succeeds; from then on it stays as it is and later
/// loads do nothing. Callers get records by pointer and must not change them.
template <class T, class T1, class T2>
class DataReaderBase : public TSingleton<T> {
public:
    /// The decoded table; nullptr until the first successful decode.
    std::unique_ptr<T1> config;
    /// Record ID to its position in config->items(); the first record with an ID wins.
    std::unordered_map<uint32_t, int32_t> id2indexDic;

    /// Fills id2indexDic from config.
    virtual void ConvertIDToIndex() = 0;
    /// The record with this ID, or nullptr when there is none or the table is not loaded.
    virtual const T2* GetItemByID(uint32_t itemID) const = 0;

    /// Whether a decode has succeeded.
    bool isLoadTable() const { return m_bLoadTalbe; }

    /// Starts fetching the table file at dataPath through the resource loader; `func` runs once
    /// the file has been fetched and decoded. Returns at once. Every started fetch holds the
    /// game's pending-load counter up by one until the game flow's callback lowers it.
    void LoadTable(const std::string& dataPath, LoadSuccess func = {}) {
        if (m_bLoadTalbe) {
            return;
        }
        if (dataPath.empty()) {
            LogManager::LogError("load Table path is empty !!");
            return;
        }
        ResourceLoadManager* loader = UIManager::resourceLoadManager.get();
        if (loader == nullptr) {
            engine::Log::error("load Table" + dataPath + "failed!! no resource loader is running");
            return;
        }
        ++GameMain::LoadNum;
        loader->template requestRes<engine::RawBytesAsset>(
            dataPath, engine::AssetKind::RawBytes,
            [this, dataPath, func = std::move(func)](std::any param, eLoadedNotify notify) {
                onTableLoaded(dataPath, param, notify, func);
            },
            std::any(dataPath));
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
        // The index describes the table now held; positions of a replaced table would point
        // at the wrong records or past the end.
        id2indexDic.clear();
        ConvertIDToIndex();
        return true;
    }

protected:
    DataReaderBase() = default;

    /// ConvertIDToIndex for a list whose records have id(): the first record of an ID wins.
    void indexItemsByID() {
        if (config == nullptr) {
            return;
        }
        for (int32_t position = 0; position < config->items_size(); ++position) {
            id2indexDic.try_emplace(config->items(position).id(), position);
        }
    }

    /// GetItemByID through id2indexDic.
    const T2* itemByID(uint32_t itemID) const {
        auto found = id2indexDic.find(itemID);
        if (config == nullptr || found == id2indexDic.end()) {
            return nullptr;
        }
        return &config->items(found->second);
    }

private:
    void onTableLoaded(const std::string& dataPath, const std::any& param, eLoadedNotify notify,
                       const LoadSuccess& func) {
        if (notify != Load_OneSuccessfull) {
            LogManager::LogError("load Table" + dataPath + "failed!!");
            return;
        }
        const auto* path = std::any_cast<std::string>(&param);
        ResourceLoadManager* loader = UIManager::resourceLoadManager.get();
        auto asset = (path != nullptr && loader != nullptr) ? loader->getRes(*path) : nullptr;
        const auto* raw = dynamic_cast<const engine::RawBytesAsset*>(asset.get());
        if (raw == nullptr) {
            // Decoding nothing would pass for an empty table and start the game without one.
            engine::Log::error("load Table" + dataPath +
                               "failed!! the loader holds no file for it");
            return;
        }
        // A file that does not decode keeps the table unloaded and the game waiting for it:
        // starting with a broken table would leave the pages without tasks or talk lines.
        if (!bytesToConfig(raw->bytes(), dataPath)) {
            return;
        }
        if (func) {
            func();
        }
    }

    bool m_bLoadTalbe = false;
};
