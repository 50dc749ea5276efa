#pragma once

// Shared by the platform writers of console/output: where a failed write is kept.

#include "console/output.h"

namespace tablegrowth {

/// Keeps the failure of a write to `stream` with the system's error number `code`, unless
/// `stream` failed before.
void noteWriteFailure(Stream stream, int code);

}  // namespace tablegrowth
