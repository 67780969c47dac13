#pragma once

#include <cstdint>

#include "data/DataCfg.h"
#include "data/DataReaderBase.h"

/// The talk table: the lines the game page shows, looked up by line ID.
class TalkDataConfigDB : public DataReaderBase<TalkDataConfigDB, DataCfg::TalkDataConfig_ARRAY,
                                               DataCfg::TalkDataConfig> {
public:
    /// Indexes the loaded records by ID; the first record of an ID wins.
    void ConvertIDToIndex() override;
    /// The talk line with this ID, or nullptr.
    const DataCfg::TalkDataConfig* GetItemByID(uint32_t itemID) const override;

protected:
    // Not public, so that Instance() is the only way to the game's reader; protected, so that
    // a test can make a fresh one of its own.
    TalkDataConfigDB() = default;

private:
    friend class TSingleton<TalkDataConfigDB>;
};
