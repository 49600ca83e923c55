// The built programs under a file-size limit (ulimit -f): a write past it
// must fail like a full drive, not end the process with SIGXFSZ.

#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::TBytes;
using testsupport::TTempDir;

namespace {

// Starts Program with Args, SIGXFSZ in its default state and files limited to
// Limit bytes; its standard error goes to ErrorFile.
pid_t Start(const std::string& program, const std::vector<std::string>& args, rlim_t limit,
            const std::string& errorFile)
{
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The child resets SIGXFSZ to its default and lowers only the soft limit, so a write past
    // Limit would kill a program that does not ignore the signal itself.
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit lim;
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    // Exit code 126 marks a child that could not redirect stderr, and 127 one that could not exec
    // the program.
    if (!std::freopen(errorFile.c_str(), "w", stderr))
        ::_exit(126);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

int WaitFor(pid_t pid)
{
    int status = 0;
    // Retries waitpid when a signal interrupts it, so the real exit status is returned.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string TextOf(const std::string& name)
{
    const TBytes b = testsupport::ReadFile(name);
    return std::string(b.begin(), b.end());
}

struct TRunnerCase {
    const char* name;
    const char* program;
    bool join;
};

class TRunnerUnderFileSizeLimit : public ::testing::TestWithParam<TRunnerCase> {};

TEST_P(TRunnerUnderFileSizeLimit, ReportsTheFullDriveAndKeepsWhatFitted)
{
    const TRunnerCase& c = GetParam();
    // An empty program path means the window programs were not built, and the case is skipped.
    if (std::string(c.program).empty())
        GTEST_SKIP() << "built without the windows";
    TTempDir dir(testsupport::WorkingFolder());
    // 3 MiB of data: a join reads a 2 MiB first piece and a 1 MiB second piece, and a split cuts
    // at 2048 KB, so either run's output would pass 2 MiB.
    const TBytes data = testsupport::PatternBytes(3 << 20);
    std::string written;
    std::vector<std::string> args;
    if (c.join) {
        testsupport::WriteFile(dir / "in.001", TBytes(data.begin(), data.begin() + (2 << 20)));
        testsupport::WriteFile(dir / "in.002", TBytes(data.begin() + (2 << 20), data.end()));
        args = {"join", dir / "in.001"};
        written = dir / "in";
    } else {
        testsupport::WriteFile(dir / "in", data);
        args = {"split", dir / "in", "2048"};
        written = dir / "in.001";
    }
    // 1500000 bytes is below 2 MiB, so either run hits the limit partway through its first output
    // file.
    const rlim_t limit = 1500000;

    const int status = WaitFor(Start(c.program, args, limit, dir / "stderr"));

    // The run must end with exit code 1 and the drive-full message, not by a signal.
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string message =
        c.join ? "Destination drive full or not ready" : "Not enough drive space for output file";
    EXPECT_NE(TextOf(dir / "stderr").find(message), std::string::npos) << TextOf(dir / "stderr");
    // The output file must hold exactly the first Limit bytes of the data, everything that fitted
    // before the limit.
    EXPECT_EQ(testsupport::ReadFile(written), TBytes(data.begin(), data.begin() + limit));
}

INSTANTIATE_TEST_SUITE_P(, TRunnerUnderFileSizeLimit,
                         ::testing::Values(TRunnerCase{"RunSplit", TOLVANE_RUN, false},
                                           TRunnerCase{"RunJoin", TOLVANE_RUN, true},
                                           TRunnerCase{"RunWindowSplit", TOLVANE_RUN_WINDOW, false},
                                           TRunnerCase{"RunWindowJoin", TOLVANE_RUN_WINDOW, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the process ignores SIGXFSZ, as the kernel shows it.
bool IgnoresFileSizeSignal(pid_t pid)
{
    // The SigIgn line in /proc status is a hexadecimal mask in which bit N-1 stands for signal N.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigIgn:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGXFSZ - 1)) & 1;
    return false;
}

TEST(ProgramUnderFileSizeLimit, IgnoresTheSignalFromStartUp)
{
    if (std::string(TOLVANE_PROGRAM).empty())
        GTEST_SKIP() << "built without the windows";
    TTempDir dir;
    // The window program starts with no arguments and no size limit and is polled until it ignores
    // SIGXFSZ, then it is killed and reaped.
    const pid_t pid = Start(TOLVANE_PROGRAM, {}, RLIM_INFINITY, dir / "stderr");
    const bool ignores = testsupport::WaitUntil([&] { return IgnoresFileSizeSignal(pid); });
    ::kill(pid, SIGKILL);
    WaitFor(pid);
    EXPECT_TRUE(ignores) << TextOf(dir / "stderr");
}

}  // namespace
