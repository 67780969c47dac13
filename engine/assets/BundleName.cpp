/*
 * Checks a bundle name part by part and stops at the first broken rule, so an error gives one
 * reason even when several apply. The refused name goes through PrintableText::oneLine before it
 * is quoted in the message.
 */
#include "engine/assets/BundleName.h"

#include <string>

#include "engine/base/PrintableText.h"

namespace engine {

namespace {

bool isPlainCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '@';
}

}  // namespace

Status BundleName::check(std::string_view name) {
    const auto refuse = [&](const std::string& why) -> Status {
        return Error{"bundle name \"" + PrintableText::oneLine(name) + "\" is refused: " + why};
    };
    if (name.empty()) {
        return refuse("it is empty");
    }
    if (name.size() > kMaxLength) {
        return refuse("it is longer than " + std::to_string(kMaxLength) + " characters");
    }
    if (name.front() == '/') {
        return refuse("it is an absolute path");
    }
    size_t start = 0;
    // The end itself is a valid start: for "ui/" the slash at 2 sets start to 3, the size, and the
    // empty part found there is refused. With < a trailing slash would pass.
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const std::string_view part = name.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty()) {
            return refuse("it has an empty part");
        }
        // Whole parts are compared, so "a..b" is accepted while "a/../b" is not.
        if (part == "." || part == "..") {
            return refuse("it leaves its folder (\"" + std::string(part) + "\")");
        }
        for (char c : part) {
            if (c == '%') {
                return refuse("it holds a percent escape");
            }
            if (!isPlainCharacter(c)) {
                return refuse("only letters, digits and . _ - @ may stand between the slashes");
            }
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return {};
}

}  // namespace engine
