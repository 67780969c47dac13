// Input scripts: the timed steps of a headless run, as text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/input/InputScript.h"
#include "engine/log/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::setConsoleEnabled(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)engine::InputScript::parse(text, "fuzz");
    return 0;
}
