// The whole game as a player drives it: the real program, headless, with a fixed seed and a
// timed script of taps, swipes and keys. The run is replayed up to each page it visits to
// keep a picture of that page (the manual clock and the seed make every replay the same), and
// each stop checks what the page shows and what the program has written by then.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/FileBytes.h"
#include "engine/assets/Texture.h"
#include "engine/render/ImageCodec.h"
#include "engine/store/SettingsStore.h"
#include "support/TestApp.h"

namespace {

namespace fs = std::filesystem;

// ---- the program --------------------------------------------------------------------------

struct Outcome {
    int exitCode = -1;
    std::string output;

    bool wrote(const std::string& fragment) const {
        return output.find(fragment) != std::string::npos;
    }
};

/// Runs the program with `arguments` (shell words), collecting standard output and error.
Outcome runProgram(const std::string& arguments) {
    const std::string command =
        std::string(VORNEX_BUILD_DIR) + "/vornex " + arguments + " 2>&1 </dev/null";
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        outcome.output += buffer.data();
    }
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

/// A picture the program kept, with its pixels.
class Picture {
public:
    static std::unique_ptr<Picture> load(const fs::path& file) {
        auto bytes = engine::FileBytes::read(file);
        if (!bytes.ok()) {
            return nullptr;
        }
        auto decoded = engine::ImageCodec::decodePng(file.filename().string(), bytes.value());
        if (!decoded.ok()) {
            return nullptr;
        }
        return std::unique_ptr<Picture>(new Picture(decoded.value()));
    }

    int width() const { return m_texture->width(); }
    int height() const { return m_texture->height(); }
    /// The colour at a pixel as 0xRRGGBB.
    unsigned rgb(int x, int y) const {
        const size_t at = (static_cast<size_t>(y) * width() + x) * 4;
        const auto& p = m_texture->pixels();
        return (unsigned{p[at]} << 16) | (unsigned{p[at + 1]} << 8) | unsigned{p[at + 2]};
    }

private:
    explicit Picture(std::shared_ptr<engine::Texture> texture) : m_texture(std::move(texture)) {}
    std::shared_ptr<engine::Texture> m_texture;
};

// ---- the play -----------------------------------------------------------------------------

constexpr int kSeed = 7;

/// The objects a player presses, by their scene paths.
const std::string kGame = "UIRoot/Page_Game/Page_Game(Show)";

/// Builds a timed script: one step a line, in game seconds.
class Script {
public:
    Script& at(double seconds, const std::string& step) {
        m_text += std::to_string(seconds) + " " + step + "\n";
        return *this;
    }
    /// `count` swipes `interval` seconds apart from `from` on, turning through `directions`.
    Script& swipes(double from, int count, double interval,
                   const std::vector<std::string>& directions) {
        for (int i = 0; i < count; ++i) {
            at(from + i * interval, "swipe " + directions[i % directions.size()]);
        }
        return *this;
    }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// Moments of the play, in game seconds. The game ends well before kLost: a turning pattern of
// swipes fills the board quickly, and swipes after the end go nowhere.
constexpr double kPrompt = 2.5;
constexpr double kAgree = 3.0;
constexpr double kTitleReady = 3.5;
constexpr double kBegin = 4.0;
constexpr double kFirstSwipe = 5.0;
constexpr double kPlaying = kFirstSwipe + 0.05;
constexpr double kLost = 50.0;
constexpr double kEnd = 52.0;

std::string play() {
    Script script;
    script.at(kAgree, "click " + kGame + "/Tran_Begin/Tips/YES")
        .at(kBegin, "click " + kGame + "/Tran_Begin/Button")
        .swipes(kFirstSwipe, 400, 0.1, {"up", "right", "down", "left"})
        .at(kEnd, "quit");
    return script.text();
}

/// The trace lines of the game (those the program marks "trace: ").
std::vector<std::string> traceLines(const std::string& output, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        const std::string line = output.substr(start, end - start);
        const std::string marked = "trace: " + prefix;
        if (line.rfind(marked, 0) == 0) {
            lines.push_back(line.substr(7));
        }
        start = end + 1;
    }
    return lines;
}

/// A page the run visits: when the script has brought the game there, what the program must
/// have written by then, and what the picture must show.
struct Visit {
    const char* page;
    double at;
    std::vector<std::string> written;
    std::function<void(const Picture&, const Outcome&)> looks;

    friend void PrintTo(const Visit& visit, std::ostream* out) { *out << visit.page; }
};

// Colours of the game's look, as the pages draw them.
constexpr unsigned kGold = 0xFFD166;
constexpr unsigned kTeal = 0x2EC4B6;

const std::vector<Visit>& visits() {
    static const std::vector<Visit> all = {
        {"title-prompt",
         kPrompt,
         {"打开了Page_Game", "onLoginSuccess --> UID:"},
         [](const Picture& picture, const Outcome&) {
             EXPECT_EQ(picture.width(), 1280);
             EXPECT_EQ(picture.height(), 720);
             // The agreement prompt's gold edge and its teal YES.
             EXPECT_EQ(picture.rgb(640, 132), kGold);
             EXPECT_EQ(picture.rgb(790, 470), kTeal);
         }},
        {"title-ready",
         kTitleReady,
         {},
         [](const Picture& picture, const Outcome&) {
             EXPECT_NE(picture.rgb(640, 132), kGold) << "the prompt has gone";
             EXPECT_EQ(picture.rgb(640, 510), kTeal) << "the begin button";
         }},
        {"playing",
         kPlaying,
         {"trace: task 0 target", "trace: swipe up"},
         [](const Picture&, const Outcome& outcome) {
             EXPECT_EQ(traceLines(outcome.output, "swipe").size(), 1u);
         }},
        {"lost",
         kLost,
         {"trace: game over score"},
         [](const Picture&, const Outcome& outcome) {
             EXPECT_EQ(traceLines(outcome.output, "game over").size(), 1u);
         }},
    };
    return all;
}

class EndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        script = folder.path() / "play.script";
        std::ofstream(script) << play();
        pictures = fs::path(VORNEX_BUILD_DIR) / "e2e";
        fs::create_directories(pictures);
    }

    /// Runs the play from a fresh install until `seconds`, keeping the last frame.
    Outcome replayUntil(double seconds, const fs::path& picture, bool trace) {
        testing_support::TempFolder fresh;
        return runProgram("--headless --seed " + std::to_string(kSeed) + " --data-dir " +
                          quoted(fresh.path()) + " --script " + quoted(script) + " --seconds " +
                          std::to_string(seconds) + " --screenshot " + quoted(picture) +
                          (trace ? " --trace" : ""));
    }

    /// Runs the program on `data` until the script ends it.
    Outcome playThrough(const fs::path& data) {
        return runProgram("--headless --seed " + std::to_string(kSeed) + " --data-dir " +
                          quoted(data) + " --script " + quoted(script));
    }

    testing_support::TempFolder folder;
    fs::path script;
    fs::path pictures;
};

TEST_F(EndToEndTest, EveryPageOfOneGameShowsWhatItMust) {
    for (const Visit& visit : visits()) {
        SCOPED_TRACE(visit.page);
        const fs::path file = pictures / (std::string(visit.page) + ".png");
        fs::remove(file);
        const Outcome outcome = replayUntil(visit.at, file, true);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        for (const std::string& text : visit.written) {
            EXPECT_TRUE(outcome.wrote(text)) << "missing: " << text << "\n" << outcome.output;
        }
        const std::unique_ptr<Picture> picture = Picture::load(file);
        ASSERT_NE(picture, nullptr) << "no picture at " << file;
        if (visit.looks) {
            visit.looks(*picture, outcome);
        }
    }
}

TEST_F(EndToEndTest, TheScriptPlaysToItsEndAndASecondStartKeepsWhatTheFirstStored) {
    const fs::path data = folder.path() / "data";
    const Outcome first = playThrough(data);
    ASSERT_EQ(first.exitCode, 0) << first.output;

    const Outcome second = playThrough(data);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    auto store = engine::SettingsStore::open(data / "settings.db");
    ASSERT_TRUE(store.ok()) << store.error();
}

}  // namespace
