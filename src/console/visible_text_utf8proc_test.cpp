// visibleText's own UTF-8 reading and character table, held against utf8proc's (which the
// report uses for display widths): the census, built without utf8proc, shows names alike.

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <random>
#include <string>

#include "common/utf8.h"
#include "console/visible_text.h"

namespace tablegrowth {
namespace {

// Restates the escape rule from utf8proc's categories: the C0 controls and DEL, then any code
// point utf8proc files as control (Cc), format (Cf), line separator (Zl) or paragraph separator
// (Zp).
bool utf8procSaysActs(utf8proc_int32_t codepoint) {
    if (codepoint < 0x20 || codepoint == 0x7F) return true;
    switch (utf8proc_category(codepoint)) {
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP: return true;
        default: return false;
    }
}

TEST(VisibleTextAgainstUtf8proc, EveryCodePointIsShownOrEscapedAlike) {
    for (utf8proc_int32_t codepoint = 0; codepoint <= 0x10FFFF; ++codepoint) {
        // Surrogates are skipped because they are not characters and have no valid UTF-8 form to
        // hand to visibleText.
        if (codepoint >= 0xD800 && codepoint <= 0xDFFF) continue;
        utf8proc_uint8_t bytes[4];
        const auto length = utf8proc_encode_char(codepoint, bytes);
        const std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
        // A code point counts as escaped when the output differs from its own encoding at all.
        const bool escaped = visibleText(text) != text;
        // The backslash is escaped, doubled as in the back\\slash row of the table test, though no
        // category above covers it.
        const bool special = codepoint == '\\';
        ASSERT_EQ(escaped, special || utf8procSaysActs(codepoint)) << std::hex << codepoint;
    }
}

TEST(VisibleTextAgainstUtf8proc, BytesAreReadAsCharactersAlike) {
    // Random bytes, mostly from the ranges where UTF-8 goes wrong.
    std::mt19937 random(17);
    // Bytes at UTF-8's edges: the ASCII bounds, continuation bytes 0x80–0xBF, C0 and C1, which
    // only start overlong forms, E0, ED, F0 and F4, whose second byte has a narrowed range, and F5
    // to FF, which are never valid.
    const unsigned char interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                         0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4,
                                         0xF5, 0xFF};
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        // Texts of 1 to 5 bytes, so a four-byte character can be cut short or followed by stray
        // bytes.
        const int size = 1 + static_cast<int>(random() % 5);
        for (int i = 0; i < size; ++i)
            text += static_cast<char>(random() % 2 ? interesting[random() % sizeof interesting]
                                                   : random() % 256);
        char32_t codepoint = 0;
        const std::size_t ours = utf8Character(text, codepoint);
        utf8proc_int32_t theirs = 0;
        const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                             static_cast<utf8proc_ssize_t>(text.size()), &theirs);
        // utf8proc_iterate returns a negative code for invalid input, and utf8Character must then
        // read 0 bytes, so errors are mapped to 0 before the lengths are compared.
        ASSERT_EQ(static_cast<long>(ours), length < 0 ? 0L : static_cast<long>(length));
        // The code points are compared only when a character was read.
        if (ours > 0) {
            ASSERT_EQ(static_cast<utf8proc_int32_t>(codepoint), theirs);
        }
    }
}

}  // namespace
}  // namespace tablegrowth
