/*
 * Joins a failed step with the platform's text for its error number.
 */
#include "common/system_error.h"

namespace tablegrowth {

Error systemError(std::string_view what, int code) {
    return Error{std::string(what) + ": " + systemText(code)};
}

}  // namespace tablegrowth
