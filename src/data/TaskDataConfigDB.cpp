/*
 * Connects the task table's index and lookup to the base reader's ID helpers.
 */
#include "data/TaskDataConfigDB.h"

void TaskDataConfigDB::ConvertIDToIndex() {
    indexItemsByID();
}

const DataCfg::TaskDataConfig* TaskDataConfigDB::GetItemByID(uint32_t itemID) const {
    return itemByID(itemID);
}
