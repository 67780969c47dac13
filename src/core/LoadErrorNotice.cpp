#include "core/LoadErrorNotice.h"

#include "core/ScreenCover.h"
#include "engine/scene/RectLayout.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace {

/// Above every page.
constexpr int kSortingOrder = 900;

/// The upright design space: a phone held upright reads the notice at this size.
constexpr engine::Vec2 kUprightReference{720, 1280};

/// The notice's measures in one design space: the panel's and the lines' width, and how many
/// text rows a line of the problems and of the hint gets (upright, they wrap).
struct NoticeMeasures {
    float panelWidth;
    float textWidth;
    float rowsPerLine;
};
constexpr NoticeMeasures kLandscape{1120, 1040, 1};
constexpr NoticeMeasures kUpright{680, 640, 2};

constexpr int kTitleSize = 44;
constexpr int kMissingSize = 30;
constexpr int kHintSize = 28;

/// A line's box: `fontSize` tall text with its spacing, `rows` rows of it.
engine::Vec2 lineBox(const NoticeMeasures& measures, int fontSize, float rows) {
    return {measures.textWidth, static_cast<float>(fontSize) * 1.6f * rows};
}

/// Where the panel and its lines go in one design space, top to bottom: the title, one line
/// per problem, the hint.
struct NoticeLayout {
    engine::RectPlacement panel;
    std::vector<engine::RectPlacement> lines;
};

engine::RectPlacement centred(engine::Vec2 size, float y) {
    engine::RectPlacement placement;
    placement.sizeDelta = size;
    placement.anchoredPosition = {0, y};
    return placement;
}

NoticeLayout layoutFor(const NoticeMeasures& measures, size_t problemCount) {
    const float rows = measures.rowsPerLine;
    const float missingStep = 56.0f + static_cast<float>(kMissingSize) * 1.6f * (rows - 1);
    const float hintExtra = static_cast<float>(kHintSize) * 1.6f * (rows - 1);
    const float panelHeight = 200.0f + missingStep * static_cast<float>(problemCount) + hintExtra;
    NoticeLayout layout;
    layout.panel = centred({measures.panelWidth, panelHeight}, 0);
    float y = panelHeight / 2 - 56;
    layout.lines.push_back(centred(lineBox(measures, kTitleSize, 1), y));
    y -= 72 + (missingStep - 56) / 2;
    for (size_t i = 0; i < problemCount; ++i) {
        layout.lines.push_back(centred(lineBox(measures, kMissingSize, rows), y));
        y -= missingStep;
    }
    y += (missingStep - 56) / 2;
    layout.lines.push_back(centred(lineBox(measures, kHintSize, rows), y - 8 - hintExtra / 2));
    return layout;
}

/// Gives `object` its upright placement beside the landscape one it was made with.
void placeUpright(engine::SceneObject& object, const engine::RectPlacement& upright) {
    object.getComponent<engine::RectLayout>()->setUprightPlacement(upright);
}

}  // namespace

std::vector<std::string> LoadErrorNotice::lines(const std::vector<Problem>& problems) {
    std::vector<std::string> text{"游戏数据无法加载"};
    for (const Problem& problem : problems) {
        text.push_back("缺少或已损坏：" + problem.what +
                       (problem.path.empty() ? "" : "（" + problem.path + "）"));
    }
    text.emplace_back("请重新安装游戏后再试 · 按返回键或确定键退出");
    return text;
}

bool LoadErrorNotice::isShown(engine::Scene& scene) {
    const engine::SceneObject* shown = scene.find(kObjectName);
    return shown != nullptr && shown->activeInHierarchy();
}

engine::SceneObject& LoadErrorNotice::show(engine::Scene& scene,
                                           const std::vector<Problem>& problems) {
    hide(scene);
    engine::SceneObject& root = ScreenCover::cover(scene, kObjectName, kSortingOrder, 0x0F1A2B);
    // The notice takes the pointer: nothing under it can be pressed.
    root.getComponent<engine::Image>()->setRaycastTarget(true);
    // Upright, the notice is laid out for the upright screen, its lines wrapped, rather than
    // the landscape panel shrunk to the width.
    root.getComponent<engine::Canvas>()->setUprightReferenceResolution(kUprightReference);

    const std::vector<std::string> text = lines(problems);
    const NoticeLayout landscape = layoutFor(kLandscape, problems.size());
    const NoticeLayout upright = layoutFor(kUpright, problems.size());
    engine::SceneObject& panel = ScreenCover::centredChild(root, "Panel", landscape.panel.sizeDelta,
                                                           landscape.panel.anchoredPosition);
    placeUpright(panel, upright.panel);
    panel.addComponent<engine::Image>().setColor(ScreenCover::colour(0x16233A));

    for (size_t i = 0; i < text.size(); ++i) {
        const bool title = i == 0;
        const bool hint = i + 1 == text.size();
        const std::string name = title  ? "Txt_Title"
                                 : hint ? "Txt_Hint"
                                        : "Txt_Missing" + std::to_string(i - 1);
        const int fontSize = title ? kTitleSize : hint ? kHintSize : kMissingSize;
        const unsigned colour = title ? 0xFF6B6B : hint ? 0x9FB3C8 : 0xE8EEF5;
        engine::SceneObject& line = ScreenCover::centredText(panel, name, text[i], fontSize, colour,
                                                             landscape.lines[i].sizeDelta,
                                                             landscape.lines[i].anchoredPosition);
        placeUpright(line, upright.lines[i]);
    }
    return root;
}

void LoadErrorNotice::hide(engine::Scene& scene) {
    ScreenCover::remove(scene, kObjectName);
}
