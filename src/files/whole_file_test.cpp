/*
 * Tests writeFileWhole on POSIX. Each test gets its own empty folder, writes through the function,
 * and then checks the text, permissions, attributes and the entries left in the folder. Tests that
 * need another account run as root, use "nobody" and skip otherwise. Some tests fork a child so
 * that a write can run as another account, in its own mount namespace, under a signal, or under a
 * five-second alarm in case it blocks.
 */
#include "files/whole_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "test_text.h"

namespace tablegrowth {
namespace {

namespace fs = std::filesystem;

class FileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid and the test's name keep runs and tests apart, and removing the folder first
        // clears what an earlier run with the same pid left behind.
        folder_ = fs::path(::testing::TempDir()) /
                  ("tablegrowth-writer-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The folder's entries by name, to see that nothing was left behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        // Sorted, so the result can be compared with a vector literal whatever order the directory
        // lists its entries in.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

// The account the tests plant links as: nobody, as another account on the machine would.
struct Account {
    uid_t uid;
    gid_t gid;
};
std::optional<Account> nobody() {
    const passwd* entry = ::getpwnam("nobody");
    // Planting links as another account, chown and setuid all need root, so without root (or
    // without a "nobody" entry) there is no account to use.
    if (!entry || ::geteuid() != 0) return std::nullopt;
    return Account{entry->pw_uid, entry->pw_gid};
}

// A symbolic link at `link` to `target`, owned by `owner`.
void plantLink(const fs::path& target, const fs::path& link, const Account& owner) {
    fs::create_symlink(target, link);
    // create_symlink makes the link as the test's own account, and lchown changes the owner of the
    // link itself rather than its target; this is what makes it another account's link for
    // mayFollowLinkOf.
    ASSERT_EQ(::lchown(link.c_str(), owner.uid, owner.gid), 0);
}

// Runs `write` in a child process as `account`; its exit status (0 when the write succeeded).
int writeAs(const Account& account, const std::function<bool()>& write) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is set before the user, because after setuid to a non-root account setgid is
        // refused. Exit 3 marks a failed switch, apart from 1 for a failed write; _exit skips the
        // parent's atexit and test state.
        if (::setgid(account.gid) != 0 || ::setuid(account.uid) != 0) ::_exit(3);
        ::_exit(write() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // -1 when the child was ended by a signal rather than by exiting.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FileWriterTest, ReplacesTheFileWholeAndLeavesNothingBehind) {
    const fs::path target = folder_ / "report.html";
    // The temporary ofstream is closed at the end of the statement, so the old text is on disk
    // before the write.
    std::ofstream(target) << "old page";
    ASSERT_TRUE(writeFileWhole(target.string(), "new page").has_value());
    EXPECT_EQ(testing::fileText(target), "new page");
    // Only the target is left: the temporary file was renamed onto it.
    EXPECT_EQ(entries(), std::vector<std::string>{"report.html"});
}

TEST_F(FileWriterTest, EachFailingStepIsNamedAndTheTargetIsKept) {
    const fs::path target = folder_ / "report.html";

    // The temporary file cannot be made: its folder does not exist.
    const fs::path nowhere = folder_ / "missing" / "report.html";
    auto written = writeFileWhole(nowhere.string(), "page");
    ASSERT_FALSE(written.has_value());
    // The ENOENT comes from walking the folder part by part, when the "missing" part is opened,
    // before any temporary file exists.
    EXPECT_EQ(written.error().message, "write " + nowhere.string() + ": No such file or directory");

    // The target is a folder.
    fs::create_directories(target / "inside");
    written = writeFileWhole(target.string(), "page");
    ASSERT_FALSE(written.has_value());
    // refusedTarget turns a folder at the name into EISDIR, before a temporary file is made.
    EXPECT_EQ(written.error().message, "write " + target.string() + ": Is a directory");
    EXPECT_EQ(entries(), std::vector<std::string>{"report.html"}) << "no temporary file stays";
    fs::remove_all(target);

    // The writing fails: the file may not grow beyond 4 bytes (as on a full disk).
    std::ofstream(target) << "old";
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring it makes
    // the write return EFBIG, "File too large", instead.
    auto* const previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    written = writeFileWhole(target.string(), std::string(100000, 'x'));
    // The limit and the handler are restored right after the call, before any ASSERT can return
    // from the test early.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message, "write " + target.string() + ": File too large");
    // The old text stays because the temporary file was never renamed. Temporary's destructor
    // unlinks it, so no entry is left behind.
    EXPECT_EQ(testing::fileText(target), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"report.html"}) << "no temporary file stays";
}

TEST_F(FileWriterTest, NothingPlantedInTheFolderRedirectsTheWrite) {
    // A link at the name a fixed temporary file would have had, pointing at a file of value.
    const fs::path victim = folder_ / "app.yml";
    std::ofstream(victim) << "mysql:\n";
    // The real temporary name is ".report.html." plus six random letters, created with O_EXCL |
    // O_NOFOLLOW, so a link planted at any name is never written through.
    fs::create_symlink(victim, folder_ / "report.html.tmp");
    const fs::path target = folder_ / "report.html";
    ASSERT_TRUE(writeFileWhole(target.string(), "page").has_value());
    EXPECT_EQ(testing::fileText(victim), "mysql:\n");
    EXPECT_EQ(testing::fileText(target), "page");
}

TEST_F(FileWriterTest, KeepsTheReplacedFilesPermissions) {
    const fs::path target = folder_ / "tablegrowth.prom";
    std::ofstream(target) << "old";
    // Mode 0640, which takeOverAttributes copies with fchmod of st_mode & 07777.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeFileWhole(target.string(), "new").has_value());
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileWriterTest, ALinkIsFollowedAndStays) {
    const fs::path real = folder_ / "real.html";
    std::ofstream(real) << "old";
    const fs::path link = folder_ / "report.html";
    // A relative target is resolved from the link's own folder, as placeOf joins the link's folder
    // with the text it names.
    fs::create_symlink("real.html", link);
    ASSERT_TRUE(writeFileWhole(link.string(), "new").has_value());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testing::fileText(real), "new");
    // A dangling link makes the file it names.
    fs::create_symlink("later.html", folder_ / "dangling.html");
    ASSERT_TRUE(writeFileWhole((folder_ / "dangling.html").string(), "made").has_value());
    EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.html"));
    EXPECT_EQ(testing::fileText(folder_ / "later.html"), "made");
}

TEST_F(FileWriterTest, ALinkOfAnotherAccountIsNotFollowed) {
    const auto other = nobody();
    if (!other) GTEST_SKIP() << "needs root, to plant links as nobody";
    const fs::path elsewhere = folder_ / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path victim = elsewhere / "precious";
    std::ofstream(victim) << "precious";
    ::chmod(victim.c_str(), 0600);
    const fs::path fifo = elsewhere / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // An own link that leads to one of another account is refused at that one.
    const fs::path drop = folder_ / "drop";
    fs::create_directories(drop);
    // A link of nobody's to the victim, reached later through a link of root's.
    plantLink(victim, drop / "theirs", *other);

    const struct {
        fs::path target;  // where the planted link points
        const char* what;
    } cases[] = {{victim, "an existing file"},
                 {elsewhere / "new-file", "a file yet to be made"},
                 {fifo, "a FIFO"},
                 {"/dev/null", "a device"}};
    for (const auto& planted : cases) {
        SCOPED_TRACE(planted.what);
        const fs::path link = drop / "report.html";
        // The link is planted anew for each case and removed at the end of the loop, so
        // create_symlink does not fail because the name exists.
        plantLink(planted.target, link, *other);
        const auto written = writeFileWhole(link.string(), "page");
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error().message,
                  link.string() + " is a symbolic link of another account; it is not followed");
        fs::remove(link);
    }
    // This link is root's, the process's own, so it is followed. "theirs" is then refused, and the
    // message names it by its folder joined with the link text.
    fs::create_symlink("theirs", drop / "mine.html");
    const auto chained = writeFileWhole((drop / "mine.html").string(), "page");
    ASSERT_FALSE(chained.has_value());
    EXPECT_EQ(chained.error().message, (drop / "theirs").string() +
                                           " is a symbolic link of another account; it is not "
                                           "followed");

    EXPECT_EQ(testing::fileText(victim), "precious");
    EXPECT_FALSE(fs::exists(elsewhere / "new-file"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(drop))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // Only the two links remain: no temporary file was created in drop.
    EXPECT_EQ(left, (std::vector<std::string>{"mine.html", "theirs"})) << "nothing written";
}

TEST_F(FileWriterTest, ALinkOfAnotherAccountInAFolderOfThePathIsNotFollowed) {
    const auto other = nobody();
    if (!other) GTEST_SKIP() << "needs root, to plant links as nobody";
    // The account's folder, where it swapped its metrics folder for a link to a folder root's
    // next login reads; and a root's link on the way that leads through such a link.
    const fs::path bait = folder_ / "bait";
    fs::create_directories(bait);
    const fs::path home = folder_ / "home";
    fs::create_directories(home);
    // The home folder is nobody's, so the metrics link there is one nobody could have planted.
    ASSERT_EQ(::chown(home.c_str(), other->uid, other->gid), 0);
    plantLink(bait, home / "metrics", *other);
    // A link of root's that leads into nobody's folder, for the third case.
    fs::create_symlink(home, folder_ / "roots");

    const struct {
        fs::path target;
        fs::path refused;  // the link the message names
    } cases[] = {
        {home / "metrics" / "tablegrowth.prom", home / "metrics"},
        {home / "metrics" / "." / "deeper" / ".." / "tablegrowth.prom", home / "metrics"},
        {folder_ / "roots" / "metrics" / "tablegrowth.prom", home / "metrics"},
    };
    for (const auto& planted : cases) {
        SCOPED_TRACE(planted.target.string());
        const auto written = writeFileWhole(planted.target.string(), "figures");
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error().message,
                  planted.refused.string() + " is a symbolic link of another account; it is "
                                             "not followed");
    }
    // Relative to the working folder too.
    const fs::path before = fs::current_path();
    fs::current_path(home);
    // With a relative path, openFolder starts at "." and names each part without a prefix, so the
    // message reads "metrics".
    const auto relative = writeFileWhole("metrics/tablegrowth.prom", "figures");
    fs::current_path(before);
    ASSERT_FALSE(relative.has_value());
    EXPECT_EQ(relative.error().message,
              "metrics is a symbolic link of another account; it is not followed");
    // Nothing was created where the refused link points.
    EXPECT_TRUE(fs::is_empty(bait));
    // Root's own links on the way are followed.
    fs::create_symlink(bait, folder_ / "roots-bait");
    // A link of root's own in a folder of the path passes mayFollowLinkOf; the expected<void>
    // converts to bool through has_value.
    ASSERT_TRUE(writeFileWhole((folder_ / "roots-bait" / "page.html").string(), "page"));
    EXPECT_EQ(testing::fileText(bait / "page.html"), "page");
}

TEST_F(FileWriterTest, AnotherAccountsFileInASharedFolderIsNotReplaced) {
    const auto other = nobody();
    if (!other) GTEST_SKIP() << "needs root, to own a file as nobody";
    const fs::path shared = folder_ / "tmp";
    fs::create_directories(shared);
    // Sticky and writable by others, as /tmp is.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const fs::path theirs = shared / "report.html";
    std::ofstream(theirs) << "theirs";
    // The file now belongs to neither the process (root) nor the folder's owner (root), which is
    // the case refusedTarget rejects.
    ASSERT_EQ(::chown(theirs.c_str(), other->uid, other->gid), 0);
    const auto written = writeFileWhole(theirs.string(), "root's page");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message,
              theirs.string() + " belongs to another account in a shared folder; it is not "
                                "replaced");
    EXPECT_EQ(testing::fileText(theirs), "theirs");
    // The process's own file there, and another's in a folder that is not shared, are.
    const fs::path own = shared / "own.html";
    std::ofstream(own) << "old";
    // The process's own file is replaced: its owner equals geteuid.
    EXPECT_TRUE(writeFileWhole(own.string(), "new").has_value());
    // Without the sticky bit and write access for others, the folder is not shared, so root may
    // replace nobody's file.
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    EXPECT_TRUE(writeFileWhole(theirs.string(), "root's page").has_value());
}

TEST_F(FileWriterTest, LinksOfTheAccountItselfAndOfRootAreFollowed) {
    const auto other = nobody();
    if (!other) GTEST_SKIP() << "needs root, to run a write as nobody";
    // A folder of nobody's with nobody's own link and one of root's; the write runs as nobody.
    ASSERT_EQ(::chown(folder_.c_str(), other->uid, other->gid), 0);
    const fs::path real = folder_ / "real.html";
    std::ofstream(real) << "old";
    ASSERT_EQ(::chown(real.c_str(), other->uid, other->gid), 0);
    plantLink("real.html", folder_ / "own.html", *other);
    // This link is made by the test as root; nobody's write follows it because the owner is 0.
    fs::create_symlink("real.html", folder_ / "roots.html");
    for (const char* link : {"own.html", "roots.html"}) {
        SCOPED_TRACE(link);
        const std::string path = (folder_ / link).string();
        // Each write uses the link's name as its text, so the file shows which write came last.
        EXPECT_EQ(writeAs(*other, [&] { return writeFileWhole(path, link).has_value(); }), 0);
        EXPECT_EQ(testing::fileText(real), link);
        EXPECT_TRUE(fs::is_symlink(folder_ / link));
    }
}

TEST_F(FileWriterTest, TheProcesssOwnStreamsAreTheirDescriptors) {
    // A log open for appending, as "2>>app.log" gives it: the text goes after its lines.
    const fs::path log = folder_ / "app.log";
    std::ofstream(log) << "earlier line\n";
    // An O_APPEND descriptor: a write through it goes to the end however the file was opened.
    const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(appending, 0);
    // A file written part-way, as "> page.html" after the terminal report: the text follows.
    const fs::path page = folder_ / "page.html";
    const int atOffset = ::open(page.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(atOffset, 0);
    // The offset is now 7. A write to the descriptor continues from there, while a new open would
    // start at 0.
    ASSERT_EQ(::write(atOffset, "report\n", 7), 7);
    // Both prefixes reach the same descriptor number through streamDescriptor; no file is opened.
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        ASSERT_TRUE(writeFileWhole(prefix + std::to_string(appending), prefix + "\n"));
        ASSERT_TRUE(writeFileWhole(prefix + std::to_string(atOffset), prefix + "\n"));
    }
    ::close(appending);
    ::close(atOffset);
    EXPECT_EQ(testing::fileText(log), "earlier line\n/dev/fd/\n/proc/self/fd/\n");
    EXPECT_EQ(testing::fileText(page), "report\n/dev/fd/\n/proc/self/fd/\n");
    // A link of the account's own to a stream is the stream too.
    fs::create_symlink("/dev/fd/" + std::to_string(STDERR_FILENO), folder_ / "to-stderr");
    const int savedStderr = ::dup(STDERR_FILENO);
    const int logAgain = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ::dup2(logAgain, STDERR_FILENO);
    const auto linked = writeFileWhole((folder_ / "to-stderr").string(), "linked\n");
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    ::close(logAgain);
    EXPECT_TRUE(linked.has_value());
    EXPECT_EQ(testing::fileText(log), "earlier line\n/dev/fd/\n/proc/self/fd/\nlinked\n");

    // from_chars reads 987 as a descriptor, and writing to one that is not open gives EBADF.
    const auto closed = writeFileWhole("/dev/fd/987", "text");
    ASSERT_FALSE(closed.has_value());
    EXPECT_EQ(closed.error().message, "write /dev/fd/987: Bad file descriptor");
}

TEST_F(FileWriterTest, KeepsTheReplacedFilesAclAndExtendedAttributes) {
    const fs::path target = folder_ / "tablegrowth.prom";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    // The owning group may not read it, one other account may.
    const std::string command = "setfacl -m u:nobody:r,g::-,m::r " + target.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << "setfacl (Debian's acl) is needed";
    ASSERT_EQ(::setxattr(target.c_str(), "user.origin", "census", 6, 0), 0);
    const auto attribute = [&](const char* name) {
        std::string value(256, '\0');
        const ssize_t size = ::getxattr(target.c_str(), name, value.data(), value.size());
        // A failed getxattr leaves an empty string, so a missing attribute compares as "".
        value.resize(size < 0 ? 0 : static_cast<size_t>(size));
        return value;
    };
    const std::string acl = attribute("system.posix_acl_access");
    ASSERT_FALSE(acl.empty());

    // The ACL and user.origin are copied through the /proc/self/fd name of the O_PATH descriptor.
    ASSERT_TRUE(writeFileWhole(target.string(), "new").has_value());
    EXPECT_EQ(testing::fileText(target), "new");
    EXPECT_EQ(attribute("system.posix_acl_access"), acl);
    EXPECT_EQ(attribute("user.origin"), "census");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileWriterTest, KeepsTheAclWithoutProc) {
    // unshare(CLONE_NEWNS) and mount need root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, for a mount namespace without /proc";
    const fs::path target = folder_ / "tablegrowth.prom";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    const std::string command = "setfacl -m u:nobody:r,g::-,m::r " + target.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << "setfacl (Debian's acl) is needed";
    const auto acl = [&] {
        std::string value(256, '\0');
        const ssize_t size =
            ::getxattr(target.c_str(), "system.posix_acl_access", value.data(), value.size());
        value.resize(size < 0 ? 0 : static_cast<size_t>(size));
        return value;
    };
    const std::string before = acl();
    ASSERT_FALSE(before.empty());
    // A child of its own mount namespace, where an empty folder hides /proc.
    const pid_t child = ::fork();
    if (child == 0) {
        // A recursive private remount keeps the tmpfs over /proc from spreading outside the child.
        // With /proc/self/fd gone, attributeSourceOf opens the file for reading and checks it is
        // the same file.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            ::_exit(3);
        ::_exit(writeFileWhole(target.string(), "new").has_value() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit 3 means the namespace or the mounts were refused here, not that the write failed.
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no mount namespace here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testing::fileText(target), "new");
    EXPECT_EQ(acl(), before);
}

TEST_F(FileWriterTest, ATerminatingSignalDuringTheWriteLeavesNoTemporaryFile) {
    const fs::path target = folder_ / "report.html";
    // 64 MiB, so the write lasts long enough for its temporary file to be seen.
    const std::string big(64 << 20, 'x');
    // The child is ended while its temporary file is there; a write that finished first is
    // tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(writeFileWhole(target.string(), big).has_value() ? 0 : 1);
        bool seen = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The folder is polled for up to 20 seconds for a name that begins as Temporary names its
        // files.
        while (!seen && std::chrono::steady_clock::now() < until) {
            for (const auto& entry : fs::directory_iterator(folder_))
                if (entry.path().filename().string().starts_with(".report.html.")) seen = true;
        }
        // If the file was never seen, the child is not signalled and exits normally, so the
        // attempt is retried.
        if (seen) ::kill(child, SIGTERM);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFSIGNALED(status)) continue;
        // The handler restores the previous (default) action and raises the signal again, so the
        // child's status reports SIGTERM.
        EXPECT_EQ(WTERMSIG(status), SIGTERM) << "ends as the signal would have ended it";
        std::vector<std::string> left = entries();
        // An earlier attempt may have completed report.html, so it is dropped before checking that
        // nothing else is left.
        std::erase(left, "report.html");
        EXPECT_EQ(left, std::vector<std::string>{});
        return;
    }
    GTEST_SKIP() << "each write finished before the signal came";
}

// Runs `write` in a child process that is ended after five seconds; its exit status, or -1
// when it was ended (the write blocked).
int writeWithin5Seconds(const std::function<bool()>& write) {
    // SIGALRM ends a child still blocked after five seconds, which makes WIFEXITED false.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(5);
        ::_exit(write() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FileWriterTest, DevicesAreWrittenAsTheyAreAndFifosRefused) {
    // A device is written, never replaced by a regular file.
    ASSERT_TRUE(writeFileWhole("/dev/null", "page").has_value());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // /dev/full accepts the open, but every write to it fails with ENOSPC.
    auto full = writeFileWhole("/dev/full", "page");
    ASSERT_FALSE(full.has_value());
    EXPECT_EQ(full.error().message, "write /dev/full: No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    // A FIFO with no reader is refused at once, and stays a FIFO.
    const fs::path fifo = folder_ / "metrics.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The FIFO is refused on what an O_PATH open and fstat find, so it is never opened for writing
    // and never waits for a reader.
    EXPECT_EQ(writeWithin5Seconds([&] {
                  const auto written = writeFileWhole(fifo.string(), "figures");
                  return !written.has_value() &&
                         written.error().message ==
                             fifo.string() + " is a FIFO, not a regular file; it is not written";
              }),
              0)
        << "refused without blocking";
    EXPECT_TRUE(fs::is_fifo(fifo));
    // A folder named as the target gets EISDIR from refusedTarget.
    const auto folder = writeFileWhole(folder_.string(), "page");
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error().message, "write " + folder_.string() + ": Is a directory");
}

TEST_F(FileWriterTest, WritersAtOnceEachReplaceTheFileWhole) {
    const fs::path target = folder_ / "report.html";
    std::vector<std::thread> writers;
    // One slot per thread, so no two threads write the same string.
    std::vector<std::string> failures(12);
    for (size_t i = 0; i < failures.size(); ++i) {
        writers.emplace_back([&, i] {
            // Each writer uses its own letter, so a file that mixed two writers' texts would show
            // it.
            auto written = writeFileWhole(target.string(), std::string(200000, char('a' + i)));
            if (!written) failures[i] = written.error().message;
        });
    }
    for (auto& writer : writers) writer.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
    const std::string content = testing::fileText(target);
    ASSERT_EQ(content.size(), 200000u);
    // Each writer renames its own temporary file whole, so the last rename leaves one letter
    // throughout.
    EXPECT_EQ(content, std::string(200000, content[0])) << "one writer's text, whole";
    // Every writer's temporary file was either renamed or removed.
    EXPECT_EQ(entries(), std::vector<std::string>{"report.html"});
}

}  // namespace
}  // namespace tablegrowth
