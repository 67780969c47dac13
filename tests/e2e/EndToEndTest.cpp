// The whole game as a player drives it: the real program, headless, with a fixed seed and a
// timed script of clicks, swipes and keys. The run is replayed up to each page it visits to
// keep a picture of that page in build/e2e/ (the manual clock and the seed make every replay
// the same), and
// each stop checks what the page shows, what the program has written by then (the engine log
// and the game's --trace lines) and what the settings store holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/FileBytes.h"
#include "engine/assets/Texture.h"
#include "engine/render/ImageCodec.h"
#include "engine/store/SettingsStore.h"
#include "support/ProgramRun.h"
#include "support/TestApp.h"

namespace {

namespace fs = std::filesystem;

// ============================================================================================
// The program and what it leaves
// ============================================================================================

/// A run of the program, with ways to read its trace.
struct Outcome : testing_support::ProgramRun {
    bool wrote(const std::string& fragment) const {
        return output.find(fragment) != std::string::npos;
    }
    int count(const std::string& fragment) const {
        int found = 0;
        for (size_t at = output.find(fragment); at != std::string::npos;
             at = output.find(fragment, at + fragment.size())) {
            ++found;
        }
        return found;
    }
    /// The game's trace lines that begin with `prefix`, without the program's "trace: " mark.
    std::vector<std::string> traced(const std::string& prefix) const {
        std::vector<std::string> lines;
        const std::string marked = "trace: " + prefix;
        size_t start = 0;
        while (start < output.size()) {
            size_t end = output.find('\n', start);
            if (end == std::string::npos) {
                end = output.size();
            }
            if (output.compare(start, marked.size(), marked) == 0) {
                lines.push_back(output.substr(start + 7, end - start - 7));
            }
            start = end + 1;
        }
        return lines;
    }
    /// The trace lines that begin with `prefix` after the first that begins with `marker`.
    std::vector<std::string> linesAfter(const std::string& marker,
                                        const std::string& prefix) const {
        const size_t from = output.find("trace: " + marker);
        if (from == std::string::npos) {
            return {};
        }
        return Outcome{{exitCode, output.substr(from)}}.traced(prefix);
    }
    /// The directions of the swipes traced after the first line that begins with `marker`.
    std::vector<std::string> tracedAfter(const std::string& marker,
                                         const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : linesAfter(marker, prefix)) {
            found.push_back(line.substr(0, line.find(" |")));
        }
        return found;
    }
    /// The final score of the last game that ended, or -1.
    int lastScore() const {
        const std::vector<std::string> ends = traced("game over score ");
        return ends.empty() ? -1 : std::stoi(ends.back().substr(16));
    }
};

/// Runs the program with `arguments` (shell words), collecting standard output and error.
Outcome runProgram(const std::string& arguments) {
    return Outcome{testing_support::ProgramRun::run(arguments)};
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

/// The integer the settings store of a data folder holds under `key`, if any.
std::optional<int> storedInt(const fs::path& data, const std::string& key) {
    auto store = engine::SettingsStore::open(data / "settings.db");
    if (!store.ok() || !store.value()->hasKey(key)) {
        return std::nullopt;
    }
    return store.value()->getInt(key);
}

// ============================================================================================
// The play
// ============================================================================================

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

constexpr int kSeed = 7;
/// A seed whose game, played by the same script, ends with a lower score than kSeed's.
constexpr int kLowerSeed = 9;

// The objects a player presses, by their scene paths.
const std::string kGame = "UIRoot/Page_Game/Page_Game(Show)";
const std::string kResult = "UIRoot/Page_End/Page_End(Show)/bg";
const std::string kExit = "UIRoot/Page_Exit/Page_Exit(Show)/bg";
const std::string kSettings = "UIRoot/Page_Setting/Page_Setting(Show)/bg";

// Moments of the play, in game seconds. The first game ends well before kLost: a turning
// pattern of swipes fills the board quickly, and the swipes after its end go nowhere.
constexpr double kPrompt = 2.5;
constexpr double kAgree = 3.0;
constexpr double kTitleReady = 3.5;
constexpr double kBegin = 4.0;
constexpr double kFirstSwipe = 5.0;
constexpr double kPlaying = kFirstSwipe + 0.05;
constexpr double kLost = 50.0;
constexpr double kContinue = 51.0;
constexpr double kNewGameSwipe = 52.0;
/// Three frames into that swipe's slide, and once the board is at rest again.
constexpr double kMidSlide = kNewGameSwipe + 0.05;
constexpr double kNewGame = 52.5;
constexpr double kBack = 53.0;
constexpr double kExitPage = 53.5;
constexpr double kResume = 54.0;
constexpr double kBackToBoard = 54.1;
constexpr double kResumed = 54.55;
constexpr double kOpenSettings = 55.0;
constexpr double kSettingsPage = 55.5;
constexpr double kSkinMarked = 56.0;
constexpr double kSkinApplied = 56.5;
constexpr double kReskinned = 57.0;
constexpr double kLogout = 57.5;
constexpr double kLoggedOut = 58.5;
constexpr double kBackOnTitle = 59.0;
constexpr double kExitFromTitle = 59.5;
constexpr double kQuit = 60.0;
/// Past the end of the play: the exit button ends the program before this.
constexpr double kSafetyStop = 90.0;

std::string play() {
    Script script;
    script.at(kAgree, "click " + kGame + "/Tran_Begin/Tips/YES")
        .at(kBegin, "click " + kGame + "/Tran_Begin/Button")
        .swipes(kFirstSwipe, 440, 0.1, {"up", "right", "down", "left"})
        .at(kContinue, "click " + kResult + "/Btn_Continue")
        .at(kNewGameSwipe, "swipe down")
        .at(kBack, "key escape")
        // A remote's OK (its centre key) acts on the focused Continue.
        .at(kResume, "key 10")
        .at(kResumed - 0.05, "swipe left")
        .at(kOpenSettings, "click " + kGame + "/Tran_Game/panel/funbutton/btn_task1")
        .at(kSkinMarked, "click " + kSettings + "/Scroll View/Viewport/Content/ember")
        .at(kSkinApplied, "click " + kSettings + "/Btn_exit")
        .at(kLogout, "channel logout")
        .at(kBackOnTitle, "key escape")
        .at(kQuit - 0.2, "key right")
        .at(kQuit, "key 10");
    return script.text();
}

// Colours of the game's look, as the pages draw them.
constexpr unsigned kGold = 0xFFD166;
/// The new record's own colour: gold belongs to the focus frame.
constexpr unsigned kRecordCoral = 0xFF8A65;
constexpr unsigned kTeal = 0x2EC4B6;

/// The centre of board cell [row][column] in the picture, a little toward its top left so
/// that it falls on the tile and not on its number.
int cellX(int column) {
    return 169 + 154 * column - 40;
}
int cellY(int row) {
    return 129 + 154 * row - 45;
}

/// The board after the last traced swipe: "swipe left | a b c d | ... | score N".
std::vector<int> boardOf(const std::string& line) {
    std::vector<int> cells;
    size_t at = line.find('|');
    for (int row = 0; row < 4 && at != std::string::npos; ++row) {
        const size_t end = line.find('|', at + 1);
        std::istringstream values(line.substr(at + 1, end - at - 1));
        for (int value = 0, column = 0; column < 4 && values >> value; ++column) {
            cells.push_back(value);
        }
        at = end;
    }
    return cells;
}

std::vector<int> lastBoard(const Outcome& outcome) {
    const std::vector<std::string> swipes = outcome.traced("swipe ");
    return swipes.empty() ? std::vector<int>{} : boardOf(swipes.back());
}

/// A page the run visits: when the script has brought the game there, what the program must
/// have written by then, and what the picture and the store must show.
struct Visit {
    const char* page;
    double at;
    std::vector<std::string> written;
    std::function<void(const Picture&, const Outcome&, const fs::path& data)> check;

    friend void PrintTo(const Visit& visit, std::ostream* out) { *out << visit.page; }
};

using Check = std::function<void(const Picture&, const Outcome&, const fs::path&)>;

const std::vector<Visit>& visits() {
    static const std::vector<Visit> all = {
        {"title-prompt",
         kPrompt,
         {"打开了Page_Game", "onLoginSuccess --> UID:"},
         [](const Picture& picture, const Outcome&, const fs::path& data) {
             EXPECT_EQ(picture.width(), 1280);
             EXPECT_EQ(picture.height(), 720);
             EXPECT_EQ(picture.rgb(640, 132), kGold) << "the agreement prompt's edge";
             EXPECT_EQ(storedInt(data, "isFirst"), 1) << "the tip has run once";
         }},
        {"title-ready",
         kTitleReady,
         {},
         [](const Picture& picture, const Outcome&, const fs::path&) {
             EXPECT_NE(picture.rgb(640, 132), kGold) << "the prompt has gone";
             EXPECT_EQ(picture.rgb(640, 510), kTeal) << "the begin button";
         }},
        {"playing",
         kPlaying,
         {"trace: task 0 target", "trace: swipe up"},
         [](const Picture&, const Outcome& outcome, const fs::path&) {
             EXPECT_EQ(outcome.traced("swipe").size(), 1u);
         }},
        {"result",
         kLost,
         {"trace: game over score", "打开了Page_End"},
         [](const Picture& picture, const Outcome& outcome, const fs::path& data) {
             EXPECT_EQ(outcome.traced("game over").size(), 1u);
             EXPECT_GT(outcome.lastScore(), 0);
             EXPECT_EQ(storedInt(data, "Mark"), outcome.lastScore()) << "the first best score";
             EXPECT_EQ(picture.rgb(985, 100), kRecordCoral) << "the new-record badge";
         }},
        {"new-game",
         kNewGame,
         {},
         [](const Picture&, const Outcome& outcome, const fs::path&) {
             EXPECT_EQ(outcome.traced("task 0 target").size(), 2u) << "a second game's tasks";
             const std::vector<int> board = lastBoard(outcome);
             ASSERT_EQ(board.size(), 16u);
             EXPECT_EQ(std::count(board.begin(), board.end(), 0), 13)
                 << "two tiles, one move and its new tile: the click made no move";
         }},
        {"mid-slide",
         kMidSlide,
         {},
         [](const Picture& picture, const Outcome&, const fs::path&) {
             const std::unique_ptr<Picture> rest =
                 Picture::load(fs::path(VORNEX_BUILD_DIR) / "e2e" / "new-game.png");
             ASSERT_NE(rest, nullptr);
             int moving = 0;
             for (int cell = 0; cell < 16; ++cell) {
                 const int x = cellX(cell % 4);
                 const int y = cellY(cell / 4);
                 moving += picture.rgb(x, y) != rest->rgb(x, y) ? 1 : 0;
             }
             EXPECT_GT(moving, 0) << "the tiles are still on their way";
         }},
        {"exit",
         kExitPage,
         {"打开了Page_Exit"},
         [](const Picture& picture, const Outcome&, const fs::path&) {
             EXPECT_EQ(picture.rgb(333, 460), kGold) << "the focus frame around Continue";
         }},
        {"back-to-board",
         kBackToBoard,
         {},
         [](const Picture& picture, const Outcome&, const fs::path&) {
             const std::unique_ptr<Picture> before =
                 Picture::load(fs::path(VORNEX_BUILD_DIR) / "e2e" / "new-game.png");
             ASSERT_NE(before, nullptr);
             // The rows above the talk bubble's place, and a line through the score.
             for (int cell = 0; cell < 12; ++cell) {
                 EXPECT_EQ(picture.rgb(cellX(cell % 4), cellY(cell / 4)),
                           before->rgb(cellX(cell % 4), cellY(cell / 4)))
                     << "cell " << cell;
             }
             for (int x = 860; x < 1090; ++x) {
                 ASSERT_EQ(picture.rgb(x, 158), before->rgb(x, 158)) << "the score at " << x;
             }
         }},
        {"resumed",
         kResumed,
         {},
         [](const Picture&, const Outcome& outcome, const fs::path&) {
             EXPECT_EQ(outcome.traced("task 0 target").size(), 2u) << "still the second game";
             EXPECT_EQ(outcome.tracedAfter("game over", "swipe "),
                       (std::vector<std::string>{"swipe down", "swipe left"}))
                 << "the board takes swipes again";
         }},
        {"settings", kSettingsPage, {"点击设置", "打开了Page_Setting"}, nullptr},
        {"reskinned",
         kReskinned,
         {},
         [](const Picture& picture, const Outcome& outcome, const fs::path&) {
             // A tile value on the board as resumed.png shows it (the old skin) and on the
             // board now must be drawn in another colour.
             const std::vector<std::string> swipes = outcome.linesAfter("game over", "swipe ");
             ASSERT_GE(swipes.size(), 2u);
             EXPECT_EQ(swipes.size(), 2u) << "the settings page's exit click made a move";
             const std::vector<int> before = boardOf(swipes[1]);
             const std::vector<int> now = lastBoard(outcome);
             ASSERT_EQ(before.size(), 16u);
             ASSERT_EQ(now.size(), 16u);
             const std::unique_ptr<Picture> old =
                 Picture::load(fs::path(VORNEX_BUILD_DIR) / "e2e" / "resumed.png");
             ASSERT_NE(old, nullptr);
             for (int a = 0; a < 16; ++a) {
                 const auto same = std::find(now.begin(), now.end(), before[a]);
                 if (before[a] == 0 || same == now.end()) {
                     continue;
                 }
                 const int b = static_cast<int>(same - now.begin());
                 EXPECT_NE(picture.rgb(cellX(b % 4), cellY(b / 4)),
                           old->rgb(cellX(a % 4), cellY(a / 4)))
                     << "a " << before[a] << " tile is drawn in the new skin";
                 return;
             }
             ADD_FAILURE() << "no tile value on both boards";
         }},
        {"logged-out",
         kLoggedOut,
         {"onLoginSuccess --> UID:"},
         [](const Picture& picture, const Outcome& outcome, const fs::path&) {
             EXPECT_EQ(outcome.count("onLoginSuccess --> UID:"), 2) << "the login runs again";
             EXPECT_EQ(picture.rgb(640, 132), kGold) << "the title asks again";
         }},
        {"exit-from-title",
         kExitFromTitle,
         {},
         [](const Picture& picture, const Outcome& outcome, const fs::path&) {
             EXPECT_EQ(outcome.count("打开了Page_Exit"), 2);
             EXPECT_EQ(picture.rgb(333, 460), kGold) << "the focus frame around Continue";
         }},
    };
    return all;
}

// ============================================================================================
// The runs
// ============================================================================================

class EndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        script = folder.path() / "play.script";
        std::ofstream(script) << play();
        pictures = fs::path(VORNEX_BUILD_DIR) / "e2e";
        fs::create_directories(pictures);
    }

    /// A fresh install of a player who registered an account earlier, so that the settings
    /// page opens on its skin list (only the token's presence matters to it).
    static void install(const fs::path& data) {
        fs::create_directories(data);
        auto store = engine::SettingsStore::open(data / "settings.db");
        ASSERT_TRUE(store.ok()) << store.error();
        store.value()->setString("kovaJWT", "sealed-elsewhere");
        ASSERT_TRUE(store.value()->save().ok());
    }

    Outcome run(const fs::path& data, int seed, double seconds,
                const std::optional<fs::path>& picture) {
        std::string arguments = "--headless --trace --seed " + std::to_string(seed) +
                                " --data-dir " + quoted(data) + " --script " + quoted(script) +
                                " --seconds " + std::to_string(seconds);
        if (picture) {
            arguments += " --screenshot " + quoted(*picture);
        }
        return runProgram(arguments);
    }

    testing_support::TempFolder folder;
    fs::path script;
    fs::path pictures;
};

TEST_F(EndToEndTest, EveryPageOfOneGameShowsWhatItMust) {
    for (const Visit& visit : visits()) {
        SCOPED_TRACE(visit.page);
        testing_support::TempFolder fresh;
        install(fresh.path());
        const fs::path file = pictures / (std::string(visit.page) + ".png");
        fs::remove(file);
        const Outcome outcome = run(fresh.path(), kSeed, visit.at, file);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        for (const std::string& text : visit.written) {
            EXPECT_TRUE(outcome.wrote(text)) << "missing: " << text << "\n" << outcome.output;
        }
        const std::unique_ptr<Picture> picture = Picture::load(file);
        ASSERT_NE(picture, nullptr) << "no picture at " << file;
        if (visit.check) {
            visit.check(*picture, outcome, fresh.path());
        }
    }
}

TEST_F(EndToEndTest, TheExitButtonEndsThePlayAndASecondStartKeepsWhatTheFirstStored) {
    const fs::path data = folder.path() / "data";
    install(data);
    const Outcome first = run(data, kSeed, kSafetyStop, std::nullopt);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(first.count("退出"), 1) << first.output;
    EXPECT_EQ(first.traced("game over").size(), 1u);
    const int best = first.lastScore();
    ASSERT_GT(best, 0);
    ASSERT_EQ(storedInt(data, "Mark"), best);
    ASSERT_EQ(storedInt(data, "isFirst"), 1);

    // Any value but 0 marks the first run as over; a later start must leave it as it is.
    {
        auto store = engine::SettingsStore::open(data / "settings.db");
        ASSERT_TRUE(store.ok());
        store.value()->setInt("isFirst", 2);
        ASSERT_TRUE(store.value()->save().ok());
    }
    // Another game that ends below the first one's score.
    const Outcome second = run(data, kLowerSeed, kLost, pictures / "second-result.png");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    ASSERT_EQ(second.traced("game over").size(), 1u);
    EXPECT_LT(second.lastScore(), best) << "pick a seed whose game ends lower";
    EXPECT_EQ(storedInt(data, "Mark"), best) << "the stored best is kept";
    EXPECT_EQ(storedInt(data, "isFirst"), 2) << "no new first-run mark";
    const std::unique_ptr<Picture> result = Picture::load(pictures / "second-result.png");
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result->rgb(985, 100), kRecordCoral) << "no record badge below the stored best";
}

}  // namespace
