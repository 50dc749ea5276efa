/*
 * Builds tablegrowth-report's command line with CLI11 and turns the arguments either into
 * ReportOptions or into text and an exit status to end with. Every option writes straight into one
 * local ReportOptions, which is returned only after a successful parse; help, version and parse
 * errors return early with output instead. Numeric options pass through a decimal transform before
 * their range check, and the --check thresholds require --check. Whether --check was asked for is
 * read from the raw words before parsing, so a failed parse can still answer in the check's
 * UNKNOWN form.
 */
#include "report/run/report_arguments.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <tuple>

#include "report/forms/check_report.h"

namespace tablegrowth {

namespace {

// Numbers are read as decimal ("030" is 30, never octal); anything else is not a number.
const CLI::Validator kDecimal(
    [](std::string& text) -> std::string {
        // Only ASCII digits pass this check. A sign, a decimal point, a prefix such as 0x, or an
        // empty word is rejected before CLI11 ever converts the text.
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
            return "not a number: " + text;
        // Leading zeros are stripped but at least one digit is kept. For example, "030" becomes
        // "30" (find gives 1), and "000" becomes "0" because npos is capped at size minus one,
        // which is 2.
        text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
        return "";
    },
    "", "decimal");

// Rejects an empty word for the options that take a name, a path or a pattern.
const CLI::Validator kNotEmpty(
    [](std::string& text) -> std::string { return text.empty() ? "must not be empty" : ""; }, "",
    "not empty");

}  // namespace

ParsedArguments parseReportArguments(std::vector<std::string> arguments,
                                     const std::string& version) {
    ReportOptions options;
    CLI::App app{
        "Shows which tables grow, from the records tablegrowth keeps in datastat. "
        "Reads app.yml in the working directory.",
        "tablegrowth-report"};
    app.set_version_flag("-V,--version", "tablegrowth-report " + version);
    // The range is checked on the text after the decimal transform. capture_default_str makes the
    // help show the default of 30.
    app.add_option("--days", options.days, "days of history to show, today's included")
        ->transform(kDecimal)
        ->check(CLI::Range(1, 36500))
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--top", options.top, "tables to show, those of biggest change first")
        ->transform(kDecimal)
        ->check(CLI::Range(1, 1000000))
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--table", options.table, "one table day by day instead (with --csv: its CSV)")
        ->check(kNotEmpty)
        ->type_name("NAME");
    app.add_option("--html", options.htmlFile,
                   "also write a self-contained web page to FILE (- for standard output)")
        ->check(kNotEmpty)
        ->type_name("FILE");
    app.add_flag("--csv", options.csv, "one CSV line per table and day instead (RFC 4180)");
    app.add_flag("--json", options.json,
                 "one JSON document instead: the window, the totals and each table")
        ->excludes(app.get_option("--csv"))
        ->excludes(app.get_option("--table"));
    app.add_option("--prometheus", options.prometheusFile,
                   "also write the figures for the node exporter's textfile collector to FILE "
                   "(- for standard output)")
        ->check(kNotEmpty)
        ->type_name("FILE");
    // Parsed into an optional<int> that stays unset unless the option is given. Whether it is set
    // later decides whether a late census changes the exit status.
    app.add_option("--max-age", options.maxAgeHours,
                   "a census older than HOURS is late (default 36); asked for, a late census "
                   "also makes the exit status 3")
        ->transform(kDecimal)
        ->check(CLI::Range(1, 876000))
        ->type_name("HOURS");
    app.add_option("--prometheus-top", options.prometheusTop,
                   "in the metrics, per-table series for the N tables of biggest change alone "
                   "(the schema's series stay whole)")
        ->transform(kDecimal)
        ->check(CLI::Range(1, 1000000))
        ->type_name("N");
    app.add_option("--server", options.serverName,
                   "the server's name in the metrics' server label (default: the address "
                   "connected to)")
        ->check(kNotEmpty)
        ->type_name("NAME");
    // Kept as a pointer so that the threshold options below can require it through needs().
    CLI::Option* check =
        app.add_flag("--check", options.check,
                     "one status line and performance data for Icinga, Nagios and their kin, "
                     "exit status 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN (a census older than "
                     "--max-age is CRITICAL)");
    // The check replaces the other output forms, so combining it with --csv, --table or --json
    // fails the parse.
    check->excludes(app.get_option("--csv"))
        ->excludes(app.get_option("--table"))
        ->excludes(app.get_option("--json"));
    // The four thresholds share their check, their requirement and their type name. Each tuple
    // holds the option's name, the optional field it fills, and its help text. Giving any of them
    // without --check fails the parse.
    for (auto [name, limit, help] :
         {std::tuple{"--growth-warning", &options.growthWarning,
                     "with --check: WARNING when a table grew by more than PERCENT at its last "
                     "census"},
          std::tuple{"--growth-critical", &options.growthCritical,
                     "with --check: CRITICAL when a table grew by more than PERCENT"},
          std::tuple{"--loss-warning", &options.lossWarning,
                     "with --check: WARNING when a table lost more than PERCENT of its rows"},
          std::tuple{"--loss-critical", &options.lossCritical,
                     "with --check: CRITICAL when a table lost more than PERCENT"}}) {
        // PositiveNumber rejects zero and negative percentages; fractional values such as 2.5 are
        // accepted.
        app.add_option(name, *limit, help)
            ->check(CLI::PositiveNumber)
            ->needs(check)
            ->type_name("PERCENT");
    }
    // allow_extra_args(false) combined with take_all makes each --exclude take exactly one word,
    // and repeated uses add to the vector in order. For example, "--exclude sess* --exclude
    // cache_?" yields two patterns.
    app.add_option("--exclude", options.exclude,
                   "leave tables whose names match PATTERN (*, ?, [...]) out of the ranking, the "
                   "check and the per-table series; repeatable")
        ->check(kNotEmpty)
        ->type_name("PATTERN")
        ->allow_extra_args(false)
        ->take_all();
    app.add_option("--config", options.configFile, "the settings file")
        ->check(kNotEmpty)
        ->type_name("FILE")
        ->capture_default_str();
    app.get_formatter()->column_width(24);
    // Asked of the words themselves: a parse that fails may not have set the flag.
    const bool checking =
        std::find(arguments.begin(), arguments.end(), "--check") != arguments.end();
    try {
        // CLI11 takes a list of arguments last first.
        std::reverse(arguments.begin(), arguments.end());
        app.parse(arguments);
    } catch (const CLI::CallForHelp&) {
        // Help and version are not errors: their text goes to out, with status 0 and no options.
        return {.out = app.help()};
    } catch (const CLI::CallForVersion&) {
        return {.out = "tablegrowth-report " + version + "\n"};
    } catch (const CLI::ParseError& error) {
        // Every parse error ends with status kBadArguments and the parser's reason on err, framed
        // by the program's name and the hint to run --help.
        ParsedArguments bad{.err = std::string("tablegrowth-report: ") + error.what() +
                                   "\nRun with --help to see the options.\n",
                            .status = kBadArguments};
        // A check runner takes bad arguments for UNKNOWN, with a line of its own to show.
        if (checking) {
            // err keeps the plain message even here, while out carries the check's one UNKNOWN
            // line and the status becomes UNKNOWN's value.
            bad.out = uncheckable(std::string("bad arguments: ") + error.what()).output;
            bad.status = static_cast<int>(CheckStatus::Unknown);
        }
        return bad;
    }
    return {.options = options};
}

}  // namespace tablegrowth
