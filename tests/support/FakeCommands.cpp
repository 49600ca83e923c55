/*
 * Supports tests that start programs: it writes executable shell scripts, reads log files back as
 * lines, and swaps PATH for a single folder whose fake which logs each query.
 */
#include "tests/support/FakeCommands.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

namespace testsupport {

void WriteScript(const std::string& name, const std::string& body)
{
    WriteFile(name, "#!/bin/sh\n" + body);
    ASSERT_EQ(::chmod(name.c_str(), 0755), 0);
}

std::vector<std::string> ReadLines(const std::string& name)
{
    std::vector<std::string> lines;
    if (!Exists(name))
        return lines;
    const TBytes bytes = ReadFile(name);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TFakeCommandPath::TFakeCommandPath(const std::string& bin, const std::string& whichLog)
{
    const char* path = std::getenv("PATH");
    // An unset PATH is saved as empty, so the destructor then sets PATH to an empty string instead
    // of unsetting it.
    FOldPath = path ? path : "";
    MakeDir(bin);
    // The fake which appends its argument to the log, then succeeds only if bin holds an
    // executable of that name.
    WriteScript(bin + "/which", "echo \"$1\" >> " + whichLog + "\n[ -x \"" + bin + "/$1\" ]\n");
    ::setenv("PATH", bin.c_str(), 1);
}

TFakeCommandPath::~TFakeCommandPath()
{
    ::setenv("PATH", FOldPath.c_str(), 1);
}

}  // namespace testsupport
