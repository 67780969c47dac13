/*
 * Holds a list of bundles in manifest order, answers questions about them by name, and converts
 * the list to and from JSON. m_entries keeps the order and m_index maps a name to its position
 * there, so the two must change together, as add() does. parse() checks and adds the entries one
 * by one, and only then tests that the dependencies are listed, so a bundle may depend on a later
 * one. It returns a complete manifest or the first error found.
 */
#include "engine/assets/BundleManifest.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/assets/BundleName.h"
#include "engine/assets/Sha256.h"

namespace engine {

BundleManifest::BundleManifest(std::string name) : Asset(std::move(name)) {}

void BundleManifest::add(Entry entry) {
    if (auto existing = indexOf(entry.name)) {
        // The new entry takes over the old position, so m_index stays right and the manifest order
        // does not change.
        m_entries[*existing] = std::move(entry);
        return;
    }
    // The size before the push is the position the entry is about to take: with two entries
    // present, the third gets 2. The name is read here, before the entry is moved from.
    m_index.emplace(entry.name, m_entries.size());
    m_entries.push_back(std::move(entry));
}

std::optional<size_t> BundleManifest::indexOf(std::string_view bundle) const {
    auto found = m_index.find(std::string(bundle));
    if (found == m_index.end()) {
        return std::nullopt;
    }
    return found->second;
}

// The pointer leads into m_entries, so it should not be kept across add(), which can replace the
// entry or move it.
const BundleManifest::Entry* BundleManifest::find(std::string_view bundle) const {
    auto index = indexOf(bundle);
    return index ? &m_entries[*index] : nullptr;
}

std::vector<std::string> BundleManifest::bundleNames() const {
    std::vector<std::string> names;
    for (const Entry& entry : m_entries) {
        names.push_back(entry.name);
    }
    return names;
}

bool BundleManifest::contains(std::string_view bundle) const {
    return find(bundle) != nullptr;
}

std::string BundleManifest::hash(std::string_view bundle) const {
    const Entry* entry = find(bundle);
    return entry ? entry->hash : std::string();
}

uint64_t BundleManifest::size(std::string_view bundle) const {
    const Entry* entry = find(bundle);
    // Zero for a bundle that is not listed; toJson() likewise treats zero as no size to write.
    return entry ? entry->size : 0;
}

std::vector<std::string> BundleManifest::dependencies(std::string_view bundle) const {
    const Entry* entry = find(bundle);
    return entry ? entry->dependencies : std::vector<std::string>();
}

std::vector<std::string> BundleManifest::allDependencies(std::string_view bundle) const {
    // A walk over positions: every bundle and every dependency edge is visited once, and only
    // the bundles reached are sorted back into manifest order.
    const std::optional<size_t> start = indexOf(bundle);
    if (!start) {
        return {};
    }
    std::vector<bool> seen(m_entries.size(), false);
    // Marking the start as seen keeps the bundle out of its own result, also when a dependency
    // leads back to it, and lets the walk end on cycles.
    seen[*start] = true;
    std::vector<size_t> reached;
    std::vector<size_t> pending{*start};
    while (!pending.empty()) {
        const size_t next = pending.back();
        pending.pop_back();
        for (const std::string& dependency : m_entries[next].dependencies) {
            const std::optional<size_t> index = indexOf(dependency);
            // Names that are not listed are skipped. parse() refuses them, but add() takes an
            // entry without checking its dependencies.
            if (index && !seen[*index]) {
                seen[*index] = true;
                reached.push_back(*index);
                pending.push_back(*index);
            }
        }
    }
    // Positions are in manifest order, so sorting them restores it. In a manifest A, B, C where A
    // needs C and B, the walk reaches 2 and then 1; sorted, the result is B, C.
    std::sort(reached.begin(), reached.end());
    std::vector<std::string> ordered;
    ordered.reserve(reached.size());
    for (const size_t index : reached) {
        ordered.push_back(m_entries[index].name);
    }
    return ordered;
}

std::string BundleManifest::toJson() const {
    nlohmann::json bundles = nlohmann::json::array();
    for (const Entry& entry : m_entries) {
        nlohmann::json json = {
            {"name", entry.name}, {"hash", entry.hash}, {"dependencies", entry.dependencies}};
        // parse() accepts an entry without a size, so leaving it out still gives a manifest that
        // can be read back.
        if (entry.size > 0) {
            json["size"] = entry.size;
        }
        bundles.push_back(std::move(json));
    }
    return nlohmann::json{{"bundles", bundles}}.dump(2);
}

namespace {

// `where` is the position put before each message, such as "bundles[3]" after the manifest's name,
// so that an error reads "bundles[3].hash: ...".
Result<BundleManifest::Entry> parseEntry(const nlohmann::json& json, const std::string& where) {
    if (!json.is_object()) {
        return Error{where + ": an object is required"};
    }
    BundleManifest::Entry entry;
    // contains() comes first in these tests because operator[] on a const JSON object must not be
    // given a missing key.
    if (!json.contains("name") || !json["name"].is_string() ||
        json["name"].get<std::string>().empty()) {
        return Error{where + ".name: a bundle name is required"};
    }
    entry.name = json["name"].get<std::string>();
    if (auto plain = BundleName::check(entry.name); !plain) {
        return Error{where + ".name: " + plain.error()};
    }
    if (!json.contains("hash") || !json["hash"].is_string() ||
        !Sha256::isDigest(json["hash"].get<std::string>())) {
        return Error{where + ".hash: a SHA-256 digest (64 hexadecimal digits) is required"};
    }
    // Kept in the letter case of the manifest; BundleCache lower-cases it when it compares.
    entry.hash = json["hash"].get<std::string>();
    if (json.contains("size")) {
        // Refuses negative numbers, fractions and numbers written as text.
        if (!json["size"].is_number_unsigned()) {
            return Error{where + ".size: the archive's size in bytes is required"};
        }
        entry.size = json["size"].get<uint64_t>();
    }
    if (json.contains("dependencies")) {
        const nlohmann::json& list = json["dependencies"];
        if (!list.is_array()) {
            return Error{where + ".dependencies: a list of bundle names is required"};
        }
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_string()) {
                return Error{where + ".dependencies[" + std::to_string(i) +
                             "]: a bundle name is required"};
            }
            std::string dependency = list[i].get<std::string>();
            // Dependencies pass the same name check as the bundle's own name; a missing list means
            // none.
            if (auto plain = BundleName::check(dependency); !plain) {
                return Error{where + ".dependencies[" + std::to_string(i) + "]: " + plain.error()};
            }
            entry.dependencies.push_back(std::move(dependency));
        }
    }
    return entry;
}

}  // namespace

Result<std::shared_ptr<BundleManifest>> BundleManifest::parse(std::string name,
                                                              std::string_view jsonText) {
    // Tested before parsing, so an oversized text costs no parsing work or memory.
    if (jsonText.size() > kMaxBytes) {
        return Error{name + ": it holds " + std::to_string(jsonText.size()) +
                     " bytes, more than the " + std::to_string(kMaxBytes) + " a manifest may hold"};
    }
    // The last argument turns exceptions off: malformed text gives a discarded value, tested next.
    const nlohmann::json json = nlohmann::json::parse(jsonText, nullptr, false);
    if (json.is_discarded()) {
        return Error{name + ": not valid JSON"};
    }
    if (!json.is_object() || !json.contains("bundles") || !json["bundles"].is_array()) {
        return Error{name + ": bundles: a list of bundles is required"};
    }
    auto manifest = std::make_shared<BundleManifest>(name);
    const nlohmann::json& bundles = json["bundles"];
    for (size_t i = 0; i < bundles.size(); ++i) {
        const std::string where = name + ": bundles[" + std::to_string(i) + "]";
        auto entry = parseEntry(bundles[i], where);
        if (!entry) {
            return Error{entry.error()};
        }
        // Tested before add(), which would quietly replace the earlier entry of that name.
        if (manifest->contains(entry->name)) {
            return Error{where + ".name: bundle \"" + entry->name + "\" is listed twice"};
        }
        manifest->add(std::move(entry.value()));
    }
    for (size_t i = 0; i < manifest->m_entries.size(); ++i) {
        for (const std::string& dependency : manifest->m_entries[i].dependencies) {
            // Only the listing is tested: a bundle that names itself or forms a cycle is accepted,
            // and allDependencies() copes with both.
            if (!manifest->contains(dependency)) {
                return Error{name + ": bundles[" + std::to_string(i) + "].dependencies: \"" +
                             dependency + "\" is not a listed bundle"};
            }
        }
    }
    return manifest;
}

}  // namespace engine
