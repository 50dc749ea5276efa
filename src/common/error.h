#pragma once

#include <string>

namespace tablegrowth {

/// A failed step, as the tool reports it. `message` names the object and the cause, keeps a
/// library's or the system's own words, and never holds a secret. `serverCode` is the error
/// number a database server sent (1146, 1045, ...), 0 for every other failure.
struct Error {
    std::string message;
    unsigned serverCode = 0;
};

}  // namespace tablegrowth
