/*
 * Builds team members from JSON: ReadList checks the "members" array and constructs one MemberData
 * per element, whose constructor reads the fields by name through JsonField. Errors are not caught
 * here, so one unreadable element fails the whole list.
 */
#include "account/MemberData.h"

#include <nlohmann/json.hpp>

#include "account/RecordError.h"

namespace kova::sdk {

MemberData::MemberData(const nlohmann::json& node) {
    JsonField::requireContainer(node, "an element of \"members\"");
    m_Id = JsonField::text(node, "id");
    m_Type = JsonField::text(node, "type");
    m_Name = JsonField::text(node, "name");
    m_Username = JsonField::text(node, "username");
    m_ProfilePicture = JsonField::text(node, "profilePicture");
    m_TeamSize = JsonField::unsignedNumber(node, "teamSize");
    m_Balance = JsonField::number(node, "balance");
    m_Language = JsonField::text(node, "language");
    m_Active = JsonField::boolean(node, "active");
}

std::vector<MemberData> MemberData::ReadList(const nlohmann::json& node) {
    std::vector<MemberData> list;
    JsonField::requireContainer(node, "a record");
    // An array node has no named members, so it gives the empty list just as an absent "members"
    // does.
    if (!node.is_object() || !node.contains("members")) {
        return list;
    }
    const nlohmann::json& members = node.at("members");
    // A "members" that is present but null also ends here, unlike an absent one.
    if (!members.is_array()) {
        throw RecordError(std::string("\"members\" is not a JSON array but ") +
                          members.type_name());
    }
    list.reserve(members.size());
    for (const nlohmann::json& element : members) {
        list.emplace_back(element);
    }
    return list;
}

}  // namespace kova::sdk
