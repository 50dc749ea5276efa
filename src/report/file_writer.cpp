#include "report/file_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tablegrowth {

std::expected<void, Error> writeFileWhole(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return std::unexpected(Error{"write " + temporary + ": " + std::strerror(errno)});
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    int error = written ? 0 : errno;
    // Closing flushes what is buffered: a full disk may show only here.
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::unexpected(Error{"write " + temporary + ": " + std::strerror(error)});
    }
    std::error_code failure;
    std::filesystem::rename(temporary, path, failure);
    if (failure) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::unexpected(
            Error{"rename " + temporary + " to " + path + ": " + failure.message()});
    }
    return {};
}

}  // namespace tablegrowth
