#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Result.h"
#include "engine/base/Vectors.h"
#include "engine/runtime/FrameStage.h"

namespace engine {

/// Timed input for headless runs and demonstrations, read from a text file with one step a
/// line: the game time in seconds, an action and its arguments; "#" starts a comment.
///
///     0.5 key left            a key press: left right up down return escape space, or a number
///     1.0 swipe up            a 300-pixel drag through the centre of the screen
///     1.5 click UIRoot/Page/Btn_Ok
///     9.0 quit
///
/// Each step runs on the first frame at or after its time, through the same input path as
/// real events.
class InputScript : public FrameStage {
public:
    enum class Action { Key, Swipe, Click, Quit };
    struct Step {
        double time = 0;
        Action action = Action::Key;
        int key = 0;
        Vec2 direction;
        std::string path;
    };

    /// The largest script file that is read.
    static constexpr uint64_t kMaxFileBytes = 1 << 20;

    /// Reads a script from a regular file of at most kMaxFileBytes; the error names the file
    /// and the line.
    static Result<InputScript> load(const std::filesystem::path& file);
    /// Reads a script from text; `name` names it in errors.
    static Result<InputScript> parse(std::string_view text, const std::string& name);

    const std::vector<Step>& steps() const { return m_steps; }

    void beginFrame(App& app) override;

private:
    explicit InputScript(std::vector<Step> steps) : m_steps(std::move(steps)) {}
    void run(App& app, const Step& step);

    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_releasePending = false;
    Vec2 m_releaseAt;
};

}  // namespace engine
