/*
 * Shows a long list or grid through a small pool of items that are reused as the content scrolls.
 * Init sizes the content for the full count and creates at most one page plus the buffer lines.
 * OnMove then carries whole lines from one end of m_InstantiateItems to the other, and the update
 * callback refills them for their new index. m_PrevPos and m_CurrentIndex record how far the pool
 * has travelled and must change in step with the list. m_Rect, which awake fetches, has to be set
 * before Init can size the content.
 */
#include "ui/ContentMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/ScrollView.h"

// ---- derived values -----------------------------------------------------------------------

float ContentMgr::CellScale() const {
    // Distance from the start of one line to the next along the scroll direction, gap included;
    // OnMove advances in steps of this size.
    return direction == Direction::Vertical ? CellRect.y + Spacing.y : CellRect.x + Spacing.x;
}

float ContentMgr::DirectionPos() const {
    const engine::RectLayout* rect = m_Rect.get();
    if (rect == nullptr) {
        return 0;
    }
    const engine::Vec2 position = rect->anchoredPosition();
    return direction == Direction::Vertical ? position.y : position.x;
}

// Items in one line across the scroll direction: the columns of a vertical list, the rows of a
// horizontal one. PageScaleEx is the other side, the number of lines in a page.
int ContentMgr::PageScale() const {
    return static_cast<int>(direction == Direction::Vertical ? m_Page.y : m_Page.x);
}

int ContentMgr::PageScaleEx() const {
    return static_cast<int>(direction == Direction::Vertical ? m_Page.x : m_Page.y);
}

int ContentMgr::PageCount() const {
    return static_cast<int>(m_Page.x) * static_cast<int>(m_Page.y);
}

// Computed once and cached, with {0, 0} meaning not yet computed, so later changes to m_Page or
// m_BufferNo have no effect here. The buffer lengthens the scroll direction: a vertical page of 4
// rows by 3 columns with 2 buffer lines gives {6, 3}, or 18 items.
engine::Vec2 ContentMgr::InstantiateSize() {
    if (m_InstantiateSize.x == 0 && m_InstantiateSize.y == 0) {
        const auto buffer = static_cast<float>(m_BufferNo);
        m_InstantiateSize = direction == Direction::Vertical
                                ? engine::Vec2{m_Page.x + buffer, m_Page.y}
                                : engine::Vec2{m_Page.x, m_Page.y + buffer};
    }
    return m_InstantiateSize;
}

int ContentMgr::InstantiateCount() {
    const engine::Vec2 size = InstantiateSize();
    return static_cast<int>(size.x) * static_cast<int>(size.y);
}

// The furthest the pool may travel, as a positive distance. Twenty items in 3 columns fill 7 rows;
// with 4 rows on the page that leaves 3 pitches.
float ContentMgr::MaxPrevPos() const {
    const engine::Vec2 bound = getRectByNum(MaxLength);
    const float lines = direction == Direction::Vertical ? bound.x : bound.y;
    return (lines - static_cast<float>(PageScaleEx())) * CellScale();
}

// ---- geometry -----------------------------------------------------------------------------

engine::Vec2 ContentMgr::getRectByNum(int num) const {
    const auto count = static_cast<float>(num);
    if (direction == Direction::Vertical) {
        return {std::ceil(count / m_Page.y), m_Page.y};
    }
    return {m_Page.x, std::ceil(count / m_Page.x)};
}

// A vertical list fills row by row, a horizontal one column by column. With 3 items per line,
// index 7 is row 2, column 1 in a vertical list but row 1, column 2 in a horizontal one. The
// result is measured from the top left corner, with y negative going down.
engine::Vec2 ContentMgr::getPosByIndex(int index) const {
    const auto value = static_cast<float>(index);
    float row = 0;
    float column = 0;
    if (direction == Direction::Vertical) {
        row = std::floor(value / m_Page.y);
        column = std::fmod(value, m_Page.y);
    } else {
        row = std::fmod(value, m_Page.x);
        column = std::floor(value / m_Page.x);
    }
    return {column * (CellRect.x + Spacing.x), -row * (CellRect.y + Spacing.y)};
}

// The bound is {rows, columns}, so its y sets the width (axis 0) and its x the height (axis 1).
// CellRect must already hold the new cell size.
void ContentMgr::setBound(engine::Vec2 bound) {
    engine::RectLayout* rect = m_Rect.get();
    if (rect == nullptr) {
        return;
    }
    // No gap after the last cell.
    rect->setSizeWithCurrentAnchors(0, bound.y * (Spacing.x + CellRect.x) - Spacing.x);
    rect->setSizeWithCurrentAnchors(1, bound.x * (Spacing.y + CellRect.y) - Spacing.y);
}

// ---- items --------------------------------------------------------------------------------

void ContentMgr::awake() {
    m_Rect = sceneObject().getComponent<engine::RectLayout>();
}

void ContentMgr::Init(int maxLength, UpdateListItem updateItem, CreateItem createItemfunc,
                      engine::Vec2 itemRect) {
    CellRect = itemRect;
    setBound(getRectByNum(maxLength));
    // Compares with the old MaxLength, so it has to run before the new count is stored. A shorter
    // list may end before the lines the pool had reached, hence the return to the first line.
    if (!m_InstantiateItems.empty() && maxLength < MaxLength) {
        setAllItemInactive();
    }
    MaxLength = maxLength;
    m_updateItem = std::move(updateItem);
    m_createItem = std::move(createItemfunc);
    // Comes after the new count and callbacks are stored, because refilling the existing items
    // uses both.
    if (!m_InstantiateItems.empty()) {
        refreshItems();
    }
    // A list shorter than the pool gets one item per entry: 10 entries with a pool of 18 make 10
    // items.
    const int target = InstantiateCount() < maxLength ? InstantiateCount() : maxLength;
    // Items past the new count stay in the list, hidden, ready for a longer list later.
    for (size_t i = static_cast<size_t>(std::max(target, 0)); i < m_InstantiateItems.size(); ++i) {
        if (engine::RectLayout* item = m_InstantiateItems[i].get()) {
            item->sceneObject().setActive(false);
        }
    }
    while (static_cast<int>(m_InstantiateItems.size()) < target) {
        const size_t before = m_InstantiateItems.size();
        createItem(static_cast<int>(before));
        if (m_InstantiateItems.size() == before) {
            break;  // the factory made nothing; do not spin
        }
    }
}

// The factory may return null; then nothing is appended, which is how Init notices and stops.
void ContentMgr::createItem(int index) {
    GridItem* item = m_createItem ? m_createItem() : nullptr;
    if (item == nullptr) {
        return;
    }
    engine::SceneObject& object = item->sceneObject();
    engine::RectLayout* rect = object.getComponent<engine::RectLayout>();
    if (rect == nullptr) {
        rect = &object.addComponent<engine::RectLayout>();
    }
    object.setParent(&sceneObject());
    // Top left anchors and pivot match the origin that getPosByIndex measures from; with others
    // the cells would land elsewhere.
    rect->setAnchorMin({0, 1});
    rect->setAnchorMax({0, 1});
    rect->setPivot({0, 1});
    m_InstantiateItems.emplace_back(rect);
    moveItemToIndex(index, *rect);
}

// Hides the item but keeps it in the list, so the pool size and the order OnMove relies on do not
// change. The index is a place in the pool, which differs from the data index once lines have been
// recycled.
void ContentMgr::removeItem(int index) {
    if (index < 0 || index >= static_cast<int>(m_InstantiateItems.size())) {
        return;
    }
    if (engine::RectLayout* item = m_InstantiateItems[static_cast<size_t>(index)].get()) {
        item->sceneObject().setActive(false);
    }
}

void ContentMgr::moveItemToIndex(int index, engine::RectLayout& item) {
    item.setAnchoredPosition(getPosByIndex(index));
    updateItem(index, item.sceneObject());
}

// An index past the end hides the item and skips the callback, which is how a partly filled last
// line gets its empty cells.
void ContentMgr::updateItem(int index, engine::SceneObject& item) {
    item.setActive(index < MaxLength);
    if (!item.activeSelf()) {
        return;
    }
    if (m_updateItem) {
        m_updateItem(item, index);
    }
    const int count = InstantiateCount();
    if (count > 0) {
        // Sibling places wrap within the pool: with 18 items, index 19 takes place 1.
        item.setSiblingIndex(static_cast<size_t>(index % count));
    }
}

void ContentMgr::refreshItems() {
    for (size_t i = 0; i < m_InstantiateItems.size(); ++i) {
        if (engine::RectLayout* item = m_InstantiateItems[i].get()) {
            moveItemToIndex(static_cast<int>(i), *item);
        }
    }
}

void ContentMgr::setAllItemInactive() {
    m_PrevPos = 0;
    m_CurrentIndex = 0;
    // The test comes before the decrement, so the unsigned counter ends cleanly at 0 and an empty
    // list is skipped.
    for (size_t i = m_InstantiateItems.size(); i-- > 0;) {
        if (engine::RectLayout* item = m_InstantiateItems[i].get()) {
            item->sceneObject().setActive(false);
        }
    }
}

void ContentMgr::InitScorllRect() {
    if (!m_ScrollRect) {
        m_ScrollRect = sceneObject().getComponentInParent<engine::ScrollView>();
    }
}

// A clone must move its own items and content, not those it was copied from. Pooled items are
// remapped in place, so their order is kept.
void ContentMgr::remapReferences(const engine::CloneMap& map) {
    m_Rect = map.remap(m_Rect);
    m_ScrollRect = map.remap(m_ScrollRect);
    for (auto& item : m_InstantiateItems) {
        item = map.remap(item);
    }
}

void ContentMgr::ScrollToIndex(unsigned int /*index*/, float /*duration*/) {}

// ---- recycling ----------------------------------------------------------------------------

void ContentMgr::moveFrontLineToBack() {
    const auto perLine = static_cast<size_t>(PageScale());
    std::vector<engine::Weak<engine::RectLayout>> moved(m_InstantiateItems.begin(),
                                                        m_InstantiateItems.begin() + perLine);
    m_InstantiateItems.erase(m_InstantiateItems.begin(), m_InstantiateItems.begin() + perLine);
    m_InstantiateItems.insert(m_InstantiateItems.end(), moved.begin(), moved.end());
    const int count = static_cast<int>(m_InstantiateItems.size());
    for (size_t i = 0; i < moved.size(); ++i) {
        if (engine::RectLayout* item = moved[i].get()) {
            moveItemToIndex(static_cast<int>(i) + count + m_CurrentIndex * PageScale(), *item);
        }
    }
}

// The reverse step, which expects m_CurrentIndex to be lowered already: going from 2 to 1 with 3
// per line, the last line becomes indexes 3, 4 and 5.
void ContentMgr::moveBackLineToFront() {
    const auto perLine = static_cast<size_t>(PageScale());
    std::vector<engine::Weak<engine::RectLayout>> moved(m_InstantiateItems.end() - perLine,
                                                        m_InstantiateItems.end());
    m_InstantiateItems.erase(m_InstantiateItems.end() - perLine, m_InstantiateItems.end());
    m_InstantiateItems.insert(m_InstantiateItems.begin(), moved.begin(), moved.end());
    for (size_t i = 0; i < moved.size(); ++i) {
        if (engine::RectLayout* item = moved[i].get()) {
            moveItemToIndex(m_CurrentIndex * PageScale() + static_cast<int>(i), *item);
        }
    }
}

void ContentMgr::OnMove() {
    const float pitch = CellScale();
    const int perLine = PageScale();
    // A pitch of zero or less would keep the loops below from making progress, a line size of zero
    // would divide by zero, and a list shorter than one line would send the iterators out of
    // range.
    if (pitch <= 0 || perLine <= 0 || static_cast<int>(m_InstantiateItems.size()) < perLine) {
        return;
    }
    const float offset = DirectionPos() * scale();
    // Offsets fall as the list moves forward. The two thresholds lie one pitch apart, so a line is
    // not passed back and forth at rest. With pitch 100, offset -250 moves one line and sets
    // m_PrevPos to -100; the difference of -150 then satisfies neither loop. Returning to -150
    // leaves -50, which brings the line back.
    while (offset - m_PrevPos < -2 * pitch) {
        // The last page is already covered, so further lines would lie past the end of the list.
        if (m_PrevPos <= -MaxPrevPos()) {
            return;
        }
        m_PrevPos -= pitch;
        if (m_CurrentIndex > MaxLength / perLine - PageScaleEx()) {
            return;
        }
        moveFrontLineToBack();
        m_CurrentIndex += 1;
    }
    while (offset - m_PrevPos > -pitch) {
        if (static_cast<int>(m_InstantiateItems.size()) <= perLine) {
            return;
        }
        // Rounding up treats a small negative remainder from repeated float steps as the start of
        // the list.
        if (std::ceil(m_PrevPos) >= 0) {
            return;
        }
        m_CurrentIndex -= 1;
        m_PrevPos += pitch;
        if (m_CurrentIndex < 0) {
            return;
        }
        moveBackLineToFront();
    }
}

// ---- template support ---------------------------------------------------------------------

namespace {

/// The most rows, columns or buffer lines a template may ask for.
constexpr int kMaxLines = 256;

// A missing or malformed value yields the fallback without an error, unlike direction and
// bufferNo, which are reported.
engine::Vec2 readVec2(const nlohmann::json& fields, const char* key, engine::Vec2 fallback) {
    const auto found = fields.find(key);
    if (found == fields.end() || !found->is_array() || found->size() != 2 ||
        !(*found)[0].is_number() || !(*found)[1].is_number()) {
        return fallback;
    }
    return {(*found)[0].get<float>(), (*found)[1].get<float>()};
}

}  // namespace

void ContentMgr::registerType(engine::ComponentRegistry& registry) {
    registry.add(
        "ContentMgr",
        [](const nlohmann::json& fields,
           engine::TemplateContext& context) -> engine::Result<std::unique_ptr<engine::Component>> {
            auto content = std::make_unique<ContentMgr>();
            content->m_Page = readVec2(fields, "page", content->m_Page);
            content->Spacing = readVec2(fields, "spacing", content->Spacing);
            const auto directionField = fields.find("direction");
            // A missing direction means vertical, while one that is not a string becomes "?" and
            // so fails the check below.
            const std::string direction =
                directionField != fields.end() && directionField->is_string()
                    ? directionField->get<std::string>()
                    : std::string(directionField == fields.end() ? "vertical" : "?");
            if (direction != "vertical" && direction != "horizontal") {
                return engine::Error{context.where() +
                                     ": direction must be "
                                     "\"vertical\" or \"horizontal\", not \"" +
                                     direction + "\""};
            }
            content->direction =
                direction == "vertical" ? Direction::Vertical : Direction::Horizontal;
            const auto buffer = fields.find("bufferNo");
            if (buffer != fields.end()) {
                if (!buffer->is_number_integer()) {
                    return engine::Error{context.where() + ": bufferNo must be a whole number"};
                }
                // Clamped while still 64 bits wide, since narrowing first could turn a huge number
                // into a valid one. The limits lie one outside the allowed range, so 5000000000
                // becomes 257 and is still refused below.
                content->m_BufferNo = static_cast<int>(
                    std::clamp<int64_t>(buffer->get<int64_t>(), -1, kMaxLines + 1));
            }
            // Bounded, so that the item counts derived from them stay small whole numbers
            // whatever a template says (a page of 1e9 rows would overflow them).
            const auto inRange = [](float lines) { return lines >= 1 && lines <= kMaxLines; };
            if (!inRange(content->m_Page.x) || !inRange(content->m_Page.y) ||
                content->m_BufferNo < 0 || content->m_BufferNo > kMaxLines) {
                return engine::Error{
                    context.where() + ": page needs 1 to " + std::to_string(kMaxLines) +
                    " rows and columns and bufferNo 0 to " + std::to_string(kMaxLines)};
            }
            return std::unique_ptr<engine::Component>(std::move(content));
        });
}
