/*
 * Gives POSIX error numbers their text through strerror.
 */
#include "common/system_error.h"

#include <cstring>

namespace tablegrowth {

std::string systemText(int code) {
    return std::strerror(code);
}

}  // namespace tablegrowth
