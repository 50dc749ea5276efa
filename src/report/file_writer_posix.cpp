#include "report/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "common/descriptor.h"
#include "common/system_error.h"

namespace tablegrowth {

namespace {

// The temporary file, removed when it goes out of scope unless renamed into place.
struct Temporary {
    ~Temporary() {
        if (!path.empty() && !kept) ::unlink(path.c_str());
    }
    std::string path;
    bool kept = false;
};

// Writes all of `text` to `fd`; the error number when a write fails, 0 when all went out.
int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

// The folder part of `path` ("." for none) and its file name.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `path` with each symbolic link it ends in followed to the path it names, dangling or not.
std::expected<std::string, int> linkTarget(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
        if (length < 0) return std::unexpected(errno);
        const std::string named(target, static_cast<size_t>(length));
        path = named.starts_with('/') ? named : folderOf(path) + "/" + named;
    }
    return std::unexpected(ELOOP);
}

// Whether `path` names one of the process's own streams: written as they are, whatever they
// are open on, as replacing the file behind one would leave the stream on the old one.
bool isStreamPath(const std::string& path) {
    return path == "/dev/stdout" || path == "/dev/stderr" || path.starts_with("/dev/fd/") ||
           path.starts_with("/proc/self/fd/");
}

std::expected<void, Error> writeDirectly(const std::string& path, const std::string& text) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) return std::unexpected(systemError("write " + path, errno));
    if (const int error = writeAll(file.fd, text); error != 0)
        return std::unexpected(systemError("write " + path, error));
    if (const int error = file.close(); error != 0)
        return std::unexpected(systemError("write " + path, error));
    return {};
}

}  // namespace

std::expected<void, Error> writeFileWhole(const std::string& path, const std::string& text) {
    if (isStreamPath(path)) return writeDirectly(path, text);
    const auto target = linkTarget(path);
    if (!target) return std::unexpected(systemError("write " + path, target.error()));
    struct stat existing {};
    const bool exists = ::stat(target->c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return writeDirectly(path, text);

    const std::string folder = folderOf(*target);
    Temporary temporary;
    std::string pattern = folder + "/." + nameOf(*target) + ".XXXXXX";
    Descriptor file(::mkostemp(pattern.data(), O_CLOEXEC));
    if (file.fd < 0) return std::unexpected(systemError("write " + path, errno));
    temporary.path = pattern;
    if (exists) {
        ::fchmod(file.fd, existing.st_mode & 07777);
        // Only a privileged process may give the file away; others keep it as their own, so
        // a refusal is not a failure.
        if (::fchown(file.fd, existing.st_uid, existing.st_gid) != 0) {
        }
    } else {
        // As a file created the ordinary way would be: readable as the umask allows.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(file.fd, 0666 & ~mask);
    }
    if (const int error = writeAll(file.fd, text); error != 0)
        return std::unexpected(systemError("write " + path, error));
    if (::fsync(file.fd) != 0) return std::unexpected(systemError("write " + path, errno));
    if (const int error = file.close(); error != 0)
        return std::unexpected(systemError("write " + path, error));
    if (::rename(temporary.path.c_str(), target->c_str()) != 0)
        return std::unexpected(systemError("replace " + path, errno));
    temporary.kept = true;
    // The rename itself reaches the disk with the folder.
    const Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd >= 0) ::fsync(directory.fd);
    return {};
}

}  // namespace tablegrowth
