// A start without a usable font: the error names the font that was asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/store/SettingsStore.h"
#include "support/ProgramRun.h"
#include "support/TestApp.h"

namespace {

namespace fs = std::filesystem;

// Each case starts the real program on its own data folder and checks what it prints. The run must
// still end with exit code 0: a font that cannot be used is reported, not fatal.
TEST(MissingFontTest, TheErrorNamesTheFontAskedFor) {
    testing_support::TempFolder folder;
    // fontconfig with no font folder at all: a system with no fonts installed.
    const fs::path config = folder.path() / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>"
                          << (folder.path() / "font-cache").string()
                          << "</cachedir></fontconfig>\n";
    const fs::path notAFont = folder.path() / "broken.ttf";
    std::ofstream(notAFont) << "not a font";
    const struct {
        const char* name;
        std::function<void(const fs::path& dataDir)> prepare;
        // Text the output must contain: the family name when nothing was set, or the full path
        // from the setting.
        std::string named;
    } cases[] = {
        {"no font installed", [](const fs::path&) {}, "sans-serif"},
        {"the font setting names a file that is no font",
         [&](const fs::path& dataDir) {
             auto store = engine::SettingsStore::open(dataDir / "settings.db");
             // A failed ASSERT here leaves only this lambda; the loop below would still run the
             // program.
             ASSERT_TRUE(store.ok()) << store.error();
             (*store)->setString(engine::Renderer::kFontSetting, notAFont.string());
         },
         notAFont.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dataDir = folder.path() / c.name;
        c.prepare(dataDir);
        testing_support::ProgramRun::Options options;
        options.environment = {{"FONTCONFIG_FILE", config.string()}};
        options.secondsLimit = 60;
        // The folder is named after the case, so its path has spaces and needs the quotes.
        const auto run = testing_support::ProgramRun::run(
            "--headless --seconds 2 --data-dir '" + dataDir.string() + "'", options);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
        // A message with an empty font name would have a space or a line end right after the
        // colon; both forms are ruled out.
        EXPECT_EQ(run.output.find("font : "), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("font :\n"), std::string::npos) << run.output;
    }
}

}  // namespace
