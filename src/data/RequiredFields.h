#pragma once

#include <string>

#include "data/DataCfg.pb.h"

namespace DataCfg {

/// Names the required fields a table lacks, as "items[0].score, items[3].ID": the small
/// protobuf runtime knows that a message is incomplete but not what it misses.
class RequiredFields {
public:
    RequiredFields() = delete;

    static std::string missing(const TaskDataConfig_ARRAY& table);
    static std::string missing(const TalkDataConfig_ARRAY& table);
};

}  // namespace DataCfg
