// Table files: the encoded list messages of the task and talk tables.
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/DataCfg.pb.h"
#include "data/TableDecoder.h"
#include "engine/log/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::setConsoleEnabled(false), true);
    (void)quiet;
    const std::span<const uint8_t> bytes(data, size);
    (void)TableDecoder::decode<DataCfg::TaskDataConfig_ARRAY>(bytes, "fuzz/TaskDataConfig");
    (void)TableDecoder::decode<DataCfg::TalkDataConfig_ARRAY>(bytes, "fuzz/TalkDataConfig");
    return 0;
}
