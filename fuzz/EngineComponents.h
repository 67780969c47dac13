#pragma once

#include "engine/assets/AssetComponents.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"

/// Every component type the engine knows, for the targets that read templates; made once,
/// with the console quiet so that refused inputs do not flood the fuzzer's output.
inline const engine::ComponentRegistry& engineComponents() {
    static const engine::ComponentRegistry registry = [] {
        engine::Log::setConsoleEnabled(false);
        engine::ComponentRegistry all;
        engine::registerAssetComponents(all);
        engine::registerUiComponents(all);
        return all;
    }();
    return registry;
}
