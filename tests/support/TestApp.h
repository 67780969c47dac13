#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"

namespace testing_support {

/// A fresh folder below the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// A headless App on a manual clock with its own empty data folder, a quiet console and a game
/// state of its own, which the game's static helpers reach the app through.
class TestApp {
public:
    explicit TestApp(engine::AppOptions options = {});
    engine::App& app() { return *m_app; }
    engine::Scene& scene() { return m_app->scene(); }
    const std::filesystem::path& dataDir() const { return m_folder.path(); }
    /// Runs `count` frames of 1/60 s.
    void frames(int count);
    /// Fills the "Pool" service slot with an inactive object of this app's scene, as start-up
    /// does. Returns this app.
    TestApp& hostGameServices();

    /// How many frames `runUntil` waits unless told otherwise: 5 s of game time.
    static constexpr int kRunUntilLimit = 300;
    /// Runs frames of 1/60 s until `done` holds, at most `limit` of them. Wrapped in
    /// ASSERT_TRUE or EXPECT_TRUE, a wait that runs out fails the test with the condition that
    /// never held and the bound that ran out.
    [[nodiscard]] testing::AssertionResult runUntil(const std::function<bool()>& done,
                                                    int limit = kRunUntilLimit);

private:
    TempFolder m_folder;
    std::unique_ptr<engine::App> m_app;
};

}  // namespace testing_support
