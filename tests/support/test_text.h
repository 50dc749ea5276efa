#pragma once

// What every test reads the same way: a file's whole content and a log entry's time stamp.

#include <filesystem>
#include <string>

namespace tablegrowth::testing {

/// A log entry's time stamp as a regular expression: "2026/12/16 09:00:01 ".
extern const std::string kStamp;

/// The whole content of the file at `path`, byte for byte; empty when it cannot be read.
std::string fileText(const std::filesystem::path& path);

}  // namespace tablegrowth::testing
