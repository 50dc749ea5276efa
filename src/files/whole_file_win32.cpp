#include "files/whole_file.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <string_view>
#include <vector>

#include "common/system_error.h"
#include "files/file_handle_win32.h"
#include "windows/system_text.h"

namespace tablegrowth {

namespace {

// The temporary file, removed when it goes out of scope unless moved into place.
struct Temporary {
    ~Temporary() {
        if (!path.empty() && !kept) DeleteFileW(path.c_str());
    }
    std::wstring path;
    bool kept = false;
};

Error failure(std::string_view step, const std::string& path, DWORD error) {
    return systemError(std::string(step) + " " + path, static_cast<int>(error));
}

// Whether the last part of `path` is one of the names Windows keeps for its devices in every
// folder (NUL, CON, COM1 ..., with or without an extension), or `path` names a device
// (\\.\...): such a target is written as it is.
bool isDevicePath(std::wstring_view path) {
    if (path.starts_with(L"\\\\.\\")) return true;
    const size_t slash = path.find_last_of(L"\\/:");
    std::wstring name(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.pop_back();
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    static constexpr std::array<std::wstring_view, 6> kNames = {L"CON",  L"PRN",     L"AUX",
                                                                L"NUL",  L"CONIN$",  L"CONOUT$"};
    for (const std::wstring_view known : kNames)
        if (name == known) return true;
    return name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) &&
           name[3] >= L'1' && name[3] <= L'9';
}

std::expected<void, Error> writeDirectly(const std::string& path, const std::wstring& wide,
                                         const std::string& text) {
    FileHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isOpen()) return std::unexpected(failure("write", path, GetLastError()));
    if (const DWORD error = writeAll(file.handle, text); error != 0)
        return std::unexpected(failure("write", path, error));
    if (const DWORD error = file.close(); error != 0)
        return std::unexpected(failure("write", path, error));
    return {};
}

// The absolute form of `path` (drive and folder resolved, '/' as '\').
std::wstring absolutePath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

// The path of the file `file` is open on, links and junctions followed; empty when unknown.
std::wstring finalPathOf(HANDLE file) {
    const DWORD size = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
    if (size == 0) return {};
    std::wstring final(size, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(file, final.data(), size, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= size) return {};
    final.resize(length);
    return final;
}

// A reader that opened the old file without sharing its deletion (as most programs open a file
// to read it) keeps it from being replaced until it closes it. Such readers (an exporter
// scraping the folder, a browser loading the page) hold it briefly: the replacement is tried
// again for a while before it fails.
bool isHeldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED ||
           error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

constexpr int kReplaceAttempts = 100;
constexpr DWORD kReplacePauseMs = 100;

// ReplaceFileW over the existing `target`, which keeps its attributes and permissions (as the
// POSIX writer keeps the mode). 0 or the error.
DWORD replaceExisting(const std::wstring& temporary, const std::wstring& target) {
    // Asked first whether the old file may go (no one holds it without sharing its deletion),
    // as a failing ReplaceFileW may leave files of its own behind on some systems.
    {
        const FileHandle old(CreateFileW(target.c_str(), DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!old.isOpen()) return GetLastError();
    }
    if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr))
        return 0;
    return GetLastError();
}

// MoveFileExW to `target`, for a file that is not there (or replaced regardless). 0 or the error.
DWORD moveNew(const std::wstring& temporary, const std::wstring& target) {
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return GetLastError();
}

// Puts the temporary file in the place of `target`, replacing it while it exists and creating
// it once it does not (any more). 0 or the error.
DWORD moveIntoPlace(const std::wstring& temporary, const std::wstring& target, bool exists) {
    DWORD error = 0;
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
        if (attempt > 0) Sleep(kReplacePauseMs);
        error = exists ? replaceExisting(temporary, target) : moveNew(temporary, target);
        if (exists && error == ERROR_FILE_NOT_FOUND) {
            exists = false;
            error = moveNew(temporary, target);
        }
        if (error == 0 || !isHeldByAnother(error)) return error;
    }
    return error;
}

// Whether a link or junction owned by `owner` may be followed: only those of the account that
// runs the report, of SYSTEM or of the Administrators (who own what an elevated administrator
// makes). Another account's link could otherwise point the report at any file it may write.
bool mayFollowLinkOf(PSID owner) {
    if (!owner || !IsValidSid(owner)) return false;
    if (IsWellKnownSid(owner, WinLocalSystemSid) ||
        IsWellKnownSid(owner, WinBuiltinAdministratorsSid))
        return true;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    bool own = false;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        own = EqualSid(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, owner) != FALSE;
    CloseHandle(token);
    return own;
}

// Opens what stands at `wide` itself, a link not followed, with `access`, without sharing its
// deletion.
HANDLE openUnfollowed(const std::wstring& wide, DWORD access) {
    return CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                       nullptr);
}

// What stands at `wide` when it is a link (a symbolic link or a junction, not followed): its
// handle, held without sharing its deletion so that it cannot be swapped for another while
// the write goes through it. An invalid handle where there is no link; an error for another
// account's link, and for a link whose owner cannot be read.
std::expected<FileHandle, Error> heldLink(const std::string& path, const std::wstring& wide) {
    const Error notFollowed{path + " is a symbolic link of another account; it is not followed"};
    FileHandle link(openUnfollowed(wide, FILE_READ_ATTRIBUTES | READ_CONTROL));
    // A link whose owner is kept from us is still seen as a link, and not followed.
    const bool ownerReadable = link.isOpen();
    if (!ownerReadable) link.handle = openUnfollowed(wide, FILE_READ_ATTRIBUTES);
    if (!link.isOpen()) return FileHandle(INVALID_HANDLE_VALUE);
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(link.handle, FileAttributeTagInfo, &tag, sizeof tag) ||
        !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !IsReparseTagNameSurrogate(tag.ReparseTag))
        return FileHandle(INVALID_HANDLE_VALUE);  // a file (a placeholder of a sync client, too)
    if (!ownerReadable) return std::unexpected(notFollowed);
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD read = GetSecurityInfo(link.handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                       &owner, nullptr, nullptr, nullptr, &descriptor);
    const bool mayFollow = read == ERROR_SUCCESS && mayFollowLinkOf(owner);
    if (descriptor) LocalFree(descriptor);
    if (!mayFollow) return std::unexpected(notFollowed);
    return link;
}

// How much of the absolute path `path` is its root, never a link of anyone's: "C:\",
// "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\". 0 when it has none known.
size_t rootLength(std::wstring_view path) {
    size_t at = 0;
    if (path.starts_with(L"\\\\?\\")) at = 4;
    if (at == 4 && path.substr(at).starts_with(L"UNC\\")) {
        at += 4;
    } else if (at == 0 && path.starts_with(L"\\\\")) {
        at = 2;
    } else {
        return path.size() >= at + 3 && path[at + 1] == L':' && path[at + 2] == L'\\' ? at + 3
                                                                                       : 0;
    }
    // A share: its server and share name.
    for (int part = 0; part < 2; ++part) {
        const size_t slash = path.find(L'\\', at);
        if (slash == std::wstring_view::npos) return 0;
        at = slash + 1;
    }
    return at;
}

// The folders of the absolute path `target` below its root, each held open (without sharing
// its deletion, so that none can be renamed or swapped for a junction while the write goes
// through it), after checking that none is a link or junction of another account: the same
// rule as for the target itself, in every folder of the path. A refused link is named by
// its own path.
std::expected<std::vector<FileHandle>, Error> heldFolders(const std::wstring& target) {
    std::vector<FileHandle> held;
    const size_t root = rootLength(target);
    if (root == 0) return held;
    for (size_t at = target.find(L'\\', root); at != std::wstring::npos;
         at = target.find(L'\\', at + 1)) {
        const std::wstring folder = target.substr(0, at);
        auto link = heldLink(utf8From(folder), folder);
        if (!link) return std::unexpected(link.error());
        if (link->isOpen()) {
            held.push_back(std::move(*link));
            continue;
        }
        FileHandle plain(openUnfollowed(folder, FILE_READ_ATTRIBUTES));
        // A folder that cannot be held (no right to it) is still walked through by the system.
        if (plain.isOpen()) held.push_back(std::move(plain));
    }
    return held;
}

// The text starts with "open" whichever step failed: to its reader the file could not be opened.
Error openFailure(const std::string& path, DWORD error) {
    return systemError("open " + path, static_cast<int>(error));
}

}  // namespace

std::expected<std::string, Error> readWholeFile(const std::string& path) {
    // Shared as the C library's own readers share it, so an editor, a sync client or a
    // deployment that holds the file open for writing does not keep the tool from reading it.
    const FileHandle file(CreateFileW(utf16From(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isOpen()) return std::unexpected(openFailure(path, GetLastError()));
    std::string content;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.handle, buffer, sizeof buffer, &got, nullptr))
            return std::unexpected(openFailure(path, GetLastError()));
        if (got == 0) break;
        content.append(buffer, got);
    }
    return content;
}

bool isTerminalTarget(const std::string& path) {
    std::wstring name = utf16From(path);
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    return name == L"CON" || name == L"CONOUT$" || name == L"\\\\.\\CON" ||
           name == L"\\\\.\\CONOUT$";
}

std::expected<void, Error> writeFileWhole(const std::string& path, const std::string& text) {
    const std::wstring wide = utf16From(path);
    if (isDevicePath(wide)) return writeDirectly(path, wide, text);

    // A link is followed only when its owner may be trusted, and is held until the end.
    auto link = heldLink(path, wide);
    if (!link) return std::unexpected(link.error());

    // What is there now: nothing, a file on a disk (replaced), or a pipe or device under
    // another name (written as it is). Opened for its attributes only, sharing everything, so
    // that no reader or writer of it is disturbed.
    std::wstring target = absolutePath(wide);
    bool exists = false;
    {
        FileHandle existing(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (existing.isOpen()) {
            if (GetFileType(existing.handle) != FILE_TYPE_DISK) {
                existing.close();
                return writeDirectly(path, wide, text);
            }
            exists = true;
            // A link is followed: the file it names is replaced, the link stays.
            if (std::wstring final = finalPathOf(existing.handle); !final.empty())
                target = std::move(final);
        } else if (const DWORD error = GetLastError();
                   error != ERROR_FILE_NOT_FOUND) {
            // A folder of that name, a path through a missing folder, no permission.
            return std::unexpected(failure("write", path, error));
        }
    }

    // Every folder on the way, as named and as resolved, held and checked.
    auto named = heldFolders(absolutePath(wide));
    if (!named) return std::unexpected(named.error());
    auto resolved = heldFolders(target);
    if (!resolved) return std::unexpected(resolved.error());

    const size_t slash = target.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : target.substr(0, slash);
    const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
    // A name of its own: created exclusively (never opening what is there), ending in .tmp so
    // that a collector reading *.prom from the folder never takes it for a file of figures.
    Temporary temporary;
    FileHandle file(INVALID_HANDLE_VALUE);
    for (unsigned attempt = 0; attempt < 100 && !file.isOpen(); ++attempt) {
        const std::wstring candidate = folder + L"\\." + name + L"." +
                                       std::to_wstring(GetCurrentProcessId()) + L"-" +
                                       std::to_wstring(GetTickCount64() + attempt) + L".tmp";
        file.handle = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file.isOpen()) {
            temporary.path = candidate;
        } else if (const DWORD error = GetLastError(); error != ERROR_FILE_EXISTS) {
            return std::unexpected(failure("write", path, error));
        }
    }
    if (!file.isOpen()) return std::unexpected(failure("write", path, ERROR_FILE_EXISTS));
    if (const DWORD error = writeAll(file.handle, text); error != 0)
        return std::unexpected(failure("write", path, error));
    if (!FlushFileBuffers(file.handle))
        return std::unexpected(failure("write", path, GetLastError()));
    if (const DWORD error = file.close(); error != 0)
        return std::unexpected(failure("write", path, error));
    if (const DWORD error = moveIntoPlace(temporary.path, target, exists); error != 0)
        return std::unexpected(failure("replace", path, error));
    temporary.kept = true;
    return {};
}

}  // namespace tablegrowth
