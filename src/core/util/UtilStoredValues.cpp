/*
 * Keeps integers and strings in the host's settings store under prefixed keys. Each operation
 * looks up the current host, puts the caller's key through GetKey and then calls the store, so
 * callers pass the bare key. Without a host the lookup logs the operation's name; the getters then
 * return 0 or an empty string, HasKey returns false, and the writers do nothing.
 */
#include "core/util/Util.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/scene/Host.h"
#include "engine/store/SettingsStore.h"
#include "core/ServiceSlots.h"

namespace {

constexpr std::string_view kKeyPrefix = "Player00_";

// The store belongs to the host, so callers use the pointer within one call and do not keep it.
engine::SettingsStore* settingsStore(std::string_view operation) {
    engine::Host* host = ServiceSlots::host();
    if (host == nullptr) {
        engine::Log::error("Util." + std::string(operation) +
                           ": no running application, so no settings store");
        return nullptr;
    }
    return &host->settings();
}

}  // namespace

// ---- stored values ------------------------------------------------------------------------

std::string Util::GetKey(std::string_view key) {
    // The key "coins" becomes "Player00_coins"; a key that already has the prefix would get it
    // twice.
    std::string prefixed(kKeyPrefix);
    prefixed += key;
    return prefixed;
}

int Util::GetInt(std::string_view key) {
    engine::SettingsStore* store = settingsStore("GetInt");
    return store == nullptr ? 0 : store->getInt(GetKey(key), 0);
}

bool Util::HasKey(std::string_view key) {
    engine::SettingsStore* store = settingsStore("HasKey");
    return store != nullptr && store->hasKey(GetKey(key));
}

void Util::SetInt(std::string_view key, int value) {
    if (engine::SettingsStore* store = settingsStore("SetInt")) {
        // Built once, so that the delete and the write address the same entry.
        const std::string prefixed = GetKey(key);
        store->deleteKey(prefixed);
        store->setInt(prefixed, value);
    }
}

std::string Util::GetString(std::string_view key) {
    engine::SettingsStore* store = settingsStore("GetString");
    return store == nullptr ? std::string() : store->getString(GetKey(key), "");
}

void Util::SetString(std::string_view key, std::string_view value) {
    if (engine::SettingsStore* store = settingsStore("SetString")) {
        const std::string prefixed = GetKey(key);
        store->deleteKey(prefixed);
        store->setString(prefixed, value);
    }
}

void Util::RemoveData(std::string_view key) {
    if (engine::SettingsStore* store = settingsStore("RemoveData")) {
        store->deleteKey(GetKey(key));
    }
}
