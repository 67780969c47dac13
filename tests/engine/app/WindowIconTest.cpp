// The window's icon: a picture the window shows, and one that cannot be read costs the game
// nothing but one warning.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/assets/FileBytes.h"
#include "engine/assets/Texture.h"
#include "engine/log/Log.h"
#include "engine/render/ImageCodec.h"
#include "support/engine/EngineTestApp.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder with one readable picture and two things that exist but cannot serve as
// an icon.
class WindowIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL picks its video driver when video starts, so this must be set before a test creates
        // its App. The dummy driver gives a window without a display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        engine::Log::setConsoleEnabled(false);
        // A small picture of its own, so that the test needs nothing of the game's.
        const engine::Texture picture("icon", 16, 16, std::vector<uint8_t>(16 * 16 * 4, 200));
        auto png = engine::ImageCodec::encodePng(picture);
        ASSERT_TRUE(png.ok());
        ASSERT_TRUE(engine::FileBytes::write(folder.path() / "icon.png", png.value()).ok());
        ASSERT_TRUE(engine::FileBytes::write(folder.path() / "notes.txt", {'n', 'o', '\n'}).ok());
        // The path exists and ends in .png, so neither a check for existence nor one of the
        // extension would turn it away.
        fs::create_directory(folder.path() / "folder.png");
    }

    testing_support::TempFolder folder;
};

TEST_F(WindowIconTest, APictureIsShownAndAnythingElseIsOneWarning) {
    struct Case {
        const char* file;
        bool shown;
    };
    const Case cases[] = {
        {"icon.png", true},
        {"missing.png", false},
        {"notes.txt", false},
        {"folder.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Made before the App, so that a warning logged while the App is built counts too, and
        // anew in each turn, so that counts do not add up.
        engine::LogCapture log;
        engine::AppOptions options;
        options.headless = false;
        options.dataDir = folder.path() / "data";
        options.iconFile = folder.path() / c.file;
        engine::App app(options);
        if (app.window() == nullptr) {
            // This leaves the whole test, not just this case.
            GTEST_SKIP() << "no window on this machine";
        }
        app.run(1);
        EXPECT_EQ(log.count("window icon"), c.shown ? 0 : 1) << "the game starts either way";
        if (!c.shown) {
            EXPECT_TRUE(log.contains(c.file));
        }
    }
}

}  // namespace
