/*
 * Checks grantsShowWholeSchema on one grant line at a time, in the forms each server writes, then
 * on a list of two lines and on an empty list.
 */
#include "catalog/schema_grants.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

TEST(SchemaGrants, APrivilegeThatShowsTablesOnTheSchemaAPatternOrEverySchemaSeesItAll) {
    // Traced: `app\_%` against appXone fails at the escaped underscore, which must equal X. The
    // column grant and the one-table grant fail because their target does not end in .*, and the
    // role grant has no ON and is skipped.
    const struct {
        const char* grant;
        const char* schema;
        bool sees;
    } cases[] = {
        // MariaDB's forms.
        {"GRANT SELECT ON `shop`.* TO `u`@`%`", "shop", true},
        {"GRANT SELECT ON `shop`.* TO `u`@`%`", "shop2", false},
        {"GRANT REFERENCES ON `shop`.* TO `u`@`%`", "shop", true},
        {"GRANT SELECT ON `app\\_%`.* TO `u`@`%`", "app_one", true},
        {"GRANT SELECT ON `app\\_%`.* TO `u`@`%`", "appXone", false},  // "\_" is "_" itself
        {"GRANT SELECT ON `app_%`.* TO `u`@`%`", "appXone", true},     // "_" is any one
        {"GRANT SELECT ON `a``b`.* TO `u`@`%`", "a`b", true},
        {"GRANT ALL PRIVILEGES ON *.* TO `u`@`%` WITH GRANT OPTION", "shop", true},
        {"GRANT SELECT ON `app_one`.* TO `reader`", "app_one", true},  // an enabled role's
        {"GRANT PROCESS ON *.* TO `u`@`%` IDENTIFIED BY PASSWORD '*AB'", "shop", false},
        {"GRANT RELOAD, PROCESS, REPLICATION CLIENT ON *.* TO `u`@`%`", "shop", false},
        {"GRANT USAGE ON *.* TO `u`@`%`", "shop", false},
        {"GRANT SELECT ON `shop`.`datastat` TO `u`@`%`", "shop", false},  // one table
        {"GRANT SELECT (`_count`) ON `shop`.`datastat` TO `u`@`%`", "shop", false},
        {"GRANT EXECUTE ON PROCEDURE `shop`.`p` TO `u`@`%`", "shop", false},
        {"GRANT `reader` TO `u`@`%`", "shop", false},  // the role's grants are lines of their own
        // MySQL 8's forms: each privilege by name, roles with a host.
        {"GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, RELOAD ON *.* TO `u`@`%`", "shop",
         true},
        {"GRANT BACKUP_ADMIN,REPLICATION_SLAVE_ADMIN ON *.* TO `u`@`%`", "shop", false},
        {"GRANT SHOW VIEW ON `shop`.* TO `r`@`%`", "shop", true},
        {"GRANT CREATE TEMPORARY TABLES ON `shop`.* TO `u`@`%`", "shop", false},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE names the grant in any failure, and the streamed schema names the schema
        // asked about.
        SCOPED_TRACE(c.grant);
        EXPECT_EQ(grantsShowWholeSchema({c.grant}, c.schema), c.sees) << c.schema;
    }
    // Any one line that covers the schema is enough: the USAGE line before it does not stop the
    // search.
    EXPECT_TRUE(grantsShowWholeSchema(
        {"GRANT USAGE ON *.* TO `u`@`%`", "GRANT SELECT ON `shop`.* TO `u`@`%`"}, "shop"));
    // An empty list holds no grant, so the answer is false.
    EXPECT_FALSE(grantsShowWholeSchema({}, "shop"));
}

}  // namespace
}  // namespace tablegrowth
