#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "data/TableDecoder.h"

/// What every table reader holds: the decoded table and its index from a record key to the
/// record's position. T1 is the table's list message, T2 its record, Key the index's key.
/// The table is unloaded until a decode succeeds; callers get records by pointer and must
/// not change them.
template <class T1, class T2, class Key>
class ConfigTable {
public:
    virtual ~ConfigTable() = default;

    /// The decoded table; nullptr until the first successful decode.
    std::unique_ptr<T1> config;
    /// Record key to its position in config->items(); the first record with a key wins.
    std::unordered_map<Key, int32_t> id2indexDic;

    /// Fills id2indexDic from config.
    virtual void ConvertIDToIndex() = 0;

    /// Whether a decode has succeeded.
    bool isLoadTable() const { return m_bLoadTalbe; }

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
    /// ConvertIDToIndex by a key taken from each record: the first record of a key wins.
    template <class KeyOf>
    void indexItemsBy(KeyOf keyOf) {
        if (config == nullptr) {
            return;
        }
        for (int32_t position = 0; position < config->items_size(); ++position) {
            id2indexDic.try_emplace(Key(keyOf(config->items(position))), position);
        }
    }

    /// GetItemByID through id2indexDic.
    const T2* itemByKey(const Key& key) const {
        auto found = id2indexDic.find(key);
        if (config == nullptr || found == id2indexDic.end()) {
            return nullptr;
        }
        return &config->items(found->second);
    }

    bool m_bLoadTalbe = false;
};
