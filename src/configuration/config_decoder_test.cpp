/*
 * Drives decodeConfig through tables of YAML texts and checks both its outcome and the Mysql
 * record it leaves behind. Each Case starts from the same filled record, kBefore, so a member that
 * decoding did not touch still shows its one-letter value. An expected record written with five
 * texts also demands empty TLS fields and no TlsProblem. expectCase runs one case, and the tests
 * loop over tables grouped by behaviour: documents with nothing to read, scalars, merges,
 * collected and stopping failures, hidden passwords, TLS problems, syntax errors, the merge
 * bounds, the work counter and the census section.
 */
#include "configuration/config_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace tablegrowth {
namespace {

// Every case starts from this record, so "untouched" shows as these values.
const Mysql kBefore{"H", "P", "U", "W", "D"};

// One decoding to check. The whole Mysql record expected afterwards is compared with its defaulted
// ==, so every member counts, including those a case does not list.
struct Case {
    const char* name;
    std::string yaml;
    std::string error;  // empty: decoding succeeds
    // Members are listed in declaration order. Those left out are empty, so five texts expect Tls,
    // TlsCa, ServerPublicKey and TlsProblem all empty.
    Mysql after;
};

// Appends each piece to `text`. Tests build their documents this way: a literal put in front
// of a temporary string is inserted at its start, which GCC 12 at -O3 takes, wrongly, for an
// overlapping copy (-Wrestrict).
template <typename... Pieces>
void append(std::string& text, const Pieces&... pieces) {
    (text.append(pieces), ...);
}

}  // namespace

// How a failing comparison shows a record: every member, in order.
void PrintTo(const Mysql& mysql, std::ostream* out) {
    *out << "{" << ::testing::PrintToString(mysql.Host) << ", "
         << ::testing::PrintToString(mysql.Port) << ", " << ::testing::PrintToString(mysql.User)
         << ", " << ::testing::PrintToString(mysql.Password) << ", "
         << ::testing::PrintToString(mysql.Database) << ", " << ::testing::PrintToString(mysql.Tls)
         << ", " << ::testing::PrintToString(mysql.TlsCa) << ", "
         << ::testing::PrintToString(mysql.TlsProblem) << "}";
}

namespace {

// Decodes into a fresh Config whose Mysql is kBefore and whose Census is default. The record is
// compared after a failure too, because whatever was decoded before the failure stays in it.
void expectCase(const Case& c) {
    SCOPED_TRACE(c.name);
    Config config{kBefore};
    const auto outcome = decodeConfig(c.yaml, config);
    if (c.error.empty()) {
        // The message is streamed only when the expectation fails, so error() is read only from an
        // outcome that holds one.
        EXPECT_TRUE(outcome.has_value()) << outcome.error().message;
    } else {
        // On an unexpected success ASSERT ends the case here, so error() is never read from a
        // value-holding outcome, and the record check below is skipped.
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().message, c.error);
    }
    EXPECT_EQ(config.Mysql, c.after);
}

// Each of these succeeds and leaves kBefore whole. Either there is no root at all, or forEachPair
// meets a null scalar, as the root or as mysql's value, and returns before recording any problem.
TEST(DecodeConfig, NoDocumentLeavesTheRecordUntouched) {
    const Case cases[] = {
        {"empty", "", "", kBefore},
        {"blanks", "  \n\n   \n", "", kBefore},
        {"comments", "# a comment\n  # another\n", "", kBefore},
        {"byte-order mark", "\xEF\xBB\xBF", "", kBefore},
        {"bare document marker", "---\n", "", kBefore},
        {"null document", "~\n", "", kBefore},
        {"null mysql", "mysql:\n", "", kBefore},
        {"mysql: null", "mysql: null\n", "", kBefore},
    };
    for (const auto& c : cases) expectCase(c);
}

// Each member receives its scalar's text unchanged, whatever quoting or number, date or
// truth-value form it has. Nulls of any spelling keep the old value, while a quoted empty text
// clears it. A fitting explicit tag passes checkTag without altering the text: !!float 1 gives
// "1".
TEST(DecodeConfig, ScalarsArriveAsWritten) {
    // The UTF-16 texts are built with an explicit length because they hold NUL bytes, where a
    // plain literal would end. Two byte-order-mark bytes plus sixteen characters at two bytes each
    // make 34.
    const Case cases[] = {
        {"all five",
         "mysql:\n  host: db.example:3307\n  port: 3306\n  user: census\n"
         "  password: s3cret\n  database: shop\n",
         "",
         {"db.example:3307", "3306", "census", "s3cret", "shop"}},
        {"some keys only", "mysql:\n  user: u\n", "", {"H", "P", "u", "W", "D"}},
        {"the TLS settings",
         "mysql:\n  tls: verify\n  tls_ca: /etc/tablegrowth/ca.pem\n",
         "",
         {"H", "P", "U", "W", "D", "verify", "/etc/tablegrowth/ca.pem"}},
        {"quoted number equals plain",
         "mysql: {port: \"3306\", user: '3306'}\n",
         "",
         {"H", "3306", "3306", "W", "D"}},
        {"numbers, dates and truth values are not re-formatted",
         "mysql:\n  port: 0x0C\n  password: yes\n  user: 1e3\n  database: 2024-01-01\n"
         "  host: 007\n",
         "",
         {"007", "0x0C", "1e3", "yes", "2024-01-01"}},
        {"nulls leave members as they were",
         "mysql:\n  host: ~\n  port: null\n  user: Null\n  password: NULL\n  database:\n", "",
         kBefore},
        {"quoted empty text sets a member empty",
         "mysql:\n  host: ''\n  port: \"\"\n",
         "",
         {"", "", "U", "W", "D"}},
        {"quoted null words are texts",
         "mysql: {host: '~', port: \"null\", user: !!str ~}\n",
         "",
         {"~", "null", "~", "W", "D"}},
        {"escapes and folding",
         "mysql:\n  password: \"a\\tb\\u4e2d\\\"\"\n  host: >\n    one\n"
         "    two\n  user: |\n    line\n  database: 'it''s'\n",
         "",
         {"one two\n", "P", "line\n", "a\tb中\"", "it's"}},
        {"Chinese text",
         "mysql:\n  user: 统计\n  database: 数据库\n",
         "",
         {"H", "P", "统计", "W", "数据库"}},
        {"binary",
         "mysql:\n  password: !!binary c2VjcmV0\n  user: !!binary |\n    dXNl\n    cg==\n",
         "",
         {"H", "P", "user", "secret", "D"}},
        {"fitting explicit tags",
         "mysql: {port: !!int 3306, user: !!float 1, password: !!bool no}\n",
         "",
         {"H", "3306", "1", "no", "D"}},
        {"keys are case-sensitive",
         "mysql:\n  Host: x\n  HOST: y\n  host: z\nMysql:\n  user: q\n",
         "",
         {"z", "P", "U", "W", "D"}},
        {"quoted keys match", "\"mysql\":\n  'user': u\n", "", {"H", "P", "u", "W", "D"}},
        {"unknown keys skipped with their values at any level",
         "logging: {level: [1, 2], x: !!int abc}\nmysql:\n  extra: {a: [b]}\n  user: u\n",
         "",
         {"H", "P", "u", "W", "D"}},
        {"only the first document",
         "mysql: {user: first}\n---\nmysql: {user: second}\n",
         "",
         {"H", "P", "first", "W", "D"}},
        {"version 1.1 accepted",
         "%YAML 1.1\n---\nmysql: {user: u}\n",
         "",
         {"H", "P", "u", "W", "D"}},
        {"UTF-16LE with byte-order mark",
         std::string("\xFF\xFEm\0y\0s\0q\0l\0:\0 \0{\0u\0s\0e\0r\0:\0 \0\x2d\x4e}\0", 34),
         "",
         {"H", "P", "中", "W", "D"}},
        {"UTF-16BE with byte-order mark",
         std::string("\xFE\xFF\0m\0y\0s\0q\0l\0:\0 \0{\0u\0s\0e\0r\0:\0 \x4e\x2d\0}", 34),
         "",
         {"H", "P", "中", "W", "D"}},
    };
    for (const auto& c : cases) expectCase(c);
}

// effectivePairs takes a mapping's own pairs first and marks their keys as held, so a merged key
// is dropped whenever the mapping writes it, before or after the <<. This holds even for an own
// null, which then leaves kBefore's value. In a merged list, earlier sources claim a key first. A
// quoted << is not plain, so it is an unknown key and changes nothing.
TEST(DecodeConfig, AnchorsAliasesAndMerges) {
    const Case cases[] = {
        {"alias", "base: &h db1\nmysql: {host: *h, user: *h}\n", "", {"db1", "P", "db1", "W", "D"}},
        {"merge a mapping, own keys win wherever they stand",
         "defaults: &d {host: a, user: b, port: '1'}\nmysql:\n  user: own\n  <<: *d\n",
         "",
         {"a", "1", "own", "W", "D"}},
        {"an own null still wins over a merged value",
         "defaults: &d {host: a}\nmysql:\n  host: ~\n  <<: *d\n", "", kBefore},
        {"merge a list: earlier mappings win",
         "a: &a {host: first}\nb: &b {host: second, user: b}\nmysql:\n  <<: [*a, *b]\n",
         "",
         {"first", "P", "b", "W", "D"}},
        {"merge at the top level",
         "m: &m {mysql: {user: u}}\n<<: *m\n",
         "",
         {"H", "P", "u", "W", "D"}},
        {"quoted << is an ordinary key", "mysql: {\"<<\": {user: u}}\n", "", kBefore},
    };
    for (const auto& c : cases) expectCase(c);
}

// A flow mapping that repeats 24 keys on its one line, and the problems it gives, in order:
// enough of them for a sort that is not stable to reorder.
std::string manyOnOneLine() {
    // Builds mysql: {a: 1, a: 2, b: 1, b: 2, ... x: 1, x: 2, user: u}, since 'a' + 24 stops after
    // x. The repeats make the mapping skipped whole, so user is never set.
    std::string yaml = "mysql: {";
    for (char key = 'a'; key < 'a' + 24; ++key) append(yaml, std::string{key}, ": 1, ", std::string{key}, ": 2, ");
    append(yaml, "user: u}\n");
    return yaml;
}
std::string manyOnOneLineErrors() {
    std::string errors = "yaml: unmarshal errors:";
    for (char key = 'a'; key < 'a' + 24; ++key)
        append(errors, "\n  line 1: mapping key \"", std::string{key}, "\" already defined at line 1");
    return errors;
}

TEST(DecodeConfig, UnmarshalErrorsAreCollectedWhileDecodingGoesOn) {
    const Case cases[] = {
        {"a list for host",
         "mysql:\n  host: [a, b]\n  user: u\n  password: p\n",
         "yaml: unmarshal errors:\n  line 2: cannot unmarshal !!seq into string",
         {"H", "P", "u", "p", "D"}},
        {"a mapping for user",
         "mysql:\n  user: {a: 1}\n  host: h\n",
         "yaml: unmarshal errors:\n  line 2: cannot unmarshal !!map into string",
         {"h", "P", "U", "W", "D"}},
        {"a scalar for mysql", "mysql: 5\n",
         "yaml: unmarshal errors:\n  line 1: cannot unmarshal !!int `5` into Mysql", kBefore},
        {"a long scalar is cut", "mysql: this is far too long\n",
         "yaml: unmarshal errors:\n  line 1: cannot unmarshal !!str `this is...` into Mysql",
         kBefore},
        {"ten bytes are shown whole", "mysql: '0123456789'\n",
         "yaml: unmarshal errors:\n  line 1: cannot unmarshal !!str `0123456789` into Mysql",
         kBefore},
        {"a quoted empty text for mysql", "mysql: ''\n",
         "yaml: unmarshal errors:\n  line 1: cannot unmarshal !!str `` into Mysql", kBefore},
        {"a sequence at the top", "- mysql\n",
         "yaml: unmarshal errors:\n  line 1: cannot unmarshal !!seq into Config", kBefore},
        {"a scalar at the top", "true\n",
         "yaml: unmarshal errors:\n  line 1: cannot unmarshal !!bool `true` into Config", kBefore},
        {"problems in document order, merged ones included",
         "d: &d {port: [1]}\nmysql:\n  host: [x]\n  <<: *d\n  user: {}\n  database: db\n",
         "yaml: unmarshal errors:\n  line 1: cannot unmarshal !!seq into string\n"
         "  line 3: cannot unmarshal !!seq into string\n"
         "  line 5: cannot unmarshal !!map into string",
         {"H", "P", "U", "W", "db"}},
        {"a repeated key skips its mapping whole",
         "mysql:\n  user: a\n  host: h\n  user: b\nother: {x: 1}\n",
         "yaml: unmarshal errors:\n  line 4: mapping key \"user\" already defined at line 2",
         kBefore},
        {"a repeated key at the top skips everything", "mysql: {user: a}\nmysql: {user: b}\n",
         "yaml: unmarshal errors:\n  line 2: mapping key \"mysql\" already defined at line 1",
         kBefore},
        {"problems on one line keep their order (a flow mapping gives many)", manyOnOneLine(),
         manyOnOneLineErrors(), kBefore},
        {"repeated keys are quoted with escapes",
         "mysql:\n  \"a\\\"b\\n\": 1\n  \"a\\\"b\\n\": 2\n  user: u\n",
         "yaml: unmarshal errors:\n  line 3: mapping key \"a\\\"b\\n\" already defined at line 2",
         kBefore},
    };
    for (const auto& c : cases) expectCase(c);
}

TEST(DecodeConfig, FailuresThatStopDecoding) {
    // Each of these sets stopped: only the first such message is kept, later keys are not decoded
    // and collected problems are dropped. In the first case user is stored before port stops the
    // decoding, and host after it never is. In the others the failing key comes first, so kBefore
    // stays.
    const Case cases[] = {
        {"an integer tag on letters",
         "mysql:\n  user: u\n  port: !!int abc\n  host: h\n",
         "yaml: line 3: cannot decode !!str `abc` as a !!int",
         {"H", "P", "u", "W", "D"}},
        {"a bool tag on a number", "mysql: {user: !!bool 12}\n",
         "yaml: line 1: cannot decode !!int `12` as a !!bool", kBefore},
        {"invalid base64", "mysql: {password: !!binary 'not base64!'}\n",
         "yaml: line 1: !!binary value contains invalid base64 data", kBefore},
        {"a scalar to merge", "mysql:\n  <<: text\n",
         "yaml: line 2: map merge requires map or sequence of maps as the value", kBefore},
    };
    for (const auto& c : cases) expectCase(c);
}

// For mysql: *p, the password scalar itself reaches forEachPair where a mapping goes. The message
// names its tag with no text because notePasswords marked that node.
TEST(DecodeConfig, NoFailureShowsThePasswordOrAPartOfIt) {
    const std::string secret = "hunter2secret";
    const struct {
        const char* yaml;
        const char* error;  // empty: any text, as long as it hides the password
    } cases[] = {
        {"mysql:\n  password: !!int hunter2secret\n",
         "yaml: line 2: cannot decode mysql.password as a !!int"},
        {"mysql: {password: !!bool 'hunter2secret'}\n",
         "yaml: line 1: cannot decode mysql.password as a !!bool"},
        {"mysql: {password: !!float hunter2secret}\n", ""},
        {"mysql: {password: !!null hunter2secret}\n", ""},
        {"mysql: {password: !!timestamp hunter2secret}\n", ""},
        {"mysql: {password: !!binary hunter2secret}\n", ""},
        {"mysql: {password: !!int \"hunter2secret\", user: !!int hunter2secret}\n", ""},
        {"base: &b {password: !!int hunter2secret}\nmysql: {<<: *b}\n",
         "yaml: line 1: cannot decode mysql.password as a !!int"},
        {"mysql: {password: [hunter2secret]}\n", ""},
        {"mysql: {password: {hunter2secret: 1}}\n", ""},
        {"mysql: {password: hunter2secret, password: hunter2secret}\n", ""},
        // Written without quotes, the password may be taken for YAML of another kind.
        {"mysql:\n  user: u\n  password: *hunter2secret\n",
         "yaml: line 3: the value of mysql.password names an unknown anchor"},
        {"mysql: {password: *hunter2secret}\n",
         "yaml: line 1: the value of mysql.password names an unknown anchor"},
        {"base:\n  password: *hunter2secret\n",
         "yaml: line 2: the value of base.password names an unknown anchor"},
        {"mysql:\n  password: @hunter2secret\n", ""},
        {"mysql:\n  password: `hunter2secret\n", ""},
        {"mysql:\n  password: %hunter2secret\n", ""},
        {"mysql:\n  password: |hunter2secret\n", ""},
        {"mysql:\n  password: >hunter2secret\n", ""},
        {"mysql:\n  password: {hunter2secret\n", ""},
        {"mysql:\n  password: [hunter2secret\n", ""},
        {"mysql:\n  password: hunter2: secret\n", ""},
        // An alias puts the password where another kind of value goes.
        {"base: {password: &p hunter2secret}\nmysql: *p\n",
         "yaml: unmarshal errors:\n  line 1: cannot unmarshal !!str into Mysql"},
        {"mysql: {password: &p hunter2secret, host: [*p], port: {*p : 1}}\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaml);
        Config config{kBefore};
        const auto outcome = decodeConfig(c.yaml, config);
        // Each case is expected to fail; a success would leave no message to search.
        ASSERT_FALSE(outcome.has_value());
        if (*c.error) {
            EXPECT_EQ(outcome.error().message, c.error);
        }
        // Searches prefixes of 4 to 13 bytes. This covers the 7-byte cut a long value is shown
        // with, as well as the whole secret.
        for (size_t length = 4; length <= secret.size(); ++length)
            EXPECT_EQ(outcome.error().message.find(secret.substr(0, length)), std::string::npos)
                << outcome.error().message;
    }
}

// Checks only TlsProblem, from an empty Config, so an expected empty text also proves that nothing
// set one. The first problem found is the one kept. A null tls_ca counts as read and passes, while
// a null tls does not. An unread tls or tls_ca reports the first failure of that key, or else the
// latest failure or what stopped the decoding.
TEST(DecodeConfig, ATlsSettingThatIsNotReadIsAProblemOfTheRecord) {
    const struct {
        const char* yaml;
        const char* problem;  // TlsProblem; empty: none
    } cases[] = {
        {"mysql:\n  user: u\n  tls: verify\n  tls_ca: /ca.pem\n", ""},
        {"mysql:\n  tls_ca: ~\n", ""},
        // Written without a value, or a value commented out: never taken as off.
        {"mysql:\n  tls:\n  tls_ca: ~\n", "mysql.tls has no value; it must be off or verify"},
        {"mysql:\n  tls: ~\n", "mysql.tls has no value; it must be off or verify"},
        {"mysql:\n  tls: # verify\n  user: u\n",
         "mysql.tls has no value; it must be off or verify"},
        // Beside mysql instead of under it.
        {"tls: verify\nmysql: {user: u}\n",
         "tls is not a setting at the top level; TLS is set with tls and tls_ca under mysql"},
        // A key that reads as one: behind an invisible character, or written as !!binary
        // (which is the key it decodes to, and is read).
        {"mysql: {\"\\u200btls\": verify}\n",
         "mysql.\\u200btls is not a setting; TLS is set with tls and tls_ca"},
        {"mysql: {!!binary dGxz: required}\n", ""},
        // In a later document, which is not read.
        {"mysql: {user: u}\n---\nmysql: {tls: verify}\n",
         "tls is written in a later YAML document, which is not read; the TLS settings go in "
         "the first"},
        {"mysql: {user: u}\n---\nother: [ssl_mode]\n",
         "ssl_mode is written in a later YAML document, which is not read; the TLS settings go "
         "in the first"},
        {"mysql: {user: u}\n---\nnotes: plain\n", ""},
        {"mysql:\n  user: u\n  tls:\n    mode: verify\n",
         "mysql.tls could not be read (line 4: cannot unmarshal !!map into string); the tool "
         "does not connect without it"},
        {"mysql: {tls: [verify], user: u}\n",
         "mysql.tls could not be read (line 1: cannot unmarshal !!seq into string); the tool "
         "does not connect without it"},
        {"mysql:\n  tls: verify\n  tls_ca: [/a.pem, /b.pem]\n  host: [x]\n",
         "mysql.tls_ca could not be read (line 3: cannot unmarshal !!seq into string); the "
         "tool does not connect without it"},
        // Decoding stops before it reaches the setting.
        {"mysql:\n  user: u\n  port: !!int abc\n  tls: verify\n",
         "mysql.tls could not be read (line 3: cannot decode !!str `abc` as a !!int); the tool "
         "does not connect without it"},
        // The mapping is skipped whole for a repeated key.
        {"mysql:\n  tls: verify\n  user: u\n  user: v\n",
         "mysql.tls could not be read (line 4: mapping key \"user\" already defined at line "
         "3); the tool does not connect without it"},
        {"base: &b {tls: {on: 1}}\nmysql: {<<: *b, user: u}\n",
         "mysql.tls could not be read (line 1: cannot unmarshal !!map into string); the tool "
         "does not connect without it"},
        {"mysql: {ssl: true}\n", "mysql.ssl is not a setting; TLS is set with tls and tls_ca"},
        {"mysql: {user: u, ssl_mode: VERIFY_IDENTITY}\n",
         "mysql.ssl_mode is not a setting; TLS is set with tls and tls_ca"},
        {"mysql: {ssl-ca: /ca.pem, tls: verify}\n",
         "mysql.ssl-ca is not a setting; TLS is set with tls and tls_ca"},
        {"mysql: {tls-ca: /ca.pem}\n",
         "mysql.tls-ca is not a setting; TLS is set with tls and tls_ca"},
        {"mysql: {TLS: verify}\n", "mysql.TLS is not a setting; TLS is set with tls and tls_ca"},
        {"base: &b {tlsca: x}\nmysql: {<<: *b}\n",
         "mysql.tlsca is not a setting; TLS is set with tls and tls_ca"},
        // Elsewhere such keys are nobody's business.
        {"ssl: true\nmysql: {user: u}\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaml);
        Config config;
        (void)decodeConfig(c.yaml, config);
        EXPECT_EQ(config.Mysql.TlsProblem, c.problem);
    }
}

// Each of these fails in parsing, before decoding begins. Even a valid earlier line such as user:
// u therefore leaves the record at kBefore.
TEST(DecodeConfig, SyntaxErrorsStoreNothing) {
    const Case cases[] = {
        {"a bad last line", "mysql:\n  user: u\n  host: h\n  : : ]\n",
         "yaml: line 4: did not find expected key", kBefore},
        {"a tab at the start of a line", "mysql:\n\tuser: u\n",
         "yaml: line 2: found character that cannot start any token", kBefore},
        {"an unclosed quote", "mysql: {user: \"u}\n",
         "yaml: line 2: found unexpected end of stream", kBefore},
        {"invalid UTF-8", "mysql: {user: \xC3\x28}\n", "yaml: invalid trailing UTF-8 octet",
         kBefore},
        {"invalid UTF-16",
         std::string("\xFF\xFE"
                     "a\0\x00\xDC",
                     6),
         "yaml: unexpected low surrogate area", kBefore},
        {"version 1.2 refused", "%YAML 1.2\n---\nmysql: {user: u}\n",
         "yaml: line 1: found incompatible YAML document", kBefore},
        {"an unknown anchor", "mysql: {user: *nowhere}\n",
         "yaml: line 1: unknown anchor 'nowhere' referenced", kBefore},
        {"an alias inside its own anchor", "a: &a {b: *a}\nmysql: {user: u}\n",
         "yaml: line 1: unknown anchor 'a' referenced", kBefore},
    };
    for (const auto& c : cases) expectCase(c);
}

// Each aN merges ten aliases of a(N-1), so the merge tree under a9 holds ten to the ninth copies
// of a0. The 10,000-mapping bound stops the walk long before that.
TEST(DecodeConfig, ExcessiveAliasingFailsQuickly) {
    // Nine levels of ten-fold merges would visit a billion mappings.
    std::string yaml = "a0: &a0 {host: x}\n";
    for (int level = 1; level <= 9; ++level) {
        const std::string number = std::to_string(level);
        const std::string previous = std::to_string(level - 1);
        append(yaml, "a", number, ": &a", number, " {<<: [");
        for (int i = 0; i < 10; ++i) append(yaml, i ? ", *a" : "*a", previous);
        yaml += "]}\n";
    }
    yaml += "mysql:\n  <<: *a9\n";
    Config config{kBefore};
    const auto outcome = decodeConfig(yaml, config);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().message.substr(0, 6), "yaml: ");
    EXPECT_NE(outcome.error().message.find("excessive aliasing"), std::string::npos)
        << outcome.error().message;

    // A chain of merges deeper than the stack should go.
    std::string chain = "m0: &m0 {user: deep}\n";
    // Each mN merges only m(N-1), so few mappings are counted. The 100-deep bound is what stops
    // it, at depth 101, long before 5,000 nested calls of effectivePairs.
    for (int i = 1; i <= 5000; ++i) {
        const std::string number = std::to_string(i);
        append(chain, "m", number, ": &m", number, " {<<: *m", std::to_string(i - 1), "}\n");
    }
    chain += "mysql: *m5000\n";
    // config still holds whatever the first decoding left; only the message is checked.
    const auto deep = decodeConfig(chain, config);
    ASSERT_FALSE(deep.has_value());
    EXPECT_NE(deep.error().message.find("excessive aliasing"), std::string::npos)
        << deep.error().message;
}

// A big mapping, repeated keys and big merges cost work in proportion to their size.
TEST(DecodeConfig, WorkGrowsLinearlyWithKeysAndMerges) {
    std::string keys;
    for (int i = 0; i < 40000; ++i) append(keys, "  k", std::to_string(i), ": v\n");
    DecodeWork work;
    Config config{kBefore};
    EXPECT_TRUE(decodeConfig("mysql:\n" + keys + "  user: u\n", config, &work).has_value());
    EXPECT_EQ(config.Mysql.User, "u");
    // Without merges only repeatsAKey counts lookups, one per scalar key: 40,001 in mysql plus the
    // root's one. The bound allows about twice that.
    EXPECT_LE(work.keyLookups, 2u * 40001u);

    // Every key repeated once: each repeat is reported, the mapping skipped.
    work = {};
    const auto repeated = decodeConfig("mysql:\n" + keys + keys, config, &work);
    ASSERT_FALSE(repeated.has_value());
    EXPECT_NE(
        repeated.error().message.find("line 40002: mapping key \"k0\" already defined at line 2"),
        std::string::npos);
    EXPECT_LE(work.keyLookups, 2u * 80000u);

    // A 1,000-key mapping merged 400 times into one: within the bound, a few lookups a key.
    std::string base = "base: &b {";
    for (int i = 0; i < 1000; ++i) append(base, i ? ", k" : "k", std::to_string(i), ": v");
    base += ", user: merged}\n";
    std::string list;
    for (int i = 0; i < 400; ++i) list += (i ? ", *b" : "*b");
    work = {};
    config = Config{kBefore};
    EXPECT_TRUE(decodeConfig(base + "mysql: {<<: [" + list + "]}\n", config, &work).has_value());
    EXPECT_EQ(config.Mysql.User, "merged");
    // Per merge, repeatsAKey on base and the inherited pairs add about 2,002 lookups, about
    // 800,800 in all, against the 1,601,600 this allows.
    EXPECT_LE(work.keyLookups, 4u * 1001u * 400u);

    // Merged 5,000 times it passes the bound of key visits, and stops there.
    for (int i = 400; i < 5000; ++i) list += ", *b";
    work = {};
    const auto excessive = decodeConfig(base + "mysql: {<<: [" + list + "]}\n", config, &work);
    ASSERT_FALSE(excessive.has_value());
    EXPECT_NE(excessive.error().message.find("excessive aliasing"), std::string::npos);
    EXPECT_LE(work.keyLookups, 2'100'000u);
}

}  // namespace
}  // namespace tablegrowth

namespace tablegrowth {
namespace {

// The census settings arrive as their texts, like the mysql ones: 1e6 stays "1e6", the quoted
// '50000' equals a plain one, and the unknown key other is skipped.
TEST(DecodeConfig, TheCensusSectionHoldsItsSettingsAsTexts) {
    Config config;
    const auto outcome = decodeConfig(
        "mysql:\n  host: db\ncensus:\n  lock_wait_timeout: 60\n  count_in_ranges_from: 1e6\n"
        "  range_rows: '50000'\n  yield_status: Threads_running\n  yield_above: 32\n"
        "  yield_most_seconds: 600\n  other: skipped\n",
        config);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(config.Mysql.Host, "db");
    // Designated initializers must follow Census's member order.
    EXPECT_EQ(config.Census, (Census{.LockWaitTimeout = "60",
                                     .CountInRangesFrom = "1e6",
                                     .RangeRows = "50000",
                                     .YieldStatus = "Threads_running",
                                     .YieldAbove = "32",
                                     .YieldMostSeconds = "600"}));
    // A list where a text goes is a problem like any other.
    Config listed;
    // A list for range_rows is collected like any wrong-kind value, and the message names string
    // as the target type.
    const auto problem = decodeConfig("census:\n  range_rows: [1, 2]\n", listed);
    ASSERT_FALSE(problem.has_value());
    EXPECT_EQ(problem.error().message,
              "yaml: unmarshal errors:\n  line 2: cannot unmarshal !!seq into string");
}

}  // namespace
}  // namespace tablegrowth
