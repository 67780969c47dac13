#pragma once

// The game as the program starts it, headless on a manual clock: the managers on a start-up
// object, the built tables, sounds and bundles, the local channel SDK and the game page.
// Tests press and release the pointer, click objects by path, and read what a player sees.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "channel/ChannelSdkManager.h"
#include "channel/LocalChannelSdk.h"
#include "data/DataCfg.h"
#include "engine/scene/SceneObject.h"
#include "game/Page_Game.h"
#include "support/TestApp.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

/// A stand-in for a page built elsewhere (result, exit, settings): registered under its
/// name, loaded at once, and noting every score it is sent with "setData".
class StandInPage : public UIBase {
public:
    std::vector<int> scores;
    void setData(int value) { scores.push_back(value); }
    const UIHandlerTable& uiHandlers() const override;
    void OnAutoRelease() override {}
    void OnRelease() override {}
};

class GameWorld : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void seconds(double s);

    /// Opens the page, logs in, agrees, presses Begin and waits for the new game.
    void startGame();
    /// A drag of the pointer by (mx, my) pixels from `from` (a finger's own movement).
    void drag(engine::Vec2 from, float mx, float my);
    /// A release without a press.
    void releaseAt(engine::Vec2 at);
    /// Clicks a child of the page's visual by its path below it.
    void click(const std::string& childPath);

    /// The object at a path below the page's visual, or nullptr.
    engine::SceneObject* child(const std::string& path) const;
    bool shown(const std::string& path) const;
    std::string textOf(const std::string& path) const;
    /// How many times an effect has started playing.
    int played(const std::string& clip);
    /// The focused object's name, or "".
    std::string focused() const;

    /// Registers a stand-in page under `name`.
    StandInPage& standIn(const std::string& name);

    /// Replaces a table for this test; the built one comes back in TearDown.
    void useTaskTable(const std::vector<std::array<int, 4>>& records);
    void useTalkTable(int lineCount);

    testing_support::TempFolder folder;
    std::optional<testing_support::TestApp> app;
    Page_Game* page = nullptr;
    ChannelSdkManager* channel = nullptr;
    /// The game's trace lines and the game time of each.
    std::vector<std::string> trace;
    std::vector<double> traceTimes;
    /// Trace lines that begin with `prefix`.
    std::vector<std::string> traced(const std::string& prefix) const;
    static inline const engine::Vec2 kBoardCentre{400, 360};
};
