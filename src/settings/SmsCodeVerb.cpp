/*
 * Types an SMS code from a file into an input field when a script asks for it. make pairs a check
 * that only splits the argument with typeCode, which splits it again, has lastCode search the
 * whole file, clicks the field and types the code. A bad argument, a file without a code or a
 * failed click is logged and nothing is typed.
 */
#include "settings/SmsCodeVerb.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "engine/base/PrintableText.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"

namespace {

struct Arguments {
    std::string file;
    std::string path;
};

/// The output file first (no spaces), then the field's path (spaces allowed).
engine::Result<Arguments> split(std::string_view argument) {
    const size_t gap = argument.find(' ');
    // Both parts must be non-empty: "out " has its gap at 3 and a size of 4, so it is refused.
    if (gap == std::string_view::npos || gap == 0 || gap + 1 >= argument.size()) {
        return engine::Error{"smscode wants the service's output file and an input field's path"};
    }
    return Arguments{std::string(argument.substr(0, gap)), std::string(argument.substr(gap + 1))};
}

void typeCode(engine::Runtime& app, const std::string& argument) {
    auto arguments = split(argument);
    if (!arguments.ok()) {
        engine::Log::error("script: " + engine::PrintableText::oneLine(arguments.error()));
        return;
    }
    // A file that cannot be opened reads as empty and ends in the no-code message below.
    std::ifstream in(arguments.value().file, std::ios::binary);
    const std::string output(std::istreambuf_iterator<char>(in), {});
    const std::optional<std::string> code = SmsCodeVerb::lastCode(output);
    if (!code) {
        engine::Log::error("script: no SMS code in " +
                           engine::PrintableText::oneLine(arguments.value().file));
        return;
    }
    engine::Input* input = app.stage<engine::Input>();
    if (input == nullptr) {
        return;
    }
    if (engine::Status clicked = input->click(arguments.value().path); !clicked.ok()) {
        engine::Log::error("script: " + engine::PrintableText::oneLine(clicked.error()) +
                           ", so no code is typed");
        return;
    }
    // The tap and the text reach the field in order on the next frame.
    input->typeText(*code);
}

}  // namespace

engine::InputScript::Verb SmsCodeVerb::make() {
    return {"smscode",
            [](std::string_view argument) -> engine::Status {
                auto arguments = split(argument);
                if (!arguments.ok()) {
                    return engine::Error{arguments.error()};
                }
                return {};
            },
            typeCode};
}

std::optional<std::string> SmsCodeVerb::lastCode(std::string_view output) {
    // The number part stops at a colon or line end, so a match stays on one line: "SMS code for 86
    // 555: 1234" gives 1234.
    static const std::regex line(R"(SMS code for [0-9]+ [^:\n]*: ([0-9]+))");
    std::optional<std::string> code;
    const std::string text(output);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it) {
        // Each match replaces the one before, so 1111 followed by 2222 gives 2222.
        code = (*it)[1];
    }
    return code;
}
