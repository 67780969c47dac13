#pragma once

#include "data/DataCfg.pb.h"
#include "data/ExtensionFields.h"

// The table records are the classes generated from DataCfg.proto, in namespace DataCfg:
// TaskDataConfig, TalkDataConfig and their lists TaskDataConfig_ARRAY, TalkDataConfig_ARRAY.
// Their accessors follow the generator's rule (lower case): id(), targetlevel(), number(),
// score(), talktxt(), items(), with set_...() to write.

namespace DataCfg {

/// The fields of a record or list whose numbers the schema does not know, kept as they were
/// read so that a newer table file loses nothing when read by this build.
template <class Record>
ExtensionFields extensionObject(const Record& record) {
    return ExtensionFields(record.unknown_fields());
}

}  // namespace DataCfg
