/*
 * Turns the text of an input script into steps sorted by time, then plays them into Input as the
 * game clock reaches them. Reading happens once, up front: each line becomes a Step through a
 * table of built-in verbs or the program's own verbs, and the first bad line refuses the whole
 * script with its line number. Playing happens in beginFrame, which first finishes what the frame
 * before left over (a swipe's release, text waiting for its field) and then runs the steps that
 * have come due. The stored position in the sorted list only moves forward, so no step runs twice.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "engine/assets/FileBytes.h"
#include "engine/base/DecimalText.h"
#include "engine/base/PrintableText.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {

// In render pixels, half on each side of the screen's centre, so a swipe covers the same number of
// pixels at any render size.
constexpr float kSwipeLength = 300;

const std::map<std::string, int, std::less<>>& keyNames() {
    static const std::map<std::string, int, std::less<>> names = {
        {"left", static_cast<int>(KeyCode::LeftArrow)},
        {"right", static_cast<int>(KeyCode::RightArrow)},
        {"up", static_cast<int>(KeyCode::UpArrow)},
        {"down", static_cast<int>(KeyCode::DownArrow)},
        {"return", static_cast<int>(KeyCode::Return)},
        {"escape", static_cast<int>(KeyCode::Escape)},
        {"space", static_cast<int>(KeyCode::Space)},
    };
    return names;
}

/// Screen directions: y grows downward on the screen.
const std::map<std::string, Vec2, std::less<>>& swipeDirections() {
    static const std::map<std::string, Vec2, std::less<>> directions = {
        {"left", {-1, 0}}, {"right", {1, 0}}, {"up", {0, -1}}, {"down", {0, 1}}};
    return directions;
}

// Leaves `value` untouched when the word is refused.
bool parseNumber(const std::string& word, double& value) {
    const std::optional<double> number = DecimalText::parse(word);
    // The reading takes "inf" and "nan" too; no step of a script means either.
    if (!number || !std::isfinite(*number)) {
        return false;
    }
    value = *number;
    return true;
}

/// Script times are at most this many seconds (a year): a step later than that never runs.
constexpr double kMaxStepTime = 365.0 * 24 * 3600;

/// A step's time: a finite number of seconds up to kMaxStepTime (a NaN step would hold back
/// every step after it, an infinite one never runs).
bool parseTime(const std::string& word, double& value) {
    // Only the upper bound is checked here; parseStep refuses negative times itself.
    return parseNumber(word, value) && value <= kMaxStepTime;
}

// Names are tried before numbers and must match exactly, in lower case. On failure `key` may
// already hold a partial reading ("12a" leaves 12), so callers must drop the step.
bool parseKey(const std::string& word, int& key) {
    if (auto found = keyNames().find(word); found != keyNames().end()) {
        key = found->second;
        return true;
    }
    const char* end = word.data() + word.size();
    auto [rest, error] = std::from_chars(word.data(), end, key);
    // The whole word must be consumed, so "12a" fails, as does a number too large for an int. Zero
    // is refused because it stands for a key without a number.
    return error == std::errc() && rest == end && key > 0;
}

/// Reads "X Y" as a pixel of the design space.
Status parsePixel(const std::string& argument, Vec2& pixel) {
    std::istringstream words(argument);
    std::string x;
    std::string y;
    std::string extra;
    // The third word is read only to catch surplus input: "10 20 30" leaves "30" in `extra` and is
    // refused.
    words >> x >> y >> extra;
    double px = 0;
    double py = 0;
    if (!parseNumber(x, px) || !parseNumber(y, py) || !extra.empty()) {
        return Error{"wants a pixel as two numbers X Y, not \"" + argument + "\""};
    }
    // Both edges are included, so 1280 and 720 pass and map to the full render width and height.
    if (!(px >= 0 && px <= InputScript::kDesignWidth && py >= 0 &&
          py <= InputScript::kDesignHeight)) {
        return Error{"the pixel " + argument + " lies outside the 1280 x 720 design space"};
    }
    pixel = {static_cast<float>(px), static_cast<float>(py)};
    return {};
}

/// Reads "PATH TEXT", where a path holding spaces is written in double quotes.
Status parseTyping(const std::string& argument, std::string& path, std::string& text) {
    size_t pathEnd = 0;
    if (!argument.empty() && argument.front() == '"') {
        pathEnd = argument.find('"', 1);
        if (pathEnd == std::string::npos) {
            return Error{"the quoted path of a type step has no closing quote"};
        }
        // For `"A B" hi` the closing quote is at index 4, so the path is the 3 characters from
        // index 1, and the search for the text starts at index 5.
        path = argument.substr(1, pathEnd - 1);
        ++pathEnd;
    } else {
        // Without a space `find` gives npos; the minimum turns that into the argument's size, so
        // the whole argument is the path and the missing text is reported below.
        pathEnd = std::min(argument.find(' '), argument.size());
        path = argument.substr(0, pathEnd);
    }
    const size_t textStart = argument.find_first_not_of(" \t", pathEnd);
    text = textStart == std::string::npos ? std::string() : argument.substr(textStart);
    if (path.empty() || text.empty()) {
        return Error{"a type step needs the path of an input field and the text to type"};
    }
    return {};
}

using BuiltIn = Status (*)(const std::string& argument, InputScript::Step& step);

/// The engine's own verbs and how each reads the rest of its line.
const std::map<std::string, BuiltIn, std::less<>>& builtInVerbs() {
    using Action = InputScript::Action;
    // The lambdas capture nothing, which lets them convert to the plain function pointers of
    // BuiltIn. Each one sets the action and only those fields of the step that InputScript::run
    // reads for it.
    static const std::map<std::string, BuiltIn, std::less<>> verbs = {
        {"key",
         [](const std::string& argument, InputScript::Step& step) -> Status {
             step.action = Action::Key;
             if (!parseKey(argument, step.key)) {
                 return Error{"\"" + argument + "\" names no key"};
             }
             return {};
         }},
        {"swipe",
         [](const std::string& argument, InputScript::Step& step) -> Status {
             step.action = Action::Swipe;
             auto found = swipeDirections().find(argument);
             if (found == swipeDirections().end()) {
                 return Error{"a swipe goes left, right, up or down, not \"" + argument + "\""};
             }
             step.direction = found->second;
             return {};
         }},
        {"click",
         [](const std::string& argument, InputScript::Step& step) -> Status {
             step.action = Action::Click;
             if (argument.empty()) {
                 return Error{"a click needs the path of an object"};
             }
             step.path = argument;
             return {};
         }},
        {"press",
         [](const std::string& argument, InputScript::Step& step) -> Status {
             step.action = Action::Press;
             const Status read = parsePixel(argument, step.position);
             // parsePixel words its error without a subject, so the verb put in front completes
             // the sentence: "press wants a pixel as two numbers X Y".
             return read.ok() ? read : Error{"press " + read.error()};
         }},
        {"release",
         [](const std::string& argument, InputScript::Step& step) -> Status {
             step.action = Action::Release;
             const Status read = parsePixel(argument, step.position);
             return read.ok() ? read : Error{"release " + read.error()};
         }},
        {"type",
         [](const std::string& argument, InputScript::Step& step) -> Status {
             step.action = Action::Type;
             return parseTyping(argument, step.path, step.text);
         }},
        {"quit",
         [](const std::string& /*argument*/, InputScript::Step& step) -> Status {
             step.action = Action::Quit;
             return {};
         }},
    };
    return verbs;
}

std::string verbList(const InputScript::Verbs& verbs) {
    // Written out by hand, so a verb added to builtInVerbs must be added here too for the error
    // message to name it.
    std::string list = "key, swipe, click, press, release, type, quit";
    for (const auto& verb : verbs) {
        list += ", " + verb.name;
    }
    return list;
}

/// Reads one non-empty line into a step, or says what is wrong with it.
Result<InputScript::Step> parseStep(std::istringstream& words, const InputScript::Verbs& verbs) {
    InputScript::Step step;
    std::string time;
    std::string action;
    words >> time >> action;
    if (!parseTime(time, step.time) || step.time < 0) {
        return Error{"the time \"" + time + "\" is not a number of seconds"};
    }
    std::string argument;
    // Skipping the white space first makes the argument start at its first word; it stays empty
    // when nothing follows the verb.
    std::getline(words >> std::ws, argument);
    // Drops trailing blanks and the carriage return of Windows line endings, which would otherwise
    // become part of a path or key name. For a blank argument npos + 1 wraps to 0 and everything
    // is erased.
    argument.erase(argument.find_last_not_of(" \t\r") + 1);
    // Built-in verbs are looked up first, so a program verb with the same name is never reached.
    if (auto builtIn = builtInVerbs().find(action); builtIn != builtInVerbs().end()) {
        if (Status read = builtIn->second(argument, step); !read.ok()) {
            return Error{read.error()};
        }
        return step;
    }
    auto own = std::find_if(verbs.begin(), verbs.end(),
                            [&](const InputScript::Verb& verb) { return verb.name == action; });
    if (own == verbs.end()) {
        return Error{"unknown action \"" + action + "\" (" + verbList(verbs) + ")"};
    }
    // The check is optional, and calling an empty std::function would throw.
    if (own->check) {
        if (Status read = own->check(argument); !read.ok()) {
            return Error{action + ": " + read.error()};
        }
    }
    step.action = InputScript::Action::ProgramVerb;
    step.text = argument;
    step.run = own->run;
    return step;
}

}  // namespace

Result<InputScript> InputScript::load(const std::filesystem::path& file, const Verbs& verbs) {
    // A regular file of a bounded size: a pipe, a device or a huge file is refused unread.
    auto bytes = FileBytes::read(file, kMaxFileBytes);
    if (!bytes) {
        return Error{"cannot read the script: " + bytes.error()};
    }
    const std::string text(bytes->begin(), bytes->end());
    return parse(text, file.string(), verbs);
}

Result<InputScript> InputScript::parse(std::string_view text, const std::string& name,
                                       const Verbs& verbs) {
    std::vector<Step> steps;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // The cut applies anywhere in the line, quotes included, so neither a path nor typed text
        // can contain "#". Without one, `find` gives npos and the whole line stays.
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            // The loop still counts skipped lines, so the numbers in errors match those of a text
            // editor.
            continue;
        }
        std::istringstream words(line);
        auto step = parseStep(words, verbs);
        if (!step.ok()) {
            return Error{"script " + name + " line " + std::to_string(number) + ": " +
                         step.error()};
        }
        steps.push_back(std::move(step.value()));
    }
    // Steps run in time order; equal times keep their order in the file.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.time < b.time; });
    return InputScript(std::move(steps));
}

void InputScript::beginFrame(Runtime& runtime) {
    Input* input = runtime.stage<Input>();
    // Returning before anything is touched leaves pending releases, text and steps waiting for a
    // frame that has an Input.
    if (input == nullptr) {
        return;
    }
    // The release goes out before this frame's steps, so a swipe due now starts with the pointer
    // already up.
    if (m_releasePending) {
        m_releasePending = false;
        input->pointerUp(m_releaseAt);
    }
    for (const std::string& text : m_textPending) {
        input->typeText(text);
    }
    m_textPending.clear();
    // Stopping at the first step not yet due relies on the sorting in parse. A long frame may run
    // several steps: after a jump from 0.9 to 1.3, those at 1.0 and 1.2 both run, in order. The
    // small tolerance keeps rounding in the clock from delaying a step by a frame.
    while (m_next < m_steps.size() && m_steps[m_next].time <= runtime.clock().gameTime + 1e-9) {
        run(runtime, m_steps[m_next++]);
    }
}

void InputScript::run(Runtime& runtime, const Step& step) {
    // Dereferenced unchecked, because beginFrame has already made sure that the stage exists.
    Input& input = *runtime.stage<Input>();
    switch (step.action) {
        case Action::Key:
            input.pressKey(step.key);
            break;
        case Action::Swipe: {
            const Vec2 centre{runtime.screen().renderWidth() * 0.5f,
                              runtime.screen().renderHeight() * 0.5f};
            // For "up" on a 1280 x 720 render, `half` is (0, -150): the pointer goes down at (640,
            // 510) and moves to (640, 210).
            const Vec2 half = step.direction * (kSwipeLength * 0.5f);
            input.pointerDown(centre - half);
            input.pointerMove(centre + half);
            // The pointer stays down until the next beginFrame, so the drag spans a frame instead
            // of ending where it began.
            m_releasePending = true;
            m_releaseAt = centre + half;
            break;
        }
        case Action::Click:
            // A failed click is logged and the script goes on with its next step.
            if (Status clicked = input.click(step.path); !clicked.ok()) {
                Log::error("script: " + PrintableText::oneLine(clicked.error()));
            }
            break;
        case Action::Press:
        case Action::Release: {
            // Scales from design space to render pixels: x = 640 on a render 1920 wide gives 640 *
            // 1920 / 1280 = 960.
            const Vec2 pixel{step.position.x * runtime.screen().renderWidth() / kDesignWidth,
                             step.position.y * runtime.screen().renderHeight() / kDesignHeight};
            if (step.action == Action::Press) {
                input.pointerDown(pixel);
            } else {
                input.pointerUp(pixel);
            }
            break;
        }
        case Action::Type:
            type(runtime, step);
            break;
        case Action::Quit:
            runtime.quit();
            break;
        case Action::ProgramVerb:
            if (step.run) {
                step.run(runtime, step.text);
            }
            break;
    }
}

// A tap on the field starts editing it; the text arrives on the next frame.
void InputScript::type(Runtime& runtime, const Step& step) {
    if (Status clicked = runtime.stage<Input>()->click(step.path); !clicked.ok()) {
        Log::error("script: " + PrintableText::oneLine(clicked.error()) + ", so nothing is typed");
        // Queuing the text anyway could send it to whichever field is being edited.
        return;
    }
    m_textPending.push_back(step.text);
}

}  // namespace engine
