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

// What a reader tells a shown name by: its characters, wherever the cut stands.
// "aaaaaaaaaa…aaaaaaaaaa" and "aaaaaaaaaaa…aaaaaaaaa" read alike.
std::string readAs(std::string_view shown) {
    std::string kept;
    for (std::size_t at = 0; at < shown.size();) {
        const std::size_t cut = shown.find("…", at);
        kept += shown.substr(at, cut == std::string_view::npos ? cut : cut - at);
        if (cut == std::string_view::npos) break;
        at = cut + std::string_view("…").size();
    }
    return kept;
}

}  // namespace

std::vector<std::string> fittedNames(const std::vector<std::string>& names, std::size_t width) {
    // The names that fit are theirs before any cut is made: a cut name never takes the text of
    // a table named so.
    std::set<std::string> taken;  // as each shown name reads
    for (const std::string& name : names)
        if (displayWidth(name) <= width) taken.insert(readAs(name));
    std::vector<std::string> shown;
    const std::size_t half = width > 0 ? (width - 1) / 2 : 0;  // cells of the start kept
    for (const std::string& name : names) {
        if (displayWidth(name) <= width) {
            shown.push_back(name);
            continue;
        }
        std::string fitted = middleShortened(name, width, half);
        // Two names alike: the cut moves from the middle towards either end until what is
        // left reads as the name's own; where nothing does, the name is shown whole (wider
        // than any cut one).
        const auto alike = [&] { return taken.contains(readAs(fitted)); };
        for (std::size_t k = 1; alike() && k < width; ++k) {
            for (const std::size_t head : {half + k, half >= k ? half - k : width}) {
                if (head + 2 > width) continue;
                fitted = middleShortened(name, width, head);
                if (!alike()) break;
            }
        }
        if (alike()) fitted = name;
        taken.insert(readAs(fitted));
        shown.push_back(std::move(fitted));
    }
    return shown;
}

}  // namespace tablegrowth
