#pragma once

#include <any>
#include <functional>

#include "resources/eLoadedNotify.h"

/// The callback of a resource request: on success `obj` is the user parameter given with the
/// request (the asset itself comes from ResourceLoadManager::getRes); on failure it is empty.
using ResFunc = std::function<void(std::any obj, eLoadedNotify notify)>;
