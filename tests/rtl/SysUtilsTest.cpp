/*
 * Checks the rtl system helpers against tables and against live system behaviour: number parsing,
 * hex formatting, splitting file names, the name-length limit, errno texts, running shell
 * commands, vetting addresses, the file-size signal and whether an entry can be deleted.
 * Parameterised suites hold one case per table row and name each row through
 * testsupport::CaseName, so a failing row is easy to find. Tests that change process-wide state
 * either run in a forked child or undo the change before they end. The inode-flag cases skip
 * unless the test runs as root on a file system with those flags.
 */
#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using rtl::TryStrToInt64;

namespace {

// One row of the parser table: the text, whether it must be accepted, and the value expected when
// it is; the value is ignored for refused rows.
struct TParseCase {
    const char* text;
    bool ok;
    std::int64_t value;
};

class TTryStrToInt64Test : public ::testing::TestWithParam<TParseCase> {};

TEST_P(TTryStrToInt64Test, ReadsOrRefuses)
{
    const TParseCase& c = GetParam();
    // Seeded with a value no accepted row expects, so an accepted row that left v untouched still
    // fails the value check.
    std::int64_t v = -12345;
    // The input is printed in quotes so that leading or trailing blanks in a failing row are
    // visible.
    EXPECT_EQ(TryStrToInt64(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
        EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
}

// The prefixes $, x, X, 0x and 0X read hexadecimal, % reads binary and & reads octal, so "%101" is
// 5 and "&17" is 15. Blanks may lead but not trail. A sign may only come before the prefix ("-$10"
// is -16, "$-1" is refused). Digits outside the base ("%102", "&8") and values past the int64
// range at either end are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, TTryStrToInt64Test,
    ::testing::Values(TParseCase{"0", true, 0}, TParseCase{"2", true, 2}, TParseCase{"+7", true, 7},
                      TParseCase{"-1", true, -1}, TParseCase{"  \t42", true, 42}, TParseCase{"$10", true, 16},
                      TParseCase{"x10", true, 16}, TParseCase{"X1f", true, 31}, TParseCase{"0x10", true, 16},
                      TParseCase{"0XfF", true, 255}, TParseCase{"%101", true, 5}, TParseCase{"&17", true, 15},
                      TParseCase{"-$10", true, -16}, TParseCase{"007", true, 7},
                      TParseCase{"9223372036854775807", true, std::numeric_limits<std::int64_t>::max()},
                      TParseCase{"-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
                      TParseCase{"$7FFFFFFFFFFFFFFF", true, std::numeric_limits<std::int64_t>::max()},
                      TParseCase{"9223372036854775808", false, 0}, TParseCase{"-9223372036854775809", false, 0},
                      TParseCase{"$10000000000000000", false, 0}, TParseCase{"", false, 0}, TParseCase{"   ", false, 0},
                      TParseCase{"-", false, 0}, TParseCase{"+", false, 0}, TParseCase{"$", false, 0},
                      TParseCase{"0x", false, 0}, TParseCase{"%", false, 0}, TParseCase{"2 ", false, 0},
                      TParseCase{"1.5", false, 0}, TParseCase{"2MB", false, 0}, TParseCase{"%102", false, 0},
                      TParseCase{"&8", false, 0}, TParseCase{"12a", false, 0}, TParseCase{"+-1", false, 0},
                      TParseCase{"$-1", false, 0}, TParseCase{"1 2", false, 0}),
    testsupport::NamedBy([](const TParseCase& c) {
        // Each row is named "TText_" plus its text as a case name, so "-1" becomes TText_Minus1
        // and the empty text TText_Empty; NamedBy passes the whole through CaseName again, which
        // keeps letters, digits and underscores as they are.
        return testsupport::Words("TText", testsupport::CaseName(c.text));
    }));

TEST(StrToInt64Def, GivesTheDefaultForUnreadableText)
{
    // A text that does not parse gives the default instead of throwing; a text that parses gives
    // its own value.
    EXPECT_EQ(rtl::StrToInt64Def("abc", 99), 99);
    EXPECT_EQ(rtl::StrToInt64Def("12", 99), 12);
}

TEST(IntToHex, PadsToTheGivenDigitsInUpperCase)
{
    // The digit count is a minimum width: zero is padded to eight digits, while 4294967296 needs
    // nine hexadecimal digits and keeps all nine instead of being cut.
    EXPECT_EQ(rtl::IntToHex(0, 8), "00000000");
    EXPECT_EQ(rtl::IntToHex(16383, 8), "00003FFF");
    EXPECT_EQ(rtl::IntToHex(4294967296ULL, 8), "100000000");
    EXPECT_EQ(rtl::IntToHex(0xABCDEFULL, 2), "ABCDEF");
}

// One name and the three parts expected from it.
struct TNamePartsCase {
    const char* name;
    const char* fileName;  // ExtractFileName
    const char* filePath;  // ExtractFilePath
    const char* fileDir;   // ExtractFileDir
};

class TFileNameParts : public ::testing::TestWithParam<TNamePartsCase> {};

TEST_P(TFileNameParts, SplitAtTheLastSlashOnly)
{
    const TNamePartsCase& c = GetParam();
    EXPECT_EQ(rtl::ExtractFileName(c.name), c.fileName);
    // ExtractFilePath keeps the trailing slash and ExtractFileDir drops it, except that the root
    // stays "/"; a name with no slash gives both as empty.
    EXPECT_EQ(rtl::ExtractFilePath(c.name), c.filePath);
    EXPECT_EQ(rtl::ExtractFileDir(c.name), c.fileDir);
}

// A backslash is a byte of the name like any other.
INSTANTIATE_TEST_SUITE_P(, TFileNameParts,
                         ::testing::Values(TNamePartsCase{"/data/film.avi", "film.avi", "/data/", "/data"},
                                           TNamePartsCase{"film.avi", "film.avi", "", ""},
                                           TNamePartsCase{"/data/", "", "/data/", "/data"},
                                           TNamePartsCase{"/film.avi", "film.avi", "/", "/"},
                                           TNamePartsCase{"dir\\film.avi", "dir\\film.avi", "", ""},
                                           TNamePartsCase{"/data/a\\b.bin", "a\\b.bin", "/data/", "/data"},
                                           TNamePartsCase{"/da\\ta/b\\", "b\\", "/da\\ta/", "/da\\ta"},
                                           TNamePartsCase{"\\", "\\", "", ""}),
                         testsupport::NamedBy([](const TNamePartsCase& c) { return std::string(c.name); }));

TEST(NameLength, RefusesNamesLongerThan255Bytes)
{
    // 255 bytes is the longest name accepted and one more is refused, while ShortString cuts a
    // longer text down to 255 bytes.
    EXPECT_NO_THROW(rtl::CheckNameLength(std::string(255, 'a')));
    EXPECT_THROW(rtl::CheckNameLength(std::string(256, 'a')), rtl::Exception);
    EXPECT_EQ(rtl::ShortString(std::string(300, 'b')).size(), 255u);
}

TEST(NameLength, TheRefusalSpeaksOfBytes)
{
    // 143 characters, 263 bytes: the limit is in bytes, and the text says so.
    std::string name = "/data/film";
    // Each "\xC3\xA9" adds one character but two bytes: 10 + 240 + 13 bytes make 263, but only 143
    // characters.
    for (int i = 0; i < 120; ++i)
        name += "\xC3\xA9";  // é
    name += "-part-two.avi";
    ASSERT_EQ(name.size(), 263u);
    try {
        rtl::CheckNameLength(name);
        ADD_FAILURE() << "a name of 263 bytes was taken";
    } catch (const rtl::Exception& e) {
        // The message carries the full name, not a shortened one.
        EXPECT_EQ(e.Message(), "File name is longer than 255 bytes: " + name);
    }
}

TEST(InOutError, MapsErrnoToItsShortText)
{
    EXPECT_EQ(rtl::EInOutError::FromErrno(ENOENT).Message(), "File not found");
    EXPECT_EQ(rtl::EInOutError::FromErrno(EACCES).Message(), "Access denied");
    EXPECT_EQ(rtl::EInOutError::FromErrno(ENOSPC).Message(), "Disk Full");
    EXPECT_EQ(rtl::EInOutError::FromErrno(EMFILE).Message(), "Too many open files");
    EXPECT_EQ(rtl::EInOutError::FromErrno(ENAMETOOLONG).Message(), "Invalid filename");
    EXPECT_EQ(rtl::EInOutError::FromErrno(EBADF).Message(), "File not open");
    // Read past end has no errno, so it is built from its own code.
    EXPECT_EQ(rtl::EInOutError(rtl::ioReadPastEnd).Message(), "Read past end of file");
}

struct TShellCase {
    const char* command;
    bool exited;  // else ended by a signal
    int code;     // the exit status, or the signal
};

class TRunShellTest : public ::testing::TestWithParam<TShellCase> {};

TEST_P(TRunShellTest, GivesTheShellsWaitStatus)
{
    const TShellCase& c = GetParam();
    // RunShell returns the raw wait status, so the test decodes it with the W macros instead of
    // comparing it as a plain exit code.
    const int status = rtl::RunShell(c.command);
    if (c.exited) {
        ASSERT_TRUE(WIFEXITED(status)) << c.command;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << c.command;
    } else {
        ASSERT_TRUE(WIFSIGNALED(status)) << c.command;
        EXPECT_EQ(WTERMSIG(status), c.code) << c.command;
    }
    // A status of zero means exactly a clean exit with code 0; a nonzero exit or any signal gives
    // a nonzero status.
    EXPECT_EQ(status == 0, c.exited && c.code == 0) << c.command;
}

// "kill -9 $$" makes the shell kill itself, so that row ends by signal 9. Rows are named by how
// they end and by the code, as Exit_3 or Signal_9.
INSTANTIATE_TEST_SUITE_P(
    Commands, TRunShellTest,
    ::testing::Values(TShellCase{"exit 0", true, 0}, TShellCase{"exit 3", true, 3}, TShellCase{"kill -9 $$", false, 9},
                      // The whole line reaches the shell as one command line.
                      TShellCase{"test \"a b\" = 'a b' && exit 5", true, 5}),
    testsupport::NamedBy([](const TShellCase& c) { return testsupport::Words(c.exited ? "Exit" : "Signal", c.code); }));

TEST(RunShell, RunsInTheProgramsEnvironment)
{
    // The variable is set in this process only, so the first check shows the shell inherits the
    // environment, and the second, after unsetting, shows each call sees the current environment.
    ASSERT_EQ(::setenv("TOLVANE_SHELL_TEST", "here", 1), 0);
    EXPECT_EQ(rtl::RunShell("[ \"$TOLVANE_SHELL_TEST\" = here ]"), 0);
    ::unsetenv("TOLVANE_SHELL_TEST");
    EXPECT_NE(rtl::RunShell("[ \"$TOLVANE_SHELL_TEST\" = here ]"), 0);
}

struct TAddressCase {
    const char* address;
    bool safe;
};

// Lets gtest print a row as its quoted address in failure messages, so blanks and newlines in it
// are visible.
void PrintTo(const TAddressCase& c, std::ostream* os)
{
    *os << '"' << c.address << '"';
}

class TSafeAddressTest : public ::testing::TestWithParam<TAddressCase> {};

// Anything that could change a shell command line, or be taken for an
// option, is refused.
TEST_P(TSafeAddressTest, LetsOnlyPlainAddressesPass)
{
    EXPECT_EQ(rtl::SafeAddress(GetParam().address), GetParam().safe);
}

// Only a scheme, a host, an optional port and a plain path pass. A blank, a shell sign, a quote, a
// question mark, a newline, a non-ASCII byte, an empty text and a leading dash are each refused.
INSTANTIATE_TEST_SUITE_P(
    Addresses, TSafeAddressTest,
    ::testing::Values(TAddressCase{"https://www.tolvane.example", true},
                      TAddressCase{"http://host-1.example:8080/path/page.html", true},
                      TAddressCase{"https://www.tolvane.example extra", false},
                      TAddressCase{"https://a.example;touch x", false}, TAddressCase{"https://a.example&", false},
                      TAddressCase{"https://a.example|cat", false}, TAddressCase{"$(id)", false},
                      TAddressCase{"`id`", false}, TAddressCase{"https://a.example/?q=1", false},
                      TAddressCase{"https://a.example/'", false}, TAddressCase{"https://a\"b", false},
                      TAddressCase{"https://a.example>out", false}, TAddressCase{"https://a.example\nid", false},
                      TAddressCase{"", false}, TAddressCase{"--new-window", false},
                      TAddressCase{"https://a.example/\xc3\xa9", false}),
    testsupport::NamedBy([](const TAddressCase& c) { return std::string(c.address); }));

// In a child that starts with the signal's default, so the test process
// itself is never at risk.
TEST(IgnoreFileSizeSignal, AWritePastTheLimitFailsInsteadOfEndingTheProcess)
{
    // Made before the fork. The child leaves through _exit, which runs no destructors, so only the
    // parent removes the folder.
    testsupport::TTempDir dir;
    // Buffered output is flushed first so the child does not inherit it and print it a second
    // time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Resetting SIGXFSZ to its default first means the check proves that IgnoreFileSizeSignal
        // itself stops the signal, not an ignore inherited from the parent.
        std::signal(SIGXFSZ, SIG_DFL);
        rtl::IgnoreFileSizeSignal();
        rlimit lim;
        ::getrlimit(RLIMIT_FSIZE, &lim);
        // Only the soft limit is lowered, to 1000 bytes, so the first write of 2000 can store only
        // 1000 of them.
        lim.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        rtl::TUntypedFile f;
        f.Rewrite(dir / "f");
        const auto data = testsupport::PatternBytes(2000);
        ::_exit(f.BlockWrite(data.data(), 2000) == 1000 && f.BlockWrite(data.data(), 1) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The file holds exactly the 1000 bytes the limit allowed.
    EXPECT_EQ(testsupport::SizeOf(dir / "f"), 1000);
}

struct TKeptEntryCase {
    const char* name;
    bool onFolder;  // the flag is on the entry's folder, else on the entry
    testsupport::TInodeFlags::TFlag flag;
};

void PrintTo(const TKeptEntryCase& c, std::ostream* os)
{
    *os << c.name;
}

// An immutable or append-only entry, or any entry of such a folder, is kept
// by the kernel even from root, in a folder root may write in.
class TCanDeleteEntryKept : public ::testing::TestWithParam<TKeptEntryCase> {};

TEST_P(TCanDeleteEntryKept, SaysNoWhereTheKernelWouldRefuse)
{
    const TKeptEntryCase& c = GetParam();
    // dir is declared before flags, so flags is destroyed first and clears the inode flags before
    // the folder tree is removed.
    testsupport::TTempDir dir;
    // Skips when not running as root, or when the file system of the temporary folder lacks these
    // flags.
    if (const std::string why = testsupport::TInodeFlags::Unavailable(dir.Path()); !why.empty())
        GTEST_SKIP() << why;
    const std::string folder = dir / "pieces";
    testsupport::MakeDir(folder);
    const std::string entry = folder + "/x.003";
    testsupport::WriteFile(entry, std::string("old"));
    // Before any flag is set the entry must be deletable, so the later refusal comes from the flag
    // alone.
    ASSERT_TRUE(rtl::CanDeleteEntry(entry));

    testsupport::TInodeFlags flags;
    ASSERT_TRUE(flags.Set(c.onFolder ? folder : entry, c.flag));
    EXPECT_FALSE(rtl::CanDeleteEntry(entry));
    EXPECT_NE(::unlink(entry.c_str()), 0);  // the kernel agrees
    // The kernel refuses with EPERM, the error it gives for these flags.
    EXPECT_EQ(errno, EPERM);
}

INSTANTIATE_TEST_SUITE_P(
    , TCanDeleteEntryKept,
    ::testing::Values(TKeptEntryCase{"AnImmutableFile", false, testsupport::TInodeFlags::Immutable},
                      TKeptEntryCase{"AnAppendOnlyFile", false, testsupport::TInodeFlags::AppendOnly},
                      TKeptEntryCase{"AFileInAnImmutableFolder", true, testsupport::TInodeFlags::Immutable},
                      TKeptEntryCase{"AFileInAnAppendOnlyFolder", true, testsupport::TInodeFlags::AppendOnly}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
