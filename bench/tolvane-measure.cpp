// Runs a program and reports what that run cost it alone:
//   tolvane-measure [--stdout FILE] PROGRAM [ARGUMENTS...]
// With --stdout, the program's standard output is FILE, created or truncated
// by the child, so that making the output is part of the time as it is for a
// program that opens its output itself. After the program ends, writes "measure-seconds S" (from before the fork to
// the end of the wait) and "measure-peak-kib N" on standard error, and exits
// with the program's exit code (128 + the signal that ended it).
//
// The peak is the child's ru_maxrss. The kernel keeps in it the high-water
// mark of the image the child had before exec, which is a copy of its
// parent's: a child forked from the Python runner reads ~16 MiB for any
// program. This launcher is small and uses only the C library, so the image
// that goes into the figure before exec is about 1 MiB (what /bin/true reads),
// and above that the figure is the program's own peak.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* output = nullptr;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--stdout") == 0) {
        output = argv[2];
        first = 3;
    }
    if (first >= argc) {
        std::fputs("usage: tolvane-measure [--stdout FILE] PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    const double started = Now();
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "tolvane-measure: fork: %s\n", std::strerror(errno));
        return 127;
    }
    if (child == 0) {
        if (output != nullptr) {
            const int fd = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
                std::fprintf(stderr, "tolvane-measure: %s: %s\n", output, std::strerror(errno));
                _exit(127);
            }
            close(fd);
        }
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "tolvane-measure: %s: %s\n", argv[first], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "tolvane-measure: wait4: %s\n", std::strerror(errno));
            return 127;
        }
    }
    const double seconds = Now() - started;
    std::fprintf(stderr, "measure-seconds %.6f\nmeasure-peak-kib %ld\n", seconds, usage.ru_maxrss);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
