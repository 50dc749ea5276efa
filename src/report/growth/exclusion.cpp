/*
 * Matches table names against shell-style patterns and takes the matching tables out of a growth
 * summary. matchesPattern walks the pattern recursively, one token at a time, and hands bracket
 * sets to inSet; leaveOut applies every pattern to the ranked tables, the never-recorded names and
 * the datastat table, and counts each removal. The totals and day totals are left as they were.
 */
#include "report/growth/exclusion.h"

#include <algorithm>

namespace tablegrowth {

namespace {

// Whether `c` is in the set that `set` opens ("[" already passed); `length` receives the
// set's length up to and including its "]", 0 where it is not closed.
bool inSet(std::string_view set, char c, std::size_t& length) {
    std::size_t at = 0;
    const bool negated = at < set.size() && (set[at] == '!' || set[at] == '^');
    if (negated) ++at;
    bool found = false;
    bool first = true;
    // The first member, after any negation, is taken as is even when it is "]", so "[]a]" matches
    // "]" or "a".
    for (; at < set.size() && (first || set[at] != ']'); first = false) {
        char low = set[at++];
        char high = low;
        // A "-" right before "]" is a member, not a range: "[a-]" holds "a" and "-".
        if (at + 1 < set.size() && set[at] == '-' && set[at + 1] != ']') {
            high = set[at + 1];
            at += 2;
        }
        if (static_cast<unsigned char>(c) >= static_cast<unsigned char>(low) &&
            static_cast<unsigned char>(c) <= static_cast<unsigned char>(high))
            found = true;
    }
    // For the set "0-9]" the loop stops at 3, so length is 4 and the caller skips all five
    // characters of "[0-9]".
    length = at < set.size() ? at + 1 : 0;
    return found != negated;
}

}  // namespace

bool matchesPattern(std::string_view pattern, std::string_view name) {
    // An empty pattern matches only an empty name.
    if (pattern.empty()) return name.empty();
    switch (pattern[0]) {
        case '*':
            // Tries every split, from an empty run up to the whole rest of the name.
            for (std::size_t skip = 0; skip <= name.size(); ++skip)
                if (matchesPattern(pattern.substr(1), name.substr(skip))) return true;
            return false;
        case '?':
            return !name.empty() && matchesPattern(pattern.substr(1), name.substr(1));
        case '[': {
            std::size_t length = 0;
            if (name.empty()) return false;
            const bool in = inSet(pattern.substr(1), name[0], length);
            if (length == 0)  // no closing "]": the "[" is itself
                return name[0] == '[' && matchesPattern(pattern.substr(1), name.substr(1));
            return in && matchesPattern(pattern.substr(1 + length), name.substr(1));
        }
        case '\\':
            // A trailing backslash has nothing to escape, so it falls through and matches itself.
            if (pattern.size() > 1)
                return !name.empty() && name[0] == pattern[1] &&
                       matchesPattern(pattern.substr(2), name.substr(1));
            [[fallthrough]];
        default:
            return !name.empty() && name[0] == pattern[0] &&
                   matchesPattern(pattern.substr(1), name.substr(1));
    }
}

std::size_t leaveOut(GrowthSummary& summary, const std::vector<std::string>& patterns) {
    if (patterns.empty()) return 0;
    const auto excluded = [&](const std::string& name) {
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const std::string& pattern) { return matchesPattern(pattern, name); });
    };
    std::size_t left = 0;
    const auto before = summary.tables.size();
    std::erase_if(summary.tables, [&](const TableGrowth& table) { return excluded(table.name); });
    left += before - summary.tables.size();
    const auto never = summary.neverRecorded.size();
    std::erase_if(summary.neverRecorded, excluded);
    left += never - summary.neverRecorded.size();
    // The datastat table is held apart from the ranked tables, so it is checked on its own and
    // counts as one table left out.
    if (summary.recordTable && excluded(summary.recordTable->name)) {
        summary.recordTable.reset();
        ++left;
    }
    return left;
}

}  // namespace tablegrowth
