/*
 * Edits a text field through simulated clicks, keys, typed text and input-method composition, and
 * checks the stored text, the text on display and the events sent. Field builds the control and
 * collects its events in lists; type() and press() send one piece of input and run a frame so that
 * it takes effect. Editing has to be started first, by a click, a submit key or activate(),
 * because a field that is merely selected does not take typing. The stored and displayed text are
 * checked separately since they differ during composition and for passwords.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestScene.h"

namespace {

using engine::InputField;
using engine::KeyCode;
using ui_test::UiTestScene;

// A field with a shown text and a placeholder, as a page template lays one out.
struct Field {
    // The callbacks keep `this`, so a Field has to stay where it was built.
    explicit Field(UiTestScene& ui) {
        engine::Image& back = ui.box(ui.canvasObject, "Phone", {400, 60}, {0, 0}, {1, 1, 1, 1});
        field = &back.sceneObject().addComponent<InputField>();
        text = &ui.place(back.sceneObject(), "Text", {380, 60}).addComponent<engine::Text>();
        hint = &ui.place(back.sceneObject(), "Placeholder", {380, 60}).addComponent<engine::Text>();
        hint->setText("请输入手机号");
        field->setTextComponent(text);
        field->setPlaceholder(hint);
        changes = field->onValueChanged().connect(
            [this](const std::string& value) { changed.push_back(value); });
        ends = field->onEndEdit().connect(
            [this](const std::string& value) { ended.push_back(value); });
        submits = field->onSubmitText().connect(
            [this](const std::string& value) { submitted.push_back(value); });
    }
    InputField* field = nullptr;
    engine::Text* text = nullptr;
    engine::Text* hint = nullptr;
    std::vector<std::string> changed, ended, submitted;
    // Declared after the lists they feed, so they are destroyed before them.
    engine::Connection changes, ends, submits;
};

void type(UiTestScene& ui, const std::string& utf8) {
    ui.input().typeText(utf8);
    ui.test.frames(1);
}

void press(UiTestScene& ui, KeyCode key) {
    ui.input().pressKey(key);
    ui.test.frames(1);
}

TEST(InputFieldTest, ClickingStartsEditingAndTypedTextGoesInAtTheCaret) {
    UiTestScene ui;
    Field f(ui);
    ui.test.frames(1);
    EXPECT_TRUE(f.hint->enabled());
    ASSERT_TRUE(ui.input().click("Canvas/Phone").ok());
    ui.test.frames(1);
    ASSERT_TRUE(f.field->isFocused());
    EXPECT_TRUE(ui.input().textInputActive());

    // The caret ends at 5, and two steps left put it at 3, between 138 and 00. The 9 goes in
    // there; Backspace then removes it again and Delete takes the 0 to the right, leaving 1380.
    type(ui, "13800");
    press(ui, KeyCode::LeftArrow);
    press(ui, KeyCode::LeftArrow);
    type(ui, "9");
    EXPECT_EQ(f.field->text(), "138900");
    EXPECT_FALSE(f.hint->enabled());
    EXPECT_EQ(f.text->text(), "138900");
    press(ui, KeyCode::Backspace);
    press(ui, KeyCode::Delete);
    EXPECT_EQ(f.field->text(), "1380");
    press(ui, KeyCode::Home);
    type(ui, "+");
    EXPECT_EQ(f.field->text(), "+1380");
    // The arrows moved the caret, not the focus.
    EXPECT_EQ(ui.dispatcher->selected(), &f.field->sceneObject());

    press(ui, KeyCode::Return);
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_FALSE(ui.input().textInputActive());
    EXPECT_EQ(f.ended, std::vector<std::string>{"+1380"});
    EXPECT_EQ(f.submitted, std::vector<std::string>{"+1380"});
    // A caret of -1 means that none is shown once editing has ended.
    EXPECT_EQ(f.text->caret(), -1);
    // Return both ended the edit and is a submit key: the field stays closed.
    ui.test.frames(2);
    EXPECT_FALSE(f.field->isFocused());
}

TEST(InputFieldTest, ChineseTextCountsCharactersAndDeletesThemWhole) {
    UiTestScene ui;
    Field f(ui);
    f.field->setCharacterLimit(4);
    ui.test.frames(1);
    f.field->activate();
    // Six characters are typed against a limit of four: the first four are kept and the rest
    // dropped, not the whole input refused. Each takes three bytes in UTF-8, so counting bytes
    // would already stop after one.
    type(ui, "玩家一号选手");
    EXPECT_EQ(f.field->text(), "玩家一号");
    press(ui, KeyCode::Backspace);
    EXPECT_EQ(f.field->text(), "玩家一");
    // One typed string gives one change event, not one per character. The extra parentheses keep
    // the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(f.changed, (std::vector<std::string>{"玩家一号", "玩家一"}));
}

TEST(InputFieldTest, CompositionShowsAtTheCaretUntilTheInputMethodTypesIt) {
    UiTestScene ui;
    Field f(ui);
    ui.test.frames(1);
    f.field->activate();
    type(ui, "名字");
    // The composition is only displayed, after the two characters before the caret, and stays out
    // of the stored text.
    ui.input().setComposition("xiao");
    ui.test.frames(1);
    EXPECT_EQ(f.field->text(), "名字");
    EXPECT_EQ(f.text->text(), "名字xiao");
    // Typing the result also removes the unfinished "xiao" from the display, without a separate
    // call to clear it.
    type(ui, "小");
    EXPECT_EQ(f.field->text(), "名字小");
    EXPECT_EQ(f.text->text(), "名字小");
}

// A remote has OK and Back but no Return: its OK keys end an edit as Return does, Space
// types, and Back leaves the field with what was typed.
TEST(InputFieldTest, KeysOfARemoteAndAPadEndAnEditKeepingTheText) {
    struct Case {
        const char* name;
        int key;
        const char* typedWithIt;
        bool editing;
        const char* text;
        bool submitted;
    };
    const Case cases[] = {
        {"Return", static_cast<int>(KeyCode::Return), "", false, "older", true},
        {"keypad Enter", static_cast<int>(KeyCode::KeypadEnter), "", false, "older", true},
        {"remote centre key", static_cast<int>(KeyCode::RemoteSelect), "", false, "older", true},
        {"pad first button", static_cast<int>(KeyCode::JoystickButton0), "", false, "older", true},
        {"Space", static_cast<int>(KeyCode::Space), " ", true, "older ", false},
        {"Escape or Back", static_cast<int>(KeyCode::Escape), "", false, "older", false},
        {"pad second button", static_cast<int>(KeyCode::JoystickButton1), "", false, "older",
         false},
    };
    for (const Case& c : cases) {
        UiTestScene ui;
        Field f(ui);
        f.field->setText("old");
        ui.dispatcher->setSelected(&f.field->sceneObject());
        // Opening the field puts the caret behind the existing text, so "er" turns "old" into
        // "older".
        press(ui, KeyCode::RemoteSelect);
        ASSERT_TRUE(f.field->isFocused()) << "the remote's OK opens the field";
        type(ui, "er");
        // The key and the character it produces are sent before the same frame, so the field sees
        // them together. Space brings " " along and is typed; the other keys bring nothing.
        ui.input().pressKey(c.key);
        type(ui, c.typedWithIt);
        ui.test.frames(2);
        EXPECT_EQ(f.field->isFocused(), c.editing) << c.name;
        EXPECT_EQ(f.field->text(), c.text) << c.name;
        EXPECT_EQ(f.text->text(), c.text) << c.name;
        // Leaving with Escape or the second pad button still reports the end of the edit with the
        // typed text; it is the submit event that they leave out.
        EXPECT_EQ(f.ended,
                  c.editing ? std::vector<std::string>{} : std::vector<std::string>{c.text})
            << c.name;
        EXPECT_EQ(f.submitted,
                  c.submitted ? std::vector<std::string>{c.text} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(ui.dispatcher->selected(), &f.field->sceneObject())
            << c.name << ": the field keeps the focus";
    }
}

// Unwanted characters are dropped one at a time and the rest goes in. For "-12a3-4.5" as an
// integer the leading minus stays, while the letter, the later minus and the dot go, giving
// -12345. A decimal keeps its first dot, so "1.2.3x" becomes 1.23. A password is stored as typed
// and shown as one star per character.
TEST(InputFieldTest, ContentTypeKeepsOnlyItsCharacters) {
    struct Case {
        InputField::ContentType type;
        const char* typed;
        const char* kept;
        const char* shown;
    };
    const Case cases[] = {
        {InputField::ContentType::Standard, "a1-.中\t", "a1-.中", "a1-.中"},
        {InputField::ContentType::IntegerNumber, "-12a3-4.5", "-12345", "-12345"},
        {InputField::ContentType::DecimalNumber, "1.2.3x", "1.23", "1.23"},
        {InputField::ContentType::Alphanumeric, "ab_1 中2", "ab12", "ab12"},
        {InputField::ContentType::Password, "s3cr3t", "s3cr3t", "******"},
    };
    for (const Case& c : cases) {
        UiTestScene ui;
        Field f(ui);
        f.field->setContentType(c.type);
        ui.test.frames(1);
        f.field->activate();
        type(ui, c.typed);
        EXPECT_EQ(f.field->text(), c.kept) << c.typed;
        EXPECT_EQ(f.text->text(), c.shown) << c.typed;
    }
}

TEST(InputFieldTest, NotEditingTheFieldIgnoresTyping) {
    UiTestScene ui;
    Field f(ui);
    ui.test.frames(1);
    type(ui, "abc");
    EXPECT_EQ(f.field->text(), "");
    // The submit key on the focused field opens it for editing.
    ui.dispatcher->setSelected(&f.field->sceneObject());
    press(ui, KeyCode::Return);
    EXPECT_TRUE(f.field->isFocused());
    // Focus moving away ends the edit.
    ui.dispatcher->setSelected(nullptr);
    // Checked without running a frame, since losing the selection ends the edit at once. The end
    // is reported even though nothing was typed.
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_EQ(f.ended.size(), 1u);
}

}  // namespace
