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
#include "data/ConfigTable.h"
#include "data/LoadSuccess.h"
#include "data/TableDecoder.h"
#include "engine/assets/Asset.h"
#include "engine/assets/RawBytesAsset.h"
#include "engine/log/Log.h"
#include "resources/ResourceLoadManager.h"
#include "ui/UIManager.h"

/// A config table read once from its file through the resource loader, indexed by record ID.
///
/// T is the concrete reader (one instance each), T1 the table's list message, T2 its record.
/// Once a decode has succeeded the table stays as it is and later loads do nothing.
template <class T, class T1, class T2>
class DataReaderBase : public TSingleton<T>, public ConfigTable<T1, T2, uint32_t> {
public:
    /// The record with this ID, or nullptr when there is none or the table is not loaded.
    virtual const T2* GetItemByID(uint32_t itemID) const = 0;

    /// Starts fetching the table file at dataPath through the resource loader; `func` runs once
    /// the file has been fetched and decoded. Returns at once. Every started fetch holds the
    /// game's pending-load counter up by one until the game flow's callback lowers it.
    void LoadTable(const std::string& dataPath, LoadSuccess func = {}) {
        if (this->m_bLoadTalbe) {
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

protected:
    DataReaderBase() = default;

    /// ConvertIDToIndex for a list whose records have id(): the first record of an ID wins.
    void indexItemsByID() {
        this->indexItemsBy([](const T2& record) { return record.id(); });
    }

    /// GetItemByID through id2indexDic.
    const T2* itemByID(uint32_t itemID) const { return this->itemByKey(itemID); }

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
        if (!this->bytesToConfig(raw->bytes(), dataPath)) {
            return;
        }
        if (func) {
            func();
        }
    }
};
