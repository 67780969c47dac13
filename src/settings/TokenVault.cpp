/*
 * Seals a token with a SecretBox opened on keyFile and writes only the sealed text to the
 * settings. Each failure returns before that write, so a value stored earlier under the same key
 * stays.
 */
#include "settings/TokenVault.h"

#include <string>
#include <system_error>

#include "engine/log/Log.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Host.h"
#include "engine/store/SecretBox.h"
#include "engine/store/SettingsStore.h"
#include "core/ServiceSlots.h"

std::filesystem::path TokenVault::keyFile() {
    engine::Host* app = ServiceSlots::host();
    if (app == nullptr) {
        return {};
    }
    return app->folders().persistentDataPath / "keys" / "account.key";
}

bool TokenVault::Store(std::string_view key, std::string_view token) {
    engine::Host* app = ServiceSlots::host();
    if (app == nullptr) {
        engine::Log::error("token not stored under \"" + std::string(key) +
                           "\": the game is not running");
        return false;
    }
    const std::filesystem::path file = keyFile();
    // The key's folder is the owner's alone, like the key itself.
    std::error_code failure;
    // The folder has to exist before SecretBox::open works on a file in it; a failure reported
    // here does not throw.
    std::filesystem::create_directories(file.parent_path(), failure);
    // replace drops the bits of group and others, so a folder made as 0755 ends as 0700.
    std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, failure);
    auto box = engine::SecretBox::open(file);
    if (!box.ok()) {
        engine::Log::error("token not stored under \"" + std::string(key) + "\": " + box.error());
        return false;
    }
    const std::string sealed = box.value().seal(token);
    if (sealed.empty()) {
        engine::Log::error("token not stored under \"" + std::string(key) +
                           "\": it could not be sealed");
        return false;
    }
    app->settings().setString(key, sealed);
    return true;
}

// Looks only for the entry and does not unseal it, so true does not prove that the token can be
// opened.
bool TokenVault::Has(std::string_view key) {
    engine::Host* app = ServiceSlots::host();
    return app != nullptr && app->settings().hasKey(key);
}
