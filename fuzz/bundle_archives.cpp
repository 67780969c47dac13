// Bundle archives: zip bytes, opened and every entry loaded as the asset it names (templates
// with the engine's component types, images, raw bytes; sounds need a mixer and are left out).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "EngineComponents.h"
#include "engine/assets/Bundle.h"

namespace {

std::string assetNameOf(const std::string& entry) {
    const size_t dot = entry.find_last_of('.');
    const size_t slash = entry.find_last_of('/');
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash)) {
        return entry;
    }
    return entry.substr(0, dot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::ComponentRegistry& components = engineComponents();
    auto bundle = engine::Bundle::fromBytes("fuzz", std::vector<uint8_t>(data, data + size));
    if (!bundle) {
        return 0;
    }
    engine::BundleLoadContext context{&components, {}};
    for (const std::string& entry : (*bundle)->entryNames()) {
        (void)(*bundle)->loadAsset(assetNameOf(entry), engine::AssetKind::Any, context);
    }
    return 0;
}
