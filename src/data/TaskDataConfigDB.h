#pragma once

#include <cstdint>

#include "data/DataCfg.h"
#include "data/DataReaderBase.h"

/// The task table: what the game page asks the player to reach, looked up by task ID.
class TaskDataConfigDB : public DataReaderBase<TaskDataConfigDB, DataCfg::TaskDataConfig_ARRAY,
                                               DataCfg::TaskDataConfig> {
public:
    /// Indexes the loaded records by ID; the first record of an ID wins.
    void ConvertIDToIndex() override;
    /// The task with this ID, or nullptr.
    const DataCfg::TaskDataConfig* GetItemByID(uint32_t itemID) const override;

protected:
    // Not public, so that Instance() is the only way to the game's reader; protected, so that
    // a test can make a fresh one of its own.
    TaskDataConfigDB() = default;

private:
    friend class TSingleton<TaskDataConfigDB>;
};
