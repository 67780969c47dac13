/*
 * Connects the talk table's index and lookup to the base reader's ID helpers.
 */
#include "data/TalkDataConfigDB.h"

void TalkDataConfigDB::ConvertIDToIndex() {
    indexItemsByID();
}

const DataCfg::TalkDataConfig* TalkDataConfigDB::GetItemByID(uint32_t itemID) const {
    return itemByID(itemID);
}
