#pragma once

// What the server's catalog says of a base table now, as plain records the report keeps.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tablegrowth {

/// A table's auto-increment column and how far it has counted.
struct AutoIncrementKey {
    std::string column;
    std::string type;         ///< as the catalog names it: "int(11)", "bigint(20) unsigned"
    std::uint64_t next = 0;   ///< the value the next row would take (TABLES.AUTO_INCREMENT)
    std::uint64_t maximum = 0;  ///< the largest value its type holds
};

/// What the catalog says of one base table now. Sizes are the server's own figures (for
/// InnoDB, estimates from its statistics), in bytes.
struct CatalogTable {
    std::int64_t dataBytes = 0;
    std::int64_t indexBytes = 0;
    /// Its auto-increment column, where it has one of an integer type and the server tells
    /// the next value.
    std::optional<AutoIncrementKey> key;
};

/// A schema's base tables by name.
using CatalogTables = std::map<std::string, CatalogTable>;

}  // namespace tablegrowth
