/*
 * Small text helpers that keep no state: a byte count made readable, a digit test and the tail of
 * an underscored name.
 */
#include "core/util/Util.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/base/DecimalText.h"
#include "engine/log/Log.h"

// ---- text and numbers ---------------------------------------------------------------------

std::string Util::GetReadableByteSize(double size) {
    static constexpr std::array<std::string_view, 6> kUnits{"B", "KB", "MB", "GB", "TB", "PB"};
    if (!std::isfinite(size)) {
        engine::Log::error("Util.GetReadableByteSize: the size is not a finite number");
        return "0B";
    }
    // Scaling stops before rounding, so 1048575 reads "1024KB", not "1MB"; 2560 becomes 2.5 and
    // reads "2KB". Negative sizes are never scaled.
    size_t unit = 0;
    // Past the last unit the number just grows: 2^60 bytes reads 1024PB.
    while (size >= 1024 && unit + 1 < kUnits.size()) {
        size /= 1024;
        ++unit;
    }
    double whole = std::nearbyint(size);  // the default rounding mode sends halves to even
    if (whole == 0) {
        whole = 0;  // no "-0"
    }
    return engine::DecimalText::fixed(whole, 0) + std::string(kUnits[unit]);
}

// Empty text passes; a sign or decimal point fails.
bool Util::IsNumber(std::string_view strNumber) {
    return std::all_of(strNumber.begin(), strNumber.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// "a_b_7" gives "7", and a trailing underscore gives empty text.
std::string Util::Uid(std::string_view uid) {
    const size_t underscore = uid.rfind('_');
    return std::string(underscore == std::string_view::npos ? uid : uid.substr(underscore + 1));
}
