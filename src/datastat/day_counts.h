#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tablegrowth {

/// Table name to the row count recorded under one day key (the census's yesterday's counts),
/// packed for big schemas:
/// the names in one buffer and one small entry a name (about 16 bytes beside the name itself).
/// Filled with add() in the order the server returns the rows, then sealed once; a later row
/// for a name replaces an earlier one.
class DayCounts {
public:
    DayCounts() = default;
    /// The counts of `entries`, in that order, sealed (for tests and small fixed maps).
    DayCounts(std::initializer_list<std::pair<std::string_view, std::int64_t>> entries);

    /// Adds the row for `name`. Only before seal().
    void add(std::string_view name, std::int64_t count);

    /// Orders the names byte by byte and keeps the last row of each. Call once, after the
    /// last add().
    void seal();

    /// The count for `name`; nullopt when yesterday has none. Only after seal().
    std::optional<std::int64_t> find(std::string_view name) const;

    /// Calls `visit(name, count)` for each name in byte order. Only after seal().
    template <typename Visit>
    void forEach(Visit visit) const {
        for (const Entry& entry : entries_) visit(nameOf(entry), entry.count);
    }

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
        std::int64_t count;
    };
    std::string_view nameOf(const Entry& entry) const {
        return std::string_view(names_).substr(entry.offset, entry.length);
    }
    std::string names_;
    std::vector<Entry> entries_;
};

}  // namespace tablegrowth
