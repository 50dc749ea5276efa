/*
 * Stores names in one shared buffer. add appends each name there with an entry of offset, length
 * and count. seal sorts the entries by name, keeps only the last of each run of equal names and
 * trims spare capacity. find then binary-searches the sorted entries.
 */
#include "datastat/day_counts.h"

#include <algorithm>

namespace tablegrowth {

DayCounts::DayCounts(std::initializer_list<std::pair<std::string_view, std::int64_t>> entries) {
    for (const auto& [name, count] : entries) add(name, count);
    seal();
}

void DayCounts::add(std::string_view name, std::int64_t count) {
    entries_.push_back({static_cast<std::uint32_t>(names_.size()),
                        static_cast<std::uint32_t>(name.size()), count});
    names_.append(name);
}

void DayCounts::seal() {
    // A stable sort keeps the rows of one name in the server's order: the last is the one kept.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [this](const Entry& a, const Entry& b) { return nameOf(a) < nameOf(b); });
    // An entry is kept only when the next one has another name, so the last of each run survives.
    // For example, orders 1 and orders 3, kept in that order by the stable sort, leave orders 3.
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i + 1 < entries_.size() && nameOf(entries_[i]) == nameOf(entries_[i + 1])) continue;
        entries_[kept++] = entries_[i];
    }
    entries_.resize(kept);
    entries_.shrink_to_fit();
    names_.shrink_to_fit();
}

std::optional<std::int64_t> DayCounts::find(std::string_view name) const {
    const auto found = std::lower_bound(
        entries_.begin(), entries_.end(), name,
        [this](const Entry& entry, std::string_view wanted) { return nameOf(entry) < wanted; });
    if (found == entries_.end() || nameOf(*found) != name) return std::nullopt;
    return found->count;
}

}  // namespace tablegrowth
