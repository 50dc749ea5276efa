/*
 * Tests storableComment: its cut to 64 characters, its replacement of characters outside the Basic
 * Multilingual Plane by "?", and its counting of each invalid byte as one "?".
 */
#include "datastat/growth_table.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

TEST(StorableComment, KeepsSixtyFourCharactersTheTableCanHold) {
    const std::string sixtyFour(64, 'c');
    std::string chinese64;
    // Sixty-four copies of a three-byte character make 192 bytes, so a cut by bytes instead of
    // characters would keep far fewer than 64.
    for (int i = 0; i < 64; ++i) chinese64 += "表";
    const struct {
        const char* name;
        std::string comment;
        std::string stored;
    } cases[] = {
        {"empty", "", ""},
        {"short", "订单表 orders", "订单表 orders"},
        {"exactly 64", sixtyFour, sixtyFour},
        {"longer ASCII is cut", sixtyFour + "more", sixtyFour},
        {"cut by characters, not bytes", chinese64 + "尾", chinese64},
        {"outside the BMP becomes ?", "a😀b𝄞", "a?b?"},
        {"a character outside the BMP counts as one", std::string(63, 'x') + "😀😀",
         std::string(63, 'x') + "?"},
        {"invalid bytes become ?",
         "a\xFF"
         "b\xE4\xB8",
         "a?b??"},
        {"a surrogate or an overlong form is no UTF-8 either",
         "a\xED\xA0\x80"
         "b\xC0\xAF",
         "a???b??"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storableComment(c.comment), c.stored) << c.name;
    }
}

}  // namespace
}  // namespace tablegrowth
