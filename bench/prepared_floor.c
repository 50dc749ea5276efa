/* The prepared floor of the benchmark (variant B'): exactly the statements of one census run,
   sent the way the tool must send them, over Connector/C and with no other logic:
   - yesterday's counts: a prepared query, its rows read, the statement released;
   - the listing: a prepared query on one connection, read whole when it runs (as the tool does),
     its rows used while the counts run on a second connection;
   - per table: a text COUNT(*), then a prepared INSERT released right after it ran;
   - each table's console line, as the tool prints it: one write a line.
   No checks beyond what keeps it from running on after a failure.
   Usage: prepared_floor HOST PORT USER PASSWORD SCHEMA TODAY YESTERDAY */
#include <mysql.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static MYSQL* connectTo(char** argv) {
    MYSQL* mysql = mysql_init(NULL);
    unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(mysql, argv[1], argv[3], argv[4], argv[5], (unsigned)atoi(argv[2]),
                            NULL, 0)) {
        fprintf(stderr, "%s\n", mysql_error(mysql));
        exit(1);
    }
    return mysql;
}

static void fail(MYSQL_STMT* statement) {
    fprintf(stderr, "%s\n", mysql_stmt_error(statement));
    exit(1);
}

static void bindText(MYSQL_BIND* bind, const char* text) {
    memset(bind, 0, sizeof *bind);
    bind->buffer_type = MYSQL_TYPE_STRING;
    bind->buffer = (void*)text;
    bind->buffer_length = strlen(text);
}

static void bindInteger(MYSQL_BIND* bind, long long* value) {
    memset(bind, 0, sizeof *bind);
    bind->buffer_type = MYSQL_TYPE_LONGLONG;
    bind->buffer = value;
}

static void resultText(MYSQL_BIND* bind, char* buffer, unsigned long size, unsigned long* length) {
    memset(bind, 0, sizeof *bind);
    bind->buffer_type = MYSQL_TYPE_STRING;
    bind->buffer = buffer;
    bind->buffer_length = size;
    bind->length = length;
}

int main(int argc, char** argv) {
    if (argc != 8) return 2;
    /* Each console line goes out in one write, as the tool must write them. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    const char* schema = argv[5];
    const char* today = argv[6];
    MYSQL* listingConnection = connectTo(argv);

    static const char load[] =
        "SELECT DISTINCT CAST(`_name` AS BINARY) AS `_name`, `_count`, `_intday` FROM `datastat` WHERE `_intday` = ?;";
    MYSQL_STMT* statement = mysql_stmt_init(listingConnection);
    MYSQL_BIND parameter[6];
    bindText(&parameter[0], argv[7]);
    unsigned count = 1;
    mysql_stmt_attr_set(statement, STMT_ATTR_PREBIND_PARAMS, &count);
    mysql_stmt_bind_param(statement, parameter);
    if (mariadb_stmt_execute_direct(statement, load, sizeof load - 1)) fail(statement);
    char name[256], comment[8192], catalog[256];
    unsigned long nameLength, commentLength, catalogLength, countLength, dayLength;
    char countText[32], dayText[32];
    MYSQL_BIND columns[3];
    resultText(&columns[0], name, sizeof name, &nameLength);
    resultText(&columns[1], countText, sizeof countText, &countLength);
    resultText(&columns[2], dayText, sizeof dayText, &dayLength);
    mysql_stmt_bind_result(statement, columns);
    unsigned long yesterdayRows = 0;
    while (mysql_stmt_fetch(statement) == 0) ++yesterdayRows;
    mysql_stmt_close(statement);
    printf("map[%lu]\n", yesterdayRows);

    static const char list[] =
        "SELECT TABLE_NAME, TABLE_COMMENT, TABLE_SCHEMA FROM INFORMATION_SCHEMA.TABLES "
        "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE'";
    MYSQL_STMT* listing = mysql_stmt_init(listingConnection);
    bindText(&parameter[0], schema);
    mysql_stmt_attr_set(listing, STMT_ATTR_PREBIND_PARAMS, &count);
    mysql_stmt_bind_param(listing, parameter);
    if (mariadb_stmt_execute_direct(listing, list, sizeof list - 1)) fail(listing);
    resultText(&columns[0], name, sizeof name - 1, &nameLength);
    resultText(&columns[1], comment, sizeof comment - 1, &commentLength);
    resultText(&columns[2], catalog, sizeof catalog - 1, &catalogLength);
    mysql_stmt_bind_result(listing, columns);
    if (mysql_stmt_store_result(listing)) fail(listing);

    MYSQL* work = connectTo(argv);
    static const char insert[] =
        "INSERT INTO `datastat` (_catalog, _name, _comment, _count, _inccount, _intday) "
        "VALUES (?, ?, ?, ?, ?, ?);";
    while (mysql_stmt_fetch(listing) == 0) {
        name[nameLength] = comment[commentLength] = catalog[catalogLength] = '\0';
        char query[1024];
        snprintf(query, sizeof query, "SELECT COUNT(*) FROM `%s`.`%s`", catalog, name);
        if (mysql_query(work, query)) return 1;
        MYSQL_RES* result = mysql_use_result(work);
        MYSQL_ROW row = mysql_fetch_row(result);
        long long rows = atoll(row[0]);
        mysql_free_result(result);

        long long growth = rows;
        MYSQL_STMT* record = mysql_stmt_init(work);
        bindText(&parameter[0], catalog);
        bindText(&parameter[1], name);
        bindText(&parameter[2], comment);
        bindInteger(&parameter[3], &rows);
        bindInteger(&parameter[4], &growth);
        bindText(&parameter[5], today);
        unsigned six = 6;
        mysql_stmt_attr_set(record, STMT_ATTR_PREBIND_PARAMS, &six);
        mysql_stmt_bind_param(record, parameter);
        if (mariadb_stmt_execute_direct(record, insert, sizeof insert - 1)) fail(record);
        mysql_stmt_close(record);
        printf("%s-%s : [%lld] \t:%lld\n", today, name, rows, rows);
    }
    mysql_stmt_close(listing);
    mysql_close(work);
    mysql_close(listingConnection);
    return 0;
}
