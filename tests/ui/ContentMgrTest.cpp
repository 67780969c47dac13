// The recycling scroll list: a few items stand for many entries as the content scrolls.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/assets/TemplateLoader.h"
#include "engine/scene/RectLayout.h"
#include "engine/ui/ScrollView.h"
#include "support/TestApp.h"
#include "ui/ContentMgr.h"

namespace {

// Builds a View with a ScrollView and, below it, a Content that carries the list. The list's
// callbacks write to the fixture: shown maps an item's name to the entry it was last filled with,
// made counts items created, and fills counts how often an item was filled.
class ContentMgrTest : public testing::Test {
protected:
    void SetUp() override {
        engine::SceneObject& view = test.scene().createObject("View");
        view.addComponent<engine::RectLayout>();
        scrollView = &view.addComponent<engine::ScrollView>();
        engine::SceneObject& contentObject = view.createChild("Content");
        contentRect = &contentObject.addComponent<engine::RectLayout>();
        contentRect->setAnchorMin({0, 1});
        contentRect->setAnchorMax({0, 1});
        contentRect->setPivot({0, 1});
        content = &contentObject.addComponent<ContentMgr>();
    }

    /// Sets the list up with items that record which entry they show.
    void init(engine::Vec2 page, int entries, engine::Vec2 cell = {100, 100},
              engine::Vec2 spacing = {0, 0}) {
        // Page and spacing are fields set before Init, which is handed just the entry count, the
        // two callbacks and the cell size.
        content->m_Page = page;
        content->Spacing = spacing;
        content->Init(
            entries,
            [this](engine::SceneObject& item, int index) {
                // An item is reused for other entries, so the newest index overwrites the older
                // one under the same name.
                shown[item.name()] = index;
                fills += 1;
            },
            [this] {
                // The number in the name is the order of creation, which lets a test follow one
                // item as it is recycled. The counter runs on over repeated calls of init, so an
                // unchanged value proves that existing items were reused.
                engine::SceneObject& item =
                    test.scene().createObject("Item" + std::to_string(made++));
                item.addComponent<engine::RectLayout>();
                return &item.addComponent<GridItem>();
            },
            cell);
    }

    /// Scrolls the content forward by `distance` and lets one frame recycle.
    void scrollTo(float distance) {
        // The distance is absolute, not added to the present offset: scrollTo(150) after
        // scrollTo(250) scrolls back. Forward is positive y for a vertical list and negative x for
        // a horizontal one; the other axis keeps its value.
        const engine::Vec2 position = contentRect->anchoredPosition();
        contentRect->setAnchoredPosition(content->direction == ContentMgr::Direction::Vertical
                                             ? engine::Vec2{position.x, distance}
                                             : engine::Vec2{-distance, position.y});
        test.frames(1);
    }

    /// The entry each item stands for, in display order (-1 for a hidden item).
    std::vector<int> entriesInOrder() {
        std::vector<int> entries;
        for (const auto& item : content->m_InstantiateItems) {
            // A hidden item keeps its old index in the map, so its active state is asked first and
            // -1 stands in for the stale number.
            entries.push_back(item->sceneObject().activeSelf() ? shown[item->sceneObject().name()]
                                                               : -1);
        }
        return entries;
    }

    testing_support::TestApp test;
    engine::ScrollView* scrollView = nullptr;
    engine::RectLayout* contentRect = nullptr;
    ContentMgr* content = nullptr;
    std::map<std::string, int> shown;
    int made = 0;
    int fills = 0;
};

// Five lines of the page and three more make (5 + 3) x 1 = 8 items for 20 entries.
TEST_F(ContentMgrTest, ALongListMakesAPageAndThreeBufferLines) {
    init({5, 1}, 20);
    EXPECT_EQ(made, 8);
    EXPECT_EQ(entriesInOrder(), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(content->m_InstantiateItems[3]->anchoredPosition(), (engine::Vec2{0, -300}));
    // The factory makes items at the root of the scene, so it is Init that must move them under
    // the content.
    EXPECT_EQ(content->m_InstantiateItems[3]->sceneObject().parent(), &content->sceneObject());
}

TEST_F(ContentMgrTest, TheFirstLineMovesToTheEndAndComesBack) {
    init({5, 1}, 20);
    scrollTo(150);
    EXPECT_EQ(content->m_CurrentIndex, 0) << "nothing moves before two lines have passed";
    // Of the 2.5 lines passed, two may stay in place, so one line moves. Item0 then stands for
    // entry 8, at y = -8 x 100 = -800, and m_PrevPos records the one moved line as -100.
    scrollTo(250);
    EXPECT_EQ(content->m_CurrentIndex, 1);
    EXPECT_FLOAT_EQ(content->m_PrevPos, -100);
    EXPECT_EQ(entriesInOrder(), std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(content->m_InstantiateItems.back()->sceneObject().name(), "Item0");
    EXPECT_EQ(content->m_InstantiateItems.back()->anchoredPosition(), (engine::Vec2{0, -800}));

    // Back at 1.5 lines passed, the move is undone: Item0 returns to the front and m_PrevPos to 0.
    scrollTo(150);
    EXPECT_EQ(content->m_CurrentIndex, 0);
    EXPECT_FLOAT_EQ(content->m_PrevPos, 0);
    EXPECT_EQ(entriesInOrder(), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(content->m_InstantiateItems.front()->sceneObject().name(), "Item0");
}

TEST_F(ContentMgrTest, ScrollingToTheEndMovesSeveralLinesInOneFrame) {
    init({5, 1}, 20);
    // 1500 is 15 lines of 100; two may stay passed, so 13 lines move within the single frame. The
    // eight items then cover entries 13 to 20, one beyond the last entry, 19.
    scrollTo(1500);
    EXPECT_EQ(content->m_CurrentIndex, 13);
    EXPECT_EQ(entriesInOrder(), std::vector<int>({13, 14, 15, 16, 17, 18, 19, -1}))
        << "the item for entry 20 is hidden";
    // After 13 moves of eight items the order starts at Item5 and ends with Item4, so Item4 is the
    // hidden one. It is in the map because it was filled earlier, not because entry 20 was handed
    // to the fill callback.
    EXPECT_EQ(shown.count("Item4"), 1u);
    scrollTo(0);
    EXPECT_EQ(content->m_CurrentIndex, 0);
    EXPECT_EQ(entriesInOrder(), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
}

// Six entries are fewer than the eight items that page and buffer would take, so the count of
// entries limits the items made.
TEST_F(ContentMgrTest, AShortListMakesOneItemPerEntryAndNeverRecycles) {
    init({5, 1}, 6);
    EXPECT_EQ(made, 6);
    scrollTo(100);
    EXPECT_EQ(content->m_CurrentIndex, 0);
    EXPECT_EQ(entriesInOrder(), std::vector<int>({0, 1, 2, 3, 4, 5}));
}

TEST_F(ContentMgrTest, AGridRecyclesWholeRowsInColumnOrder) {
    // The page is given as rows, then columns: (4 + 3) rows x 3 columns = 21 items. Item 4 is in
    // row 1, column 1, hence (100, -100).
    init({4, 3}, 30);
    EXPECT_EQ(made, 21);
    EXPECT_EQ(content->m_InstantiateItems[4]->anchoredPosition(), (engine::Vec2{100, -100}));
    scrollTo(250);
    // The index counts lines, not entries: it is 1 although three items have moved.
    EXPECT_EQ(content->m_CurrentIndex, 1);
    const std::vector<int> entries = entriesInOrder();
    // Row 0, holding Item0 to Item2, becomes row 7 with entries 21 to 23 and keeps its column
    // order, so Item2 ends at (2 x 100, -7 x 100).
    EXPECT_EQ(std::vector<int>(entries.end() - 3, entries.end()), std::vector<int>({21, 22, 23}));
    EXPECT_EQ(content->m_InstantiateItems[18]->sceneObject().name(), "Item0");
    EXPECT_EQ(content->m_InstantiateItems[20]->sceneObject().name(), "Item2");
    EXPECT_EQ(content->m_InstantiateItems[20]->anchoredPosition(), (engine::Vec2{200, -700}));
}

TEST_F(ContentMgrTest, TheContentIsSizedToItsCellsWithoutATrailingGap) {
    struct Case {
        engine::Vec2 page;
        ContentMgr::Direction direction;
        int entries;
        engine::Vec2 size;
    };
    // Gaps lie between cells only. Ten entries in three columns need four rows: 3 x 100 + 2 x 10 =
    // 320 wide and 4 x 50 + 3 x 5 = 215 high. Seven entries in two rows need four columns: 4 x 100
    // + 3 x 10 = 430 wide and 2 x 50 + 5 = 105 high.
    const Case cases[] = {
        {{4, 3}, ContentMgr::Direction::Vertical, 10, {320, 215}},
        {{2, 4}, ContentMgr::Direction::Horizontal, 7, {430, 105}},
        {{5, 1}, ContentMgr::Direction::Vertical, 1, {100, 50}},
    };
    for (const Case& c : cases) {
        // One list serves all the cases without Init, so the fields the size depends on are set
        // anew on each turn.
        content->direction = c.direction;
        content->m_Page = c.page;
        content->Spacing = {10, 5};
        content->CellRect = {100, 50};
        content->setBound(content->getRectByNum(c.entries));
        EXPECT_EQ(contentRect->size(), c.size) << c.entries << " entries";
    }
}

// With two rows, entry 5 falls in column 5 / 2 = 2 and row 5 % 2 = 1. One step is cell plus
// spacing, 110 across and 55 down, which gives (220, -55).
TEST_F(ContentMgrTest, HorizontalListsFillColumnByColumn) {
    content->direction = ContentMgr::Direction::Horizontal;
    content->m_Page = {2, 4};
    content->CellRect = {100, 50};
    content->Spacing = {10, 5};
    EXPECT_EQ(content->getPosByIndex(0), (engine::Vec2{0, 0}));
    EXPECT_EQ(content->getPosByIndex(1), (engine::Vec2{0, -55}));
    EXPECT_EQ(content->getPosByIndex(2), (engine::Vec2{110, 0}));
    EXPECT_EQ(content->getPosByIndex(5), (engine::Vec2{220, -55}));
}

TEST_F(ContentMgrTest, ShrinkingTheListHidesTheItemsPastItsEnd) {
    init({5, 1}, 20);
    scrollTo(250);
    // The counter restarts here, so that the later check sees the fills of the second init alone.
    fills = 0;
    // The eight items from the longer list are kept: three are filled again and the other five are
    // hidden, not destroyed.
    init({5, 1}, 3);
    EXPECT_EQ(content->m_CurrentIndex, 0) << "a shorter list starts from the top";
    EXPECT_EQ(entriesInOrder(), std::vector<int>({0, 1, 2, -1, -1, -1, -1, -1}));
    EXPECT_EQ(fills, 3) << "hidden items are not filled";
    EXPECT_EQ(made, 8);
    // Growing again has to bring the hidden items back into view, still without more than the
    // eight made at first.
    init({5, 1}, 20);
    EXPECT_EQ(entriesInOrder(), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ContentMgrTest, TheScrollViewIsFoundAboveTheContent) {
    // Called directly, without Init, to show that the search goes up from the content to its
    // parent View.
    content->InitScorllRect();
    EXPECT_EQ(content->m_ScrollRect.get(), scrollView);
}

TEST(ContentMgrTemplate, ATemplateGetsAListOnlyWithinSaneSizes) {
    testing_support::TestApp test;
    // The text is spliced in right after the type, which is why each set of fields begins with a
    // comma.
    const auto load = [&](const std::string& fields) {
        return engine::TemplateLoader::load(
            "List", R"({"name": "Content", "components": [{"type": "ContentMgr")" + fields + "}]}",
            test.app().runtime().componentTypes(), {});
    };
    auto good = load(R"(, "page": [4, 3], "direction": "horizontal", "bufferNo": 2)");
    ASSERT_TRUE(good.ok()) << good.error();
    // The component is read from the template's own root, so the values are checked as parsed,
    // with no clone between.
    const auto* list = good.value()->root().getComponent<ContentMgr>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_Page, (engine::Vec2{4, 3}));
    EXPECT_EQ(list->direction, ContentMgr::Direction::Horizontal);
    EXPECT_EQ(list->m_BufferNo, 2);

    const std::string limits = "page needs 1 to 256 rows and columns and bufferNo 0 to 256";
    // The bad values cover zero, negative, huge and fractional numbers and an unknown word.
    // 5000000000 does not even fit a 32-bit int, yet it must be reported as out of range like the
    // smaller ones.
    const struct {
        const char* fields;
        std::string error;
    } bad[] = {
        {R"(, "page": [0, 3])", limits},
        {R"(, "page": [1000000000, 1])", limits},
        {R"(, "page": [2, -3])", limits},
        {R"(, "bufferNo": -1)", limits},
        {R"(, "bufferNo": 5000000000)", limits},
        {R"(, "bufferNo": 1.5)", "bufferNo must be a whole number"},
        {R"(, "direction": "up")", "direction must be \"vertical\" or \"horizontal\""},
    };
    for (const auto& c : bad) {
        auto loaded = load(c.fields);
        ASSERT_FALSE(loaded.ok()) << c.fields;
        // The error has to lead to the place as well as the reason: the template's name and the
        // component's position in its list.
        EXPECT_NE(loaded.error().find("List: components[0]"), std::string::npos) << loaded.error();
        EXPECT_NE(loaded.error().find(c.error), std::string::npos) << loaded.error();
    }
}

}  // namespace
