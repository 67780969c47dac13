#include "startup/Launch.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ConstValue.h"
#include "core/GameConst.h"
#include "core/GameMain.h"
#include "core/LoadErrorNotice.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Host.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/SettingsStore.h"
#include "resources/AssetManager.h"
#include "resources/SkinCheck.h"
#include "startup/GameComponents.h"
#include "startup/GameStartup.h"
#include "startup/SettingsNotice.h"
#include "startup/StartupBackdrop.h"
#include "ui/TVInput.h"
#include "ui/UIManager.h"

namespace {

using Problem = LoadErrorNotice::Problem;

/// A file the start-up needs, with the words the notice names it by.
struct Needed {
    const char* path;
    const char* what;
};

constexpr Needed kTables[] = {
    {"Proto_Byte/TaskDataConfig", "任务数据表"},
    {"Proto_Byte/TalkDataConfig", "对话数据表"},
};

// The tip page is left out: without it the game page opens by itself.
constexpr Needed kPages[] = {
    {"gameui/Page_Game", "游戏页面"},
    {"gameui/Page_End", "结算页面"},
    {"gameui/Page_Exit", "退出页面"},
    {"gameui/Page_Setting", "设置页面"},
};

constexpr const char* kUIRoot = "UnAssetBundle/UIRoot";

/// The skin every run starts with; without it the board has no tiles to show.
constexpr const char* kDefaultSkin = GameConst::DefaultSkinName;

const char* wordsFor(std::string_view path, std::span<const Needed> needed) {
    for (const Needed& entry : needed) {
        if (path == entry.path) {
            return entry.what;
        }
    }
    return nullptr;
}

void addOnce(std::vector<Problem>& problems, Problem problem) {
    if (std::find(problems.begin(), problems.end(), problem) == problems.end()) {
        problems.push_back(std::move(problem));
    }
}

/// "gameui/Page_Game" gives "gameui"; the bundle route names the bundle by the next-to-last piece.
std::string bundleOf(const std::string& path) {
    const size_t last = path.rfind('/');
    if (last == std::string::npos || last == 0) {
        return "";
    }
    const size_t previous = path.rfind('/', last - 1);
    const size_t start = previous == std::string::npos ? 0 : previous + 1;
    // The bundle manager asks for bundles by their lower-case names.
    std::string bundle = path.substr(start, last - start);
    std::transform(bundle.begin(), bundle.end(), bundle.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return bundle;
}

std::string streamingPath(const std::string& bundle) {
    return ConstValue::AssetDirname() + "/" + bundle;
}

/// Whether the player asked to leave the start-up notice: Back, OK, or Enter on a keyboard,
/// the key a player at a computer presses for OK.
bool noticeAnswered(engine::Host& host) {
    if (TVInput::IsBackKeyDown() || TVInput::IsOkKeyDown()) {
        return true;
    }
    const auto* input = host.stage<engine::Input>();
    return input != nullptr && (input->keyDown(engine::KeyCode::Return) ||
                                input->keyDown(engine::KeyCode::KeypadEnter));
}

}  // namespace

engine::Host& Launch::runtime() const {
    // Launch lives on the first scene's start-up object from the start.
    return *host();
}

void Launch::awake() {
    // Templates loaded from here on may name the game's own components.
    GameComponents::registerTypes(runtime().componentTypes());
    runtime().setTargetFrameRate(kFrameRate);
    setDesignContentScale();
}

void Launch::setDesignContentScale() {
    engine::Screen& screen = runtime().screen();
    if (!(scaleWidth == 0 && scaleHeight != 0)) {
        if (scaleWidth == 0 && scaleHeight == 0) {
            const int screenWidth = screen.width();
            const int screenHeight = screen.height();
            // The shape of the screen in single precision, against 16:9 in single precision.
            const float ratio = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
            const float designRatio = 1.7777778f;
            int width = ConstValue::ScaleWight;
            int height = ConstValue::scaleHeight;
            if (ratio > designRatio) {
                width = static_cast<int>(std::floor(ratio * static_cast<float>(height)));
            } else if (ratio < designRatio) {
                height = static_cast<int>(std::floor(static_cast<float>(width) / ratio));
            }
            // Only a screen wider than the design width gets a render resolution of its own.
            if (width < screenWidth) {
                scaleWidth = width;
                scaleHeight = height;
            }
        }
        if (scaleWidth >= 1 && scaleHeight >= 1) {
            // An even width becomes one larger, an odd one one smaller.
            scaleWidth = scaleWidth % 2 == 0 ? scaleWidth + 1 : scaleWidth - 1;
            screen.setResolution(scaleWidth, scaleHeight, true);
        }
    }
    tick = true;
}

void Launch::start() {
    // Up before anything else, so that the very first frame already shows the game.
    StartupBackdrop::show(runtime().scene());
    startTask(liftBackdropOnFirstPage());
    // The store could not be opened (the log says why): the game plays on a store in memory.
    if (runtime().settings().inMemory()) {
        startTask(tellSettingsNotKept());
    }
    bringUpManagers();
    // The default skin is needed to play; the others offered in the skin list are checked
    // once the game is up, so that the start-up frames go to what it cannot start without.
    SkinCheck::check(kDefaultSkin);
    SkinCheck::holdChecks();
    GameMain::LoadData();
    startTask(markTablesOverdue());
    startTask(watchStartup());
}

engine::FrameTask Launch::markTablesOverdue() {
    co_await engine::seconds(kTableWaitSeconds);
    m_tablesOverdue = true;
}

engine::FrameTask Launch::liftBackdropOnFirstPage() {
    while (!firstPageOpen()) {
        co_await engine::nextFrame();
    }
    StartupBackdrop::hide(runtime().scene());
}

engine::FrameTask Launch::tellSettingsNotKept() {
    SettingsNotice::show(runtime().scene());
    // Counted from the first page on: until then the player may be looking away.
    while (!firstPageOpen()) {
        co_await engine::nextFrame();
    }
    co_await engine::seconds(SettingsNotice::kSeconds);
    SettingsNotice::hide(runtime().scene());
}

bool Launch::firstPageOpen() {
    const UIBase* page = UIManager::mCurOpenUI().get();
    return page != nullptr && page->bShowUILoaded() && page->sceneObject().activeInHierarchy();
}

engine::FrameTask Launch::watchStartup() {
    std::vector<Problem> shown;
    while (true) {
        const std::vector<Problem> problems = startupProblems();
        if (problems != shown) {
            logNew(problems, shown);
            if (problems.empty()) {
                LoadErrorNotice::hide(runtime().scene());
            } else {
                LoadErrorNotice::show(runtime().scene(), problems);
            }
            shown = problems;
        }
        if (!shown.empty() && noticeAnswered(runtime())) {
            engine::Log::info("the game could not start; quitting at the player's request");
            runtime().quit();
            co_return;
        }
        if (shown.empty() && !GameMain::LoadingData() && pagesUp() &&
            SkinCheck::state(kDefaultSkin) == SkinCheck::State::Usable) {
            SkinCheck::releaseChecks();
            co_return;
        }
        co_await engine::nextFrame();
    }
}

std::vector<Problem> Launch::startupProblems() {
    std::vector<Problem> problems;
    if (auto* renderer = runtime().stage<engine::Renderer>()) {
        const std::string font = renderer->fontProblem();
        if (!font.empty()) {
            problems.push_back({"字体文件", font});
        }
    }
    templateProblems(problems);
    skinProblems(problems);
    tableProblems(problems);
    return problems;
}

void Launch::tableProblems(std::vector<Problem>& problems) const {
    if (!GameMain::LoadingData()) {
        return;
    }
    // A failed load is known at once; a slow one is named once it is overdue.
    const std::vector<std::string> failed = GameMain::failedTables();
    const std::vector<std::string> missing =
        m_tablesOverdue ? GameMain::missingTables() : std::vector<std::string>();
    for (const Needed& table : kTables) {
        if (std::find(failed.begin(), failed.end(), table.path) != failed.end() ||
            std::find(missing.begin(), missing.end(), table.path) != missing.end()) {
            problems.push_back({table.what, table.path});
        }
    }
}

void Launch::templateProblems(std::vector<Problem>& problems) {
    const auto& bundleErrors = AssetManager::m_DownloadingErrors();
    for (const std::string& path : UIManager::_failedTemplates()) {
        if (path == kUIRoot) {
            addOnce(problems, {"界面根模板", path});
            continue;
        }
        const char* page = wordsFor(path, kPages);
        if (page == nullptr) {
            continue;
        }
        // The deepest cause is named: without the manifest no bundle can load, and a page
        // bundle that failed takes every page in it along.
        if (bundleErrors.contains(ConstValue::AssetDirname())) {
            addOnce(problems, {"资源清单", streamingPath(ConstValue::AssetDirname())});
            continue;
        }
        const std::string bundle = bundleOf(path);
        std::vector<std::string> bundles{bundle};
        if (AssetManager::m_AssetBundleManifest()) {
            for (const std::string& dependency :
                 AssetManager::m_AssetBundleManifest()->allDependencies(bundle)) {
                bundles.push_back(dependency);
            }
        }
        bool bundleFailed = false;
        for (const std::string& name : bundles) {
            if (bundleErrors.contains(name)) {
                addOnce(problems, {"界面资源包", streamingPath(name)});
                bundleFailed = true;
            }
        }
        if (!bundleFailed) {
            addOnce(problems, {page, path});
        }
    }
}

void Launch::skinProblems(std::vector<Problem>& problems) {
    // Without the manifest no bundle loads: the manifest is the one named.
    if (SkinCheck::state(kDefaultSkin) != SkinCheck::State::Failed ||
        AssetManager::m_DownloadingErrors().contains(ConstValue::AssetDirname())) {
        return;
    }
    addOnce(problems, {"默认皮肤", streamingPath(kDefaultSkin)});
}

bool Launch::pagesUp() {
    for (const Needed& page : kPages) {
        const std::string path = page.path;
        auto found = UIManager::_mdicUIUnderRoot().find(path.substr(path.rfind('/') + 1));
        if (found == UIManager::_mdicUIUnderRoot().end() || !found->second ||
            !found->second->bShowUILoaded()) {
            return false;
        }
    }
    return true;
}

void Launch::logNew(const std::vector<Problem>& problems, const std::vector<Problem>& known) {
    for (const Problem& problem : problems) {
        if (std::find(known.begin(), known.end(), problem) == known.end()) {
            engine::Log::error("the game cannot start: " + problem.path + " did not load (" +
                               problem.what + ")");
        }
    }
}

void Launch::bringUpManagers() {
    GameStartup::bringUpManagers(sceneObject());
}
