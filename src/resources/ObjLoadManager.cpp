#include "resources/ObjLoadManager.h"

#include "engine/assets/ObjectTemplate.h"
#include "engine/log/Log.h"
#include "resources/ResourceLoadManager.h"
#include "ui/UIManager.h"

void ObjLoadManager::LoadObj(const std::string& path, LoadedFunc func) {
    ResourceLoadManager* loader = UIManager::resourceLoadManager.get();
    if (loader == nullptr) {
        engine::Log::error("object \"" + path + "\" cannot load: no resource loader is running");
        return;
    }
    loader->requestRes<engine::ObjectTemplate>(
        path, engine::AssetKind::Any,
        [path, func = std::move(func)](std::any, eLoadedNotify notify) {
            ResourceLoadManager* owner = UIManager::resourceLoadManager.get();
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
