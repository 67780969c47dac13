/*
 * Builds the start-up failure screen out of plain scene objects. show() clears an earlier notice,
 * lays an opaque cover over the pages and stacks the strings from lines() down a centred panel. No
 * pointer to the notice is kept: hide() and isShown() find it again by kObjectName, so that name
 * must stay unique in the scene.
 */
#include "core/LoadErrorNotice.h"

#include "core/ScreenCover.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"

namespace {

/// Above every page.
constexpr int kSortingOrder = 900;

void addText(engine::SceneObject& parent, const std::string& name, const std::string& line,
             int fontSize, unsigned colour, float y) {
    ScreenCover::centredText(parent, name, line, fontSize, colour,
                             {1040, static_cast<float>(fontSize) * 1.6f}, {0, y});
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

    const std::vector<std::string> text = lines(problems);
    // Each problem adds one 56-unit row. With two problems the height is 312: the title sits at
    // 100, the rows at 28 and -28, the hint at -92, inside the bottom edge at -156.
    const float panelHeight = 200.0f + 56.0f * static_cast<float>(problems.size());
    engine::SceneObject& panel =
        ScreenCover::centredChild(root, "Panel", {1120, panelHeight}, {0, 0});
    panel.addComponent<engine::Image>().setColor(ScreenCover::colour(0x16233A));

    float y = panelHeight / 2 - 56;
    addText(panel, "Txt_Title", text.front(), 44, 0xFF6B6B, y);
    y -= 72;
    // The first and last strings are the title and hint, drawn separately, so an empty problem
    // list skips this loop.
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        addText(panel, "Txt_Missing" + std::to_string(i - 1), text[i], 30, 0xE8EEF5, y);
        y -= 56;
    }
    addText(panel, "Txt_Hint", text.back(), 28, 0x9FB3C8, y - 8);
    return root;
}

void LoadErrorNotice::hide(engine::Scene& scene) {
    ScreenCover::remove(scene, kObjectName);
}
