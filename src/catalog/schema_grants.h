#pragma once

// Whether a login sees every table of a schema in the catalog: the server shows a login the
// tables it holds some privilege on, and all of them where a privilege that shows tables covers
// the whole schema.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "mysql/database.h"

namespace tablegrowth {

/// Whether the grants `lines` (as SHOW GRANTS writes them, MariaDB's or MySQL 8's: "GRANT
/// SELECT, INSERT ON `app\_%`.* TO `u`@`%`") give a privilege that shows tables on all of
/// `schema`: globally (ON *.*), or on a schema name or pattern that covers it as the server
/// matches one ("_" and "%" wildcards, "\" escapes). The privileges that show tables are the
/// table privileges (SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, REFERENCES, INDEX, ALTER,
/// CREATE VIEW, SHOW VIEW, TRIGGER, DELETE HISTORY, ALL PRIVILEGES); PROCESS, RELOAD,
/// REPLICATION CLIENT and their kin show none. A grant on single tables covers only those.
bool grantsShowWholeSchema(const std::vector<std::string>& lines, std::string_view schema);

/// The grants of the login and of the roles enabled in its session, as SHOW GRANTS writes them:
/// on MariaDB its own SHOW GRANTS, which holds the enabled role's; on MySQL 8, SHOW GRANTS FOR
/// CURRENT_USER() USING each enabled role. Only reads. Fails as the handle does.
[[nodiscard]] std::expected<std::vector<std::string>, Error> sessionGrants(Database& database);

}  // namespace tablegrowth
