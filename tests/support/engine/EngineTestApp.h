#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "support/engine/TempFolder.h"

namespace testing_support {

/// A headless App on a manual clock with its own empty data folder and a quiet console: the
/// engine alone, as the engine's own tests need it.
class EngineTestApp {
public:
    explicit EngineTestApp(engine::AppOptions options = {});
    engine::App& app() { return *m_app; }
    engine::Scene& scene() { return m_app->runtime().scene(); }
    const std::filesystem::path& dataDir() const { return m_folder.path(); }
    /// Runs `count` frames of 1/60 s.
    void frames(int count);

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
