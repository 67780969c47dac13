#include "account/LoggedText.h"

#include <array>
#include <cctype>
#include <vector>

#include "account/JsonScan.h"
#include "account/JwtBlanker.h"
#include "account/KnownTokens.h"
#include "engine/base/PrintableText.h"

namespace kova::sdk {

namespace {

/// Members whose value is a phone number, in the service's replies and in our own texts.
constexpr std::array<std::string_view, 6> kPhoneMembers = {"\"providerId\"",  "\"phone\"",
                                                           "\"phoneNumber\"", "\"number\"",
                                                           "\"mobile\"",      "\"provider_id\""};

/// A run of this many digits is taken for a phone number wherever it stands.
constexpr size_t kPhoneDigits = 11;

// A plain range test, because std::isdigit is undefined for negative char values, which UTF-8
// bytes can be.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Masks the digits in [from, to) of `text` but the last four.
void maskDigits(std::string& text, size_t from, size_t to) {
    size_t digits = 0;
    for (size_t i = from; i < to; ++i) {
        digits += isDigit(text[i]) ? 1 : 0;
    }
    // "+1 555-0123" has 8 digits, so the first 4 are masked and it becomes "+* ***-0123"; four
    // digits or fewer stay as they are.
    size_t masked = digits > LoggedText::kKeptDigits ? digits - LoggedText::kKeptDigits : 0;
    for (size_t i = from; i < to && masked > 0; ++i) {
        if (isDigit(text[i])) {
            text[i] = '*';
            --masked;
        }
    }
}

void maskMembers(std::string& text) {
    for (const std::string_view member : kPhoneMembers) {
        // The names include their quotation marks, so "number" is not found inside "phoneNumber".
        for (size_t found = text.find(member); found != std::string::npos;
             found = text.find(member, found + member.size())) {
            const size_t colon = JsonScan::skipBlanks(text, found + member.size());
            if (colon >= text.size() || text[colon] != ':') {
                continue;
            }
            const size_t at = JsonScan::skipBlanks(text, colon + 1);
            // An object or array is masked as one range, so it keeps four digits in total, not
            // four per number.
            maskDigits(text, at, JsonScan::valueEnd(text, at));
        }
    }
}

/// A phone number is often written in groups ("138 0013 8000", "138-0013-8000"): blanks and
/// dashes between digits, up to this many together, keep the digits one number.
constexpr size_t kMaxGroupGap = 3;

bool isGroupMark(char c) {
    return c == ' ' || c == '-' || c == '\t' || c == '\r' || c == '\n';
}

/// The end of the number that starts with the digit at `from`: its last digit plus one.
size_t numberEnd(const std::string& text, size_t from, size_t& digits) {
    size_t end = from;
    size_t at = from;
    digits = 0;
    while (at < text.size() && isDigit(text[at])) {
        while (at < text.size() && isDigit(text[at])) {
            ++at;
            ++digits;
        }
        end = at;
        size_t gap = 0;
        while (at < text.size() && isGroupMark(text[at]) && gap <= kMaxGroupGap) {
            ++at;
            ++gap;
        }
        if (gap > kMaxGroupGap) {
            break;
        }
    }
    return end;
}

void maskLongDigitRuns(std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        size_t digits = 0;
        const size_t end = numberEnd(text, i, digits);
        if (digits >= kPhoneDigits) {
            maskDigits(text, i, end);
        }
        i = end;
    }
}

}  // namespace

std::string LoggedText::of(std::string_view text, std::string_view knownToken) {
    std::vector<std::string> tokens = KnownTokens::All();
    tokens.emplace_back(knownToken);
    return engine::PrintableText::oneLine(maskPhoneNumbers(JwtBlanker::blank(text, tokens)));
}

std::string LoggedText::maskPhoneNumbers(std::string_view text) {
    std::string out(text);
    maskMembers(out);
    maskLongDigitRuns(out);
    return out;
}

std::string LoggedText::maskedNumber(std::string_view number) {
    std::string out(number);
    maskDigits(out, 0, out.size());
    return out;
}

}  // namespace kova::sdk
