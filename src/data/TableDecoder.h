#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "data/RequiredFields.h"
#include "engine/log/Log.h"

/// Turns the bytes of a table file into its list message. A table file is one encoded message
/// filling the whole file. Bad bytes are a data error: it is written to the engine log (the
/// game's own log front-end is switched off, and a broken table must not go unnoticed) and no
/// table comes back, so the reader keeps what it had.
class TableDecoder {
public:
    TableDecoder() = delete;

    /// The decoded table, or nullptr after logging why the bytes are not one.
    template <class T1>
    static std::unique_ptr<T1> decode(std::span<const uint8_t> bytes, const std::string& dataPath) {
        auto table = std::make_unique<T1>();
        if (bytes.size() > static_cast<size_t>(INT_MAX) ||
            !table->ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
            fail(dataPath, "the bytes are not a valid " + table->GetTypeName());
            return nullptr;
        }
        // Required fields are not checked by the partial parse, so that the message can name
        // exactly what is missing instead of a bare "parse failed".
        if (!table->IsInitialized()) {
            fail(dataPath, "missing required fields: " + DataCfg::RequiredFields::missing(*table));
            return nullptr;
        }
        return table;
    }

private:
    static void fail(const std::string& dataPath, const std::string& reason) {
        engine::Log::error("deserialize protobuf binary file(" + dataPath +
                           ") failed when load table !! " + reason);
    }
};
