#pragma once
// For the time of a test: a PATH with a `which` and, if wanted, an
// `xdg-open` that records the address it is started with; no alternatives
// link. So clicks on logos and links can be checked without a real browser.

#include "tests/support/FakeCommands.h"
#include "tests/support/TestFiles.h"

#include <string>
#include <vector>

namespace testsupport {

class TFakeBrowser {
public:
    explicit TFakeBrowser(bool Installed = true);
    ~TFakeBrowser();
    TFakeBrowser(const TFakeBrowser&) = delete;
    TFakeBrowser& operator=(const TFakeBrowser&) = delete;

    // The addresses opened so far, in order, waiting generously for Count.
    std::vector<std::string> Opened(std::size_t Count) const;
    // The commands that `which` was asked for.
    std::vector<std::string> Probes() const;

private:
    testsupport::TTempDir FDir;
    testsupport::TFakeCommandPath FCommands{FDir / "bin", FDir / "which.log"};
    std::string FOldAlternatives;
};

}  // namespace testsupport
