#pragma once

#include <string>

#include "core/TSingleton.h"
#include "resources/LoadedFunc.h"

/// Loads an object template by path through the resource loader and hands back a fresh
/// clone of it.
class ObjLoadManager : public TSingleton<ObjLoadManager> {
    friend class TSingleton<ObjLoadManager>;

public:
    /// Requests `path` as a template; on success calls `func` with a new clone of it. A
    /// failed load, or an asset that is not a template, calls nothing.
    void LoadObj(const std::string& path, LoadedFunc func);

private:
    ObjLoadManager() = default;
};
