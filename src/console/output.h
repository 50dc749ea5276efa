#pragma once

#include <string_view>

namespace tablegrowth {

/// The tool's two channels. Report lines go to standard output, log entries to standard error.
enum class Stream { Out, Err };

/// Writes `text` (UTF-8) to `stream` at once, unbuffered: one write call on a pipe or a file,
/// so lines of concurrent writers never interleave. On an interactive Windows console the
/// text is converted to UTF-16 and written through the console interface, so it shows right
/// whatever the console's code page. Failures to write are ignored: there is nowhere left to
/// report them.
void writeText(Stream stream, std::string_view text);

}  // namespace tablegrowth
