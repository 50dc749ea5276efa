/*
 * Checks the console line of one counted table, with a non-ASCII name and a zero count.
 */
#include "census/census.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

TEST(Census, TableLineShowsTheCountTwice) {
    EXPECT_EQ(tableLine("240624", "items", 12), "240624-items : [12] \t:12\n");
    EXPECT_EQ(tableLine("090105", "数据", 0), "090105-数据 : [0] \t:0\n");
}

}  // namespace
}  // namespace tablegrowth
