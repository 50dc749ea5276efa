/*
 * Checks quoting of a plain name, an inner backtick, a name made only of backticks, and non-ASCII
 * text kept byte for byte.
 */
#include "mysql/identifier.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

TEST(QuotedIdentifier, BackticksAroundAndDoubledWithin) {
    EXPECT_EQ(quotedIdentifier("items"), "`items`");
    EXPECT_EQ(quotedIdentifier("we`ird"), "`we``ird`");
    EXPECT_EQ(quotedIdentifier("``"), "``````");
    EXPECT_EQ(quotedIdentifier("数据 表"), "`数据 表`");
}

}  // namespace
}  // namespace tablegrowth
