#include "catalog/base_tables.h"

namespace tablegrowth {

namespace {

constexpr std::string_view kListBaseTables =
    "SELECT TABLE_NAME, TABLE_COMMENT, TABLE_SCHEMA FROM INFORMATION_SCHEMA.TABLES "
    "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE'";

// The catalog shows a login the tables it holds some privilege on. A privilege on the schema
// or on every schema covers them all. The privilege views list every account's grants to an
// account that may read the grant tables, so the login's own are picked by its grantee text
// ('user'@'host', as CURRENT_USER() names it). Grants through a role or a schema pattern are
// not seen here: the catalog is then not taken as complete.
constexpr std::string_view kSeesWholeSchema =
    "SELECT (SELECT COUNT(*) FROM INFORMATION_SCHEMA.SCHEMA_PRIVILEGES "
    "WHERE TABLE_SCHEMA = ? AND GRANTEE = `me`.`grantee`) + "
    "(SELECT COUNT(*) FROM INFORMATION_SCHEMA.USER_PRIVILEGES "
    "WHERE PRIVILEGE_TYPE <> 'USAGE' AND GRANTEE = `me`.`grantee`) "
    "FROM (SELECT CONCAT('''', LEFT(CURRENT_USER(), CHAR_LENGTH(CURRENT_USER()) - "
    "CHAR_LENGTH(SUBSTRING_INDEX(CURRENT_USER(), '@', -1)) - 1), '''@''', "
    "SUBSTRING_INDEX(CURRENT_USER(), '@', -1), '''') AS `grantee`) AS `me`";

}  // namespace

std::expected<Rows, Error> listBaseTables(Database& database, const std::string& schema) {
    return database.query(kListBaseTables, {schema}, Delivery::Stored);
}

std::expected<std::optional<std::set<std::string>>, Error> currentBaseTables(
    Database& database, const std::string& schema) {
    auto privileges = database.query(kSeesWholeSchema, {schema});
    if (!privileges) return std::unexpected(privileges.error());
    auto found = privileges->next();
    if (!found) return std::unexpected(found.error());
    if (!*found) return std::nullopt;
    auto count = privileges->integer(0);
    if (!count) return std::unexpected(count.error());
    privileges->close();
    if (*count == 0) return std::nullopt;

    auto listing = listBaseTables(database, schema);
    if (!listing) return std::unexpected(listing.error());
    std::set<std::string> names;
    for (;;) {
        auto more = listing->next();
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        auto name = listing->text(kListedName);
        if (!name) return std::unexpected(name.error());
        names.insert(std::move(*name));
    }
    return names;
}

}  // namespace tablegrowth
