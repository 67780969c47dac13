/*
 * Lists the required fields that the records of a decoded table lack, using the generated has_
 * accessors. Each overload walks its records in order and passes name and presence pairs to
 * addMissing, which appends to one shared string. An empty result means that none of the listed
 * fields is missing. The pairs are written by hand, so a required field added to the schema must
 * be added here to be named.
 */
#include "data/RequiredFields.h"

#include <initializer_list>
#include <utility>

namespace DataCfg {

namespace {

using Presence = std::pair<const char*, bool>;

// Adds "items[i].name" for each field of the record that is not there.
void addMissing(std::string& list, int index, std::initializer_list<Presence> fields) {
    for (const auto& [name, present] : fields) {
        if (present) {
            continue;
        }
        // The list runs across records, so the separator depends on the whole string and not on
        // the position within this record.
        if (!list.empty()) {
            list += ", ";
        }
        list += "items[" + std::to_string(index) + "]." + name;
    }
}

}  // namespace

std::string RequiredFields::missing(const TaskDataConfig_ARRAY& table) {
    std::string list;
    for (int i = 0; i < table.items_size(); ++i) {
        const TaskDataConfig& task = table.items(i);
        addMissing(list, i,
                   {{"ID", task.has_id()},
                    {"targetLevel", task.has_targetlevel()},
                    {"number", task.has_number()},
                    {"score", task.has_score()}});
    }
    return list;
}

std::string RequiredFields::missing(const TalkDataConfig_ARRAY& table) {
    std::string list;
    for (int i = 0; i < table.items_size(); ++i) {
        const TalkDataConfig& talk = table.items(i);
        addMissing(list, i, {{"ID", talk.has_id()}, {"talkTxt", talk.has_talktxt()}});
    }
    return list;
}

}  // namespace DataCfg
