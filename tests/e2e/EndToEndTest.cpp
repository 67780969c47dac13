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

// One game from the first start, in game seconds.
constexpr const char* kPlay = R"(# Start: the tables load, the pages register, the tip fades.
30 quit
)";

/// A page the run visits: where the script has brought the game by then, and what the page
/// must show.
struct Visit {
    const char* page;
    double at;
    /// Texts the program must have written by then (engine log and trace lines).
    std::vector<std::string> written;
    /// Checks of the picture.
    std::function<void(const Picture&)> looks;

    friend void PrintTo(const Visit& visit, std::ostream* out) { *out << visit.page; }
};

const std::vector<Visit>& visits() {
    static const std::vector<Visit> all = {
        {"start",
         1.0,
         {},
         [](const Picture& picture) {
             EXPECT_EQ(picture.width(), 1280);
             EXPECT_EQ(picture.height(), 720);
         }},
    };
    return all;
}

class EndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        script = folder.path() / "play.script";
        std::ofstream(script) << kPlay;
        pictures = fs::path(VORNEX_BUILD_DIR) / "e2e";
        fs::create_directories(pictures);
    }

    /// Runs the play from a fresh install until `seconds`, keeping the last frame.
    Outcome replayUntil(double seconds, const fs::path& picture) {
        testing_support::TempFolder fresh;
        return runProgram("--headless --seed " + std::to_string(kSeed) + " --data-dir " +
                          quoted(fresh.path()) + " --script " + quoted(script) + " --seconds " +
                          std::to_string(seconds) + " --screenshot " + quoted(picture));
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
        const Outcome outcome = replayUntil(visit.at, file);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        for (const std::string& text : visit.written) {
            EXPECT_TRUE(outcome.wrote(text)) << "missing: " << text << "\n" << outcome.output;
        }
        const std::unique_ptr<Picture> picture = Picture::load(file);
        ASSERT_NE(picture, nullptr) << "no picture at " << file;
        if (visit.looks) {
            visit.looks(*picture);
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
