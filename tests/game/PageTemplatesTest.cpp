// The shipped templates of the result, exit and tip pages, read as a player on a sofa would
// meet them: every text readable from three metres, every button with a focus mark for the
// remote that stays hidden until the button holds the focus.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/PageWorld.h"
#include "game/Page_End.h"
#include "game/Page_Exit.h"
#include "game/Page_JoystickTip.h"
#include "ui/ButtonExtend.h"

namespace {

/// Text this small or smaller cannot be read at 1280 x 720 from a sofa.
constexpr int kSmallestReadableText = 28;

struct TemplateCase {
    const char* name;
    std::function<UIBase*(PageWorld&)> load;
    int buttons;

    friend void PrintTo(const TemplateCase& c, std::ostream* out) { *out << c.name; }
};

class PageTemplatesTest : public PageWorld, public testing::WithParamInterface<TemplateCase> {
public:
    template <class T>
    static UIBase* load(PageWorld& world) {
        return static_cast<PageTemplatesTest&>(world).loadPage<T>();
    }
};

TEST_P(PageTemplatesTest, TextsAreReadableAndButtonsCarryAHiddenFocusMark) {
    UIBase* page = GetParam().load(*this);
    ASSERT_NE(page, nullptr);
    engine::SceneObject* visual = page->mUIShowObj.get();
    ASSERT_NE(visual, nullptr);

    for (engine::Text* text : visual->getComponentsInChildren<engine::Text>(true)) {
        EXPECT_GE(text->fontSize(), kSmallestReadableText) << text->sceneObject().name();
    }
    const auto buttons = visual->getComponentsInChildren<engine::Button>(true);
    EXPECT_EQ(static_cast<int>(buttons.size()), GetParam().buttons);
    for (engine::Button* button : buttons) {
        engine::SceneObject* mark = button->sceneObject().find("SelectedMark");
        ASSERT_NE(mark, nullptr) << button->sceneObject().name();
        EXPECT_FALSE(mark->activeSelf()) << button->sceneObject().name();
        EXPECT_NE(button->sceneObject().getComponent<ButtonExtend>(), nullptr)
            << button->sceneObject().name() << " shows no mark when it gets the focus";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageTemplatesTest,
    testing::Values(TemplateCase{"Page_End", &PageTemplatesTest::load<Page_End>, 2},
                    TemplateCase{"Page_Exit", &PageTemplatesTest::load<Page_Exit>, 2},
                    TemplateCase{"Page_JoystickTip", &PageTemplatesTest::load<Page_JoystickTip>,
                                 0}),
    [](const testing::TestParamInfo<TemplateCase>& info) { return std::string(info.param.name); });

}  // namespace
