// The gold focus frame tells a player on a sofa where OK acts; nothing else on any page may
// look like it, or the eye finds two focused things.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/RectLayout.h"
#include "engine/ui/Image.h"
#include "game/PageWorld.h"
#include "game/Page_End.h"
#include "game/Page_Exit.h"
#include "settings/Page_Setting.h"

namespace {

/// A bar or rim this thin (in design units) reads as a frame line.
constexpr float kFrameLine = 8;

bool insideFocusMark(const engine::SceneObject& object) {
    for (const engine::SceneObject* at = &object; at != nullptr; at = at->parent()) {
        if (at->name() == "SelectedMark") {
            return true;
        }
    }
    return false;
}

bool sameColour(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f &&
           std::abs(a.b - b.b) < 0.02f;
}

bool thin(const engine::SceneObject& object) {
    const engine::Rect rect = engine::RectLayout::objectRect(object);
    return std::min(rect.width, rect.height) <= kFrameLine;
}

/// Whether an image in the frame's colour draws a frame: one of several thin bars side by
/// side, or a rim left round a child that covers the rest of it.
bool drawsAFrame(const engine::Image& image, engine::Color gold) {
    const engine::SceneObject& object = image.sceneObject();
    if (thin(object) && object.parent() != nullptr) {
        int bars = 0;
        const engine::SceneObject& parent = *object.parent();
        for (size_t i = 0; i < parent.childCount(); ++i) {
            const engine::SceneObject& sibling = *parent.child(i);
            const auto* other = sibling.getComponent<engine::Image>();
            bars += other != nullptr && thin(sibling) && sameColour(other->color(), gold) ? 1 : 0;
        }
        return bars >= 3;
    }
    const engine::Rect outer = engine::RectLayout::objectRect(object);
    for (size_t i = 0; i < object.childCount(); ++i) {
        const engine::SceneObject& inner = *object.child(i);
        const engine::Rect rect = engine::RectLayout::objectRect(inner);
        if (inner.getComponent<engine::Image>() != nullptr &&
            outer.width - rect.width <= 2 * kFrameLine &&
            outer.height - rect.height <= 2 * kFrameLine) {
            return true;
        }
    }
    return false;
}

TEST_F(PageWorld, OnlyTheFocusMarkDrawsTheGoldFocusFrame) {
    std::vector<UIBase*> pages = {page, loadPage<Page_End>(), loadPage<Page_Exit>(),
                                  loadPage<Page_Setting>()};
    ASSERT_TRUE(std::all_of(pages.begin(), pages.end(), [](UIBase* p) { return p != nullptr; }));
    const engine::SceneObject* mark = page->mUIShowObj->find("Tran_Begin/Button/SelectedMark");
    ASSERT_NE(mark, nullptr);
    const auto marks = mark->getComponentsInChildren<engine::Image>(true);
    ASSERT_FALSE(marks.empty());
    const engine::Color gold = marks.front()->color();

    for (UIBase* shown : pages) {
        for (engine::Image* image :
             shown->mUIShowObj->getComponentsInChildren<engine::Image>(true)) {
            const engine::SceneObject& object = image->sceneObject();
            if (insideFocusMark(object) || !sameColour(image->color(), gold)) {
                continue;
            }
            EXPECT_FALSE(drawsAFrame(*image, gold))
                << shown->sceneObject().name() << ": " << object.parent()->name() << "/"
                << object.name() << " wears the focus frame's look";
        }
    }
}

}  // namespace
