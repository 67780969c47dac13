/*
 * Checks which folders the engine uses for saved data, cache, data and streaming assets, along
 * with the platform kind it reports. The folder cases form a table: each row sets or clears three
 * environment variables, passes two optional overrides to PlatformFolders::resolve and compares
 * the four resulting paths. Since the environment belongs to the whole process, a scoped helper
 * saves it before each change and restores it when the case ends. A separate test checks the
 * executable's folder, which the table relies on for rows that name no data folder.
 */
#include "engine/runtime/Platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Platform;
using engine::PlatformFolders;
using engine::PlatformKind;
using Path = std::filesystem::path;

// The first check ties this test to a Linux build, so it fails when built for another kind.
// isMobile takes the kind as an argument, which lets one host check phones and desktops alike.
TEST(PlatformTest, ThisBuildIsLinuxAndOnlyPhonesAreMobile) {
    EXPECT_EQ(Platform::kind(), PlatformKind::Linux);
    struct Case {
        PlatformKind kind;
        bool mobile;
    };
    for (const Case& c : {Case{PlatformKind::Linux, false}, Case{PlatformKind::Windows, false},
                          Case{PlatformKind::MacOS, false}, Case{PlatformKind::Android, true},
                          Case{PlatformKind::IOS, true}}) {
        // The kind is printed as a number so that a failure tells which row of the loop it came
        // from.
        EXPECT_EQ(Platform::isMobile(c.kind), c.mobile) << static_cast<int>(c.kind);
    }
}

/// Sets environment variables for one case and puts the old values back afterwards.
class EnvironmentOverride {
public:
    // The old value is saved before the new one is applied, with nullopt recording that the
    // variable was not set. Setting the same name twice is allowed, as each call adds its own
    // entry.
    void set(const char* name, std::optional<std::string> value) {
        const char* old = std::getenv(name);
        // The old text is copied into a string because the storage getenv points to may change
        // once the variable is set or removed.
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        apply(name, value);
    }
    ~EnvironmentOverride() {
        // Undoing newest first matters when a name was set twice. If HOME goes from /a to /b to
        // /c, the saved values are /a, /b; restoring /b and then /a ends at the original, while
        // the other order would leave /b.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            apply(it->name, it->value);
        }
    }

private:
    struct Saved {
        // Only the pointer is kept, so the name must outlive the override. The string literals
        // passed in this test do.
        const char* name;
        std::optional<std::string> value;
    };
    // An absent value removes the variable, which is a different state from setting it to empty
    // text. The final 1 passed to setenv makes it replace an existing value.
    static void apply(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::vector<Saved> m_saved;
};

// Inputs come first, then the expected paths. The rows below fill these fields by position, so a
// field added or moved here means changing every row.
struct FolderCase {
    // Also becomes part of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    std::optional<std::string> xdgData;
    std::optional<std::string> xdgCache;
    std::optional<std::string> home;
    std::optional<Path> dataDirOption;
    std::optional<Path> assetsOption;
    // The application name is added below an XDG or home folder, but not below an override:
    // /xdg/data gives /xdg/data/vornex, while the override /saves stays /saves.
    Path persistent;
    // An override for the data folder moves the cache too, even when XDG_CACHE_HOME is set: /saves
    // gives /saves/cache.
    Path cache;
    std::optional<Path> data;  // absent: the executable's folder
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FolderCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

class PlatformFoldersTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PlatformFoldersTest, ResolvesFromEnvironmentAndOptions) {
    const FolderCase& c = GetParam();
    // Must be in place before resolve runs, and lives until the end of the body, so the old
    // environment returns even if a check fails.
    EnvironmentOverride environment;
    environment.set("XDG_DATA_HOME", c.xdgData);
    environment.set("XDG_CACHE_HOME", c.xdgCache);
    environment.set("HOME", c.home);

    const PlatformFolders folders =
        PlatformFolders::resolve("vornex", c.dataDirOption, c.assetsOption);
    const Path data = c.data.value_or(PlatformFolders::executableFolder());
    EXPECT_EQ(folders.persistentDataPath, c.persistent);
    EXPECT_EQ(folders.cachePath, c.cache);
    EXPECT_EQ(folders.dataPath, data);
    EXPECT_EQ(folders.streamingAssetsPath, data / "StreamingAssets");
}

// Read once during static initialization. The relative rows expect paths below it, so the working
// directory must not change before they run.
const Path kCwd = std::filesystem::current_path();

// The rows also pin down path cleaning: "saves/../run1/" becomes run1 below the working directory,
// with the dots folded and the last slash gone. That slash matters because path equality compares
// element by element, so /opt/vornex/ and /opt/vornex differ. The row onlyDataSet shows that each
// XDG variable falls back to the home folder on its own.
INSTANTIATE_TEST_SUITE_P(Environments, PlatformFoldersTest,
                         ::testing::Values(FolderCase{"xdgSet",
                                                      "/xdg/data",
                                                      "/xdg/cache",
                                                      "/home/player",
                                                      {},
                                                      {},
                                                      "/xdg/data/vornex",
                                                      "/xdg/cache/vornex",
                                                      {}},
                                           FolderCase{"xdgUnset",
                                                      {},
                                                      {},
                                                      "/home/player",
                                                      {},
                                                      {},
                                                      "/home/player/.local/share/vornex",
                                                      "/home/player/.cache/vornex",
                                                      {}},
                                           FolderCase{"xdgEmpty",
                                                      "",
                                                      "",
                                                      "/home/player",
                                                      {},
                                                      {},
                                                      "/home/player/.local/share/vornex",
                                                      "/home/player/.cache/vornex",
                                                      {}},
                                           // Relative XDG folders are invalid and ignored.
                                           FolderCase{"xdgRelative",
                                                      "rel/data",
                                                      "rel/cache",
                                                      "/home/player",
                                                      {},
                                                      {},
                                                      "/home/player/.local/share/vornex",
                                                      "/home/player/.cache/vornex",
                                                      {}},
                                           FolderCase{"onlyDataSet",
                                                      "/xdg/data",
                                                      {},
                                                      "/home/player",
                                                      {},
                                                      {},
                                                      "/xdg/data/vornex",
                                                      "/home/player/.cache/vornex",
                                                      {}},
                                           FolderCase{"dataDirOverridesXdg",
                                                      "/xdg/data",
                                                      "/xdg/cache",
                                                      "/home/player",
                                                      Path("/saves"),
                                                      {},
                                                      "/saves",
                                                      "/saves/cache",
                                                      {}},
                                           FolderCase{"relativeDataDir",
                                                      {},
                                                      {},
                                                      "/home/player",
                                                      Path("saves/../run1/"),
                                                      {},
                                                      kCwd / "run1",
                                                      kCwd / "run1" / "cache",
                                                      {}},
                                           FolderCase{"assetsDir",
                                                      {},
                                                      {},
                                                      "/home/player",
                                                      {},
                                                      Path("/opt/vornex/"),
                                                      "/home/player/.local/share/vornex",
                                                      "/home/player/.cache/vornex",
                                                      Path("/opt/vornex")},
                                           FolderCase{"relativeAssetsDir",
                                                      {},
                                                      {},
                                                      "/home/player",
                                                      {},
                                                      Path("build/./assets"),
                                                      "/home/player/.local/share/vornex",
                                                      "/home/player/.cache/vornex",
                                                      kCwd / "build" / "assets"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformFoldersExecutableTest, IsTheFolderOfTheRunningTest) {
    const Path folder = PlatformFolders::executableFolder();
    EXPECT_TRUE(folder.is_absolute()) << folder;
    // Being absolute would fit many folders; finding the running program's own file name inside
    // ties the result to the right one. The name comes from a GNU extension declared in cerrno.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / program_invocation_short_name)) << folder;
}

}  // namespace
