#pragma once

#include <string>

/// Build-time constants and the static settings of the application.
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

    // ---- static settings -------------------------------------------------------------------

    /// Debug log setting; nothing reads it at present.
    static inline std::string testLog = "1";
    /// Selects the development layout of the data folders.
    static inline bool DebugMode = true;
    /// Bundle update switch; nothing reads it at present.
    static inline bool UpdateMode = false;
    /// Application name; its lower-case form names the data folder.
    static inline std::string AppName = "Vornex";
    /// Prefix built from the application name; nothing reads it at present. Defined after
    /// AppName in this one header, so it is always initialised after it.
    static inline std::string AppPrefix = AppName + "_";
    /// Folder of the built-in assets and name of the bundle manifest.
    static inline std::string AssetDirname = "StreamingAssets";
    /// Web root of a server on the device itself; nothing reads it at present.
    static inline std::string WebUrl = "http://127.0.0.1/";
};
