#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/GameMain.h"
#include "core/ServiceSlots.h"
#include "core/TSingleton.h"
#include "data/ConfigTable.h"
#include "data/LoadSuccess.h"
#include "data/TableDecoder.h"
#include "engine/assets/Asset.h"
#include "engine/assets/RawBytesAsset.h"
#include "engine/log/Log.h"
#include "resources/ResourceLoadManager.h"

/// A config table read once from its file through the resource loader, indexed by record ID.
///
/// T is the concrete reader (one instance per game state), T1 the table's list message, T2
/// its record.
/// Once a decode has succeeded the table stays as it is and later loads do nothing.
template <class T, class T1, class T2>
class DataReaderBase : public TSingleton<T>, public ConfigTable<T1, T2, uint32_t> {
public:
    /// The record with this ID, or nullptr when there is none or the table is not loaded.
    virtual const T2* GetItemByID(uint32_t itemID) const = 0;

    /// Starts fetching the table file at dataPath through the resource loader; `func` runs once
    /// the file has been fetched and decoded. Returns at once. Every started load holds the
    /// game's pending-load counter up by one until the game flow's callback lowers it.
    ///
    /// A load asked for while the same table is still loading does not fetch it again: it
    /// waits for the load in flight and its `func` runs after that one's, so nothing replaces
    /// the records that the first caller has already been handed.
    void LoadTable(const std::string& dataPath, LoadSuccess func = {}) {
        if (this->m_bLoadTalbe) {
            return;
        }
        if (dataPath.empty()) {
            engine::Log::error("load Table path is empty !!");
            return;
        }
        if (m_loadingPath) {
            waitForLoadInFlight(dataPath, std::move(func));
            return;
        }
        ResourceLoadManager* loader = ServiceSlots::resourceLoadManager().get();
        if (loader == nullptr) {
            engine::Log::error("load Table" + dataPath + "failed!! no resource loader is running");
            return;
        }
        ++GameMain::LoadNum();
        m_loadingPath = dataPath;
        m_waiting.clear();
        m_waiting.push_back(std::move(func));
        const std::weak_ptr<const int> reader = m_life;
        loader->template requestRes<engine::RawBytesAsset>(
            dataPath, engine::AssetKind::RawBytes,
            [this, reader, dataPath](std::any param, eLoadedNotify notify) {
                if (!reader.expired()) {
                    onTableLoaded(dataPath, param, notify);
                }
            },
            std::any(dataPath));
    }

    /// Whether a load of the table is in flight.
    bool isLoading() const { return m_loadingPath.has_value(); }

protected:
    DataReaderBase() = default;

    /// ConvertIDToIndex for a list whose records have id(): the first record of an ID wins.
    void indexItemsByID() {
        this->indexItemsBy([](const T2& record) { return record.id(); });
    }

    /// GetItemByID through id2indexDic.
    const T2* itemByID(uint32_t itemID) const { return this->itemByKey(itemID); }

private:
    void waitForLoadInFlight(const std::string& dataPath, LoadSuccess func) {
        if (dataPath != *m_loadingPath) {
            engine::Log::error("load Table" + dataPath +
                               "failed!! the table is already loading from " + *m_loadingPath);
            return;
        }
        ++GameMain::LoadNum();
        m_waiting.push_back(std::move(func));
    }

    void onTableLoaded(const std::string& dataPath, const std::any& param, eLoadedNotify notify) {
        m_loadingPath.reset();
        const std::vector<LoadSuccess> waiting = std::move(m_waiting);
        m_waiting.clear();
        // Written to the engine log, not the game's switched-off front-end: without the table
        // the game waits for ever, and this line is the only sign of why.
        if (notify != Load_OneSuccessfull) {
            engine::Log::error("load Table" + dataPath + "failed!!");
            return;
        }
        const auto* path = std::any_cast<std::string>(&param);
        ResourceLoadManager* loader = ServiceSlots::resourceLoadManager().get();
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
        // A table that is loaded already stays as it is: callers hold its records.
        if (!this->m_bLoadTalbe && !this->bytesToConfig(raw->bytes(), dataPath)) {
            return;
        }
        for (const LoadSuccess& func : waiting) {
            if (func) {
                func();
            }
        }
    }

    /// The path of the load in flight, if there is one.
    std::optional<std::string> m_loadingPath;
    /// The callbacks of every LoadTable waiting for that load, in call order.
    std::vector<LoadSuccess> m_waiting;
    /// Read by the load handler, which may outlive the reader: a reader goes with its game
    /// state, or with the test that made it by hand.
    std::shared_ptr<const int> m_life = std::make_shared<const int>(0);
};
