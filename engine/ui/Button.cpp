/*
 * Turns clicks of pointer button 0 and submits into one click signal, emitted only while
 * interactable.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::press() {
    if (isInteractable()) {
        m_onClick.emit();
    }
}

void Button::onPointerClick(PointerEventData& data) {
    if (data.button == 0) {
        press();
    }
}

void Button::onSubmit(BaseEventData& /*data*/) {
    press();
}

}  // namespace engine
