#include "tests/ui/support/FakeBrowser.h"

#include "engine/classTolvaneUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace uitest {

namespace {

void Script(const std::string& name, const std::string& body)
{
    testsupport::WriteFile(name, "#!/bin/sh\n" + body);
    EXPECT_EQ(::chmod(name.c_str(), 0755), 0);
}

std::vector<std::string> Lines(const std::string& name)
{
    std::vector<std::string> lines;
    if (!testsupport::Exists(name))
        return lines;
    const testsupport::Bytes bytes = testsupport::ReadFile(name);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

TFakeBrowser::TFakeBrowser(bool Installed)
{
    const char* path = std::getenv("PATH");
    FOldPath = path ? path : "";
    FOldAlternatives = TolvaneBrowserAlternativesPath;
    const std::string bin = FDir / "bin";
    testsupport::MakeDir(bin);
    Script(bin + "/which", "echo \"$1\" >> " + FDir / "which.log" + "\n[ -x \"" + bin + "/$1\" ]\n");
    if (Installed)
        Script(bin + "/xdg-open", "echo \"$*\" >> " + FDir / "opened.log" + "\n");
    ::setenv("PATH", bin.c_str(), 1);
    TolvaneBrowserAlternativesPath = FDir / "x-www-browser";
}

TFakeBrowser::~TFakeBrowser()
{
    ::setenv("PATH", FOldPath.c_str(), 1);
    TolvaneBrowserAlternativesPath = FOldAlternatives;
}

std::vector<std::string> TFakeBrowser::Opened(std::size_t Count) const
{
    std::vector<std::string> opened;
    for (int i = 0; i < 500; ++i) {
        opened = Lines(FDir / "opened.log");
        if (opened.size() >= Count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return opened;
}

std::vector<std::string> TFakeBrowser::Probes() const
{
    return Lines(FDir / "which.log");
}

}  // namespace uitest
