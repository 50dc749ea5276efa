#pragma once

// Shared by the platform writers of console/output: where a failed write is kept.

#include <string>

#include "console/output.h"

namespace tablegrowth {

/// Keeps `reason`, the system's message, unless `stream` failed before.
void noteWriteFailure(Stream stream, const std::string& reason);

}  // namespace tablegrowth
