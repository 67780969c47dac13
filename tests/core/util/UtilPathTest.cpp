/*
 * Checks the path strings Util builds for each mode and platform, then the file listing it makes
 * of a real folder tree. The path tests switch ConstValue's debug flag and app name and pass the
 * platform in, so one host can check the results for the others. The listing tests build a small
 * tree in a temporary folder and look at which files are found, in what order, and when the
 * caller's list is cleared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ConstValue.h"
#include "core/util/Util.h"
#include "engine/runtime/Platform.h"
#include "support/TestApp.h"

namespace {

using engine::PlatformKind;

// The assets folder is a fixed path that the tests never create, since only strings are compared.
class UtilPathTest : public ::testing::Test {
protected:
    // Static because it is called to initialise a member, before the fixture is fully built.
    static engine::AppOptions options() {
        engine::AppOptions options;
        options.assetsDir = "/opt/game";
        return options;
    }
    testing_support::TestApp test{options()};
    // Read from the running app, so it must stay declared after test: members are initialised in
    // order of declaration.
    std::string persistent =
        test.hostGameServices().app().runtime().folders().persistentDataPath.generic_string();
};

TEST_F(UtilPathTest, FolderPathsFollowTheModeAndThePlatform) {
    struct Case {
        bool debug;
        PlatformKind platform;
        std::string dataPath;
        std::string relativePath;
    };
    const std::string streamed = "/opt/game/StreamingAssets/";
    const std::string mobileData = persistent + "/vornex/";
    const Case cases[] = {
        {true, PlatformKind::Linux, streamed, "file://" + streamed},
        {true, PlatformKind::Windows, streamed, "file://" + streamed},
        {true, PlatformKind::Android, streamed, streamed},
        {true, PlatformKind::IOS, streamed, streamed},
        {false, PlatformKind::Linux, "c:/vornex/", "file://" + streamed},
        {false, PlatformKind::MacOS, "c:/vornex/", "file://" + streamed},
        {false, PlatformKind::Android, mobileData, "file:///" + mobileData},
        {false, PlatformKind::IOS, mobileData, "file:///" + mobileData},
    };
    for (const Case& c : cases) {
        ConstValue::DebugMode() = c.debug;
        const int platform = static_cast<int>(c.platform);
        EXPECT_EQ(Util::DataPath(c.platform), c.dataPath) << c.debug << " " << platform;
        EXPECT_EQ(Util::GetRelativePath(c.platform), c.relativePath) << c.debug << " " << platform;
    }
}

TEST_F(UtilPathTest, AppContentPathDependsOnlyOnThePlatform) {
    struct Case {
        PlatformKind platform;
        const char* expected;
    };
    const Case cases[] = {
        {PlatformKind::IOS, "/opt/game/Raw/"},
        {PlatformKind::Android, "jar:file:///opt/game!/assets/"},
        {PlatformKind::Linux, "/opt/game/StreamingAssets/"},
        {PlatformKind::Windows, "/opt/game/StreamingAssets/"},
    };
    // Both modes run against the same expected strings, which shows that the flag has no influence
    // here.
    for (bool debug : {true, false}) {
        ConstValue::DebugMode() = debug;
        for (const Case& c : cases) {
            EXPECT_EQ(Util::AppContentPath(c.platform), c.expected)
                << static_cast<int>(c.platform) << " debug " << debug;
        }
    }
}

TEST_F(UtilPathTest, TheDataFolderIsNamedAfterTheLowerCasedAppName) {
    // Debug mode must be off, because its data path is the streamed folder and does not contain
    // the app name.
    ConstValue::DebugMode() = false;
    ConstValue::AppName() = "MyGame";
    EXPECT_EQ(Util::DataPath(PlatformKind::Windows), "c:/mygame/");
    EXPECT_EQ(Util::DataPath(PlatformKind::Android), persistent + "/mygame/");
}

TEST_F(UtilPathTest, PlainFormsUseThisPlatform) {
    for (bool debug : {true, false}) {
        ConstValue::DebugMode() = debug;
        EXPECT_EQ(Util::DataPath(), Util::DataPath(engine::Platform::kind()));
        EXPECT_EQ(Util::GetRelativePath(), Util::GetRelativePath(engine::Platform::kind()));
        EXPECT_EQ(Util::AppContentPath(), Util::AppContentPath(engine::Platform::kind()));
    }
    ConstValue::DebugMode() = true;
    EXPECT_EQ(Util::GetRelativePath(), "file:///opt/game/StreamingAssets/");
}

// Uses no fixture, so no app exists and the assets folder falls back to the executable's own. The
// debug flag need not be set, as the Linux relative path is the same in both modes.
TEST(UtilPathWithoutAppTest, PathsUseTheFoldersTheAppWouldUse) {
    ASSERT_EQ(engine::App::current(), nullptr);
    const std::string executable = engine::PlatformFolders::executableFolder().generic_string();
    EXPECT_EQ(Util::GetRelativePath(PlatformKind::Linux),
              "file://" + executable + "/StreamingAssets/");
}

// ---- recursive listing ----------------------------------------------------------------------

class RecursiveDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The names probe the .meta filter: another letter case, .meta in the middle of a name,
        // and a name that is nothing else.
        for (const char* file : {"a.txt", "b.meta", "c.META", ".meta", "d.meta.txt", "sub/e.txt",
                                 "sub/x.meta", "sub/deeper/f.bin", "other/g"}) {
            const std::filesystem::path path = root() / file;
            // An output stream does not create folders, so the parents must exist before the file
            // is opened.
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << file;
        }
        // A folder without files must add nothing to the list.
        std::filesystem::create_directories(root() / "empty");
    }
    std::filesystem::path root() const { return folder.path() / "root"; }
    // Gives forward slashes on every platform, the form in which the listing is expected to return
    // its paths.
    std::string at(const char* relative) const { return (root() / relative).generic_string(); }

    testing_support::TempFolder folder;
};

TEST_F(RecursiveDirTest, ListsEveryFileButMetaFilesEachFolderBeforeItsSubfolders) {
    std::vector<std::string> files{"left over"};
    Util::RecursiveDir(root().string(), files, true);

    // Sorted copies are compared because the order of entries within a folder is not fixed; files
    // itself keeps the listing order for the checks below.
    std::vector<std::string> sorted = files;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected{at("a.txt"),   at("c.META"),           at("d.meta.txt"),
                                      at("other/g"), at("sub/deeper/f.bin"), at("sub/e.txt")};
    std::sort(expected.begin(), expected.end());
    // Skipped: b.meta, sub/x.meta and .meta, whose extension is its whole name.
    EXPECT_EQ(sorted, expected) << "only the exact extension .meta is skipped";

    // Gives the index in the listing. A path that is absent gets files.size(), so it can never
    // pass as the earlier one of a pair.
    const auto position = [&](const char* relative) {
        return std::find(files.begin(), files.end(), at(relative)) - files.begin();
    };
    for (const char* top : {"a.txt", "c.META", "d.meta.txt"}) {
        EXPECT_LT(position(top), position("sub/e.txt")) << top;
        EXPECT_LT(position(top), position("other/g")) << top;
    }
    // The same rule one level down: files in sub come before those in sub/deeper.
    EXPECT_LT(position("sub/e.txt"), position("sub/deeper/f.bin"));
}

TEST_F(RecursiveDirTest, FirstRunClearsTheListLaterRunsAppend) {
    std::vector<std::string> files{"kept"};
    // With false as the last argument the list is kept and the new paths go after its old entries.
    Util::RecursiveDir(at("sub/deeper"), files, false);
    EXPECT_EQ(files, (std::vector<std::string>{"kept", at("sub/deeper/f.bin")}));

    Util::RecursiveDir(at("other"), files, true);
    EXPECT_EQ(files, (std::vector<std::string>{at("other/g")}));

    Util::RecursiveDir(at("missing"), files, true);
    EXPECT_TRUE(files.empty()) << "cleared, then nothing to list";

    files = {"kept"};
    // The empty path is turned away before the clearing, so the old entry survives even though the
    // last argument is true.
    Util::RecursiveDir("", files, true);
    EXPECT_EQ(files, (std::vector<std::string>{"kept"})) << "an empty path does nothing at all";
    Util::RecursiveDir(at("a.txt"), files, false);
    EXPECT_EQ(files, (std::vector<std::string>{"kept"})) << "a file is not a folder";
}

TEST_F(RecursiveDirTest, LinkedFoldersAreNotFollowed) {
    // The link points back to the root, so following it would list the same files again through
    // sub/loop.
    std::filesystem::create_directory_symlink(root(), root() / "sub" / "loop");
    std::vector<std::string> files;
    Util::RecursiveDir(root().string(), files, true);
    // The six are a.txt, c.META, d.meta.txt, other/g, sub/e.txt and sub/deeper/f.bin; the link
    // itself is not listed either.
    EXPECT_EQ(files.size(), 6u);
}

}  // namespace
