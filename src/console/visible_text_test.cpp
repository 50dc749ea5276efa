/*
 * Checks visibleText against a table of inputs. Ordinary text, CJK and emoji included, passes
 * through unchanged, while terminal controls, line breaks, C1 and invisible format characters,
 * invalid bytes and the backslash itself come out as escapes.
 */
#include "console/visible_text.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

TEST(VisibleText, WritesWhatWouldActAsVisibleEscapes) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"orders", "orders"},
        {"客户表 café 😀", "客户表 café 😀"},
        {"\x1b]0;owned\a", "\\x1b]0;owned\\x07"},  // retitles a terminal
        {"\x1b[2Jwiped", "\\x1b[2Jwiped"},         // clears the screen
        {"two\nlines\r\tand\x7f", "two\\nlines\\r\\tand\\x7f"},
        {"\xc2\x9b"
         "31m",
         "\\u009b31m"},  // C1 control sequence introducer
        {"evil\xe2\x80\xae"
         "txt.exe",
         "evil\\u202etxt.exe"},  // right-to-left override
        {"ord\xe2\x80\x8b"
         "ers",
         "ord\\u200bers"},                          // zero-width space
        {"tag\xf3\xa0\x80\x81", "tag\\U000e0001"},  // language tag
        {"bad\xff\xfe", "bad\\xff\\xfe"},
        {"back\\slash", "back\\\\slash"},
    };
    // The expected text is streamed with each failure, so a failing row names itself.
    for (const auto& c : cases) EXPECT_EQ(visibleText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace tablegrowth
