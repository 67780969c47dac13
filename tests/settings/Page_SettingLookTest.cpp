// What the settings page looks like: the game's colours where a player looks for them.
// Set VORNEX_SCREENSHOT_DIR to keep the pictures of both panels for a look by eye.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/SettingsWorld.h"

namespace {

// Opens the page with and without a stored token and compares single pixels of the rendered frame
// with the wanted hex colours. The token decides which panel is drawn, so it is stored before the
// page opens. Coordinates are fixed pixels and hold for the default screen size and layout alone.
// Each test lets frames pass before it samples, and keepPicture saves the same image that
// expectColour then reads.
struct Rgb {
    int r, g, b;
};

// Skips the leading '#', reads six hex digits and splits them by shifts: "#FFD166" gives 255, 209,
// 102.
Rgb hex(const char* text) {
    const long value = std::strtol(text + 1, nullptr, 16);
    return {static_cast<int>(value >> 16) & 0xFF, static_cast<int>(value >> 8) & 0xFF,
            static_cast<int>(value) & 0xFF};
}

class Page_SettingLookTest : public SettingsWorld {
protected:
    void expectColour(int x, int y, const char* wanted, const char* what) {
        const engine::Color seen = app->app().runtime().stage<engine::Renderer>()->pixelAt(x, y);
        const Rgb want = hex(wanted);
        // Rounds the 0 to 1 channel to 0..255 and allows 3 steps either way, so a target of 209
        // accepts 206 to 212.
        const auto near = [](float channel, int target) {
            return std::abs(static_cast<int>(channel * 255 + 0.5f) - target) <= 3;
        };
        EXPECT_TRUE(near(seen.r, want.r) && near(seen.g, want.g) && near(seen.b, want.b))
            << what << " at (" << x << ", " << y << ") should be " << wanted << ", is "
            << seen.r * 255 << " " << seen.g * 255 << " " << seen.b * 255;
    }

    void keepPicture(const std::string& name) {
        const char* folder = std::getenv("VORNEX_SCREENSHOT_DIR");
        if (folder == nullptr) {
            return;
        }
        const engine::Status saved = app->app().runtime().stage<engine::Renderer>()->saveScreenshot(
            std::filesystem::path(folder) / name);
        EXPECT_TRUE(saved.ok()) << saved.error();
    }
};

TEST_F(Page_SettingLookTest, TheRegistrationPanelWearsTheGameColours) {
    openPage();
    app->frames(3);
    keepPicture("settings-registration.png");
    expectColour(530, 248 - 8, "#FFD166", "the focus frame over the number field");
    expectColour(40, 360, "#0F1A2B", "the backdrop around the panel");
    expectColour(140, 640, "#16233A", "the panel");
    expectColour(1060, 98, "#2EC4B6", "the exit button");
    expectColour(700, 320, "#24364F", "the number field");
    expectColour(1090, 320, "#33476A", "the code request button");
}

TEST_F(Page_SettingLookTest, TheSkinListWearsTheGameColoursAndMarksTheSkinInGold) {
    settings().setString(Page_Setting::kTokenKey, "sealed");
    openPage();
    // Sprites arrive some frames after the page opens. The null checks let the condition run
    // before the tile or its image exists.
    ASSERT_TRUE(app->runUntil([&] {
        auto* tile = object("bg/Scroll View/Viewport/Content/contrast/sample/2048");
        auto* image = tile != nullptr ? tile->getComponent<engine::Image>() : nullptr;
        return image != nullptr && image->sprite() != nullptr;
    }));
    app->frames(3);
    keepPicture("settings-skins.png");
    // Eight pixels left of x 140, because the focus frame lies outside the entry it surrounds.
    expectColour(140 - 8, 430, "#FFD166", "the focus frame round the first entry");
    expectColour(150, 500, "#1B2A41", "a skin entry");
    expectColour(175, 545, "#FFD166", "the marker of the current skin");
}

}  // namespace
