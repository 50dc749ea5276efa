#include "common/one_line_text.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

TEST(OneLineText, EscapesControlsAndLeavesTheRestAsStored) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"orders", "orders"},
        {"客户表 café 😀", "客户表 café 😀"},
        {"evil\nline|x", "evil\\nline|x"},  // would start a line of its own
        {"back\rover", "back\\rover"},      // would rewind the line
        {"tab\tnul\x01" "del\x7f", "tab\\tnul\\x01del\\x7f"},
        {"\x1b[2Jwiped", "\\x1b[2Jwiped"},
        {"\xc2\x85next", "\\u0085next"},  // C1: next line
        {"evil\xe2\x80\xae" "txt", "evil\xe2\x80\xae" "txt"},  // no control: as stored
        {"bad\xff\xfe", "bad\xff\xfe"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) EXPECT_EQ(oneLineText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace tablegrowth
