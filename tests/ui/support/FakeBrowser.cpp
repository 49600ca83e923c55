/*
 * Redirects the engine's browser alternatives path into a temporary folder for the object's
 * lifetime and can write an xdg-open script that appends its arguments to opened.log; the
 * destructor puts the saved path back.
 */
#include "tests/ui/support/FakeBrowser.h"

#include "engine/classTolvaneUtils.h"
#include "tests/support/TestClock.h"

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
    // Rereads the whole log on each poll until it holds at least Count lines.
    WaitUntil([&] {
        opened = testsupport::ReadLines(FDir / "opened.log");
        return opened.size() >= Count;
    });
    return opened;
}

std::vector<std::string> TFakeBrowser::Probes() const
{
    return testsupport::ReadLines(FDir / "which.log");
}

}  // namespace testsupport
