// Where the progress window shows from run to run on a real desktop: where
// the user last moved it, or where it first showed, at every run, whatever
// the window manager does with a window that was withdrawn.

#include "tests/ui/desktop/DesktopTest.h"

#include "ui/fprogress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::TDesktopTest;

class TProgressPlaceTest : public TDesktopTest {
protected:
    // One cancelled run of the long checksum; Act runs once the progress
    // window has come to rest, and the origin it had then is returned.
    QPoint RunOnce(const std::function<void()>& Act = {})
    {
        Dialogs.Boxes.clear();
        QPoint origin;
        TSteps steps;
        steps.Then("the progress window is placed", Settled(FormProgress), [&] {
            if (Act)
                Act();
            origin = ClientOrigin(FormProgress);
            ConfirmCancel();
        });
        RunChecksumThrough(steps);
        return origin;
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
    const QPoint second = RunOnce();
    const QPoint third = RunOnce();
    EXPECT_EQ(second, moved);
    EXPECT_EQ(third, moved);
}

}  // namespace
