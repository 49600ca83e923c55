#include "tests/ui/support/FakeBrowser.h"

#include "engine/classTolvaneUtils.h"

#include <chrono>
#include <thread>

namespace testsupport {

TFakeBrowser::TFakeBrowser(bool Installed)
{
    FOldAlternatives = TolvaneBrowserAlternativesPath;
    if (Installed)
        testsupport::WriteScript(FDir / "bin/xdg-open", "echo \"$*\" >> " + FDir / "opened.log" + "\n");
    TolvaneBrowserAlternativesPath = FDir / "x-www-browser";
}

TFakeBrowser::~TFakeBrowser()
{
    TolvaneBrowserAlternativesPath = FOldAlternatives;
}

std::vector<std::string> TFakeBrowser::Opened(std::size_t Count) const
{
    std::vector<std::string> opened;
    for (int i = 0; i < 500; ++i) {
        opened = testsupport::ReadLines(FDir / "opened.log");
        if (opened.size() >= Count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return opened;
}

std::vector<std::string> TFakeBrowser::Probes() const
{
    return testsupport::ReadLines(FDir / "which.log");
}

}  // namespace testsupport
