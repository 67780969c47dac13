#pragma once

#include <string>

/// Build-time constants and the settings of the application.
class ConstValue {
public:
    ConstValue() = delete;

    // ---- constants -------------------------------------------------------------------------

    /// Number of chapters.
    static constexpr int ChapterNum = 1;
    /// Rows of an item grid.
    static constexpr int rows = 5;
    /// Columns of an item grid.
    static constexpr int columns = 10;
    /// Width of a grid item in pixels.
    static constexpr int ItemWight = 128;
    /// Height of a grid item in pixels.
    static constexpr int ItemHeight = 128;
    /// Design width: the render resolution and the UI reference resolution are built on it.
    static constexpr int ScaleWight = 1280;
    /// Design height, the partner of ScaleWight.
    static constexpr int scaleHeight = 720;

    // ---- settings of the run ---------------------------------------------------------------

    /// The settings below, as the current game state holds them.
    struct State {
        std::string testLog = "1";
        bool DebugMode = true;
        bool UpdateMode = false;
        std::string AppName = "Vornex";
        // Declared after AppName, so it is made from it.
        std::string AppPrefix = AppName + "_";
        std::string AssetDirname = "StreamingAssets";
        std::string WebUrl = "http://127.0.0.1/";
    };

    /// Debug log setting; nothing reads it at present.
    static std::string& testLog();
    /// Selects the development layout of the data folders.
    static bool& DebugMode();
    /// Bundle update switch; nothing reads it at present.
    static bool& UpdateMode();
    /// Application name; its lower-case form names the data folder.
    static std::string& AppName();
    /// Prefix built from the application name; nothing reads it at present.
    static std::string& AppPrefix();
    /// Folder of the built-in assets and name of the bundle manifest.
    static std::string& AssetDirname();
    /// Web root of a server on the device itself; nothing reads it at present.
    static std::string& WebUrl();
};
