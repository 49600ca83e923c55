#pragma once
// A fresh temporary folder per test, file helpers and scripted file faults.

#include "rtl/Files.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using TBytes = std::vector<std::uint8_t>;

// Creates a new folder under the system's temporary folder and removes it,
// with everything in it, when destroyed.
class TTempDir {
public:
    TTempDir();
    // A folder under Base instead, when Base is a folder it can write in;
    // else as above.
    explicit TTempDir(const std::string& base);
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::string& Path() const { return FPath; }
    // Path of an entry inside the folder.
    std::string operator/(const std::string& name) const { return FPath + "/" + name; }

private:
    std::string FPath;
};

// Bytes that differ from block to block, reproducible from Seed.
TBytes PatternBytes(std::size_t count, std::uint32_t seed = 1);
void WriteFile(const std::string& name, const TBytes& data);
void WriteFile(const std::string& name, const std::string& text);
TBytes ReadFile(const std::string& name);
std::int64_t SizeOf(const std::string& name);  // -1 when missing
bool Exists(const std::string& name);
void MakeDir(const std::string& name);
// Names of the entries of a folder, sorted.
std::vector<std::string> ListDir(const std::string& folder);
// File descriptors this process holds open.
std::size_t OpenDescriptors();
// Runs a shell command and returns what it printed; fails the test on error.
std::string RunCommand(const std::string& command);
// The folder the test runs in, inside the build tree: a disk, unlike /dev/shm.
std::string WorkingFolder();
// The device that holds Name (links followed); 0 when missing.
std::uint64_t DeviceOf(const std::string& name);

// Runs Body where file permissions apply: here when this process is not root,
// else in a forked child that drops to the user nobody, which must be able to
// enter Folder. A failure inside the child fails the test. Returns an empty
// text, or why Body could not run unprivileged.
std::string RunUnprivileged(const std::string& folder, const std::function<void()>& body);

// Limits the size of every file this process writes, as a full drive would:
// writes past the limit fail with EFBIG instead of raising a signal.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(std::uint64_t bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    std::uint64_t FOldSoft;
    void (*FOldHandler)(int);
};

// The immutable and append-only flags (chattr's i and a, FS_IMMUTABLE_FL and
// FS_APPEND_FL) set on entries for a test and cleared again when it is
// destroyed, so that the test's folder can be removed even after a failure.
class TInodeFlags {
public:
    TInodeFlags() = default;
    ~TInodeFlags();
    TInodeFlags(const TInodeFlags&) = delete;
    TInodeFlags& operator=(const TInodeFlags&) = delete;
    enum TFlag { Immutable, AppendOnly };
    // Gives the entry that flag too; false when it could not.
    bool Set(const std::string& name, TFlag flag);
    // Why the flags can't be set on entries in Folder (not root, or a file
    // system without them), or an empty text.
    static std::string Unavailable(const std::string& folder);

private:
    std::vector<std::pair<std::string, int>> FSet;
};

// File faults driven by rules: each rule fails one kind of call for names that
// end in Suffix, from its N-th matching call on (1 for the first).
class TScriptedFaults : public rtl::TFileFaults {
public:
    enum TKind { kOpenRead, kOpenWrite, kRead, kWrite, kShortWrite, kClose };
    TScriptedFaults();            // installs itself
    ~TScriptedFaults() override;  // restores the previous hooks
    // Err is the errno to fail with; for kShortWrite it is the count kept.
    void Add(TKind kind, const std::string& suffix, int err, int fromCall = 1);
    // Calls of that kind seen so far, for any name and with a rule or not;
    // short writes count as kWrite.
    int Count(TKind kind) const;

    int Open(const std::string& name, bool forWriting) override;
    int Read(const std::string& name) override;
    int Write(const std::string& name, std::int64_t& count) override;
    int Close(const std::string& name) override;

private:
    struct TRule {
        TKind kind;
        std::string suffix;
        int err;
        int fromCall;
        int seen;
    };
    int Apply(TKind kind, const std::string& name, std::int64_t* count);
    std::vector<TRule> FRules;
    int FCounts[6] = {};
    rtl::TFileFaults* FPrevious;
};

}  // namespace testsupport
