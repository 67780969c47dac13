/*
 * Puts a canvas and a text on a host object and drives an FPS meter from the component's own
 * callbacks. Each update counts the frame first and then writes the last rate, so the label reads
 * 0 until the first sample is taken.
 */
#include "ui/FPSLabel.h"

#include "engine/scene/RectLayout.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace {

/// Above every page canvas.
constexpr int kSortingOrder = 1000;

}  // namespace

FPSLabel& FPSLabel::create(engine::SceneObject& host) {
    host.addComponent<engine::Canvas>().setSortingOrder(kSortingOrder);
    engine::SceneObject& labelObject = host.createChild("Txt_FPS");
    auto& layout = labelObject.addComponent<engine::RectLayout>();
    // Anchors and pivot at the same corner pin the label's own top left corner there; the position
    // below then insets it.
    layout.setAnchorMin({0, 1});
    layout.setAnchorMax({0, 1});
    layout.setPivot({0, 1});
    layout.setSizeDelta({220, 40});
    layout.setAnchoredPosition({12, -8});
    auto& text = labelObject.addComponent<engine::Text>();
    text.setFontSize(28);
    text.setColor({0xFF / 255.0f, 0xD1 / 255.0f, 0x66 / 255.0f, 1});
    // Keeps the text from catching pointer events meant for the page beneath it.
    text.setRaycastTarget(false);
    auto& label = host.addComponent<FPSLabel>();
    label.m_label = &text;
    return label;
}

// When it is added, so that the first frame it counts is the one after.
void FPSLabel::awake() {
    m_meter.Init();
}

void FPSLabel::update() {
    m_meter.Update();
    if (engine::Text* text = m_label.get()) {
        m_meter.OnGUI(*text);
    }
}
