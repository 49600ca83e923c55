#pragma once
// Fake commands for tests of code that starts programs: shell scripts in a
// folder that is the whole PATH for the time of a test.

#include <string>
#include <vector>

namespace testsupport {

// Writes Name as an executable shell script that runs Body.
void WriteScript(const std::string& name, const std::string& body);
// The lines of a text file; none when it is missing.
std::vector<std::string> ReadLines(const std::string& name);

// For its lifetime PATH is only Bin, a new folder holding a `which` that
// appends each name it is asked for to WhichLog and finds the executables in
// Bin; the previous PATH comes back when it is destroyed.
class TFakeCommandPath {
public:
    TFakeCommandPath(const std::string& bin, const std::string& whichLog);
    ~TFakeCommandPath();
    TFakeCommandPath(const TFakeCommandPath&) = delete;
    TFakeCommandPath& operator=(const TFakeCommandPath&) = delete;

private:
    std::string FOldPath;
};

}  // namespace testsupport
