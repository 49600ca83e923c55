#pragma once
// Exceptions, conversions, names, file-system helpers, the clock and sleep,
// and the system shell of the run-time layer.

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace rtl {

// The plain exception: a message text.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    // The text what() gives; only the tests read it so.
    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// Codes of the I/O exception; each has one short text.
enum TInOutCode : int {
    ioFileNotFound = 2,
    ioPathNotFound = 3,
    ioTooManyOpenFiles = 4,
    ioAccessDenied = 5,
    ioInvalidFileName = 123,
    ioReadPastEnd = 100,
    ioDiskFull = 101,
    ioFileNotOpen = 103,
    ioDiskReadError = 150,
    ioDiskWriteError = 151,
    ioIsDirectory = 152,
    ioNotRegularFile = 153,
    ioUnknownError = 199,
};

// The I/O exception that the file calls raise.
class EInOutError : public Exception {
public:
    explicit EInOutError(int code);
    // The code's text followed by the name it concerns.
    EInOutError(int code, const std::string& name);

    static std::string TextOf(int code);
    // Maps an operating-system error number to one of the codes above.
    static int CodeFromErrno(int err);
    static EInOutError FromErrno(int err) { return EInOutError(CodeFromErrno(err)); }
};

// Names and engine texts are strings of at most this many bytes.
inline constexpr std::size_t MaxShortString = 255;

// The first 255 bytes of S, for texts only; never used on file names.
std::string ShortString(const std::string& s);
// A file name longer than 255 bytes is refused rather than cut into another name.
void CheckNameLength(const std::string& name);
std::string NameTooLongText(const std::string& name);

std::string IntToStr(std::int64_t value);
// Upper-case hexadecimal, padded with zeros to at least Digits digits.
std::string IntToHex(std::uint64_t value, int digits);
// Reads a whole text as a signed 64-bit number: leading blanks and tabs, one
// optional sign, one optional base prefix ("$", "x", "X", "0x", "0X" for 16,
// "%" for 2, "&" for 8), then digits up to the end. False when unreadable.
bool TryStrToInt64(const std::string& text, std::int64_t& value);
std::int64_t StrToInt64Def(const std::string& text, std::int64_t def);

// True when a directory entry of that name exists, of any kind.
bool EntryExists(const std::string& name);
// True for an existing regular file (after following links).
bool FileExists(const std::string& name);
bool DirectoryExists(const std::string& name);
// A file's identity: two names with the same identity name one file.
struct TFileId {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool operator==(const TFileId&) const = default;
};
// The identity of the file that Name refers to, links followed; false when
// Name refers to none.
bool GetFileId(const std::string& name, TFileId& id);
// A directory entry: the folder that holds it and its name there. Two
// spellings of one entry compare equal; two hard links of a file don't.
struct TEntryId {
    TFileId Folder;
    std::string Name;
    bool operator==(const TEntryId&) const = default;
};
// The entry that Name stands for, its own name not followed; false when its
// folder can't be reached or Name ends in a slash.
bool GetEntryId(const std::string& name, TEntryId& id);
// The entries that a write to Name passes on its way to a file: its own, then
// the target of each symbolic link in turn, the last one not a link or, where
// the chain ends at no entry (Name missing, or a link that leads nowhere), the
// entry that the write would create.
std::vector<TEntryId> WriteChain(const std::string& name);
// The spelling of the last entry of WriteChain(Name) as the walk reached it:
// where a write to Name lands. Empty when the chain is.
std::string WriteTarget(const std::string& name);
// The entries that the kernel passes on its way from Name to a file: every
// component of the path and of each link's target, in the order they are
// walked, links not followed in their own entry.
std::vector<TEntryId> PathEntries(const std::string& name);
// What an entry is; a link is followed only when FollowLinks is set.
// Absent: no entry of that name, or one that can't be looked at.
enum class TEntryKind { Absent, File, Folder, Link, Device, Pipe, Socket };
TEntryKind EntryKind(const std::string& name, bool followLinks);
// True when this process may delete the entry (not a folder) now: it may
// write in its folder, and in a sticky folder the entry is its own, or the
// folder is, or it is root; and neither the entry nor its folder is
// immutable or append-only.
bool CanDeleteEntry(const std::string& name);
// Deletes a file (never a folder); false when nothing was deleted.
bool DeleteFile(const std::string& name);
// Deletes Name only while it is a file (not a link to one) that is still Id:
// what a run created or wrote, never a file put in its place since.
bool DeleteFileIfStill(const std::string& name, const TFileId& id);
// The part after the last slash, or all of Name.
std::string ExtractFileName(const std::string& name);
// Everything up to and including the last slash, or empty.
std::string ExtractFilePath(const std::string& name);
// The folder of a path without its closing slash (the root keeps it), or empty.
std::string ExtractFileDir(const std::string& name);

// A seam through which tests see the time pass: they read a clock of their
// own and keep a sleep from waiting.
class TClock {
public:
    virtual ~TClock() = default;
    virtual std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
    virtual void Sleep(unsigned milliseconds);
};

// Installs the clock (nullptr restores the real one); returns the previous one.
TClock* SetClock(TClock* clock);

// The time of the steady clock, for intervals.
std::chrono::steady_clock::time_point SteadyNow();
void Sleep(unsigned milliseconds);

// Runs a command line through /bin/sh -c, in the program's environment and
// with its standard output and error; waits for the shell and returns its
// wait status, or -1 when the shell could not be started.
int RunShell(const std::string& commandLine);
// True when Address may stand unquoted in a shell command line: not empty,
// only letters, digits and ".-:/", and no leading "-" that a program would
// take for an option.
bool SafeAddress(const std::string& address);
// Called at start-up: a write past the file-size limit (ulimit -f) then fails
// with EFBIG, which the file calls report as a full drive, instead of ending
// the process with SIGXFSZ.
void IgnoreFileSizeSignal();

}  // namespace rtl
