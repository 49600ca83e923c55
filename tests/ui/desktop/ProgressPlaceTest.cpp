// Where the progress window shows from run to run on a real desktop: where
// the user last moved it, or where it first showed, at every run, whatever
// the window manager does with a window that was withdrawn, and whatever
// runs too short for it to be placed came between.

#include "tests/ui/desktop/DesktopTest.h"

#include "engine/classTolvaneMain.h"
#include "ui/fchecksum.h"
#include "ui/fprogress.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testsupport::TDesktopTest;

// Within a pixel or two of each other.
bool Near(QPoint a, QPoint b)
{
    return std::abs(a.x() - b.x()) <= 2 && std::abs(a.y() - b.y()) <= 2;
}

class TProgressPlaceTest : public TDesktopTest {
protected:
    // One cancelled run of the long checksum; Act runs once the progress
    // window has come to rest, and the origin it had then is returned.
    // Paused, it is looked at while the run waits in the pause loop.
    QPoint RunOnce(const std::function<void()>& Act = {}, bool Paused = false)
    {
        Dialogs.Boxes.clear();
        QPoint origin;
        TSteps steps;
        if (Paused)
            steps.Then(
                "the progress window is shown", [] { return FormProgress->Visible(); },
                [this] { At(0, [] { FormProgress->ButtonPause->Click(); }); });
        steps.Then(
            "the progress window is placed",
            [settled = Settled(FormProgress), Paused] { return (!Paused || TolvaneEngine->Paused) && settled(); },
            [&] {
                if (Act)
                    Act();
                origin = ClientOrigin(FormProgress);
                ConfirmCancel();
            });
        RunChecksumThrough(steps);
        return origin;
    }

    // Checksum runs of a small file, each over before the window manager
    // may have placed the progress window.
    void ShortRuns(int Count)
    {
        const std::string small = Dir / "small.bin";
        testsupport::WriteFile(small, std::string("abc"));
        Dialogs.AcceptFile(small);
        Click(FormChecksum->ButtonFile);
        for (int run = 0; run < Count; ++run) {
            Dialogs.Boxes.clear();
            Click(FormChecksum->ButtonStart);
            EXPECT_EQ(Boxes().size(), 1u) << "run " << run << " did not end with its one box";
        }
        Dialogs.AcceptFile(LongFile());
        Click(FormChecksum->ButtonFile);
    }
};

TEST_F(TProgressPlaceTest, SevenRunsInARowShowItAtTheSamePlace)
{
    OpenChecksumOfLongFile();
    std::vector<QPoint> origins;
    for (int run = 0; run < 7; ++run)
        origins.push_back(RunOnce());
    EXPECT_EQ(origins, std::vector<QPoint>(7, origins.front()));
}

TEST_F(TProgressPlaceTest, TheNextRunsShowItWhereTheUserMovedIt)
{
    OpenChecksumOfLongFile();
    const QPoint moved = RunOnce([] { MoveFromOutside(FormProgress, QPoint(-70, 110)); });
    for (int run = 1; run <= 5; ++run) {
        const QPoint origin = RunOnce();
        EXPECT_TRUE(Near(origin, moved)) << "run " << run << " after the move showed it at " << origin.x() << ", "
                                         << origin.y() << ", not at " << moved.x() << ", " << moved.y();
    }
}

// A run over in a moment hides the window before the window manager may have
// placed it; where it was then is no place of the window's.
TEST_F(TProgressPlaceTest, ShortRunsLeaveItWhereItWasLast)
{
    OpenChecksumOfLongFile();
    const QPoint first = RunOnce({}, true);
    for (int round = 1; round <= 10; ++round) {
        ShortRuns(4);
        EXPECT_EQ(RunOnce({}, true), first) << "the long run after round " << round << " of short runs";
    }
    const QPoint moved = RunOnce([] { MoveFromOutside(FormProgress, QPoint(120, 90)); });
    ShortRuns(4);
    EXPECT_TRUE(Near(RunOnce({}, true), moved)) << "the long run after the move and short runs";
}

}  // namespace
