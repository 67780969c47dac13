#include <string>

#include <gtest/gtest.h>

#include "engine/base/PrintableText.h"

namespace {

TEST(PrintableText, OutsideTextBecomesOnePrintableLine) {
    const struct {
        std::string text;
        std::string line;
    } cases[] = {
        {"plain words", "plain words"},
        {"新游戏 2048", "新游戏 2048"},  // valid UTF-8 stays readable
        {"row 1\nrow 2\r\n\trow 3", "row 1 row 2 row 3"},
        {"\x1b[2Jcleared\x07", "\\x1B[2Jcleared\\x07"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\xff\xfe broken", "\\xFF\\xFE broken"},
        {"\xe6\x96", "\\xE6\\x96"},           // a cut-off sequence
        {"\xc0\xaf", "\\xC0\\xAF"},           // an overlong slash
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},  // a UTF-16 surrogate
        {"\xc2\x9b"
         "31m",
         "\\xC2\\x9B31m"},       // a C1 control (CSI)
        {"a\\x41", "a\\\\x41"},  // an escape in the text itself stays visible
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::PrintableText::oneLine(c.text), c.line) << c.line;
    }
}

}  // namespace
