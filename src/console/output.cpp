#include "console/output.h"

#include "console/output_failures.h"

namespace tablegrowth {

namespace {

std::optional<std::string> failures[2];

}  // namespace

void noteWriteFailure(Stream stream, const std::string& reason) {
    std::optional<std::string>& first = failures[stream == Stream::Out ? 0 : 1];
    if (!first)
        first = std::string(stream == Stream::Out ? "write standard output: "
                                                  : "write standard error: ") +
                reason;
}

std::optional<std::string> writeFailure() {
    return failures[0] ? failures[0] : failures[1];
}

}  // namespace tablegrowth
