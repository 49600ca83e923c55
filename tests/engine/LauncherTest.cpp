// The web-site launcher: the browser probes, the start command and the two
// addresses, with a PATH of fake commands that record how they were called.

#include "engine/classTolvaneUtils.h"
#include "tests/support/FakeCommands.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

using testsupport::Exists;
using testsupport::ReadLines;
using testsupport::TTempDir;
using testsupport::WriteFile;
using testsupport::WriteScript;

// One browser start as parsed back from browsers.log: the path the script was run as, and its
// arguments with the "arg:" prefix removed.
struct TStart {
    std::string Command;            // the browser's $0
    std::vector<std::string> Args;  // its arguments
};

// Points the global TolvaneBrowserAlternativesPath into the test folder and gives each test a
// folder of fake commands, so the probes see only the scripts a test writes. Members initialize in
// declaration order: Bin is built from Dir and FCommands from Bin, so the three must stay in this
// order.
class TLauncherTest : public testing::Test {
protected:
    // Saves the global path before redirecting it, so TearDown can put it back.
    void SetUp() override
    {
        FOldAlternatives = TolvaneBrowserAlternativesPath;
        // No file exists at this name until a test creates one, so by default the alternatives
        // probe finds nothing and the shell probes decide.
        TolvaneBrowserAlternativesPath = Dir / "x-www-browser";
    }

    // Restores the global so later suites see the alternatives path they had before.
    void TearDown() override { TolvaneBrowserAlternativesPath = FOldAlternatives; }

    // A browser that records its $0 and its arguments. A held one then runs
    // until the file "release" appears and notes how it ended: "released", or
    // "gave-up" after two minutes.
    void Browser(const std::string& name, bool held = false)
    {
        // The hold loop polls every 0.1 s at most 1200 times, 1200 × 0.1 s = 120 s, then writes
        // "released" if the file appeared or "gave-up" if it did not;
        // TheCallDoesNotWaitForTheBrowser reads both markers.
        const std::string hold = "n=0\nwhile [ ! -e " + Dir / "release" + " ] && [ $n -lt 1200 ]; do\n" +
                                 "  /bin/sleep 0.1; n=$((n + 1))\ndone\n" + "if [ -e " + Dir / "release" +
                                 " ]; then : > " + Dir / "released" + "; else : > " + Dir / "gave-up" + "; fi\n";
        // Each start appends one record: a line with $0, one "arg:" line per argument and a
        // closing "--". The record is written before the hold loop, so a held browser is already
        // visible to Started while it waits, and appending with >> lets several starts in one test
        // accumulate.
        WriteScript(name, "{ echo \"$0\"; for a in \"$@\"; do echo \"arg:$a\"; done; echo --; } >> " +
                              Dir / "browsers.log" + "\n" + (held ? hold : ""));
    }

    // The commands that `which` was asked for, in order.
    std::vector<std::string> Asked() const { return ReadLines(Dir / "which.log"); }

    // The browsers started so far, waiting generously for Count.
    std::vector<TStart> Started(std::size_t count) const
    {
        // Filled anew on each attempt of WaitUntil, since a browser runs in the background and its
        // record may still be incomplete.
        std::vector<TStart> starts;
        testsupport::WaitUntil([&] {
            // Each attempt parses the whole log again, so the previous attempt's results are
            // dropped first.
            starts.clear();
            TStart current;
            bool open = false;
            for (const std::string& line : ReadLines(Dir / "browsers.log")) {
                // Only a "--" line completes a record; a half-written record at the end of the log
                // is left out of the count.
                if (line == "--") {
                    starts.push_back(current);
                    current = {};
                    open = false;
                } else if (!open) {
                    // The first line after a separator is the script's $0.
                    current.Command = line;
                    open = true;
                } else {
                    current.Args.push_back(line.substr(4));
                }
            }
            // Stops waiting once Count records are complete; otherwise the list from the last
            // attempt is returned, and the callers' ASSERT_EQ on its size reports the shortfall.
            return starts.size() >= count;
        });
        return starts;
    }

    // Temporary test folder; it also holds the logs and marker files that the scripts write.
    TTempDir Dir;
    // Folder of fake commands; it holds a `which` that logs each asked name to which.log, which
    // Asked reads and WithoutWhichOnlyTheAlternativesLinkCanBeFound deletes.
    const std::string Bin = Dir / "bin";

private:
    // Built from Bin and the log path, and therefore declared after Bin.
    testsupport::TFakeCommandPath FCommands{Bin, Dir / "which.log"};
    std::string FOldAlternatives;
};

using Names = std::vector<std::string>;

// All three candidates exist, yet only the first probe runs: the search stops at its first find,
// and neither the next shell probe nor the alternatives script is started.
TEST_F(TLauncherTest, XdgOpenIsTakenFirstAndGetsTheAddressAsItsOneArgument)
{
    Browser(Bin + "/xdg-open");
    Browser(Bin + "/firefox");
    // A script at the alternatives path itself, not a link, to show it is not consulted once the
    // first probe succeeds.
    Browser(TolvaneBrowserAlternativesPath);
    EXPECT_TRUE(TTolvaneUtils::OpenURL("https://www.tolvane.example"));
    const std::vector<TStart> starts = Started(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].Command, Bin + "/xdg-open");
    EXPECT_EQ(starts[0].Args, Names{"https://www.tolvane.example"});
    // A single name in which.log proves no later probe was asked.
    EXPECT_EQ(Asked(), Names{"xdg-open"});
}

TEST_F(TLauncherTest, WithoutXdgOpenTheAlternativesLinkIsStartedByItsFullPath)
{
    Browser(Dir / "some-browser");
    // The link points at a script in the test folder; the recorded $0 is the link's own path, so
    // the launcher starts the link by its full path rather than its target.
    ASSERT_EQ(::symlink((Dir / "some-browser").c_str(), TolvaneBrowserAlternativesPath.c_str()), 0);
    Browser(Bin + "/firefox");
    EXPECT_TRUE(TTolvaneUtils::OpenURL("https://www.quillory.example"));
    const std::vector<TStart> starts = Started(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].Command, TolvaneBrowserAlternativesPath);
    EXPECT_EQ(starts[0].Args, Names{"https://www.quillory.example"});
    // Only the first probe goes through `which`; the alternatives link is checked on the file
    // system directly.
    EXPECT_EQ(Asked(), Names{"xdg-open"});
}

TEST_F(TLauncherTest, ADanglingAlternativesLinkIsSkipped)
{
    // A link whose target "gone" is never created.
    ASSERT_EQ(::symlink((Dir / "gone").c_str(), TolvaneBrowserAlternativesPath.c_str()), 0);
    Browser(Bin + "/firefox");
    EXPECT_TRUE(TTolvaneUtils::OpenURL("https://www.tolvane.example"));
    const std::vector<TStart> starts = Started(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].Command, Bin + "/firefox");
    // The dangling link costs no `which` call; the search passes on to the next shell probe.
    EXPECT_EQ(Asked(), (Names{"xdg-open", "firefox"}));
}

// The shell probes after the alternatives link, each found alone.
struct TProbeCase {
    // The single command written to Bin for the case.
    const char* Browser;
    // The names `which` is expected to be asked, in order, up to and including the one found.
    Names Asked;
};

// Parameterized form of the launcher fixture; each case gets a fresh test folder and fake PATH.
class TProbeOrderTest : public TLauncherTest, public testing::WithParamInterface<TProbeCase> {};

TEST_P(TProbeOrderTest, TheFirstCommandFoundIsStarted)
{
    // Only this command exists, so every probe listed before it in Asked fails.
    Browser(Bin + "/" + GetParam().Browser);
    EXPECT_TRUE(TTolvaneUtils::OpenURL("https://www.tolvane.example"));
    const std::vector<TStart> starts = Started(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].Command, Bin + "/" + GetParam().Browser);
    EXPECT_EQ(Asked(), GetParam().Asked);
}

// Each case is named by its command, which keeps the test names unique.
INSTANTIATE_TEST_SUITE_P(Probes, TProbeOrderTest,
                         testing::Values(TProbeCase{"firefox", {"xdg-open", "firefox"}},
                                         TProbeCase{"konqueror", {"xdg-open", "firefox", "konqueror"}},
                                         TProbeCase{"opera", {"xdg-open", "firefox", "konqueror", "opera"}},
                                         TProbeCase{"mozilla",
                                                    {"xdg-open", "firefox", "konqueror", "opera", "mozilla"}}),
                         [](const auto& info) { return std::string(info.param.Browser); });

// Nothing is written to Bin and SetUp's alternatives path does not exist, so every shell probe is
// asked once and OpenURL returns false.
TEST_F(TLauncherTest, WhenNothingIsFoundNothingIsStarted)
{
    EXPECT_FALSE(TTolvaneUtils::OpenURL("https://www.tolvane.example"));
    EXPECT_EQ(Asked(), (Names{"xdg-open", "firefox", "konqueror", "opera", "mozilla"}));
}

TEST_F(TLauncherTest, OnlyAWaitStatusOfZeroIsAFind)
{
    // This `which` finds xdg-open but dies by a signal, then says "1" for firefox.
    WriteScript(Bin + "/which", "echo \"$1\" >> " + Dir / "which.log" +
                                    "\n[ \"$1\" = xdg-open ] && kill -9 $$\n[ \"$1\" = konqueror ]\n");
    // Scripts exist for all three names, so only the replaced `which` decides: killed by a signal
    // for the first name, exit status 1 for the second (the last test in the script fails), status
    // 0 for the third. A signal end counts as not found, even though the process never reported
    // failure.
    Browser(Bin + "/xdg-open");
    Browser(Bin + "/firefox");
    Browser(Bin + "/konqueror");
    EXPECT_TRUE(TTolvaneUtils::OpenURL("https://www.tolvane.example"));
    const std::vector<TStart> starts = Started(1);
    ASSERT_EQ(starts.size(), 1u);
    // Only the third name's script ran.
    EXPECT_EQ(starts[0].Command, Bin + "/konqueror");
}

TEST_F(TLauncherTest, WithoutWhichOnlyTheAlternativesLinkCanBeFound)
{
    // Deletes the fake `which`, so every shell probe fails.
    ASSERT_EQ(::unlink((Bin + "/which").c_str()), 0);
    Browser(Bin + "/xdg-open");
    Browser(Bin + "/firefox");
    // The scripts in Bin exist but cannot be found without `which`.
    EXPECT_FALSE(TTolvaneUtils::OpenURL("https://www.tolvane.example"));

    // A script at the alternatives path is found with no help from `which`, so the second call
    // succeeds.
    Browser(TolvaneBrowserAlternativesPath);
    EXPECT_TRUE(TTolvaneUtils::OpenURL("https://www.tolvane.example"));
    const std::vector<TStart> starts = Started(1);
    ASSERT_EQ(starts.size(), 1u);
    // Exactly one record also shows that the first call started nothing.
    EXPECT_EQ(starts[0].Command, TolvaneBrowserAlternativesPath);
}

TEST_F(TLauncherTest, TheCallDoesNotWaitForTheBrowser)
{
    // A held browser keeps running until the release file appears, for up to two minutes.
    Browser(Bin + "/xdg-open", true);
    EXPECT_TRUE(TTolvaneUtils::OpenURL("https://www.tolvane.example"));
    // Back while the browser still runs: a call that waited would have
    // outlasted its two minutes.
    EXPECT_FALSE(Exists(Dir / "gave-up"));
    // The record is written before the hold, so the start is visible while the browser still
    // waits.
    EXPECT_EQ(Started(1).size(), 1u);
    // Lets the held script finish its loop within the test.
    WriteFile(Dir / "release", std::string());
    // Waiting for "released" keeps the running script from outliving the test.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Exists(Dir / "released"); }));
}

TEST_F(TLauncherTest, EveryCallProbesAfresh)
{
    Browser(Bin + "/xdg-open");
    EXPECT_TRUE(TTolvaneUtils::OpenURL("https://www.tolvane.example"));
    EXPECT_TRUE(TTolvaneUtils::OpenURL("https://www.tolvane.example"));
    EXPECT_EQ(Started(2).size(), 2u);
    // Two names in which.log: a find made by one call is not remembered for the next.
    EXPECT_EQ(Asked(), (Names{"xdg-open", "xdg-open"}));
}

// An address is handed to the shell unquoted: one that could change the
// command is refused before any probe runs.
TEST_F(TLauncherTest, AnUnsafeAddressIsRefusedAndRunsNothing)
{
    // A browser is available, so only the check of the address can make the call fail.
    Browser(Bin + "/xdg-open");
    // The semicolon would end the command if the address reached the shell as it stands.
    EXPECT_FALSE(TTolvaneUtils::OpenURL("https://a.example;touch x"));
    // The refusal comes before any probe: `which` was never asked.
    EXPECT_TRUE(Asked().empty());
    // Only a started browser creates the log, so its absence proves none started.
    EXPECT_FALSE(Exists(Dir / "browsers.log"));
}

TEST_F(TLauncherTest, TheTwoSitesAreASchemeAndAHostUnderTheExampleDomain)
{
    Browser(Bin + "/xdg-open");
    // Both calls go through the same probes and start the same fake command.
    EXPECT_TRUE(TTolvaneUtils::OpenProductSite());
    EXPECT_TRUE(TTolvaneUtils::OpenMakerSite());
    // Waits for both background starts.
    const std::vector<TStart> starts = Started(2);
    ASSERT_EQ(starts.size(), 2u);
    // "https://" and a host of lower-case letters, digits, dots and hyphens.
    auto homePage = [](const std::string& url) {
        const std::string scheme = "https://";
        const std::string domain = ".example";
        // The length test comes first so the suffix compare never starts before the string begins;
        // a URL of exactly the scheme plus ".example" is refused as having no host.
        if (url.size() <= scheme.size() + domain.size() || url.compare(0, scheme.size(), scheme) != 0 ||
            url.compare(url.size() - domain.size(), domain.size(), domain) != 0)
            return false;
        // The check starts after the scheme, so the suffix's dot and letters pass through the same
        // character rule.
        return std::all_of(url.begin() + static_cast<long>(scheme.size()), url.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        });
    };
    Names opened;
    for (const TStart& s : starts) {
        // Each start must carry the address as its only argument.
        ASSERT_EQ(s.Args.size(), 1u);
        EXPECT_TRUE(homePage(s.Args[0])) << s.Args[0];
        opened.push_back(s.Args[0]);
    }
    // The background starts may record in either order.
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (Names{"https://www.quillory.example", "https://www.tolvane.example"}));
}

}  // namespace
