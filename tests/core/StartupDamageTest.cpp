// The game started on damaged copies of its data: whatever keeps it from starting is named on
// screen at once, drawn without the files that failed, and Back, OK or Enter quits.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "StartupWorld.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/render/Renderer.h"
#include "game/Page_Exit.h"
#include "settings/Page_Setting.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps random bytes as they are. The stream is a temporary, so the file is flushed
// and closed at the end of the statement, before the game opens it.
void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The fixed seed gives the same bytes on every run, so a failing case can be repeated. A shorter
// request is the beginning of a longer one: 3000 bytes equal the first 3000 of 4000.
std::string randomBytes(size_t count) {
    std::mt19937 random(7);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

/// The manifest bundle of `streaming`, changed by `edit` and written back.
void editManifest(const fs::path& streaming,
                  const std::function<void(engine::BundleManifest&)>& edit) {
    // A failed ASSERT leaves just this helper, which returns void. The failure is recorded, but
    // the caller carries on with the manifest as it was.
    auto bundle = engine::Bundle::open("StreamingAssets", streaming / "StreamingAssets");
    ASSERT_TRUE(bundle.ok()) << bundle.error();
    auto asset = bundle.value()->loadAsset(engine::BundleManifest::kAssetName,
                                           engine::AssetKind::Manifest, {});
    ASSERT_TRUE(asset.ok()) << asset.error();
    auto manifest = std::dynamic_pointer_cast<engine::BundleManifest>(asset.value());
    ASSERT_NE(manifest, nullptr);
    // The edit works on the loaded manifest in memory; nothing reaches the disk until the result
    // has been packed again below.
    edit(*manifest);
    auto archive = engine::BundlePacker::packManifest(*manifest);
    ASSERT_TRUE(archive.ok()) << archive.error();
    ASSERT_TRUE(
        engine::FileBytes::writeAtomically(streaming / "StreamingAssets", archive.value()).ok());
}

/// Replaces the bundle `name` by its built entries, changed by `edit` and packed, with a
/// manifest that vouches for it, so that only what is inside is wrong.
void repackBundle(const fs::path& streaming, const std::string& name, const fs::path& built,
                  const std::function<void(std::vector<engine::BundlePacker::Entry>&)>& edit) {
    // The entries come from the build output and not from the copy under `streaming`, so the edit
    // starts from intact contents whatever was done to the copy.
    auto entries = engine::BundlePacker::entriesOf(built);
    ASSERT_TRUE(entries.ok()) << entries.error();
    edit(entries.value());
    auto archive = engine::BundlePacker::pack(entries.value());
    ASSERT_TRUE(archive.ok()) << archive.error();
    ASSERT_TRUE(engine::FileBytes::writeAtomically(streaming / name, archive.value()).ok());
    // The manifest is brought up to date after the packing, because it needs the hash and the size
    // of the final bytes. The dependencies are carried over from the old record. The lambda may
    // hold `archive` by reference since editManifest calls it before returning.
    editManifest(streaming, [&](engine::BundleManifest& manifest) {
        manifest.add({name, engine::Sha256::hex(archive.value()), manifest.dependencies(name),
                      archive.value().size()});
    });
}

void repackPages(const fs::path& streaming,
                 const std::function<void(std::vector<engine::BundlePacker::Entry>&)>& edit) {
    repackBundle(streaming, "gameui", fs::path(VORNEX_BUILD_DIR) / "assets/gameui/gameui", edit);
}

// Built skins lie in a folder that holds one bundle for each skin, so the skin's name serves both
// as the last part of the path and as the bundle's name.
void repackSkin(const fs::path& streaming, const std::string& skin,
                const std::function<void(std::vector<engine::BundlePacker::Entry>&)>& edit) {
    repackBundle(streaming, skin, fs::path(VORNEX_BUILD_DIR) / "assets/skins" / skin, edit);
}

// The bytes are taken by value and moved into the entry, which spares a second copy of the very
// large ones. A name that matches no entry changes nothing, so it must be spelt in full, with its
// extension.
void replaceEntry(std::vector<engine::BundlePacker::Entry>& entries, const std::string& name,
                  std::vector<uint8_t> bytes) {
    for (auto& entry : entries) {
        if (entry.first == name) {
            entry.second = std::move(bytes);
        }
    }
}

// Converts text to bytes without a terminating zero, then leaves the work to the overload above.
void replaceEntry(std::vector<engine::BundlePacker::Entry>& entries, const std::string& name,
                  const std::string& text) {
    replaceEntry(entries, name, std::vector<uint8_t>(text.begin(), text.end()));
}

/// The entry `name` with every `from` in it turned into `to`.
void editEntry(std::vector<engine::BundlePacker::Entry>& entries, const std::string& name,
               const std::string& from, const std::string& to) {
    for (auto& entry : entries) {
        if (entry.first != name) {
            continue;
        }
        std::string text(entry.second.begin(), entry.second.end());
        // The search resumes after the inserted text, so a `to` that contains `from` is not
        // replaced again without end. `from` must not be empty, since an empty string is found at
        // every position. Callers include the JSON quotes, so that "Tran_Begin" does not also
        // match a longer name that starts the same way.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
            text.replace(at, from.size(), to);
            at += to.size();
        }
        entry.second.assign(text.begin(), text.end());
    }
}

void removeEntry(std::vector<engine::BundlePacker::Entry>& entries, const std::string& name) {
    std::erase_if(entries, [&](const auto& entry) { return entry.first == name; });
}

/// A template with `count` unrelated children beside what a page needs.
std::string crowdedTemplate(size_t count) {
    std::string text = R"({"name":"Page_Game","children":[)";
    for (size_t i = 0; i < count; ++i) {
        // The comma goes before each child but the first, which keeps the JSON valid: a count of 2
        // gives [{"name":"x"},{"name":"x"}]. The only thing wrong with the template is what it
        // holds.
        text += i == 0 ? R"({"name":"x"})" : R"(,{"name":"x"})";
    }
    return text + "]}";
}

/// A template nested `depth` levels deep.
std::string deepTemplate(size_t depth) {
    std::string text;
    // A level takes 24 characters to open and 2 to close, so 32 per level is enough to avoid
    // regrowing: 200000 levels need about 5.2 million characters of the 6.4 million reserved.
    text.reserve(depth * 32);
    for (size_t i = 0; i < depth; ++i) {
        text += R"({"name":"n","children":[)";
    }
    text += R"({"name":"leaf"})";
    // As many closings as openings, so the text is well formed and depth is its only oddity. Depth
    // 1 gives {"name":"n","children":[{"name":"leaf"}]}.
    for (size_t i = 0; i < depth; ++i) {
        text += "]}";
    }
    return text;
}

/// The error lines written more than once.
std::vector<std::string> repeatedErrors(const engine::LogCapture& log) {
    std::vector<std::string> seen;
    std::vector<std::string> repeated;
    for (const engine::LogLine& line : log.lines()) {
        if (line.level != engine::LogLevel::Error) {
            continue;
        }
        // The first sighting goes into `seen` and the second into `repeated`; later ones change
        // nothing. A line logged three times is thus returned once, and an empty result means that
        // no error was told twice.
        if (std::find(seen.begin(), seen.end(), line.text) == seen.end()) {
            seen.push_back(line.text);
        } else if (std::find(repeated.begin(), repeated.end(), line.text) == repeated.end()) {
            repeated.push_back(line.text);
        }
    }
    return repeated;
}

struct DamageCase {
    const char* name;
    // Receives the two data folders of a fresh copy and breaks one thing in them before the game
    // starts.
    std::function<void(const fs::path& resources, const fs::path& streaming)> damage;
    /// What the notice names, in the player's words.
    const char* named;
};

// Adds to the start-up fixture what the damage cases share. The usual order is startAfresh, a
// damaged copy of the data, start, then runStartup, after which noticeText, brightPixels and
// pressKey look at the outcome.
class StartupDamageTest : public StartupWorld {
protected:
    /// Each case starts afresh: no game running, and an empty user folder, since a bundle kept
    /// in the cache by an earlier case would stand in for the damaged file.
    void startAfresh() {
        startup_world::resetGame();
        app.reset();
        // Only the contents are removed; the folder itself stays, because the fixture goes on
        // using its path.
        for (const auto& entry : fs::directory_iterator(user.path())) {
            fs::remove_all(entry.path());
        }
    }

    /// Frames until the notice is up or the title shows, at most five seconds of game time.
    void runStartup() {
        // Either outcome ends the wait, so the same helper serves damaged and intact data. Showing
        // neither is recorded as a failure, and the caller's own checks still run and tell more.
        EXPECT_TRUE(app->runUntil([this] { return !noticeText().empty() || titleShown(); }));
    }

    // An active page is not enough: the game page can be open without its visual when its bundle
    // fails. Both are required, and the page is null until it has been registered.
    bool titleShown() {
        Page_Game* page = UIManager::_getUIUnderRoot<Page_Game>();
        return page != nullptr && page->bShowUILoaded() &&
               UIManager::checkTargetUIActive<Page_Game>();
    }

    /// Pixels of the last frame brighter than the backdrop: the notice's text, drawn.
    int brightPixels() {
        engine::Renderer* renderer = app->app().runtime().stage<engine::Renderer>();
        // The picture is drawn on demand first, so that the pixels read below belong to the
        // current state of the scene.
        renderer->drawNow();
        int bright = 0;
        // Samples every second pixel in both directions inside the middle of a 1280x720 screen:
        // 540 columns by 160 rows, 86,400 samples in all.
        for (int y = 200; y < 520; y += 2) {
            for (int x = 100; x < 1180; x += 2) {
                const engine::Color pixel = renderer->pixelAt(x, y);
                // The three channels are added up, so 1.2 means an average of 0.4. White text
                // gives 3 and counts; a dark backdrop stays below.
                bright += pixel.r + pixel.g + pixel.b > 1.2f ? 1 : 0;
            }
        }
        return bright;
    }

    // Two frames follow the press so that the input is delivered and the page or notice has acted
    // on it before the caller looks.
    void pressKey(engine::KeyCode key) {
        app->app().runtime().stage<engine::Input>()->pressKey(key);
        app->frames(2);
    }
};

TEST_F(StartupDamageTest, DamagedGameDataIsNamedOnScreenAndBackOkOrEnterQuits) {
    // Opening a pipe for reading normally blocks until something writes to it, so a loader that
    // simply opened this file would hang the start. The old file goes first because mkfifo fails
    // on a path that exists.
    const auto pipe = [](const fs::path& file) {
        fs::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    };
    // Reading this link never comes to an end, so a loader that read until the end of the file
    // would never finish.
    const auto zeroes = [](const fs::path& file) {
        fs::remove(file);
        fs::create_symlink("/dev/zero", file);
    };
    const auto folder = [](const fs::path& file) {
        fs::remove(file);
        fs::create_directory(file);
    };
    // resize_file grows a file as well as cutting it. The 3 GB cases use that: the added part
    // reads as zeros, and on file systems with sparse files it takes hardly any disk space.
    const auto truncated = [](const fs::path& file, uintmax_t size) {
        fs::resize_file(file, size);
    };
    // Inverts one byte in the middle. XOR with 0xFF always changes the value and the length stays
    // the same, so the damage shows in the contents alone. The file must not be empty.
    const auto flipped = [](const fs::path& file) {
        auto bytes = engine::FileBytes::read(file);
        ASSERT_TRUE(bytes.ok());
        bytes.value()[bytes.value().size() / 2] ^= 0xFF;
        ASSERT_TRUE(engine::FileBytes::writeAtomically(file, bytes.value()).ok());
    };
    const DamageCase cases[] = {
        {"manifest missing", [](auto&, auto& s) { fs::remove(s / "StreamingAssets"); }, "资源清单"},
        {"manifest truncated", [&](auto&, auto& s) { truncated(s / "StreamingAssets", 60); },
         "资源清单"},
        {"manifest random",
         [](auto&, auto& s) { writeText(s / "StreamingAssets", randomBytes(4000)); }, "资源清单"},
        {"manifest lying about the page bundle's hash",
         [](auto&, auto& s) {
             // The made-up hash has the 64 hex digits of a real SHA-256, so its form is right and
             // only the comparison with the bundle's bytes can fail.
             editManifest(s, [](engine::BundleManifest& manifest) {
                 manifest.add({"gameui", std::string(64, 'a'), manifest.dependencies("gameui")});
             });
         },
         "界面资源包"},
        {"manifest naming a refused dependency",
         [](auto&, auto& s) {
             // The hash stays correct here. What is wrong is the dependency, a name that climbs
             // out of the data folder.
             editManifest(s, [](engine::BundleManifest& manifest) {
                 manifest.add({"gameui", manifest.hash("gameui"), {"../../outside"}});
             });
         },
         "缺少或已损坏"},
        {"page bundle truncated", [&](auto&, auto& s) { truncated(s / "gameui", 1000); },
         "界面资源包"},
        {"page bundle flipped", [&](auto&, auto& s) { flipped(s / "gameui"); }, "界面资源包"},
        {"page bundle a folder", [&](auto&, auto& s) { folder(s / "gameui"); }, "界面资源包"},
        {"page bundle a pipe", [&](auto&, auto& s) { pipe(s / "gameui"); }, "界面资源包"},
        {"page bundle a link to /dev/zero", [&](auto&, auto& s) { zeroes(s / "gameui"); },
         "界面资源包"},
        {"page bundle bombed",
         [](auto&, auto& s) {
             repackPages(s, [](auto& entries) {
                 // One byte over the limit for a single entry, the smallest size that must be
                 // refused. The notice names the page that needed the entry, not the whole bundle.
                 replaceEntry(entries, "Page_End.json",
                              std::vector<uint8_t>(engine::Bundle::kMaxEntryBytes + 1, ' '));
             });
         },
         "结算页面"},
        {"page template random",
         [](auto&, auto& s) {
             // The bundle opens and its hash matches, so the failure comes only when this template
             // is parsed, and the exit page alone is to blame.
             repackPages(s, [](auto& entries) {
                 const std::string bytes = randomBytes(3000);
                 replaceEntry(entries, "Page_Exit.json",
                              std::vector<uint8_t>(bytes.begin(), bytes.end()));
             });
         },
         "退出页面"},
        {"game page template empty",
         [](auto&, auto& s) {
             // Valid JSON, but without a single node the page looks for: a template can parse and
             // still be unusable.
             repackPages(s, [](auto& entries) { replaceEntry(entries, "Page_Game.json", "{}"); });
         },
         "游戏页面"},
        {"game page template with 300000 unrelated children",
         [](auto&, auto& s) {
             repackPages(s, [](auto& entries) {
                 replaceEntry(entries, "Page_Game.json", crowdedTemplate(300000));
             });
         },
         "游戏页面"},
        {"game page template with a 50 MB name",
         [](auto&, auto& s) {
             // Well formed as well; the size of a single string is the trouble.
             repackPages(s, [](auto& entries) {
                 replaceEntry(entries, "Page_Game.json",
                              R"({"name":")" + std::string(50'000'000, 'n') + R"("})");
             });
         },
         "游戏页面"},
        {"game page template with Tran_Begin renamed",
         [](auto&, auto& s) {
             // Only the name changes, so the template loads as before and the page finds out when
             // it looks for the node it needs.
             repackPages(s, [](auto& entries) {
                 editEntry(entries, "Page_Game.json", R"("Tran_Begin")", R"("Tran_Begun")");
             });
         },
         "游戏页面"},
        {"exit page template without its continue button",
         [](auto&, auto& s) {
             repackPages(s, [](auto& entries) {
                 editEntry(entries, "Page_Exit.json", R"("Btn_Continue")", R"("Btn_Resume")");
             });
         },
         "退出页面"},
        {"default skin missing", [](auto&, auto& s) { fs::remove(s / "def"); }, "默认皮肤"},
        {"default skin flipped", [&](auto&, auto& s) { flipped(s / "def"); }, "默认皮肤"},
        {"default skin without its 2048",
         [](auto&, auto& s) {
             repackSkin(s, "def", [](auto& entries) { removeEntry(entries, "2048@obj.json"); });
         },
         "默认皮肤"},
        {"default skin with a tile that is no picture",
         [](auto&, auto& s) {
             // Just the six-byte signature of a GIF file, with no picture behind it, stored under
             // the name of a PNG.
             repackSkin(s, "def", [](auto& entries) { replaceEntry(entries, "64.png", "GIF89a"); });
         },
         "默认皮肤"},
        {"UI root missing", [](auto& r, auto&) { fs::remove(r / "UnAssetBundle/UIRoot.json"); },
         "界面根模板"},
        {"UI root random",
         [](auto& r, auto&) { writeText(r / "UnAssetBundle/UIRoot.json", randomBytes(3000)); },
         "界面根模板"},
        {"UI root 200000 levels deep",
         [](auto& r, auto&) { writeText(r / "UnAssetBundle/UIRoot.json", deepTemplate(200000)); },
         "界面根模板"},
        {"UI root 200000 arrays deep",
         [](auto& r, auto&) {
             // Every bracket is closed, so the text is valid JSON and its depth is the problem: a
             // parser that calls itself for each level could run out of stack.
             writeText(r / "UnAssetBundle/UIRoot.json",
                       std::string(200000, '[') + std::string(200000, ']'));
         },
         "界面根模板"},
        {"UI root of 3 GB",
         [&](auto& r, auto&) { truncated(r / "UnAssetBundle/UIRoot.json", 3ull << 30); },
         "界面根模板"},
        {"task table of 3 GB",
         [&](auto& r, auto&) { truncated(r / "Proto_Byte/TaskDataConfig.bytes", 3ull << 30); },
         "任务数据表"},
        {"talk table missing",
         [](auto& r, auto&) { fs::remove(r / "Proto_Byte/TalkDataConfig.bytes"); }, "对话数据表"},
    };
    // Back, OK and a keyboard's Enter take turns at leaving the notice.
    const engine::KeyCode answers[] = {engine::KeyCode::Escape, engine::KeyCode::Space,
                                       engine::KeyCode::Return};
    // Advances by one with each case and wraps around: cases 0, 1 and 2 use Escape, Space and
    // Return, and case 3 is back at Escape.
    size_t answer = 0;
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        const fs::path assets = copyOfGameData();
        c.damage(assets / "Resources", assets / "StreamingAssets");
        // Created before the start, so that it catches what is logged while the data is loading.
        engine::LogCapture log;
        start(assets);
        runStartup();
        const std::string shown = noticeText();
        EXPECT_NE(shown.find("游戏数据无法加载"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.named), std::string::npos) << shown;
        EXPECT_NE(shown.find("返回键或确定键"), std::string::npos) << shown;
        EXPECT_TRUE(log.contains("the game cannot start")) << shown;
        // The text of the notice could be right without anything being visible, so the drawn
        // picture is checked too. 200 bright samples out of 86,400 are enough to tell text from a
        // bare backdrop.
        EXPECT_GT(brightPixels(), 200) << "the notice is not drawn";

        // Back opens no exit page over the notice: it quits, as OK does.
        EXPECT_FALSE(app->app().runtime().quitRequested());
        const engine::KeyCode key = answers[answer++ % std::size(answers)];
        pressKey(key);
        EXPECT_TRUE(app->app().runtime().quitRequested()) << "key " << static_cast<int>(key);
        EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Exit>());
    }
}

// The default skin is needed to play and is named on the notice; another skin whose bundle
// fails is left out of the skin list while the game plays on. Either way the failure is told
// once, however often the skin's tiles are asked for afterwards.
TEST_F(StartupDamageTest, ASkinWhoseBundleFailsIsToldOnceAndNeverOffered) {
    const auto flipped = [](const fs::path& file) {
        auto bytes = engine::FileBytes::read(file);
        ASSERT_TRUE(bytes.ok());
        bytes.value()[bytes.value().size() / 2] ^= 0xFF;
        ASSERT_TRUE(engine::FileBytes::writeAtomically(file, bytes.value()).ok());
    };
    struct SkinCase {
        const char* name;
        const char* skin;
        // Takes the skin's name as well, so one kind of damage can serve several skins.
        std::function<void(const fs::path& streaming, const std::string& skin)> damage;
    };
    const SkinCase cases[] = {
        {"default skin missing", "def", [](auto& s, auto& skin) { fs::remove(s / skin); }},
        {"default skin flipped", "def", [&](auto& s, auto& skin) { flipped(s / skin); }},
        {"ember missing", "ember", [](auto& s, auto& skin) { fs::remove(s / skin); }},
        {"ember flipped", "ember", [&](auto& s, auto& skin) { flipped(s / skin); }},
        {"ember without its 8", "ember",
         [](auto& s, auto& skin) {
             repackSkin(s, skin, [](auto& entries) { removeEntry(entries, "8@obj.json"); });
         }},
    };
    // The path to the list of skins in the settings page; adding a skin's name gives the object
    // that offers it.
    const std::string content =
        "UIRoot/Page_Setting/Page_Setting(Show)/bg/Scroll View/Viewport/Content/";
    for (const SkinCase& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        const fs::path assets = copyOfGameData();
        c.damage(assets / "StreamingAssets", c.skin);
        engine::LogCapture log;
        start(assets);
        const bool isDefault = std::string(c.skin) == GameConst::DefaultSkinName;
        // What to wait for depends on the skin: without the default one the start ends in the
        // notice, while with another one missing the title shows and the settings page gets its
        // visual.
        const bool up = app->runUntil([&] {
            Page_Setting* settings = UIManager::_getUIUnderRoot<Page_Setting>();
            return isDefault ? !noticeText().empty()
                             : titleShown() && settings != nullptr && settings->bShowUILoaded();
        });
        EXPECT_TRUE(up) << (isDefault ? "no notice" : "the game did not come up");
        // The steps below use the settings page without testing it for null, so a game that did
        // not come up ends the case here.
        if (!up) {
            continue;
        }
        // The page is opened and left again, and the board asks for its tiles meanwhile.
        for (int i = 0; i < 2; ++i) {
            UIManager::openUI<Page_Setting>();
            app->app().runFor(3);
            UIManager::closeUIInRoot<Page_Setting>();
            // Applying the current skin again makes the game ask for its tiles once more, which is
            // when a failure could be reported a second time. Doing all of this twice covers the
            // repeated visit to the page.
            GameConst::UpdateSkin(GameConst::SkinName());
            app->frames(2);
        }
        // Exactly one: none would mean that the failure went unreported, more that it was told
        // again. The next check asks the same of every other error line.
        EXPECT_EQ(log.count("the skin \"" + std::string(c.skin) + "\" cannot be used"), 1);
        EXPECT_EQ(repeatedErrors(log), std::vector<std::string>());
        const std::string shown = noticeText();
        if (isDefault) {
            EXPECT_NE(shown.find("默认皮肤（StreamingAssets/def）"), std::string::npos) << shown;
            continue;
        }
        EXPECT_EQ(shown, "") << "the game plays on without the skin";
        for (const char* skin : {"def", "ember", "neon", "contrast"}) {
            engine::SceneObject* entry = app->scene().find(content + skin);
            ASSERT_NE(entry, nullptr) << skin;
            // The entry of a failed skin is still in the scene but switched off, and the others
            // stay on: with ember broken, def, neon and contrast are active and ember is not.
            EXPECT_EQ(entry->activeSelf(), skin != std::string(c.skin)) << skin;
        }
        // Hiding the entry is not all: the page must not hold the skin among its choices either.
        EXPECT_FALSE(UIManager::_getUIUnderRoot<Page_Setting>()->selectDic.contains(c.skin));
    }
}

// The control for the damage cases: the same copying with nothing broken, so a notice there comes
// from the damage and not from the copy.
TEST_F(StartupDamageTest, IntactGameDataStartsTheGameWithoutANotice) {
    start(copyOfGameData());
    runStartup();
    EXPECT_TRUE(titleShown());
    // Goes on past the end of the table wait, since a notice raised by that timer would come only
    // after the title.
    app->app().runFor(Launch::kTableWaitSeconds + 0.5);
    EXPECT_EQ(noticeText(), "");
    EXPECT_FALSE(app->app().runtime().quitRequested());
}

TEST_F(StartupDamageTest, AFontThatCannotBeOpenedIsNamedInAFontThatCan) {
    const fs::path broken = user.path() / "broken.ttf";
    writeText(broken, "not a font at all");
    engine::LogCapture log;
    start(copyOfGameData());
    // The font is changed after the start but before runStartup runs the frames, so the text of
    // the start-up already meets the broken file.
    app->app().runtime().stage<engine::Renderer>()->setFontFile(broken);
    runStartup();
    const std::string shown = noticeText();
    EXPECT_NE(shown.find("字体"), std::string::npos) << shown;
    EXPECT_NE(shown.find(broken.string()), std::string::npos) << shown;
    EXPECT_TRUE(log.contains("cannot open the font " + broken.string()));
    // The notice about the font needs a font itself, so bright pixels here mean that another one
    // has taken over.
    EXPECT_GT(brightPixels(), 200) << "the notice is not drawn in the fallback font";
    pressKey(engine::KeyCode::Escape);
    EXPECT_TRUE(app->app().runtime().quitRequested());
}

// A page opened without its visual (the tip page failing opens the game page at once, and a
// page bundle that never loads leaves it bare) moves no tiles of a board that never started.
TEST_F(StartupDamageTest, TheBareGamePageTakesNoSwipes) {
    const fs::path assets = copyOfGameData();
    // Cutting the page bundle makes all its templates fail at once, so the game page has nothing
    // to show.
    fs::resize_file(assets / "StreamingAssets/gameui", 1000);
    start(assets);
    runStartup();
    Page_Game* page = UIManager::_getUIUnderRoot<Page_Game>();
    ASSERT_NE(page, nullptr);
    // The page must be open, or a swipe that does nothing would prove nothing.
    ASSERT_TRUE(UIManager::checkTargetUIActive<Page_Game>()) << "the bare page is open";
    engine::Input& input = *app->app().runtime().stage<engine::Input>();
    // A straight vertical swipe: x stays at 640 while y goes from 200 to 500. The frame between
    // press and release lets the page see them as two separate events.
    input.pointerDown({640, 200});
    app->frames(1);
    input.pointerUp({640, 500});
    app->frames(2);
    EXPECT_EQ(page->currentVector, slideVector::nullVector) << "the swipe was taken as a move";
}

}  // namespace
