/*
 * Edits one line of UTF-8 text and mirrors it into a text component and a placeholder. activate()
 * opens an edit and turns on platform text input; while it lasts, onUpdateSelected() feeds keys to
 * editWithKeys(), and update() redraws for the blinking caret. Typed and assigned text both pass
 * through filtered(), and changes to the text end in changed(), which redraws before telling
 * listeners. The caret is a byte offset into the text, while limits count characters, so the utf8
 * helpers convert between them. Frame numbers of the last opening and closing stop one key press
 * from doing both.
 */
#include "engine/ui/InputField.h"

#include <cctype>
#include <cmath>

#include "engine/base/Utf8.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventDispatcher.h"
#include "engine/ui/UiCollector.h"

namespace engine {

namespace {
// The caret shows for the first half of each period while editing.
constexpr double kBlinkPeriod = 1.0;
}  // namespace

// Focus, caret, frame numbers and listeners are left at their defaults, so copying a field in the
// middle of an edit gives an unfocused one. awake() later moves the copy's caret to the end of the
// text.
InputField::InputField(const InputField& other)
    : Cloneable(other),
      m_text(other.m_text),
      m_characterLimit(other.m_characterLimit),
      m_contentType(other.m_contentType),
      m_textComponent(other.m_textComponent),
      m_textPath(other.m_textPath),
      m_placeholder(other.m_placeholder),
      m_placeholderPath(other.m_placeholderPath) {}

// ---- references -----------------------------------------------------------------------------

void InputField::awake() {
    Selectable::awake();
    auto resolve = [this](const std::string& path, auto& handle, const char* role) {
        using Target = std::remove_pointer_t<decltype(handle.get())>;
        // A reference that is already set wins over its path, so paths matter just for handles
        // still empty when the field wakes.
        if (path.empty() || handle) {
            return;
        }
        SceneObject* found = sceneObject().find(path);
        Target* target = found != nullptr ? found->getComponent<Target>() : nullptr;
        if (target == nullptr) {
            // A wrong path is logged and leaves the handle empty; the field still takes text,
            // since refreshDisplay() checks both components before using them.
            Log::error(sceneObject().name() + ": no " + role + " at \"" + path +
                       "\" for the input field");
        }
        handle = target;
    };
    resolve(m_textPath, m_textComponent, "text");
    resolve(m_placeholderPath, m_placeholder, "placeholder graphic");
    m_caret = m_text.size();
    refreshDisplay();
}

Text* InputField::textComponent() const {
    return m_textComponent.get();
}

Graphic* InputField::placeholder() const {
    return m_placeholder.get();
}

void InputField::remapReferences(const CloneMap& map) {
    Selectable::remapReferences(map);
    // The copy constructor took these handles over unchanged, so they have to go through the clone
    // map to follow the copied objects.
    m_textComponent = map.remap(m_textComponent);
    m_placeholder = map.remap(m_placeholder);
}

// ---- text -----------------------------------------------------------------------------------

std::string InputField::filtered(std::string_view typed, size_t room) const {
    // Keeps the allowed characters of `typed`, at most `room` of them; rejected ones use up no
    // room. The result depends on the present text and caret: a minus passes only at the very
    // start, a point only if neither the text nor the kept part has one. Typing "-1.5.2" into an
    // empty decimal field keeps "-1.52".
    std::string kept;
    size_t count = 0;
    const bool hasPoint = m_text.find('.') != std::string::npos;
    bool pointSeen = hasPoint;
    for (size_t i = 0; i < typed.size() && count < room;) {
        const size_t end = utf8::next(typed, i);
        const std::string_view character = typed.substr(i, end - i);
        i = end;
        const unsigned char first = static_cast<unsigned char>(character[0]);
        // Control characters, line breaks among them, are dropped. Lead bytes of multi-byte
        // characters are 0x80 or more and pass, unless a numeric or alphanumeric type replaces
        // this answer below.
        bool allowed = first >= 0x20 && first != 0x7F;
        const bool digit = character.size() == 1 && std::isdigit(first);
        const bool atStart = m_caret == 0 && kept.empty();
        switch (m_contentType) {
            case ContentType::IntegerNumber:
                allowed = digit || (first == '-' && atStart);
                break;
            case ContentType::DecimalNumber:
                allowed = digit || (first == '-' && atStart) || (first == '.' && !pointSeen);
                pointSeen = pointSeen || first == '.';
                break;
            case ContentType::Alphanumeric:
                allowed = character.size() == 1 && std::isalnum(first);
                break;
            case ContentType::Standard:
            case ContentType::Password:
                break;
        }
        if (allowed) {
            kept += character;
            ++count;
        }
    }
    return kept;
}

void InputField::setText(std::string text) {
    const size_t limit = m_characterLimit > 0 ? static_cast<size_t>(m_characterLimit) : SIZE_MAX;
    const size_t caret = m_caret;
    // Filter against an empty field, so that a leading sign or a point counts as new.
    m_text.clear();
    m_caret = 0;
    m_text = filtered(text, limit);
    // An edit in progress continues at the end of the new text; otherwise the old caret is just
    // kept within its length. Listeners are told even if the text comes out the same.
    m_caret = m_focused ? m_text.size() : std::min(caret, m_text.size());
    changed();
}

void InputField::setCharacterLimit(int limit) {
    m_characterLimit = limit < 0 ? 0 : limit;
    // Zero and negative limits mean no limit. Listeners hear of a new limit only if it really
    // shortens the text.
    if (m_characterLimit > 0 && utf8::length(m_text) > static_cast<size_t>(m_characterLimit)) {
        m_text = std::string(utf8::prefix(m_text, static_cast<size_t>(m_characterLimit)));
        m_caret = std::min(m_caret, m_text.size());
        changed();
    }
}

void InputField::insert(std::string_view typed) {
    const size_t length = utf8::length(m_text);
    // Room is unsigned, so a full field is handled before the subtraction. With a limit of 5 and 3
    // characters present, 2 more fit.
    const size_t room =
        m_characterLimit > 0
            ? (length >= static_cast<size_t>(m_characterLimit) ? 0 : m_characterLimit - length)
            : SIZE_MAX;
    const std::string kept = filtered(typed, room);
    if (kept.empty()) {
        return;
    }
    m_text.insert(m_caret, kept);
    // Advances by bytes, not characters: an inserted "é" moves the caret by 2.
    m_caret += kept.size();
    changed();
}

void InputField::changed() {
    refreshDisplay();
    m_onValueChanged.emit(m_text);
}

void InputField::refreshDisplay() {
    Input* input = stageOf<Input>(host());
    const std::string composing =
        m_focused && input != nullptr ? input->composition() : std::string();
    std::string shown = m_text;
    if (m_contentType == ContentType::Password) {
        shown = std::string(utf8::length(m_text), '*');
    }
    // Stars take one byte each, so the caret must be recounted in characters. In "né" a caret at
    // byte 3 becomes 2; the byte offset would lie past the two stars.
    size_t caret = m_contentType == ContentType::Password
                       ? utf8::length(std::string_view(m_text).substr(0, m_caret))
                       : m_caret;
    // The input method's unfinished composition is put into the shown string only, with the caret
    // after it; m_text stays as it was until the characters are typed.
    shown.insert(std::min(caret, shown.size()), composing);
    caret += composing.size();
    if (Text* text = textComponent()) {
        text->setText(shown);
        bool caretVisible = false;
        if (m_focused && host() != nullptr) {
            // Blinking counts from m_focusTime, so resetting that time makes the caret visible at
            // once. At 0.3 seconds after it the caret shows, at 0.7 it is hidden, which is passed
            // on as -1.
            const double phase = std::fmod(host()->clock().realTime - m_focusTime, kBlinkPeriod);
            caretVisible = phase < kBlinkPeriod * 0.5;
        }
        text->setCaret(caretVisible ? static_cast<int>(caret) : -1);
    }
    if (Graphic* hint = placeholder()) {
        // Tests the shown string rather than m_text, so the placeholder already gives way to a
        // composition.
        hint->setEnabled(shown.empty());
    }
}

// ---- editing --------------------------------------------------------------------------------

void InputField::activate() {
    if (!isInteractable() || m_focused) {
        return;
    }
    // Selecting comes before text input is turned on: if it makes another field lose its
    // selection, that field's deactivate() turns text input off.
    if (!isSelected()) {
        select();
    }
    m_focused = true;
    m_caret = m_text.size();
    m_focusTime = clockOf(host()).realTime;
    m_activatedFrame = clockOf(host()).frameCount;
    if (Input* input = stageOf<Input>(host())) {
        input->setTextInputActive(true);
        const Rect area = RectLayout::objectRect(sceneObject());
        // UI y runs upward and pixel y downward, so the top left pixel comes from the rectangle's
        // upper edge, y plus height.
        const Vec2 topLeft =
            UiCollector::localToPixel(sceneObject(), {area.x, area.y + area.height});
        const Vec2 bottomRight =
            UiCollector::localToPixel(sceneObject(), {area.x + area.width, area.y});
        input->setTextInputArea(topLeft, bottomRight - topLeft);
    }
    refreshDisplay();
}

void InputField::deactivate() {
    // Makes repeated calls harmless: a field that ends by key and is then deselected or disabled
    // reports onEndEdit once.
    if (!m_focused) {
        return;
    }
    // Cleared before the redraw, which then leaves out both caret and composition.
    m_focused = false;
    if (Host* host = this->host()) {
        m_endedFrame = host->clock().frameCount;
        if (Input* input = host->stage<Input>()) {
            input->setTextInputActive(false);
        }
    }
    refreshDisplay();
    m_onEndEdit.emit(m_text);
}

void InputField::onPointerClick(PointerEventData& data) {
    if (data.button == 0) {
        activate();
    }
}

void InputField::onSubmit(BaseEventData& /*data*/) {
    // An OK key both ends an edit and submits the control; the edit it ended must not reopen.
    if (!m_focused && m_endedFrame != clockOf(host()).frameCount) {
        activate();
    }
}

void InputField::onDeselect(BaseEventData& data) {
    deactivate();
    Selectable::onDeselect(data);
}

void InputField::onDisable() {
    deactivate();
    Selectable::onDisable();
}

void InputField::onMove(AxisEventData& data) {
    // While editing, the arrows move the caret, not the focus.
    data.used = data.used || m_focused;
}

void InputField::onUpdateSelected(BaseEventData& /*data*/) {
    if (m_focused) {
        editWithKeys();
    }
}

void InputField::update() {
    Selectable::update();
    if (m_focused) {
        refreshDisplay();  // keeps the caret blinking and the composition shown
    }
}

void InputField::editWithKeys() {
    Input* input = stageOf<Input>(host());
    if (input == nullptr) {
        return;
    }
    // Back leaves the field and keeps what was typed. On a TV, Back is how a player puts the
    // on-screen keyboard away, often with the text complete; throwing the text away there
    // would lose a typed phone number without a word. The field keeps the focus, so a second
    // Back goes on to the page.
    if (EventDispatcher::cancelKeyDown(*input)) {
        deactivate();
        return;
    }
    // Typed text goes in before the editing keys are looked at, so a Backspace in the same frame
    // removes the newest character.
    if (!input->typedText().empty()) {
        insert(input->typedText());
    }
    bool moved = false;
    if (input->keyDown(KeyCode::Backspace) && m_caret > 0) {
        // Steps back to the start of the previous character, so a multi-byte one is erased whole
        // and the text stays valid UTF-8.
        const size_t start = utf8::previous(m_text, m_caret);
        m_text.erase(start, m_caret - start);
        m_caret = start;
        changed();
    }
    if (input->keyDown(KeyCode::Delete) && m_caret < m_text.size()) {
        m_text.erase(m_caret, utf8::next(m_text, m_caret) - m_caret);
        changed();
    }
    if (input->keyDown(KeyCode::LeftArrow)) {
        m_caret = utf8::previous(m_text, m_caret);
        moved = true;
    }
    if (input->keyDown(KeyCode::RightArrow)) {
        m_caret = utf8::next(m_text, m_caret);
        moved = true;
    }
    if (input->keyDown(KeyCode::Home)) {
        m_caret = 0;
        moved = true;
    }
    if (input->keyDown(KeyCode::End)) {
        m_caret = m_text.size();
        moved = true;
    }
    // Only caret keys need this redraw; insertions and deletions have already redrawn through
    // changed().
    if (moved) {
        m_focusTime = clockOf(host()).realTime;  // the caret shows at once where it went
        refreshDisplay();
    }
    // Every OK key but Space (which types) ends the edit and submits, so a remote or a pad
    // can leave the field; the OK that opened the field is not the one that closes it.
    const bool openedNow = m_activatedFrame == clockOf(host()).frameCount;
    if (!openedNow && EventDispatcher::confirmKeyDown(*input)) {
        // Ending first means onEndEdit listeners run before onSubmit ones. It also records this
        // frame, so that onSubmit() does not reopen the field for the same key press.
        deactivate();
        m_onSubmit.emit(m_text);
    }
}

}  // namespace engine
