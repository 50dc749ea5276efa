#include "files/whole_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "files/descriptor.h"
#include "common/system_error.h"

namespace tablegrowth {

namespace {

// The folder part of `path` ("." for none) and its file name ("." for a path ending in "/").
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? "." : name;
}

// The descriptor that `path` names when it is one of the process's own streams
// (/dev/stdout, /dev/stderr, /dev/stdin, /dev/fd/N, /proc/self/fd/N). Such a target is the
// inherited descriptor itself: a new open of it would start at offset 0 (over what the
// stream already holds) and without the stream's O_APPEND.
std::optional<int> streamDescriptor(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!path.starts_with(prefix)) continue;
        const std::string_view number = std::string_view(path).substr(prefix.size());
        int fd = -1;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), fd);
        if (error == std::errc() && end == number.data() + number.size() && !number.empty())
            return fd;
    }
    return std::nullopt;
}

Error writeError(const std::string& path, int code) {
    return systemError("write " + path, code);
}

std::expected<void, Error> writeToDescriptor(const std::string& path, int fd,
                                             const std::string& text) {
    if (const int error = writeAll(fd, text); error != 0)
        return std::unexpected(writeError(path, error));
    return {};
}

// Whether a symbolic link of the owner `owner` may be followed: only the links of the account
// that runs the report or of root. Another account's link in a folder it can write to could
// otherwise point the report at any file the report may write (the kernel protects only
// links in sticky, world-writable folders, and only where it resolves them itself).
bool mayFollowLinkOf(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

// Where the file goes: the folder, opened once (every later step works relative to it, so
// nothing renamed or planted meanwhile can move the write elsewhere), the name in it and what
// is there now.
struct Place {
    Descriptor folder{-1};
    std::string name{};
    /// What is at the name, not followed (never a link: a link is resolved before).
    Descriptor object{-1};
    struct stat status {};
    /// When `path`, or the links it leads through, name one of the process's own streams.
    std::optional<int> stream{};
};

// The link at `object` (open with O_PATH | O_NOFOLLOW; `where` is its path for messages),
// read when it may be followed: its target, or the failure. The link read is the link
// checked: it is read through its own descriptor.
std::expected<std::string, Error> followableTarget(int object, const struct stat& status,
                                                   const std::string& where,
                                                   const std::string& path) {
    if (!mayFollowLinkOf(status.st_uid))
        return std::unexpected(
            Error{where + " is a symbolic link of another account; it is not followed"});
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(object, "", target, sizeof target - 1);
    if (length < 0) return std::unexpected(writeError(path, errno));
    return std::string(target, static_cast<size_t>(length));
}

// Opens the folder `folder` names, relative to `base` (a folder descriptor or AT_FDCWD, whose
// path `baseText` names it in messages), a part at a time: each part is opened without following a link, and a link on the way is
// followed only under mayFollowLinkOf, the same rule as for the file's own name. Otherwise
// another account's link in any folder of the path (its own folder, a folder it may write
// above ours) could lead the write anywhere. `hops` counts the links followed, for a loop.
std::expected<Descriptor, Error> openFolder(int base, const std::string& baseText,
                                            const std::string& folder, const std::string& path,
                                            int& hops) {
    Descriptor current(folder.starts_with('/')
                           ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                           : ::openat(base, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (current.fd < 0) return std::unexpected(writeError(path, errno));
    // The parts still to walk, the next one last; a link's target takes the place of the link.
    std::vector<std::string> parts;
    std::string walked = folder.starts_with('/') ? "" : baseText;
    const auto pushParts = [&parts](const std::string& text) {
        std::vector<std::string> found;
        for (size_t at = 0; at <= text.size();) {
            const size_t slash = std::min(text.find('/', at), text.size());
            if (slash > at) found.push_back(text.substr(at, slash - at));
            at = slash + 1;
        }
        parts.insert(parts.end(), found.rbegin(), found.rend());
    };
    pushParts(folder);
    while (!parts.empty()) {
        const std::string part = parts.back();
        parts.pop_back();
        if (part == ".") continue;
        Descriptor next(::openat(current.fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) return std::unexpected(writeError(path, errno));
        struct stat status {};
        if (::fstat(next.fd, &status) != 0) return std::unexpected(writeError(path, errno));
        const std::string here = walked == "." ? part : walked + "/" + part;
        if (S_ISDIR(status.st_mode)) {
            current = std::move(next);
            walked = here;
            continue;
        }
        if (!S_ISLNK(status.st_mode)) return std::unexpected(writeError(path, ENOTDIR));
        if (++hops > 40) return std::unexpected(writeError(path, ELOOP));
        const auto target = followableTarget(next.fd, status, here, path);
        if (!target) return std::unexpected(target.error());
        // The link's target is walked from the link's folder, or from the root; messages
        // name its parts by the path they are reached by there.
        if (target->starts_with('/')) {
            current.fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (current.fd < 0) return std::unexpected(writeError(path, errno));
            walked = "";
        }
        pushParts(*target);
    }
    return current;
}

// The place of `path`, every symbolic link on its way followed under mayFollowLinkOf, each
// step relative to the folder opened before it.
std::expected<Place, Error> placeOf(const std::string& path) {
    Place place;
    place.stream = streamDescriptor(path);
    if (place.stream) return place;
    std::string current = path;
    int hops = 0;
    auto folder = openFolder(AT_FDCWD, ".", folderOf(current), path, hops);
    if (!folder) return std::unexpected(folder.error());
    place.folder = std::move(*folder);
    place.name = nameOf(current);
    for (;;) {
        // Opened as a path only: no device opened, no FIFO joined, no link followed.
        Descriptor object(::openat(place.folder.fd, place.name.c_str(),
                                   O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (object.fd < 0) {
            if (errno == ENOENT) return place;
            return std::unexpected(writeError(path, errno));
        }
        struct stat status {};
        if (::fstat(object.fd, &status) != 0) return std::unexpected(writeError(path, errno));
        if (!S_ISLNK(status.st_mode)) {
            place.status = status;
            place.object = std::move(object);
            return place;
        }
        if (++hops > 40) return std::unexpected(writeError(path, ELOOP));
        const auto named = followableTarget(object.fd, status, current, path);
        if (!named) return std::unexpected(named.error());
        const std::string linkFolder = folderOf(current);
        current = named->starts_with('/') ? *named : linkFolder + "/" + *named;
        if (const auto stream = streamDescriptor(current)) {
            place.stream = stream;
            return place;
        }
        auto next = openFolder(place.folder.fd, linkFolder, folderOf(*named), path, hops);
        if (!next) return std::unexpected(next.error());
        place.folder = std::move(*next);
        place.name = nameOf(*named);
    }
}

// What stands at the place, opened with `flags` (never through a link, never waiting), when
// it is still the very file found there; else the error number (EAGAIN for another file).
std::expected<Descriptor, int> openAtPlace(const Place& place, int flags) {
    Descriptor file(::openat(place.folder.fd, place.name.c_str(),
                             flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) return std::unexpected(errno);
    struct stat opened {};
    if (::fstat(file.fd, &opened) != 0) return std::unexpected(errno);
    if (opened.st_dev != place.status.st_dev || opened.st_ino != place.status.st_ino)
        return std::unexpected(EAGAIN);
    return file;
}

// A character device (/dev/null, a terminal): opened at its place and written as it is,
// unless what is there by now is a link (followed by no one) or another kind. Opened without
// waiting (a terminal line's carrier), then written as any file.
std::expected<void, Error> writeInPlace(const std::string& path, const Place& place,
                                        const std::string& text) {
    auto opened = openAtPlace(place, O_WRONLY);
    if (!opened) return std::unexpected(writeError(path, opened.error()));
    Descriptor file = std::move(*opened);
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return std::unexpected(writeError(path, errno));
    if (const int error = writeAll(file.fd, text); error != 0)
        return std::unexpected(writeError(path, error));
    if (const int error = file.close(); error != 0)
        return std::unexpected(writeError(path, error));
    return {};
}

// The temporary files being written, for the handler of a terminating signal: SIGTERM (from
// `timeout` or systemd's stop), SIGINT or SIGHUP during a write removes the file before the
// process ends as the signal would have ended it. Fixed slots, as a handler may not allocate.
struct PendingSlot {
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 pending
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};
std::array<PendingSlot, 32> pendingSlots;
constexpr std::array<int, 3> kTerminatingSignals = {SIGTERM, SIGINT, SIGHUP};
std::array<struct sigaction, kTerminatingSignals.size()> previousActions;

void removePendingAndEnd(int signal) {
    for (PendingSlot& slot : pendingSlots) {
        if (slot.state.load() == 2) ::unlinkat(slot.folder, slot.name, 0);
    }
    // Ends as the signal would have ended the process: with the action found before.
    for (size_t i = 0; i < kTerminatingSignals.size(); ++i) {
        if (kTerminatingSignals[i] == signal) ::sigaction(signal, &previousActions[i], nullptr);
    }
    ::raise(signal);
}

void installSignalCleanup() {
    static const bool installed = [] {
        for (size_t i = 0; i < kTerminatingSignals.size(); ++i) {
            ::sigaction(kTerminatingSignals[i], nullptr, &previousActions[i]);
            // A signal the process ignores (nohup's SIGHUP) stays ignored.
            if (previousActions[i].sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = removePendingAndEnd;
            sigemptyset(&action.sa_mask);
            for (const int other : kTerminatingSignals) sigaddset(&action.sa_mask, other);
            action.sa_flags = SA_RESETHAND;
            ::sigaction(kTerminatingSignals[i], &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

// The terminating signals held back while a temporary file is made or put in place, so that
// it is either pending (and removed on a signal) or not there at all.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kTerminatingSignals) sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_{};
};

// The temporary file: created exclusively in the place's folder, removed when it goes out of
// scope (or on a terminating signal) unless renamed into place.
class Temporary {
public:
    explicit Temporary(int folder) : folder_(folder) {}
    ~Temporary() {
        const SignalsHeld held;
        if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
        release();
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // Creates ".NAME.XXXXXX" beside `name`, mode 0600; the descriptor, or the error number.
    std::expected<int, int> create(const std::string& name) {
        installSignalCleanup();
        static constexpr std::string_view kLetters =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = "." + name + ".";
            for (int i = 0; i < 6; ++i) candidate += kLetters[random() % kLetters.size()];
            const SignalsHeld held;
            const int fd = ::openat(folder_, candidate.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return std::unexpected(errno);
            }
            name_ = candidate;
            claim();
            return fd;
        }
        return std::unexpected(EEXIST);
    }

    // Renames it over `target` in the same folder; 0 or the error number.
    int renameOver(const std::string& target) {
        const SignalsHeld held;
        if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0) return errno;
        name_.clear();  // in place now: nothing to remove
        release();
        return 0;
    }

private:
    void claim() {
        for (PendingSlot& candidate : pendingSlots) {
            int expected = 0;
            if (!candidate.state.compare_exchange_strong(expected, 1)) continue;
            candidate.folder = folder_;
            std::memcpy(candidate.name, name_.c_str(),
                        std::min(name_.size() + 1, sizeof candidate.name));
            candidate.name[sizeof candidate.name - 1] = '\0';
            candidate.state.store(2);
            slot_ = &candidate;
            return;
        }
    }
    void release() {
        if (slot_) slot_->state.store(0);
        slot_ = nullptr;
    }

    int folder_;
    std::string name_{};  ///< empty when there is none to remove
    PendingSlot* slot_ = nullptr;
};

// Whether a failure to copy the extended attribute `name` may pass: a privileged one the
// process may not give (as the owner is kept only where it may be). Losing an ACL, or the
// user's own attributes, could change who may read the file: that fails the write.
bool mayBeLeftOut(const std::string& name, int error) {
    const bool privileged = name.starts_with("security.") || name.starts_with("trusted.");
    return privileged && (error == EPERM || error == EACCES || error == ENOTSUP);
}

// Where the replaced file's extended attributes are read. An O_PATH descriptor reads none
// itself: its /proc name reaches the same file and needs no right to read it. Without /proc
// (a chroot, a container) the file is opened for reading, checked to be the same file, and
// read through that descriptor; where that is refused the write fails rather than leave the
// ACL out, which could widen who may read the new file.
struct AttributeSource {
    std::string procName{};  ///< empty when the descriptor below is used
    Descriptor file{-1};

    ssize_t list(char* names, size_t size) const {
        return procName.empty() ? ::flistxattr(file.fd, names, size)
                                : ::listxattr(procName.c_str(), names, size);
    }
    ssize_t get(const char* name, char* value, size_t size) const {
        return procName.empty() ? ::fgetxattr(file.fd, name, value, size)
                                : ::getxattr(procName.c_str(), name, value, size);
    }
};

std::expected<AttributeSource, int> attributeSourceOf(const Place& place) {
    AttributeSource source;
    if (::access("/proc/self/fd", F_OK) == 0) {
        source.procName = "/proc/self/fd/" + std::to_string(place.object.fd);
        return source;
    }
    auto opened = openAtPlace(place, O_RDONLY);
    if (!opened) return std::unexpected(opened.error());
    source.file = std::move(*opened);
    return source;
}

// Copies the extended attributes (the ACL among them) of the file at `place` to the file
// open as `to`; 0 or the error number.
int copyExtendedAttributes(const Place& place, int to) {
    const auto source = attributeSourceOf(place);
    if (!source) return source.error();
    std::vector<char> names(1024);
    ssize_t length = 0;
    for (;;) {
        length = source->list(names.data(), names.size());
        if (length >= 0) break;
        if (errno == ERANGE) {
            names.resize(names.size() * 4);
            continue;
        }
        // A filesystem that keeps none.
        if (errno == ENOTSUP) return 0;
        return errno;
    }
    std::vector<char> value(4096);
    for (ssize_t at = 0; at < length;) {
        const std::string name(names.data() + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        ssize_t size = 0;
        for (;;) {
            size = source->get(name.c_str(), value.data(), value.size());
            if (size >= 0) break;
            if (errno != ERANGE) break;
            value.resize(value.size() * 4);
        }
        int error = size < 0 ? errno : 0;
        if (error == 0 && ::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size),
                                      0) != 0)
            error = errno;
        if (error == ENODATA) continue;  // gone meanwhile
        if (error != 0 && !mayBeLeftOut(name, error)) return error;
    }
    return 0;
}

// Gives the new file `fd` what the replaced file had: its permissions, its owner where the
// process may give it, and its extended attributes. For a new file, the permissions a file
// created the ordinary way gets. 0 or the error number.
int takeOverAttributes(int fd, const Place& place) {
    if (place.object.fd < 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    }
    // Only a privileged process may give the file away; others keep it as their own, so a
    // refusal is not a failure.
    if (::fchown(fd, place.status.st_uid, place.status.st_gid) != 0) {
    }
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(fd, place.status.st_mode & 07777) != 0) return errno;
    return copyExtendedAttributes(place, fd);
}

// Why an existing target is not written, if it is not: only regular files are replaced and
// only character devices (/dev/null, a terminal) are written in place. A FIFO would hold the
// report until some reader came, and hand it to whoever that is; a block device or a socket
// is no report's place. In a shared folder (sticky, writable by others, as /tmp), another
// account's file is not replaced, as the kernel refuses to open it there (protected_regular):
// its owner chose what it holds, and would get the report back as theirs.
std::optional<Error> refusedTarget(const std::string& path, const Place& place) {
    const mode_t type = place.status.st_mode & S_IFMT;
    if (type == S_IFDIR) return writeError(path, EISDIR);
    if (type != S_IFREG && type != S_IFCHR) {
        const char* kind = type == S_IFIFO ? "a FIFO" : type == S_IFSOCK ? "a socket"
                           : type == S_IFBLK ? "a block device" : "no regular file";
        return Error{path + " is " + kind + ", not a regular file; it is not written"};
    }
    struct stat folder {};
    if (type == S_IFREG && ::fstat(place.folder.fd, &folder) == 0 &&
        (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWOTH | S_IWGRP)) != 0 &&
        place.status.st_uid != ::geteuid() && place.status.st_uid != folder.st_uid)
        return Error{path + " belongs to another account in a shared folder; it is not replaced"};
    return std::nullopt;
}

// The text starts with "open" whichever step failed: to its reader the file could not be opened.
Error openFailure(const std::string& path, int error) {
    return systemError("open " + path, error);
}

}  // namespace

std::expected<std::string, Error> readWholeFile(const std::string& path) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) return std::unexpected(openFailure(path, errno));
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(openFailure(path, errno));
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    return content;
}

bool isTerminalTarget(const std::string& path) {
    if (const auto stream = streamDescriptor(path)) return ::isatty(*stream) == 1;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return false;
    // Opened only to ask: without becoming the process's controlling terminal.
    const Descriptor device(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    return device.fd >= 0 && ::isatty(device.fd) == 1;
}

std::expected<void, Error> writeFileWhole(const std::string& path, const std::string& text) {
    auto found = placeOf(path);
    if (!found) return std::unexpected(found.error());
    const Place& place = *found;
    if (place.stream) return writeToDescriptor(path, *place.stream, text);
    if (place.object.fd >= 0) {
        if (const auto refused = refusedTarget(path, place)) return std::unexpected(*refused);
        if (S_ISCHR(place.status.st_mode)) return writeInPlace(path, place, text);
    }

    Temporary temporary(place.folder.fd);
    const auto created = temporary.create(place.name);
    if (!created) return std::unexpected(writeError(path, created.error()));
    Descriptor file(*created);
    if (const int error = takeOverAttributes(file.fd, place); error != 0)
        return std::unexpected(writeError(path, error));
    if (const int error = writeAll(file.fd, text); error != 0)
        return std::unexpected(writeError(path, error));
    if (::fsync(file.fd) != 0) return std::unexpected(writeError(path, errno));
    if (const int error = file.close(); error != 0)
        return std::unexpected(writeError(path, error));
    if (const int error = temporary.renameOver(place.name); error != 0)
        return std::unexpected(systemError("replace " + path, error));
    // The rename itself reaches the disk with the folder.
    const Descriptor directory(::openat(place.folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd >= 0) ::fsync(directory.fd);
    return {};
}

}  // namespace tablegrowth
