#pragma once

#include <string>

namespace tablegrowth {

/// The database settings of app.yml's `mysql` section: UTF-8 texts, empty unless the file sets
/// them. None is validated or defaulted when read.
struct Mysql {
    std::string Host{};      ///< key `host`: "name", "name:port", "[v6]:port" or a bare address
    std::string Port{};      ///< key `port`: read and kept, never used for the connection
    std::string User{};      ///< key `user`: login name
    std::string Password{};  ///< key `password`: login password
    std::string Database{};  ///< key `database`: the schema counted, which also holds `datastat`
    std::string Tls{};       ///< key `tls`: "off" (or empty) for a plain connection, "verify"
    std::string TlsCa{};     ///< key `tls_ca`: a PEM file of the CA that signs the server's certificate
    /// key `server_public_key`: a PEM file of the server's RSA public key, which the SHA-2
    /// login methods encrypt the password with on a plain connection (instead of a key the
    /// server sends)
    std::string ServerPublicKey{};
    /// Why the TLS settings cannot be taken as the file means them, empty when they can: a
    /// `tls` or `tls_ca` that is there but was not read as a text ("mysql.tls could not be
    /// read (line 7: cannot unmarshal !!map into string); the tool does not connect without
    /// it"), or a key spelled like a TLS setting that is none ("mysql.ssl is not a setting;
    /// TLS is set with tls and tls_ca"). Set by the decoder, never read from a key.
    std::string TlsProblem{};

    bool operator==(const Mysql&) const = default;
};

/// How the census treats a busy server, from app.yml's `census` section: texts as written,
/// empty unless the file sets them; the census reads and checks them (census/census_settings.h).
struct Census {
    std::string LockWaitTimeout{};    ///< key `lock_wait_timeout`: seconds, or "server"
    std::string CountInRangesFrom{};  ///< key `count_in_ranges_from`: rows, by the catalog
    std::string RangeRows{};          ///< key `range_rows`: rows one range statement counts
    std::string YieldStatus{};        ///< key `yield_status`: a global status variable
    std::string YieldAbove{};         ///< key `yield_above`: wait while the status is above
    std::string YieldMostSeconds{};   ///< key `yield_most_seconds`: the most a run waits

    bool operator==(const Census&) const = default;
};

/// The tool's whole configuration.
struct Config {
    tablegrowth::Mysql Mysql;      ///< key `mysql`
    tablegrowth::Census Census{};  ///< key `census`
};

/// The process-wide configuration: empty at start, written only by loadConfig.
extern Config config;

/// Reads "app.yml" from the working directory into `config`. A file that cannot be read is
/// logged as "错误读取文件: open app.yml: <system message>" and read as empty; content that
/// does not decode is logged as "无法解析YAML: <reason>", keeping what was decoded. Never stops
/// the program. Call once, first thing in main.
void loadConfig();

/// loadConfig with the file at `path` in place of "app.yml" (the report's --config); the
/// failures name that path.
void loadConfigFrom(const std::string& path);

}  // namespace tablegrowth
