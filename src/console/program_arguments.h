#pragma once

#include <string>
#include <vector>

namespace tablegrowth {

/// The arguments the program was started with, its own name left out, as UTF-8. On POSIX
/// they are `argv` as it is; on Windows they are read from the wide command line instead, so
/// that a path or name outside the ANSI code page (a folder in Chinese, a user's name) arrives
/// whole rather than as question marks.
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace tablegrowth
