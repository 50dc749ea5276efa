#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <string_view>
#include "common/error.h"

namespace tablegrowth {

/// The tool's two channels. Report lines go to standard output, log entries to standard error.
enum class Stream { Out, Err };

/// Writes `text` (UTF-8) to `stream` at once, unbuffered: one write call on a pipe or a file,
/// so lines of concurrent writers never interleave. On an interactive Windows console the
/// text is converted to UTF-16 and written through the console interface, so it shows right
/// whatever the console's code page. A write that fails is not retried and does not stop the
/// program; the first failure of each stream is kept for writeFailure. A stream that does not
/// exist at all (a Windows process started without a standard handle, or given one that names
/// nothing, as when its parent had the stream closed) takes the text silently.
void writeText(Stream stream, std::string_view text);

/// Whether `stream` is an interactive terminal where colours and other terminal codes may be
/// used. On Windows: a console that processes terminal codes, asked to where it does not yet
/// (its mode is put back at exit); a console that cannot (before Windows 10) is none.
bool isTerminal(Stream stream);

/// Whether `stream` is an interactive terminal or console at all, whatever codes it processes:
/// where names must show as visible text. Changes nothing (on Windows, unlike isTerminal, it
/// leaves the console's mode as it is).
bool isInteractive(Stream stream);

/// The width in cells of the terminal `stream` is, 0 when it is none (a file, a pipe).
std::size_t terminalWidth(Stream stream);

/// The first failed write of the program, standard output's before standard error's:
/// "write standard output: No space left on device". Nullopt when every write succeeded.
[[nodiscard]] std::optional<Error> writeFailure();

}  // namespace tablegrowth
