#pragma once

// Reading and writing a whole file: app.yml is read whole, the report's files are replaced
// whole. One file per platform.

#include <expected>
#include <string>

#include "common/error.h"

namespace tablegrowth {

/// Reads the whole file at `path` (relative to the working directory). On failure the text is
/// "open", the path and the operating system's own message, whichever step of reading failed:
/// "open app.yml: No such file or directory", "open app.yml: Is a directory". On Windows the
/// file is shared for reading, writing and deletion, as the C library's readers share it.
[[nodiscard]] std::expected<std::string, Error> readWholeFile(const std::string& path);

/// Writes `text` to the file at `path` so that a reader never sees half of it, and nothing
/// planted in the folder can redirect it:
/// - a regular file (or none yet) is replaced whole: the text goes to a new file of a unique
///   name in the same folder (created exclusively, never through a link), which takes the
///   replaced file's permissions, extended attributes and ACL (and owner, where the process
///   may give it), is flushed to the disk, and is renamed over `path`; the folder is flushed
///   too. The folder is opened once and every step works relative to it. Two writers at once
///   each replace the file whole. SIGTERM, SIGINT or SIGHUP during the write removes the new
///   file before the process ends as the signal ends it;
/// - a symbolic link is followed (the file it names is replaced, the link stays) only when it
///   belongs to the account that runs the process or to root, in every folder of the path as
///   for its last part: the path is walked a part at a time, never following a link by name.
///   Another account's link fails the write: "LINK is a symbolic link of another account; it
///   is not followed", LINK the path of the link as far as it was walked;
/// - /dev/stdout, /dev/stderr, /dev/stdin, /dev/fd/N and /proc/self/fd/N are the process's
///   own descriptors, written where they stand (after what a stream holds, appending where it
///   appends), never opened anew;
/// - a character device (/dev/null, a terminal) is opened without waiting and written as it
///   is, never replaced;
/// - anything else fails without opening it: "PATH is a FIFO, not a regular file; it is not
///   written" (a socket, a block device alike; a folder: "write PATH: Is a directory");
/// - in a shared folder (sticky and writable by others, as /tmp) a file of another account
///   than the process's or the folder's is not replaced: "PATH belongs to another account in
///   a shared folder; it is not replaced".
/// On Windows the same, the Windows way: the new file is created exclusively in the target's
/// folder, named ".NAME.PID-N.tmp", flushed, and put in place by ReplaceFileW (which keeps the
/// replaced file's attributes and permissions) or, for a new file, by MoveFileExW; a link or
/// junction is followed to the file it names only when the account that runs the process,
/// SYSTEM or the Administrators own it; a device name (NUL, CON, COM1 ..., \\.\...) or a pipe
/// is written as it is. A reader that holds the old file open without sharing its deletion
/// keeps it in place until it lets go: the replacement is tried again for ten seconds.
/// On failure `path` is left as it was, no temporary file stays, and the text names the target
/// and the cause: "write report.html: No space left on device".
[[nodiscard]] std::expected<void, Error> writeFileWhole(const std::string& path,
                                                        const std::string& text);

/// Whether writeFileWhole(`path`) would write to a terminal: one of the process's own streams
/// that is one, or a terminal device named by its path (/dev/tty, /dev/pts/3; CON on
/// Windows). What is written there should show names as visible text.
bool isTerminalTarget(const std::string& path);

}  // namespace tablegrowth
