#pragma once

namespace tablegrowth {

/// Makes the standard streams safe to use for the rest of the process. Call first thing in
/// main, before anything opens a file or a socket.
/// - A standard descriptor (0, 1, 2) that is not open is opened on the null device, so no
///   file or connection opened later takes its number and receives console or log lines.
/// - Writing to a pipe whose reader has gone fails with an error (which writeText keeps)
///   instead of ending the process by a signal.
/// On Windows no socket or file ever takes a standard handle, and a missing one is handled by
/// writeText: there is nothing to do.
void guardStandardStreams();

}  // namespace tablegrowth
