#pragma once

// What the server's catalog (INFORMATION_SCHEMA) says of a schema's base tables as they are
// now: the census lists them to count them, the report to tell a dropped table from one a
// census missed and to show their sizes and key headroom.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "catalog/catalog_table.h"
#include "common/error.h"
#include "mysql/database.h"

namespace tablegrowth {

/// The columns of a row of listBaseTables, by position.
enum ListedColumn : std::size_t { kListedName, kListedComment, kListedSchema };

/// The base tables of `schema` (views left out), one row each with its name, comment and
/// schema, in the order the server gives them (none is asked for). The schema is bound as a
/// value. The result is read whole at once (Delivery::Stored): it may stay open while other
/// statements run on the handle. Fails as the handle does.
[[nodiscard]] std::expected<Rows, Error> listBaseTables(Database& database,
                                                        const std::string& schema);

/// The base tables of `schema` now, with their sizes and keys, where the login sees them all:
/// it does where a privilege that shows tables (REFERENCES is enough, and reads no row) covers
/// the whole schema, granted to it or to a role enabled in its session, on the schema, on a
/// pattern that matches it or on every schema (schema_grants.h). Nullopt where it does not:
/// the catalog then shows only the tables it holds a privilege on, and a table it does not
/// show may exist all the same. Only reads: its grants, the tables and the auto-increment
/// columns. Fails as the handle does.
[[nodiscard]] std::expected<std::optional<CatalogTables>, Error> currentBaseTables(
    Database& database, const std::string& schema);

}  // namespace tablegrowth
