#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Result.h"
#include "engine/base/Vectors.h"
#include "engine/runtime/FrameStage.h"

namespace engine {

/// Timed input for headless runs and demonstrations, read from a text file with one step a
/// line: the game time in seconds, a verb and its arguments; "#" starts a comment.
///
///     0.5 key left            a key press: left right up down return escape space, or a number
///     1.0 swipe up            a 300-pixel drag through the centre of the screen
///     1.2 press 640 300       the pointer goes down at a pixel of the 1280 x 720 design space
///     1.3 release 400 300     the pointer comes up there (any drag is a press and a release)
///     1.5 click UIRoot/Page/Btn_Ok
///     2.0 type UIRoot/Page/Input_Name some text   (a path with spaces goes in double quotes)
///     9.0 quit
///
/// Times, key numbers and pixels are written as every number of the program is (NumberText):
/// decimal digits with an optional fraction, nothing else.
///
/// The program may add verbs of its own (`Verb`); the engine knows nothing of what they do.
/// Each step runs on the first frame at or after its time, through the same input path as
/// real events.
class InputScript : public FrameStage {
public:
    enum class Action { Key, Swipe, Click, Press, Release, Type, Quit, ProgramVerb };

    /// A verb that the program adds to the script language.
    struct Verb {
        /// The word that names it in a script, for example "channel".
        std::string name;
        /// Checks the rest of the line when the script is read; an error refuses the script.
        std::function<Status(std::string_view argument)> check;
        /// Runs the step with the rest of the line.
        std::function<void(Runtime& runtime, const std::string& argument)> run;
    };
    using Verbs = std::vector<Verb>;

    struct Step {
        double time = 0;
        Action action = Action::Key;
        int key = 0;
        Vec2 direction;
        /// Press and release: the pixel in the design space.
        Vec2 position;
        /// Click and type: the object's scene path.
        std::string path;
        /// Type: the text; a program verb: the rest of its line.
        std::string text;
        /// A program verb's action.
        std::function<void(Runtime& runtime, const std::string& argument)> run;
    };

    /// The size of the space in which press and release give their pixels.
    static constexpr float kDesignWidth = 1280;
    static constexpr float kDesignHeight = 720;
    /// The largest script file that is read.
    static constexpr uint64_t kMaxFileBytes = 1 << 20;

    /// Reads a script from a regular file of at most kMaxFileBytes; the error names the file
    /// and the line.
    static Result<InputScript> load(const std::filesystem::path& file, const Verbs& verbs = {});
    /// Reads a script from text; `name` names it in errors. `verbs` are the program's own.
    static Result<InputScript> parse(std::string_view text, const std::string& name,
                                     const Verbs& verbs = {});

    const std::vector<Step>& steps() const { return m_steps; }

    void beginFrame(Runtime& runtime) override;

private:
    explicit InputScript(std::vector<Step> steps) : m_steps(std::move(steps)) {}
    void run(Runtime& runtime, const Step& step);
    void type(Runtime& runtime, const Step& step);

    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_releasePending = false;
    Vec2 m_releaseAt;
    // Text waits a frame after the click that focuses its field, as a player's typing does.
    std::vector<std::string> m_textPending;
};

}  // namespace engine
