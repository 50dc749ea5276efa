/*
 * Copies argv after the program's name; an argc of 0 or 1 gives none.
 */
#include "console/program_arguments.h"

namespace tablegrowth {

std::vector<std::string> programArguments(int argc, char** argv) {
    if (argc <= 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace tablegrowth
