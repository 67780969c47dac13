#pragma once

#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>

#include "data/DataCfg.pb.h"

// The table records are the classes generated from DataCfg.proto, in namespace DataCfg:
// TaskDataConfig, TalkDataConfig and their lists TaskDataConfig_ARRAY, TalkDataConfig_ARRAY.
// Their accessors follow the generator's rule (lower case): id(), targetlevel(), number(),
// score(), talktxt(), items(), with set_...() to write.

namespace DataCfg {

/// The fields of a record or list whose numbers the schema does not know, kept as they were
/// read so that a newer table file loses nothing when read by this build.
inline const google::protobuf::UnknownFieldSet& extensionObject(
    const google::protobuf::Message& record) {
    return record.GetReflection()->GetUnknownFields(record);
}

}  // namespace DataCfg
