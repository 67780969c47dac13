#pragma once

#include <string>

#include "engine/base/Result.h"

namespace tile_renderer {

/// Finds font files through fontconfig.
class FontLocator {
public:
    /// The file of the installed font that matches a fontconfig pattern ("DejaVu Sans:style=Bold").
    /// Fails when fontconfig would substitute another family: a skin drawn in a fallback font
    /// is a different skin, so a missing font must stop the build instead.
    static engine::Result<std::string> find(const std::string& pattern);

private:
    static engine::Result<std::string> match(const std::string& pattern);
};

}  // namespace tile_renderer
