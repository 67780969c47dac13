// Object templates: JSON text from a bundle, read with every component type the engine knows.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "EngineComponents.h"
#include "engine/assets/TemplateLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto loaded = engine::TemplateLoader::load("fuzz", text, engineComponents(),
                                               [](std::string_view) { return nullptr; });
    if (loaded) {
        // A template that loads must also copy, as every use of it clones it.
        auto copy = (*loaded)->root().clone();
        (void)copy;
    }
    return 0;
}
