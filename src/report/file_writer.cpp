/*
 * Writes a whole text to a file. It first writes the text to the target path plus ".tmp", closes
 * that file and renames it over the target. On any failure the error names the step and the path,
 * and the temporary file is removed as the function returns.
 */
#include "report/file_writer.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/system_error.h"

namespace tablegrowth {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Removes the temporary file when it goes out of scope, unless it was renamed into place.
struct TemporaryFile {
    explicit TemporaryFile(std::string name) : path(std::move(name)) {}
    ~TemporaryFile() {
        // After a successful rename the temporary path is the target itself, so removing it would
        // delete the new file.
        if (kept) return;
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    std::string path;
    bool kept = false;
};

}  // namespace

std::expected<void, Error> writeFileWhole(const std::string& path, const std::string& text) {
    const std::string temporaryPath = path + ".tmp";
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporaryPath.c_str(), "wb"));
    // No TemporaryFile exists yet at this point, so a failed open leaves nothing to remove.
    if (!file) return std::unexpected(systemError("write " + temporaryPath, errno));
    TemporaryFile temporary(temporaryPath);
    // On a short write, TemporaryFile removes the path and the unique_ptr closes the file as the
    // function returns.
    if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size())
        return std::unexpected(systemError("write " + temporaryPath, errno));
    // Closing flushes what is buffered: a full disk may show only here.
    if (std::fclose(file.release()) != 0)
        return std::unexpected(systemError("write " + temporaryPath, errno));
    std::error_code failure;
    std::filesystem::rename(temporaryPath, path, failure);
    if (failure)
        return std::unexpected(
            systemError("rename " + temporaryPath + " to " + path, failure.value()));
    temporary.kept = true;
    return {};
}

}  // namespace tablegrowth
