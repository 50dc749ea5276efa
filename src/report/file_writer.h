#pragma once

#include <expected>
#include <string>

#include "common/error.h"

namespace tablegrowth {

/// Writes `text` to the file at `path` so that a reader never sees half of it, and nothing
/// planted in the folder can redirect it:
/// - a regular file (or none yet) is replaced whole: the text goes to a new file of a unique
///   name in the same folder (created exclusively, never through a link), which takes the
///   replaced file's permissions (and owner, where the process may give it), is flushed to
///   the disk, and is renamed over `path`; the folder is flushed too. Two writers at once
///   each replace the file whole;
/// - a symbolic link is followed: the file it names is replaced, the link stays;
/// - anything else (a character device such as /dev/null, a FIFO, /dev/stdout or /dev/fd/N)
///   is opened and written as it is, never replaced.
/// On failure `path` is left as it was, no temporary file stays, and the text names the target
/// and the cause: "write report.html: No space left on device".
[[nodiscard]] std::expected<void, Error> writeFileWhole(const std::string& path,
                                                        const std::string& text);

}  // namespace tablegrowth
