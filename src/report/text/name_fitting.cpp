#include "report/text/name_fitting.h"

#include <set>
#include <string_view>

#include "common/utf8.h"
#include "report/text/display_width.h"

namespace tablegrowth {

std::vector<std::size_t> characterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    walkUtf8(
        text,
        [&](std::string_view bytes, char32_t) {
            starts.push_back(at);
            at += bytes.size();
        },
        [&](unsigned char) { starts.push_back(at++); });
    starts.push_back(text.size());
    return starts;
}

std::string lastCells(const std::string& line, std::size_t cells) {
    const std::vector<std::size_t> starts = characterStarts(line);
    if (starts.size() - 1 <= cells) return line;
    return line.substr(starts[starts.size() - 1 - cells]);
}

namespace {

// `text` in at most `width` cells: its start of `head` cells at most, "…", and its end in the
// cells left. Table names of one schema often share their start, and their ends tell them
// apart.
std::string middleShortened(const std::string& text, std::size_t width, std::size_t head) {
    if (displayWidth(text) <= width) return text;
    const std::vector<std::size_t> starts = characterStarts(text);
    const std::string_view all(text);
    std::size_t front = 0;  // characters kept at the start
    while (front + 1 < starts.size() && displayWidth(all.substr(0, starts[front + 1])) <= head)
        ++front;
    const std::size_t left = width - 1 - displayWidth(all.substr(0, starts[front]));
    std::size_t back = starts.size() - 1;  // where the kept end starts, as a character index
    while (back > front + 1 && displayWidth(all.substr(starts[back - 1])) <= left) --back;
    return text.substr(0, starts[front]) + "…" + text.substr(starts[back]);
}

}  // namespace

std::vector<std::string> fittedNames(const std::vector<std::string>& names, std::size_t width) {
    // The names that fit are theirs before any cut is made: a cut name never takes the text of
    // a table named so.
    std::set<std::string> taken;
    for (const std::string& name : names)
        if (displayWidth(name) <= width) taken.insert(name);
    std::vector<std::string> shown;
    const std::size_t half = width > 0 ? (width - 1) / 2 : 0;  // cells of the start kept
    for (const std::string& name : names) {
        if (displayWidth(name) <= width) {
            shown.push_back(name);
            continue;
        }
        std::string fitted = middleShortened(name, width, half);
        // Two names alike: the cut moves from the middle towards either end until it is the
        // name's own; where none is, the name is shown whole (wider than any cut one).
        for (std::size_t k = 1; taken.contains(fitted) && k < width; ++k) {
            for (const std::size_t head : {half + k, half >= k ? half - k : width}) {
                if (head + 2 > width) continue;
                fitted = middleShortened(name, width, head);
                if (!taken.contains(fitted)) break;
            }
        }
        if (taken.contains(fitted)) fitted = name;
        taken.insert(fitted);
        shown.push_back(std::move(fitted));
    }
    return shown;
}

}  // namespace tablegrowth
