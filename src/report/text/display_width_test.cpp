/*
 * Checks cell counts for ASCII, wide, combining and ill-formed input, and padding on either side.
 */
#include "report/text/display_width.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

TEST(DisplayWidth, CountsTerminalCells) {
    EXPECT_EQ(displayWidth("orders"), 6u);
    EXPECT_EQ(displayWidth("客户表"), 6u);
    EXPECT_EQ(displayWidth("e\xCC\x81"), 1u);  // e and a combining accent
    // A lone 0xFF byte is not UTF-8 and counts one cell.
    EXPECT_EQ(displayWidth("\xFF"), 1u);
    EXPECT_EQ(padded("客户", 6), "客户  ");
    EXPECT_EQ(padded("12", 5, true), "   12");
}

}  // namespace
}  // namespace tablegrowth
