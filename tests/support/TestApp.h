#pragma once

#include <filesystem>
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

/// A headless App on a manual clock with its own empty data folder and a quiet console.
class TestApp {
public:
    explicit TestApp(engine::AppOptions options = {});
    engine::App& app() { return *m_app; }
    engine::Scene& scene() { return m_app->scene(); }
    const std::filesystem::path& dataDir() const { return m_folder.path(); }
    /// Runs `count` frames of 1/60 s.
    void frames(int count);

private:
    TempFolder m_folder;
    std::unique_ptr<engine::App> m_app;
};

}  // namespace testing_support
