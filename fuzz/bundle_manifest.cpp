// The bundle manifest: JSON listing every bundle with its hash and dependencies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/assets/BundleManifest.h"
#include "engine/log/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::setConsoleEnabled(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto manifest = engine::BundleManifest::parse("fuzz", text);
    if (!manifest) {
        return 0;
    }
    for (const std::string& name : (*manifest)->bundleNames()) {
        (void)(*manifest)->allDependencies(name);
    }
    // What the manifest writes it must read back the same.
    auto again = engine::BundleManifest::parse("fuzz", (*manifest)->toJson());
    if (!again || (*again)->toJson() != (*manifest)->toJson()) {
        std::abort();
    }
    return 0;
}
