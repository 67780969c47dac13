/*
 * Drives the bundle manager through runs of a headless game and reads its static tables to see
 * which bundles were fetched, counted, failed or dropped. Tests ask for assets by bundle and asset
 * name and let frames pass until the callback comes; the fixture's load() does both, and its
 * count() gives a bundle's reference count, or 0 if it is not loaded. The manager keeps its
 * manifest, loaded bundles and errors for the whole run, so tests that change files on disk do it
 * before the first load or begin a new run with ResetAll() and then start().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BundleWorld.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/MaterialAsset.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sha256.h"
#include "engine/assets/SpriteAsset.h"
#include "engine/assets/SpriteDisplay.h"
#include "engine/log/Log.h"

namespace {

using engine::ObjectTemplate;

// Adds nothing to BundleWorld but the suite name; each test still gets a fixture object, and with
// it a temporary folder, of its own.
class AssetManagerTest : public BundleWorld {};

// Counts regular files at any depth. A root that does not exist counts as 0, so a caller cannot
// tell an empty folder from one that was never made.
int filesBelow(const std::filesystem::path& root) {
    int files = 0;
    // With an error code the iterator's constructor gives the end iterator for a root it cannot
    // open, instead of throwing, and the loop is not entered.
    std::error_code missing;
    for (auto it = std::filesystem::recursive_directory_iterator(root, missing);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        files += it->is_regular_file() ? 1 : 0;
    }
    return files;
}

TEST_F(AssetManagerTest, LoadsAnAssetWithItsDependenciesOnALaterFrame) {
    bool called = false;
    std::shared_ptr<ObjectTemplate> page;
    manager->LoadAsset<ObjectTemplate>("GameUI", "Page_Game",
                                       [&](std::shared_ptr<ObjectTemplate> t) {
                                           called = true;
                                           page = t;
                                       });
    // Even a local bundle must not answer inside the call, so the caller can finish its own set-up
    // before the callback runs.
    EXPECT_FALSE(called);
    ASSERT_TRUE(app->runUntil([&] { return called; }));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->root().name(), "Page_Game");
    // The background image lives in the dependency "common".
    auto* background = page->root().find("Img_bg")->getComponent<engine::SpriteDisplay>();
    ASSERT_NE(background->sprite(), nullptr);
    EXPECT_EQ(background->sprite()->rect.width, 8);

    // The URL ends in a slash because bundle names are appended to it directly.
    EXPECT_EQ(AssetManager::BaseLoadingURL(), "file://" + data.streaming.string() + "/");
    ASSERT_NE(AssetManager::m_AssetBundleManifest(), nullptr);
    // One asset load takes one reference on the manifest bundle, one on the bundle asked for and
    // one on each of its dependencies.
    for (const char* bundle : {"StreamingAssets", "gameui", "common", "def"}) {
        EXPECT_EQ(count(bundle), 1) << bundle;
    }
    // The key is the lower-case name, although the request said "GameUI".
    EXPECT_EQ(AssetManager::m_Dependencies()["gameui"],
              (std::vector<std::string>{"common", "def"}));
    // A finished fetch leaves this table, so an entry in it means a fetch still in flight.
    EXPECT_TRUE(AssetManager::m_DownloadingWWWs().empty());
}

// Bundle names are brought to lower case before lookup, while asset names are compared as given:
// "GAMEUI" finds its bundle, "page_end" finds no asset.
TEST_F(AssetManagerTest, AssetNamesKeepTheirCaseAndBundleNamesDoNot) {
    EXPECT_NE(load<ObjectTemplate>("GAMEUI", "Page_End"), nullptr);
    // The capture starts after the load that succeeds, so only the two requests that find nothing
    // could add lines to it.
    engine::LogCapture log;
    EXPECT_EQ(load<ObjectTemplate>("gameui", "page_end"), nullptr);
    // A missing asset, or one of another class, ends quietly with nothing.
    EXPECT_EQ(load<engine::MaterialAsset>("gameui", "Page_End"), nullptr);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.texts().front();
    // All three loads count, the two that found no asset as well: a reference is taken for the
    // bundle, whatever becomes of the asset.
    EXPECT_EQ(count("gameui"), 3);
}

TEST_F(AssetManagerTest, TwoLoadsOfOneBundleShareItsDownload) {
    // A local bundle arrives within the frame that asked for it: to see the loads wait on one
    // fetch in flight, the page bundle's fetch is held back on a downloader that only this test
    // polls.
    ASSERT_NE(load<ObjectTemplate>("sprite", "star@obj"), nullptr);
    // The sprite load above has brought in the manifest, which a bundle fetch needs. This call
    // enters gameui in the download table at once, so the entry can be swapped before a frame
    // runs.
    AssetManager::LoadAssetBundle("gameui");
    engine::Downloader held;
    AssetManager::m_DownloadingWWWs()["gameui"] =
        engine::BundleRequest::download(held, "gameui", AssetManager::BaseLoadingURL() + "gameui");
    // Kept to tell the same request from a new one under the same key.
    const auto fetch = AssetManager::m_DownloadingWWWs()["gameui"];
    int delivered = 0;
    for (const char* page : {"Page_Game", "Page_End"}) {
        manager->LoadAsset<ObjectTemplate>("gameui", page, [&](std::shared_ptr<ObjectTemplate> t) {
            delivered += t != nullptr ? 1 : 0;
        });
    }
    // Frames pass but nobody polls the held downloader, so both loads have to go on waiting.
    app->frames(3);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(AssetManager::m_DownloadingWWWs()["gameui"], fetch) << "a second fetch was started";
    // Polling ends the transfer only; the manager takes up the result in a later frame, hence the
    // wait that follows.
    while (held.activeCount() > 0) {
        held.poll();
    }
    ASSERT_TRUE(app->runUntil([&] { return delivered == 2; }));
    // LoadAssetBundle and two loads asked for gameui, yet the count is 1: joining a fetch in
    // flight adds no reference, whereas asking for a bundle that is already loaded does.
    EXPECT_EQ(count("gameui"), 1);
}

TEST_F(AssetManagerTest, ALoadedBundleIsNotFetchedAgain) {
    ASSERT_NE(load<ObjectTemplate>("gameui", "Page_Game"), nullptr);
    bool called = false;
    manager->LoadAsset<ObjectTemplate>("gameui", "Page_End", [&](auto) { called = true; });
    // The check sits inside the condition so that it is made each time the wait looks, which would
    // show a short fetch that is over before the callback.
    ASSERT_TRUE(app->runUntil([&] {
        EXPECT_FALSE(AssetManager::m_DownloadingWWWs().contains("gameui"));
        return called;
    }));
    // The first load brought the bundle in with 1 and the second found it loaded and added 1.
    EXPECT_EQ(count("gameui"), 2);
    // Each manifest step takes one more reference to the manifest bundle.
    EXPECT_EQ(count("StreamingAssets"), 2);
    // Dependencies are counted when the bundle that needs them is first fetched, not on its later
    // loads, so common stays at 1 while gameui goes to 2.
    EXPECT_EQ(count("common"), 1);
}

// GetLoadedAssetBundle has two ways to give null: with an empty error the bundle is still on its
// way, with a text it has failed. Here the dependency def is held back to keep gameui in the first
// state.
TEST_F(AssetManagerTest, ABundleIsReadyOnlyOnceAllItsDependenciesAreLoaded) {
    ASSERT_NE(load<ObjectTemplate>("sprite", "star@obj"), nullptr);
    AssetManager::LoadAssetBundle("gameui");
    // The dependencies' fetches begin in the same call as the bundle's own, so def's entry is
    // already there to be replaced.
    ASSERT_TRUE(AssetManager::m_DownloadingWWWs().contains("def"));
    // Hold the skin's fetch back on a downloader that only this test polls.
    engine::Downloader held;
    AssetManager::m_DownloadingWWWs()["def"] =
        engine::BundleRequest::download(held, "def", AssetManager::BaseLoadingURL() + "def");
    // Starts with a text so that the checks for "" prove that the call clears it.
    std::string error = "unset";
    for (int frame = 0; frame < 3; ++frame) {
        app->frames(1);
        EXPECT_EQ(AssetManager::GetLoadedAssetBundle("gameui", error), nullptr);
        EXPECT_EQ(error, "");
    }
    // Both are loaded by now, so def alone keeps gameui from being handed out.
    EXPECT_EQ(count("gameui"), 1);
    EXPECT_EQ(count("common"), 1);
    while (held.activeCount() > 0) {
        held.poll();
    }
    // A finished transfer is not yet a loaded bundle: the manager moves it over during a frame, so
    // the answer changes only after the next one.
    EXPECT_EQ(AssetManager::GetLoadedAssetBundle("gameui", error), nullptr);
    app->frames(1);
    EXPECT_NE(AssetManager::GetLoadedAssetBundle("gameui", error), nullptr);
}

TEST_F(AssetManagerTest, ADownloadErrorStaysForTheRestOfTheRun) {
    std::filesystem::remove(data.streaming / "gameui");
    engine::LogCapture log;
    int ended = 0;
    // Both loads are asked for before any frame runs, so they wait on the same failing fetch.
    for (const char* page : {"Page_Game", "Page_End"}) {
        manager->LoadAsset<ObjectTemplate>("gameui", page, [&](std::shared_ptr<ObjectTemplate> t) {
            EXPECT_EQ(t, nullptr);
            ++ended;
        });
    }
    ASSERT_TRUE(app->runUntil([&] { return ended == 2; }));
    // A copy, so that the checks below can show that the table's own entry has not changed.
    const std::string recorded = AssetManager::m_DownloadingErrors()["gameui"];
    EXPECT_NE(recorded.find("download of " + AssetManager::BaseLoadingURL() + "gameui failed"),
              std::string::npos)
        << recorded;
    EXPECT_EQ(log.count(recorded), 1) << "every waiting load ends with it, and it is told once";
    EXPECT_TRUE(AssetManager::m_InProgressOperations().empty()) << "failed loads are not kept";

    std::string error;
    // Asking again gives the recorded error through the second argument instead of starting
    // another attempt.
    EXPECT_EQ(AssetManager::GetLoadedAssetBundle("gameui", error), nullptr);
    EXPECT_EQ(error, recorded);
    bool called = false;
    // A load asked for after the failure still has to end, and without a new fetch, or its caller
    // would wait forever.
    manager->LoadAsset<ObjectTemplate>("gameui", "Page_Game", [&](auto) { called = true; });
    ASSERT_TRUE(app->runUntil([&] {
        EXPECT_FALSE(AssetManager::m_DownloadingWWWs().contains("gameui"));
        return called;
    }));
    EXPECT_EQ(AssetManager::m_DownloadingErrors()["gameui"], recorded);
    // Other bundles are not held up.
    EXPECT_NE(load<ObjectTemplate>("def", "64@obj"), nullptr);
}

// The bundle itself is intact here; only common is missing, and the loads of gameui must end
// instead of waiting for it.
TEST_F(AssetManagerTest, AFailedDependencyEndsTheLoadsThatNeedIt) {
    std::filesystem::remove(data.streaming / "common");
    engine::LogCapture log;
    EXPECT_EQ(load<ObjectTemplate>("gameui", "Page_Game"), nullptr);
    EXPECT_EQ(log.count("bundle \"gameui\" cannot be used: its dependency \"common\" failed"), 1);
    // gameui did arrive and keeps its reference; it is only its use that is refused.
    EXPECT_EQ(count("gameui"), 1);
}

TEST_F(AssetManagerTest, WithoutAManifestLoadsEndWithAClearError) {
    std::filesystem::remove(data.streaming / "StreamingAssets");
    engine::LogCapture log;
    EXPECT_EQ(load<ObjectTemplate>("gameui", "Page_Game"), nullptr);
    EXPECT_EQ(AssetManager::m_AssetBundleManifest(), nullptr);
    EXPECT_TRUE(log.contains("bundle \"gameui\" was not fetched: no manifest is loaded"));
    EXPECT_TRUE(AssetManager::m_InProgressOperations().empty()) << "failed loads are not kept";
    EXPECT_TRUE(AssetManager::m_DownloadingWWWs().empty());
    // The refusal is not recorded as a download error of gameui, because no download of it was
    // tried.
    EXPECT_FALSE(AssetManager::m_DownloadingErrors().contains("gameui"));
}

// The manifest is read within a limit of its own, not a bundle's: a device named as the
// manifest is not read up to the download limit, nor is a manifest text that swells.
TEST_F(AssetManagerTest, TheManifestIsReadWithinItsOwnLimit) {
    const std::filesystem::path manifest = data.streaming / "StreamingAssets";
    // Taken from the manifest class, so the cases and the expected messages follow the limit if it
    // changes.
    const uint64_t limit = engine::BundleManifest::kMaxBytes;
    // Each case puts a manifest in place with make, and fragment is the text the log must then
    // hold exactly once.
    const struct {
        const char* name;
        std::function<void()> make;
        std::string fragment;
    } cases[] = {
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", manifest); },
         "larger than the " + std::to_string(limit) + " bytes allowed"},
        {"archive one byte too large",
         [&] { fixtures::writeText(manifest, std::string(limit + 1, 'z')); },
         "larger than the " + std::to_string(limit) + " bytes allowed"},
        {"text past the limit",
         [&] {
             // Valid JSON of limit + 15 bytes, padded with spaces. The message expected for it
             // differs from the other two cases, which shows that the archive passed the first
             // check and the unpacked text was stopped.
             const std::string json = "{\"bundles\": []" + std::string(limit, ' ') + "}";
             auto packed = engine::BundlePacker::pack(
                 {{"AssetBundleManifest.json", std::vector<uint8_t>(json.begin(), json.end())}});
             fixtures::writeFile(manifest, packed.value());
         },
         "more than the " + std::to_string(limit) + " a manifest may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the link itself, not its target; if it stayed, the next case would write through
        // it into /dev/zero.
        std::filesystem::remove(manifest);
        c.make();
        // Clears the manager's tables and starts a new game, so that this case reads its own
        // manifest and inherits nothing from the one before.
        AssetManager::ResetAll();
        start();
        engine::LogCapture log;
        EXPECT_EQ(load<ObjectTemplate>("gameui", "Page_Game"), nullptr);
        EXPECT_EQ(AssetManager::m_AssetBundleManifest(), nullptr);
        EXPECT_EQ(log.count(c.fragment), 1) << testing::PrintToString(log.texts());
    }
}

TEST_F(AssetManagerTest, DamagedOrAlteredBundlesAreDownloadErrors) {
    // def: replaced after packing, so it no longer matches its manifest hash.
    auto other = engine::BundlePacker::pack({{"64@obj.json", {'{', '}'}}});
    // This is a readable archive, so only the comparison with the manifest's hash can turn it
    // down.
    fixtures::writeFile(data.streaming / "def", other.value());
    // common: not an archive, though the manifest's hash matches it.
    const std::string garbage = "garbage, not an archive";
    fixtures::writeText(data.streaming / "common", garbage);
    engine::BundleManifest edited;
    // Read straight from the file rather than through the manager, so no reference is taken and
    // nothing counts as loaded yet.
    auto original = std::dynamic_pointer_cast<engine::BundleManifest>(
        engine::Bundle::open("m", data.streaming / "StreamingAssets")
            .value()
            ->loadAsset("AssetBundleManifest", engine::AssetKind::Manifest, {})
            .value());
    // Copies every entry and changes only common's hash to that of the garbage. That lets common
    // pass the hash check and reach the archive reader, while def keeps its old hash and fails
    // earlier.
    for (const std::string& name : original->bundleNames()) {
        edited.add({name, name == "common" ? engine::Sha256::hex(garbage) : original->hash(name),
                    original->dependencies(name)});
    }
    fixtures::writeFile(data.streaming / "StreamingAssets",
                        engine::BundlePacker::packManifest(edited).value());

    EXPECT_EQ(load<ObjectTemplate>("def", "64@obj"), nullptr);
    EXPECT_NE(AssetManager::m_DownloadingErrors()["def"].find("content hash mismatch"),
              std::string::npos)
        << AssetManager::m_DownloadingErrors()["def"];
    EXPECT_EQ(load<engine::SpriteAsset>("common", "bg"), nullptr);
    EXPECT_NE(AssetManager::m_DownloadingErrors()["common"].find("not a readable archive"),
              std::string::npos)
        << AssetManager::m_DownloadingErrors()["common"];
    // Nothing that failed its check was kept in the cache.
    EXPECT_EQ(filesBelow(folder.path() / "user/cache"), 0);
}

TEST_F(AssetManagerTest, NamesInsideBundlesNeverLeaveTheCacheFolder) {
    const std::string evilName = "evil";
    auto evil = engine::BundlePacker::pack(
        {{"../../../../escape.json", {'{', '}'}}, {"/tmp/absolute.json", {'{', '}'}}});
    ASSERT_TRUE(evil.ok());
    fixtures::writeFile(data.streaming / "evil", evil.value());
    engine::BundleManifest manifest;
    // The manifest lists this one bundle with its true hash, so the load gets past the check and
    // reaches the odd entry names.
    manifest.add({evilName, engine::Sha256::hex(evil.value()), {}});
    fixtures::writeFile(data.streaming / "StreamingAssets",
                        engine::BundlePacker::packManifest(manifest).value());

    // The name is only a key inside the archive, so the asset can be loaded although its name
    // looks like a path.
    EXPECT_NE(load<ObjectTemplate>(evilName, "../../../../escape"), nullptr);
    ASSERT_TRUE(AssetManager::m_LoadedAssetBundles().contains(evilName));

    const std::filesystem::path cacheRoot = folder.path() / "user/cache/bundles";
    int cached = 0;
    // Walks the whole test folder and not just the cache, to find a file that ended up beside it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        const std::string file = entry.path().filename().string();
        EXPECT_EQ(file.find("escape"), std::string::npos) << entry.path();
        EXPECT_EQ(file.find("absolute"), std::string::npos) << entry.path();
        // rfind with position 0 matches only at the start, which makes it a test for the prefix
        // cacheRoot.
        if (entry.is_regular_file() && entry.path().string().rfind(cacheRoot.string(), 0) == 0) {
            ++cached;
            // Cached files are named by a digest, so no name from a bundle or its entries becomes
            // part of a path.
            EXPECT_TRUE(engine::Sha256::isDigest(entry.path().stem().string())) << entry.path();
        }
    }
    EXPECT_EQ(cached, 1);
    EXPECT_FALSE(std::filesystem::exists("/tmp/absolute.json"));
    // Four steps up from user/cache/bundles pass cache, user and the test folder and end in its
    // parent, which is where the first entry would land if its name were joined to the cache path.
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "escape.json"));
}

// A bundle name that is not a plain relative name is refused before a URL or a path is made of
// it: before, "../" and percent escapes (which the URL reader decodes) reached files outside
// the asset folder.
TEST_F(AssetManagerTest, BundleNamesThatAreNotPlainAreRefusedBeforeAnyFetch) {
    // Parent steps, percent escapes, an absolute path, a control character, a parent step in the
    // middle and a URL scheme.
    const char* const names[] = {"../../outside", "%2e%2e/%2e%2e/pct", "/etc/passwd",
                                 "a\x01b",        "x/../def",          "file:def"};
    for (const char* name : names) {
        engine::LogCapture log;
        bool ended = false;
        manager->LoadAsset<ObjectTemplate>(name, "Page_Game",
                                           [&](std::shared_ptr<ObjectTemplate> t) {
                                               EXPECT_EQ(t, nullptr);
                                               ended = true;
                                           });
        ASSERT_TRUE(app->runUntil([&] {
            EXPECT_FALSE(AssetManager::m_DownloadingWWWs().contains(name)) << name;
            return ended;
        })) << name;
        // The fragment starts after the name, so the check does not depend on how a control
        // character is printed.
        EXPECT_TRUE(log.contains("\" is refused: ")) << name;
    }
    EXPECT_NE(load<ObjectTemplate>("def", "64@obj"), nullptr) << "plain names still load";
}

TEST_F(AssetManagerTest, UnloadingDropsOneReferenceAndOneOfEachDependency) {
    auto page = load<ObjectTemplate>("gameui", "Page_Game");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(load<ObjectTemplate>("gameui", "Page_End"), nullptr);
    ASSERT_NE(load<engine::SpriteAsset>("common", "bg"), nullptr);
    // gameui was loaded twice. common has one reference as its dependency and one from the direct
    // load, and def has only the one as a dependency.
    ASSERT_EQ(count("gameui"), 2);
    ASSERT_EQ(count("common"), 2);
    ASSERT_EQ(count("def"), 1);
    // Holds the bundle object itself, so its state can still be asked for after the table has
    // dropped it.
    std::shared_ptr<engine::Bundle> skin =
        AssetManager::m_LoadedAssetBundles()["def"]->m_AssetBundle;

    // Takes one from each: gameui goes from 2 to 1, common from 2 to 1, and def from 1 to 0, which
    // unloads it.
    AssetManager::UnloadAssetBundle("gameui");
    EXPECT_EQ(count("gameui"), 1);
    EXPECT_EQ(count("common"), 1);
    EXPECT_FALSE(AssetManager::m_LoadedAssetBundles().contains("def"));
    EXPECT_FALSE(skin->isLoaded());
    // The dependency list goes with the first unload although gameui is still loaded, so the
    // second unload below has nothing more to release.
    EXPECT_FALSE(AssetManager::m_Dependencies().contains("gameui"));
    // What was loaded before stays usable.
    EXPECT_NE(page->root().find("Img_bg")->getComponent<engine::SpriteDisplay>()->sprite()->texture,
              nullptr);

    AssetManager::UnloadAssetBundle("gameui");
    EXPECT_FALSE(AssetManager::m_LoadedAssetBundles().contains("gameui"));
    // The reference left is the one of the direct load of common.
    EXPECT_EQ(count("common"), 1);
}

TEST_F(AssetManagerTest, TheCacheServesUnchangedBundlesOnTheNextRun) {
    ASSERT_NE(load<ObjectTemplate>("def", "64@obj"), nullptr);
    AssetManager::ResetAll();
    start();
    // Removed only after the first run has filled the cache, so the second load can be served from
    // there alone.
    std::filesystem::remove(data.streaming / "def");
    EXPECT_NE(load<ObjectTemplate>("def", "64@obj"), nullptr);
}

TEST_F(AssetManagerTest, GetSpritePoolsWhatItLoads) {
    std::vector<std::shared_ptr<const engine::Sprite>> received;
    manager->GetSprite("star@obj", [&](auto sprite) { received.push_back(sprite); });
    EXPECT_TRUE(received.empty());
    ASSERT_TRUE(app->runUntil([&] { return !received.empty(); }));
    ASSERT_NE(received[0], nullptr);
    EXPECT_EQ(received[0]->rect.width, 4);
    ASSERT_TRUE(manager->SpritePool.contains("star@obj"));

    // Noted to show that a pooled sprite starts no new operation.
    const size_t operations = AssetManager::m_InProgressOperations().size();
    manager->GetSprite("star@obj", [&](auto sprite) { received.push_back(sprite); });
    // No frame has run since the call: a pooled sprite is handed over inside it.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1], received[0]);
    EXPECT_EQ(AssetManager::m_InProgressOperations().size(), operations);
    // The pooled answer takes no further reference on the bundle.
    EXPECT_EQ(count("sprite"), 1);

    // A name that is not found ends with null and is not pooled, so the pool holds no empty entry
    // for it.
    manager->GetSprite("nothing@obj", [&](auto sprite) { received.push_back(sprite); });
    ASSERT_TRUE(app->runUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received[2], nullptr);
    EXPECT_FALSE(manager->SpritePool.contains("nothing@obj"));
    // Extra frames, to show that the callback does not come a second time.
    app->frames(5);
    EXPECT_EQ(received.size(), 3u);
}

}  // namespace
