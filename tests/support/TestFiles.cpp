/*
 * Provides file, folder and process helpers for the tests. TTempDir makes a fresh folder and
 * removes its whole tree when destroyed. RunUnprivileged and RunCommand do their work in child
 * processes. TInodeFlags, TFileSizeLimit and TScriptedFaults each change file or process state for
 * their lifetime and undo it in their destructors. TScriptedFaults installs itself through
 * rtl::SetFileFaults and answers each open, read, write and close from its list of rules.
 */
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

static std::string DefaultTempBase()
{
    // An unset or empty TMPDIR falls back to /tmp.
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

TTempDir::TTempDir() : TTempDir(DefaultTempBase()) {}

TTempDir::TTempDir(const std::string& base)
{
    struct stat st;
    // A base that is missing, is not a folder or is not writable falls back to the default base
    // instead of failing.
    const bool usable = ::stat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(base.c_str(), W_OK) == 0;
    std::string tmpl = (usable ? base : DefaultTempBase()) + "/tolvane-test-XXXXXX";
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    FPath = buf.data();
}

static void RemoveTree(const std::string& path)
{
    struct stat st;
    // lstat is used so that a symbolic link is unlinked itself and never followed into its target.
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        ::chmod(path.c_str(), 0700);
        if (DIR* d = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..")
                    RemoveTree(path + "/" + n);
            }
            ::closedir(d);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

TTempDir::~TTempDir()
{
    RemoveTree(FPath);
}

TBytes PatternBytes(std::size_t count, std::uint32_t seed)
{
    TBytes out(count);
    // The seed is mixed into a start value, then each byte is the top eight bits of one 32-bit
    // xorshift step, so the same count and seed always give the same bytes.
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return out;
}

void WriteFile(const std::string& name, const TBytes& data)
{
    // Truncates an existing file. The stream is checked after the write, so a failed open and a
    // failed write both throw.
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!f)
        throw std::runtime_error("cannot write " + name);
}

void WriteFile(const std::string& name, const std::string& text)
{
    WriteFile(name, TBytes(text.begin(), text.end()));
}

TBytes ReadFile(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    if (!f)
        throw std::runtime_error("cannot read " + name);
    return TBytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::int64_t SizeOf(const std::string& name)
{
    struct stat st;
    // stat follows links; -1 marks a name that cannot be read, so it is never mistaken for an
    // empty file.
    return ::stat(name.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool Exists(const std::string& name)
{
    struct stat st;
    // lstat is used, so a dangling symbolic link still counts as existing.
    return ::lstat(name.c_str(), &st) == 0;
}

void MakeDir(const std::string& name)
{
    // An already existing folder also throws.
    if (::mkdir(name.c_str(), 0755) != 0)
        throw std::runtime_error("cannot create folder " + name);
}

std::vector<std::string> ListDir(const std::string& folder)
{
    std::vector<std::string> out;
    // A folder that cannot be opened gives an empty list. Names are sorted so that listings
    // compare equal whatever order the directory returns them in.
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                out.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::size_t OpenDescriptors()
{
    // The count includes the descriptor opendir holds on /proc/self/fd while listing, so compare
    // the counts of two calls instead of a fixed number.
    return ListDir("/proc/self/fd").size();
}

std::string RunCommand(const std::string& command)
{
    std::string out;
    // Only standard output is captured. A nonzero exit status fails the test, but what was read is
    // still returned.
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    const int status = ::pclose(p);
    EXPECT_EQ(status, 0) << command;
    return out;
}

std::string WorkingFolder()
{
    std::vector<char> buf(4096);
    // A working folder longer than the buffer throws.
    if (!::getcwd(buf.data(), buf.size()))
        throw std::runtime_error("cannot read the working folder");
    return buf.data();
}

std::uint64_t DeviceOf(const std::string& name)
{
    struct stat st;
    // 0 when the name cannot be read.
    return ::stat(name.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_dev) : 0;
}

std::string RunUnprivileged(const std::string& folder, const std::function<void()>& body)
{
    // Not running as root: the body runs here in this process and there is nothing to skip.
    if (::geteuid() != 0) {
        body();
        return "";
    }
    // The child takes this uid and gid, which the messages below call the user nobody; exit codes
    // 77 and 78 tell the parent which setup step failed.
    constexpr uid_t kNobody = 65534;
    constexpr int kCannotDrop = 77;
    constexpr int kCannotEnter = 78;
    // Flushed before forking so buffered output is not written by both processes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return "cannot fork";
    if (pid == 0) {
        // The supplementary groups and the group are dropped before the user, because after setuid
        // the process may no longer change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(kCannotDrop);
        if (::access(folder.c_str(), X_OK) != 0)
            ::_exit(kCannotEnter);
        int rc = 0;
        try {
            body();
            // Failures the body records land in the child's own copy of the test, so they are
            // turned into exit code 1 for the parent to see.
            rc = ::testing::Test::HasFailure() ? 1 : 0;
        } catch (const std::exception& e) {
            std::printf("unexpected exception in the unprivileged child: %s\n", e.what());
            rc = 2;
        }
        // Flushes the child's messages, since _exit skips the stdio flush and the test framework's
        // teardown.
        std::fflush(nullptr);
        ::_exit(rc);
    }
    int status = 0;
    // Retries a wait that a signal cut short.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The two setup failures become reasons to skip, not failures.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop)
        return "running as root and cannot drop to the user nobody";
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotEnter)
        return "the user nobody cannot enter " + folder;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged child failed (status " << status << "); its messages are above";
    return "";
}

namespace {

// Adds or takes away an inode flag as chattr does.
bool ChangeInodeFlag(const std::string& name, int flag, bool on)
{
    // O_NOFOLLOW keeps a link from being followed, and O_NONBLOCK keeps the open of a special file
    // from waiting.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read and written back with only the one bit changed, so all other
    // flags stay as they were.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | flag : flags & ~flag;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace

TInodeFlags::~TInodeFlags()
{
    // Clears the bits in the reverse order of setting, each time only the bit that Set added.
    for (auto it = FSet.rbegin(); it != FSet.rend(); ++it)
        ChangeInodeFlag(it->first, it->second, false);
}

bool TInodeFlags::Set(const std::string& name, TFlag flag)
{
    // Any flag other than Immutable maps to the append-only bit.
    const int bit = flag == Immutable ? FS_IMMUTABLE_FL : FS_APPEND_FL;
    if (!ChangeInodeFlag(name, bit, true))
        return false;
    // Recorded only once the bit is set, so the destructor never clears a bit this object failed
    // to set.
    FSet.emplace_back(name, bit);
    return true;
}

std::string TInodeFlags::Unavailable(const std::string& folder)
{
    // Changing these flags needs root, so without it the caller is told to skip.
    if (::geteuid() != 0)
        return "setting the immutable and append-only flags needs root";
    const std::string probe = folder + "/flag-probe";
    WriteFile(probe, std::string("probe"));
    // One at a time: an immutable entry's flags can't change otherwise.
    bool ok = true;
    for (TFlag flag : {Immutable, AppendOnly}) {
        // Each flag gets its own TInodeFlags, whose destructor clears it before the next is tried;
        // once one fails, the rest are not tried.
        TInodeFlags flags;
        ok = ok && flags.Set(probe, flag);
    }
    ::unlink(probe.c_str());
    // An empty text means both flags work.
    return ok ? "" : "the file system of " + folder + " has no immutable or append-only flag";
}

TFileSizeLimit::TFileSizeLimit(std::uint64_t bytes)
{
    rlimit lim;
    ::getrlimit(RLIMIT_FSIZE, &lim);
    // Only the soft limit is changed and later restored; the hard limit stays as found.
    FOldSoft = lim.rlim_cur;
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // process; the old handler is kept for the destructor.
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    lim.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0)
        throw std::runtime_error("cannot limit the file size");
}

TFileSizeLimit::~TFileSizeLimit()
{
    rlimit lim;
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = FOldSoft;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    std::signal(SIGXFSZ, FOldHandler);
}

// SetFileFaults installs this object and returns the previous hooks, which the destructor puts
// back.
TScriptedFaults::TScriptedFaults() : FPrevious(rtl::SetFileFaults(this)) {}

TScriptedFaults::~TScriptedFaults()
{
    rtl::SetFileFaults(FPrevious);
}

void TScriptedFaults::Add(TKind kind, const std::string& suffix, int err, int fromCall)
{
    FRules.push_back({kind, suffix, err, fromCall, 0});
}

int TScriptedFaults::Count(TKind kind) const
{
    // Counts every call of that kind, whether or not a rule matched it.
    return FCounts[kind];
}

static bool EndsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int TScriptedFaults::Apply(TKind kind, const std::string& name, std::int64_t* count)
{
    ++FCounts[kind];
    int result = 0;
    for (auto& r : FRules) {
        // A short-write rule is checked on write calls, along with the plain write rules.
        const bool sameKind = r.kind == kind || (kind == kWrite && r.kind == kShortWrite);
        if (!sameKind || !EndsWith(name, r.suffix))
            continue;
        // seen counts matching calls from 1, so a rule fires from its fromCall-th match onward.
        // Every match is counted, even when the rule does not fire. Once one rule has set an
        // error, the later rules do not act.
        if (++r.seen < r.fromCall || result != 0)
            continue;
        if (r.kind == kShortWrite) {
            // For a short write, err is the most bytes let through: a write of 4096 bytes under a
            // rule of 100 goes on with count 100 and no error.
            if (count && *count > r.err)
                *count = r.err;
        } else {
            result = r.err;
        }
    }
    // 0 lets the call go ahead; any other value is the error to report.
    return result;
}

int TScriptedFaults::Open(const std::string& name, bool forWriting)
{
    return Apply(forWriting ? kOpenWrite : kOpenRead, name, nullptr);
}

int TScriptedFaults::Read(const std::string& name)
{
    return Apply(kRead, name, nullptr);
}

int TScriptedFaults::Write(const std::string& name, std::int64_t& count)
{
    return Apply(kWrite, name, &count);
}

int TScriptedFaults::Close(const std::string& name)
{
    return Apply(kClose, name, nullptr);
}

}  // namespace testsupport
