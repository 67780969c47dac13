#pragma once

#include <memory>
#include <string>

#include "engine/base/Signal.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

/// A one-line text entry. A click or a submit key starts editing: the platform's text
/// input (with its input method) turns on, typed text goes in at the caret, and the input
/// method's composition shows at the caret until it is typed. Backspace, Delete, the arrows,
/// Home and End edit as usual; the submit keys that type nothing (Return, Enter, a remote's
/// OK, a pad's first button) end editing and submit; Space types a space; Escape or Back (or
/// a pad's second button) ends editing and keeps the typed text without submitting it. The
/// shown text lives in a Text child; a placeholder graphic shows while the field is empty.
class InputField : public Cloneable<InputField, Selectable>,
                   public PointerClickHandler,
                   public SubmitHandler,
                   public UpdateSelectedHandler,
                   public MoveHandler {
public:
    /// Which characters the field takes.
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password };

    InputField() = default;
    /// A copy keeps the settings and text; listeners stay with the original.
    InputField(const InputField& other);

    /// The entered text, UTF-8.
    const std::string& text() const { return m_text; }
    /// Replaces the text (filtered and cut to the limit) and tells the listeners.
    void setText(std::string text);
    /// Characters allowed (0: no limit); a longer text is cut.
    int characterLimit() const { return m_characterLimit; }
    void setCharacterLimit(int limit);
    /// Which characters the field takes.
    ContentType contentType() const { return m_contentType; }
    void setContentType(ContentType type) { m_contentType = type; }

    /// The text control that shows the entry (setTextComponentPath: by child path).
    Text* textComponent() const;
    void setTextComponent(Weak<Text> text) { m_textComponent = text; }
    void setTextComponentPath(std::string path) { m_textPath = std::move(path); }
    /// The graphic shown while the field is empty (setPlaceholderPath: by child path).
    Graphic* placeholder() const;
    void setPlaceholder(Weak<Graphic> placeholder) { m_placeholder = placeholder; }
    void setPlaceholderPath(std::string path) { m_placeholderPath = std::move(path); }

    /// Whether the field is being edited.
    bool isFocused() const { return m_focused; }
    /// Starts editing (selecting the field).
    void activate();
    /// Ends editing, telling onEndEdit.
    void deactivate();
    /// The caret as a byte offset into the text.
    size_t caretPosition() const { return m_caret; }

    /// The text after every change.
    Signal<const std::string&>& onValueChanged() { return m_onValueChanged; }
    /// The text when editing ends.
    Signal<const std::string&>& onEndEdit() { return m_onEndEdit; }
    /// The text when an OK key (not Back) ends editing.
    Signal<const std::string&>& onSubmitText() { return m_onSubmit; }

    void onPointerClick(PointerEventData& data) override;
    void onSubmit(BaseEventData& data) override;
    void onUpdateSelected(BaseEventData& data) override;
    void onDeselect(BaseEventData& data) override;
    void onMove(AxisEventData& data) override;
    void remapReferences(const CloneMap& map) override;

protected:
    void awake() override;
    void onDisable() override;
    void update() override;

private:
    std::string filtered(std::string_view typed, size_t room) const;
    void insert(std::string_view typed);
    void editWithKeys();
    void refreshDisplay();
    void changed();

    std::string m_text;
    size_t m_caret = 0;
    int m_characterLimit = 0;
    ContentType m_contentType = ContentType::Standard;
    Weak<Text> m_textComponent;
    std::string m_textPath;
    Weak<Graphic> m_placeholder;
    std::string m_placeholderPath;
    bool m_focused = false;
    double m_focusTime = 0;
    uint64_t m_endedFrame = 0;
    uint64_t m_activatedFrame = 0;
    Signal<const std::string&> m_onValueChanged;
    Signal<const std::string&> m_onEndEdit;
    Signal<const std::string&> m_onSubmit;
};

}  // namespace engine
