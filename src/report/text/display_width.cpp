/*
 * Measures UTF-8 text in terminal cells with utf8proc and pads it to a column width. padded sizes
 * its blanks by displayWidth, so a wide character takes two cells of the width and a combining
 * mark none.
 */
#include "report/text/display_width.h"

#include <utf8proc.h>

namespace tablegrowth {

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t codepoint = 0;
        utf8proc_ssize_t length = utf8proc_iterate(bytes, left, &codepoint);
        // An ill-formed sequence gives a zero or negative length. That byte counts one cell and
        // the walk steps one byte, so bad input still moves the walk forward.
        if (length <= 0) {
            width += 1;
            length = 1;
        } else {
            width += static_cast<std::size_t>(utf8proc_charwidth(codepoint));
        }
        bytes += length;
        left -= length;
    }
    return width;
}

std::string padded(std::string_view text, std::size_t width, bool alignRight) {
    const std::size_t shown = displayWidth(text);
    // Blanks are added only while shown < width, so the subtraction cannot wrap. For example, "客户"
    // is 4 cells, so width 6 gives 2 blanks.
    const std::string blanks(shown < width ? width - shown : 0, ' ');
    std::string result;
    if (alignRight) result += blanks;
    result += text;
    if (!alignRight) result += blanks;
    return result;
}

}  // namespace tablegrowth
