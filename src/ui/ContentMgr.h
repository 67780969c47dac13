#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Vectors.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/RectLayout.h"
#include "engine/scene/Weak.h"
#include "ui/GridItem.h"

namespace engine {
class ScrollView;
}

/// The content of a scroll view that shows a long list or grid with a small, fixed set of
/// items: a page of lines plus a few buffer lines. As the list scrolls, the line that has
/// left the view far enough moves to the other end and is refilled for its new entry.
class ContentMgr : public engine::Cloneable<ContentMgr> {
public:
    enum class Direction : int32_t { Horizontal = 0, Vertical = 1 };

    /// Fills `item` for entry `index`.
    using UpdateListItem = std::function<void(engine::SceneObject& item, int index)>;
    /// Makes a new item.
    using CreateItem = std::function<GridItem*()>;

    UpdateListItem m_updateItem;
    CreateItem m_createItem;
    /// A page of the grid: x rows, y columns.
    engine::Vec2 m_Page{1, 1};
    Direction direction = Direction::Vertical;
    engine::Weak<engine::ScrollView> m_ScrollRect;
    /// Gap between columns (x) and rows (y).
    engine::Vec2 Spacing{0, 0};
    /// Lines made beyond a page.
    int m_BufferNo = 3;
    /// The items in display order.
    std::vector<engine::Weak<engine::RectLayout>> m_InstantiateItems;
    /// Cell width and height.
    engine::Vec2 CellRect{0, 0};
    /// Scroll offset at which the first line starts.
    float m_PrevPos = 0;
    /// Entry line shown by the first item line.
    int m_CurrentIndex = 0;
    engine::Vec2 m_InstantiateSize{0, 0};
    int MaxLength = 0;
    std::string m_ItemPath;
    engine::Weak<engine::RectLayout> m_Rect;

    // ---- derived values -------------------------------------------------------------------
    float CellScale() const;
    float DirectionPos() const;
    float scale() const { return direction == Direction::Vertical ? -1.0f : 1.0f; }
    int PageScale() const;
    int PageScaleEx() const;
    int PageCount() const;
    engine::Vec2 InstantiateSize();
    int InstantiateCount();
    float MaxPrevPos() const;

    // ---- operations -----------------------------------------------------------------------
    /// Sets up or refills the list for `maxLength` entries.
    void Init(int maxLength, UpdateListItem updateItem, CreateItem createItemfunc,
              engine::Vec2 itemRect);
    /// Places every item at the entry of its list position and refills it.
    void refreshItems();
    /// Back to the top, every item hidden.
    void setAllItemInactive();
    /// Takes the scroll view on this object or its nearest ancestor when none is set.
    virtual void InitScorllRect();
    /// Scrolling to an entry is not offered; kept for callers that ask.
    void ScrollToIndex(unsigned int index, float duration);

    void createItem(int index);
    void removeItem(int index);
    engine::Vec2 getRectByNum(int num) const;
    void setBound(engine::Vec2 bound);
    void moveItemToIndex(int index, engine::RectLayout& item);
    engine::Vec2 getPosByIndex(int index) const;
    void updateItem(int index, engine::SceneObject& item);
    /// The per-frame recycling step.
    void OnMove();

    void remapReferences(const engine::CloneMap& map) override;

    /// Lets templates name "ContentMgr" with the fields page, direction, spacing, bufferNo.
    static void registerType(engine::ComponentRegistry& registry);

protected:
    void awake() override;
    void update() override { OnMove(); }

private:
    void moveFrontLineToBack();
    void moveBackLineToFront();
};
