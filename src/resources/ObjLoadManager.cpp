/*
 * Requests a template through the resource loader and, when it arrives, hands the receiver its own
 * clone, leaving the cached template untouched for later requests.
 */
#include "resources/ObjLoadManager.h"

#include "core/ServiceSlots.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/log/Log.h"
#include "resources/ResourceLoadManager.h"

void ObjLoadManager::LoadObj(const std::string& path, LoadedFunc func) {
    ResourceLoadManager* loader = ServiceSlots::resourceLoadManager().get();
    if (loader == nullptr) {
        engine::Log::error("object \"" + path + "\" cannot load: no resource loader is running");
        return;
    }
    loader->requestRes<engine::ObjectTemplate>(
        path, engine::AssetKind::Any,
        [path, func = std::move(func)](std::any, eLoadedNotify notify) {
            // The loader is looked up again rather than captured, since this may run on a later
            // frame when the earlier pointer no longer holds. The path is captured by value for
            // the same reason.
            ResourceLoadManager* owner = ServiceSlots::resourceLoadManager().get();
            if (notify != Load_OneSuccessfull || owner == nullptr) {
                return;
            }
            auto objectTemplate =
                std::dynamic_pointer_cast<engine::ObjectTemplate>(owner->getRes(path));
            if (objectTemplate == nullptr) {
                return;
            }
            std::unique_ptr<engine::SceneObject> clone = objectTemplate->clone();
            if (clone != nullptr && func) {
                func(std::move(clone));
            }
        });
}
