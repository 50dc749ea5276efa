/*
 * Keeps the first write failure of each stream for writeFailure, with standard output in slot 0
 * and standard error in slot 1.
 */
#include "console/output.h"

#include "common/system_error.h"
#include "console/output_failures.h"

namespace tablegrowth {

namespace {

std::optional<Error> failures[2];

}  // namespace

void noteWriteFailure(Stream stream, int code) {
    std::optional<Error>& first = failures[stream == Stream::Out ? 0 : 1];
    // Later failures of the same stream are dropped, so the first error number is the one kept.
    if (!first)
        first = systemError(
            stream == Stream::Out ? "write standard output" : "write standard error", code);
}

std::optional<Error> writeFailure() {
    return failures[0] ? failures[0] : failures[1];
}

}  // namespace tablegrowth
