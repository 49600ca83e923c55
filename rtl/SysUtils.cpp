/*
 * Turns I/O codes and errno values into EInOutError text, parses and formats integers, and asks
 * the file system about names without opening them: whether an entry exists, its device and inode,
 * the entries a write or a path walk passes through links, and whether it may be deleted.
 * GetEntryId and ReadLink feed both link walks, which stop after 40 links. Sleep and SteadyNow go
 * through one clock pointer that SetClock replaces and that starts at a built-in real clock. The
 * rest runs a shell command, checks an address's characters, and sets how a too-large write is
 * signalled.
 */
#include "rtl/SysUtils.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <limits>
#include <thread>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, passed whole to the spawned shell.
extern char** environ;

namespace rtl {

EInOutError::EInOutError(int code) : Exception(TextOf(code)) {}

// The name follows the code's text, e.g. ioNotRegularFile with "a/b" reads "Not a regular file:
// a/b".
EInOutError::EInOutError(int code, const std::string& name) : Exception(TextOf(code) + ": " + name) {}

std::string EInOutError::TextOf(int code)
{
    switch (code) {
    case ioFileNotFound: return "File not found";
    case ioPathNotFound: return "Path not found";
    case ioTooManyOpenFiles: return "Too many open files";
    case ioAccessDenied: return "Access denied";
    case ioInvalidFileName: return "Invalid filename";
    case ioReadPastEnd: return "Read past end of file";
    case ioDiskFull: return "Disk Full";
    case ioFileNotOpen: return "File not open";
    case ioDiskReadError: return "Disk read error";
    case ioDiskWriteError: return "Disk write error";
    case ioIsDirectory: return "Is a directory";
    case ioNotRegularFile: return "Not a regular file";
    // A code with no text of its own keeps its number, e.g. 123 reads "I/O error 123".
    default: return "I/O error " + IntToStr(code);
    }
}

// EIO always gives the read error, since errno does not tell the direction; a writer has to choose
// ioDiskWriteError itself. Any errno not listed gives ioUnknownError.
int EInOutError::CodeFromErrno(int err)
{
    switch (err) {
    case ENOENT: return ioFileNotFound;
    case ENOTDIR: return ioPathNotFound;
    case EMFILE:
    case ENFILE: return ioTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return ioAccessDenied;
    case EISDIR: return ioIsDirectory;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return ioInvalidFileName;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ioDiskFull;
    case EBADF: return ioFileNotOpen;
    case EIO: return ioDiskReadError;
    default: return ioUnknownError;
    }
}

std::string ShortString(const std::string& s)
{
    // Longer strings keep only their first MaxShortString bytes.
    return s.size() <= MaxShortString ? s : s.substr(0, MaxShortString);
}

std::string NameTooLongText(const std::string& name)
{
    return "File name is longer than 255 bytes: " + name;
}

void CheckNameLength(const std::string& name)
{
    // Raises a plain Exception, not an EInOutError.
    if (name.size() > MaxShortString)
        throw Exception(NameTooLongText(name));
}

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

std::string IntToHex(std::uint64_t value, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // A do-while, so zero still gives one digit, "0".
    do {
        out.insert(out.begin(), hex[value & 15]);
        value >>= 4;
    } while (value != 0);
    // Digits only pads and never cuts: IntToHex(255, 4) gives "00FF", and IntToHex(0x1234, 2)
    // still gives "1234".
    while (static_cast<int>(out.size()) < digits)
        out.insert(out.begin(), '0');
    return out;
}

static int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // 99 is above every base used, so any byte that is not a digit or letter fails the base check
    // in TryStrToInt64.
    return 99;
}

// Accepts leading blanks, then an optional sign, then a base prefix ("$", "x" or "0x" for 16, "%"
// for 2, "&" for 8), then digits only. Trailing blanks, no digits at all (as in "0x" alone) and
// any overflow give false. The sign comes before the prefix, so "-$FF" gives -255.
bool TryStrToInt64(const std::string& text, std::int64_t& value)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < n && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < n && text[i] == '%') {
        base = 2;
        ++i;
    } else if (i < n && text[i] == '&') {
        base = 8;
        ++i;
    }
    if (i >= n)
        return false;
    // Accumulate the magnitude; the negative range reaches one further.
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const int d = DigitValue(text[i]);
        // Letters stand for 10 and up, so 'g' (16) is refused in base 16 and '8' in base 8.
        if (d >= static_cast<int>(base))
            return false;
        // Checks magnitude * base + d <= limit without overflowing. For "9223372036854775808", at
        // the last digit the magnitude is 922337203685477580, which is above (limit - 8) / 10 =
        // 922337203685477579, so it is refused. With a leading '-' the limit is one higher, the
        // bound becomes ...580, and the value is accepted.
        if (magnitude > (limit - static_cast<unsigned>(d)) / base)
            return false;
        magnitude = magnitude * base + static_cast<unsigned>(d);
    }
    if (negative)
        value = magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    else
        value = static_cast<std::int64_t>(magnitude);
    return true;
}

std::int64_t StrToInt64Def(const std::string& text, std::int64_t def)
{
    std::int64_t v;
    return TryStrToInt64(text, v) ? v : def;
}

// Uses lstat, so a dangling link still counts as an entry. FileExists and DirectoryExists follow
// links instead.
bool EntryExists(const std::string& name)
{
    struct stat st;
    return !name.empty() && ::lstat(name.c_str(), &st) == 0;
}

bool FileExists(const std::string& name)
{
    struct stat st;
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& name)
{
    struct stat st;
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool GetFileId(const std::string& name, TFileId& id)
{
    struct stat st;
    if (name.empty() || ::stat(name.c_str(), &st) != 0)
        return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

// The kernel knows no separator but the slash: a backslash is an ordinary
// byte of a name.
std::string ExtractFileName(const std::string& name)
{
    const auto pos = name.rfind('/');
    return pos == std::string::npos ? name : name.substr(pos + 1);
}

std::string ExtractFilePath(const std::string& name)
{
    const auto pos = name.rfind('/');
    return pos == std::string::npos ? std::string() : name.substr(0, pos + 1);
}

// Identifies an entry by its folder's device and inode plus its last component: "a/b" gives folder
// "a/" and Name "b"; a bare "b" uses "."; "a/" or an empty name gives false.
bool GetEntryId(const std::string& name, TEntryId& id)
{
    const std::string folder = ExtractFilePath(name);
    if (name.empty() || folder.size() == name.size())
        return false;
    if (!GetFileId(folder.empty() ? "." : folder, id.Folder))
        return false;
    id.Name = name.substr(folder.size());
    return true;
}

namespace {
// The target of the link Name, whose lstat is St; false when it can't be read
// or has changed since the lstat.
bool ReadLink(const std::string& name, const struct stat& st, std::string& target)
{
    // A link's st_size is the length of its target; 255 is used when it reports 0. The extra byte
    // makes a filled buffer mean the target grew after the lstat.
    target.assign(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(name.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) == target.size())
        return false;
    target.resize(static_cast<std::size_t>(n));
    return true;
}

// Walks the links from Name as a write to it would; puts the entries passed
// on Chain and returns the spelling of the last one, or empty when none.
std::string WalkWriteChain(const std::string& name, std::vector<TEntryId>& chain)
{
    std::string at = name;
    std::string last;
    // As many links as the kernel follows before it gives up.
    for (int hop = 0; hop <= 40; ++hop) {
        TEntryId id;
        struct stat st;
        if (!GetEntryId(at, id))
            break;
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                // A missing last entry is still recorded and returned, since a write through the
                // chain would create it.
                chain.push_back(id);  // the entry a write through the chain creates
                last = at;
            }
            break;
        }
        chain.push_back(id);
        last = at;
        if (!S_ISLNK(st.st_mode))
            break;
        std::string target;
        if (!ReadLink(at, st, target))
            break;  // changed meanwhile; the chain ends here
        // ReadLink succeeded with n > 0, so target is not empty. A relative target is resolved
        // from the folder of the link that holds it.
        at = target.front() == '/' ? target : ExtractFilePath(at) + target;
    }
    return last;
}
}  // namespace

std::vector<TEntryId> WriteChain(const std::string& name)
{
    std::vector<TEntryId> chain;
    WalkWriteChain(name, chain);
    return chain;
}

std::string WriteTarget(const std::string& name)
{
    std::vector<TEntryId> chain;
    return WalkWriteChain(name, chain);
}

namespace {
// Puts the components of Path on Rest so that the first is taken first.
void PushComponents(const std::string& path, std::vector<std::string>& rest)
{
    // Splits on '/' and drops empty parts, then appends them reversed so back() is the first one.
    // For example, "a//b/" appends b then a, and a is taken first.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    rest.insert(rest.end(), parts.rbegin(), parts.rend());
}
}  // namespace

std::vector<TEntryId> PathEntries(const std::string& name)
{
    std::vector<TEntryId> entries;
    if (name.empty())
        return entries;
    // The folder reached so far, spelled so that the kernel resolves it as
    // the walk did: ".." goes up from where the links led.
    std::string at = name.front() == '/' ? "" : ".";
    std::vector<std::string> rest;
    PushComponents(name, rest);
    // As many links as the kernel follows before it gives up.
    int hops = 0;
    while (!rest.empty()) {
        const std::string part = rest.back();
        rest.pop_back();
        if (part == ".")
            continue;
        const std::string entry = at + "/" + part;
        // ".." is appended as text rather than dropping a component, so the kernel climbs from the
        // folder the links actually reached.
        if (part == "..") {
            at = entry;
            continue;
        }
        TEntryId id;
        struct stat st;
        if (!GetEntryId(entry, id) || ::lstat(entry.c_str(), &st) != 0)
            break;
        entries.push_back(id);
        if (!S_ISLNK(st.st_mode)) {
            at = entry;
            continue;
        }
        std::string target;
        if (++hops > 40 || !ReadLink(entry, st, target))
            break;
        // An absolute target restarts from the root; its parts are then taken before the rest of
        // the original path.
        if (target.front() == '/')
            at = "";
        PushComponents(target, rest);
    }
    return entries;
}

TEntryKind EntryKind(const std::string& name, bool followLinks)
{
    struct stat st;
    if (name.empty() || (followLinks ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st)) != 0)
        return TEntryKind::Absent;
    if (S_ISREG(st.st_mode))
        return TEntryKind::File;
    if (S_ISDIR(st.st_mode))
        return TEntryKind::Folder;
    if (S_ISLNK(st.st_mode))
        return TEntryKind::Link;
    if (S_ISFIFO(st.st_mode))
        return TEntryKind::Pipe;
    if (S_ISSOCK(st.st_mode))
        return TEntryKind::Socket;
    // Anything not matched above, character and block devices included, counts as a device.
    return TEntryKind::Device;
}

namespace {

// An immutable or append-only entry can't be deleted, nor can any entry of a
// folder that is either, whoever asks. Statx tells without opening the entry,
// which for a device or a FIFO could do more than read its attributes.
bool KeptByItsAttributes(const std::string& name, bool followLinks)
{
    struct statx sx;
    if (::statx(AT_FDCWD, name.c_str(), followLinks ? 0 : AT_SYMLINK_NOFOLLOW, 0, &sx) != 0)
        return false;
    // Only attributes the file system reports in the mask are trusted as set.
    return (sx.stx_attributes & sx.stx_attributes_mask & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0;
}

}  // namespace

// True only when the entry exists (links not followed) and is not a folder, its folder is writable
// and searchable for the effective ids, and neither the entry nor the folder is immutable or
// append-only. In a sticky folder, it is also true only for root, the entry's owner or the
// folder's owner.
bool CanDeleteEntry(const std::string& name)
{
    const std::string folder = ExtractFilePath(name).empty() ? "." : ExtractFilePath(name);
    struct stat st;
    struct stat dir;
    if (name.empty() || ::lstat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode) ||
        ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 || ::stat(folder.c_str(), &dir) != 0 ||
        KeptByItsAttributes(name, false) || KeptByItsAttributes(folder, true))
        return false;
    const uid_t me = ::geteuid();
    return (dir.st_mode & S_ISVTX) == 0 || me == 0 || st.st_uid == me || dir.st_uid == me;
}

bool DeleteFile(const std::string& name)
{
    return !name.empty() && ::unlink(name.c_str()) == 0;
}

bool DeleteFileIfStill(const std::string& name, const TFileId& id)
{
    TFileId now;
    // Uses lstat first, so a link now standing at the name is never deleted, even one that leads
    // to the same file.
    return EntryKind(name, false) == TEntryKind::File && GetFileId(name, now) && now == id && DeleteFile(name);
}

std::string ExtractFileDir(const std::string& name)
{
    const std::string path = ExtractFilePath(name);
    // Drops the trailing slash except from a lone "/": "a/b" gives "a", "/b" gives "/", and "b"
    // gives "".
    return path.size() > 1 ? path.substr(0, path.size() - 1) : path;
}

void TClock::Sleep(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {

TClock GRealClock;
TClock* GClock = &GRealClock;

}  // namespace

TClock* SetClock(TClock* clock)
{
    // Reports nullptr while the built-in clock is in place, so passing the result back restores
    // it; a null argument also reinstalls the real clock.
    TClock* old = GClock == &GRealClock ? nullptr : GClock;
    GClock = clock ? clock : &GRealClock;
    return old;
}

std::chrono::steady_clock::time_point SteadyNow()
{
    return GClock->Now();
}

void Sleep(unsigned milliseconds)
{
    GClock->Sleep(milliseconds);
}

// Returns the raw wait status, to be read with the WIF macros, or -1 when the spawn or the wait
// fails. The copy gives posix_spawn the non-const char* it needs.
int RunShell(const std::string& commandLine)
{
    char sh[] = "sh";
    char dashC[] = "-c";
    std::string command = commandLine;
    char* argv[] = {sh, dashC, command.data(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    // Waits again after a signal interrupts it, so the status returned is the child's.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

bool SafeAddress(const std::string& address)
{
    // Accepts only a non-empty string that does not start with '-' and contains only ASCII
    // letters, digits, '.', '-', ':' and '/'.
    if (address.empty() || address.front() == '-')
        return false;
    for (const char c : address) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.' && c != '-' && c != ':' && c != '/')
            return false;
    }
    return true;
}

void IgnoreFileSizeSignal()
{
    // With SIGXFSZ ignored, a write past the file-size limit fails with EFBIG instead of ending
    // the process, and CodeFromErrno reports EFBIG as ioDiskFull.
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace rtl
