#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "engine/app/App.h"
#include "engine/assets/FileBytes.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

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

/// Script times are at most this many seconds (a year): a step later than that never runs.
constexpr double kMaxStepTime = 365.0 * 24 * 3600;

bool parseNumber(const std::string& word, double& value) {
    const char* end = word.data() + word.size();
    auto [rest, error] = std::from_chars(word.data(), end, value);
    // from_chars reads "inf" and "nan" too: a NaN step would hold back every step after it.
    return error == std::errc() && rest == end && std::isfinite(value) && value <= kMaxStepTime;
}

bool parseKey(const std::string& word, int& key) {
    if (auto found = keyNames().find(word); found != keyNames().end()) {
        key = found->second;
        return true;
    }
    const char* end = word.data() + word.size();
    auto [rest, error] = std::from_chars(word.data(), end, key);
    return error == std::errc() && rest == end && key > 0;
}

/// Reads one non-empty line into a step, or says what is wrong with it.
Result<InputScript::Step> parseStep(std::istringstream& words) {
    InputScript::Step step;
    std::string time;
    std::string action;
    words >> time >> action;
    if (!parseNumber(time, step.time) || step.time < 0) {
        return Error{"the time \"" + time + "\" is not a number of seconds"};
    }
    std::string argument;
    std::getline(words >> std::ws, argument);
    argument.erase(argument.find_last_not_of(" \t\r") + 1);
    if (action == "key") {
        step.action = InputScript::Action::Key;
        if (!parseKey(argument, step.key)) {
            return Error{"\"" + argument + "\" names no key"};
        }
    } else if (action == "swipe") {
        step.action = InputScript::Action::Swipe;
        auto found = swipeDirections().find(argument);
        if (found == swipeDirections().end()) {
            return Error{"a swipe goes left, right, up or down, not \"" + argument + "\""};
        }
        step.direction = found->second;
    } else if (action == "click") {
        step.action = InputScript::Action::Click;
        if (argument.empty()) {
            return Error{"a click needs the path of an object"};
        }
        step.path = argument;
    } else if (action == "quit") {
        step.action = InputScript::Action::Quit;
    } else {
        return Error{"unknown action \"" + action + "\" (key, swipe, click or quit)"};
    }
    return step;
}

}  // namespace

Result<InputScript> InputScript::load(const std::filesystem::path& file) {
    // A regular file of a bounded size: a pipe, a device or a huge file is refused unread.
    auto bytes = FileBytes::read(file, kMaxFileBytes);
    if (!bytes) {
        return Error{"cannot read the script: " + bytes.error()};
    }
    const std::string text(bytes->begin(), bytes->end());
    return parse(text, file.string());
}

Result<InputScript> InputScript::parse(std::string_view text, const std::string& name) {
    std::vector<Step> steps;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        std::istringstream words(line);
        auto step = parseStep(words);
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

void InputScript::beginFrame(App& app) {
    Input* input = app.stage<Input>();
    if (input == nullptr) {
        return;
    }
    if (m_releasePending) {
        m_releasePending = false;
        input->pointerUp(m_releaseAt);
    }
    while (m_next < m_steps.size() && m_steps[m_next].time <= app.clock().gameTime + 1e-9) {
        run(app, m_steps[m_next++]);
    }
}

void InputScript::run(App& app, const Step& step) {
    Input& input = *app.stage<Input>();
    switch (step.action) {
        case Action::Key:
            input.pressKey(step.key);
            break;
        case Action::Swipe: {
            const Vec2 centre{app.screen().renderWidth() * 0.5f,
                              app.screen().renderHeight() * 0.5f};
            const Vec2 half = step.direction * (kSwipeLength * 0.5f);
            input.pointerDown(centre - half);
            input.pointerMove(centre + half);
            m_releasePending = true;
            m_releaseAt = centre + half;
            break;
        }
        case Action::Click:
            if (Status clicked = input.click(step.path); !clicked.ok()) {
                Log::error("script: " + clicked.error());
            }
            break;
        case Action::Quit:
            app.quit();
            break;
    }
}

}  // namespace engine
