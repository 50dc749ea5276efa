/*
 * Defines the shared log time-stamp pattern and reads whole files in binary mode, keeping their
 * line endings unchanged.
 */
#include "test_text.h"

#include <fstream>
#include <sstream>

namespace tablegrowth::testing {

const std::string kStamp = "[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ";

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tablegrowth::testing
