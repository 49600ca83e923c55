// The main window closed by the window manager during a run (wmctrl asks as
// the title bar's close button does): the run ends as a cancel ends it, also
// while paused or while the real Cancel question is open, and then the
// event loop ends.

#include "tests/ui/desktop/DesktopTest.h"

#include "engine/classChecksum.h"
#include "engine/classTolvaneMain.h"
#include "tests/support/TestFiles.h"
#include "ui/fchecksum.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/widgetset/Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>

namespace {

using testsupport::TDesktopTest;

enum class TMoment { Running, Paused, CancelQuestionOpen };

std::string NameOf(TMoment m)
{
    switch (m) {
    case TMoment::Running: return "WhileRunning";
    case TMoment::Paused: return "WhilePaused";
    case TMoment::CancelQuestionOpen: return "WhileTheCancelQuestionIsOpen";
    }
    return "?";
}

void PrintTo(TMoment m, std::ostream* os)
{
    *os << NameOf(m);
}

std::string MomentName(const ::testing::TestParamInfo<TMoment>& info)
{
    return NameOf(info.param);
}

class TCloseByWindowManagerTest : public TDesktopTest, public ::testing::WithParamInterface<TMoment> {
protected:
    static QMessageBox* ShownBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible() ? box : nullptr;
    }

    // Asks the window manager to close W, as its close button does.
    static std::unique_ptr<QProcess> CloseByWindowManager(QWidget* W)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QStringLiteral("wmctrl"),
                       {QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("0x%1").arg(Id(W), 0, 16)});
        EXPECT_TRUE(process->waitForStarted(kPatienceMs)) << "wmctrl did not start";
        return process;
    }

    // Lets a run that goes on after the close end, so that a failing test ends.
    static void LetGo()
    {
        if (TolvaneEngine->Running()) {
            TolvaneEngine->Paused = false;
            TolvaneEngine->Cancelled = true;
        }
        if (QMessageBox* box = ShownBox())
            box->done(QMessageBox::No);
        Application->Terminate();
    }
};

TEST_P(TCloseByWindowManagerTest, EndsTheRunAndTheEventLoop)
{
    const TMoment moment = GetParam();
    const TRealBoxes real;
    Dialogs.AcceptFile(LongFile());
    std::unique_ptr<QProcess> wmctrl;
    std::function<bool()> boxPlaced;
    // Once the close was asked for: the program ends, or after a minute the
    // test fails and lets the run go.
    QTimer ending;
    std::chrono::steady_clock::time_point closedAt;
    QObject::connect(&ending, &QTimer::timeout, [&] {
        if (Application->Terminated() && !TolvaneEngine->Running()) {
            ending.stop();
        } else if (std::chrono::steady_clock::now() - closedAt > std::chrono::milliseconds(kPatienceMs)) {
            ending.stop();
            ADD_FAILURE() << "the program went on after the main window was closed";
            LetGo();
        }
    });

    // The clicks that hold on to control (the run, the pause, the box) come
    // from timers of their own: the steps go on inside them.
    TSteps steps;
    steps.Then("the main window is placed", Settled(FormMain), [] { Click(FormMain->Button4); })
        .Then("the checksum window is placed", Settled(FormChecksum),
              [this] {
                  Click(FormChecksum->ButtonFile);
                  At(0, [] { Click(FormChecksum->ButtonStart); });
              })
        .Then(
            "the progress window is placed",
            [placed = Settled(FormProgress)] { return TolvaneEngine->Running() && placed(); },
            [this, moment] {
                if (moment == TMoment::Paused)
                    At(0, [] { FormProgress->ButtonPause->Click(); });
                else if (moment == TMoment::CancelQuestionOpen)
                    At(0, [] { FormProgress->ButtonCancel->Click(); });
            })
        .Then(
            "the moment to close has come",
            [&] {
                switch (moment) {
                case TMoment::Running: return true;
                case TMoment::Paused: return TolvaneEngine->Paused;
                case TMoment::CancelQuestionOpen:
                    if (!boxPlaced && ShownBox())
                        boxPlaced = Settled(ShownBox());
                    return boxPlaced && boxPlaced();
                }
                return false;
            },
            [&] {
                Screenshot("close-during-run");
                wmctrl = CloseByWindowManager(FormMain);
                closedAt = std::chrono::steady_clock::now();
                ending.start(10);
            });
    steps.Start(LetGo);

    RunEventLoop(4 * kPatienceMs);

    EXPECT_TRUE(steps.Done());
    ASSERT_NE(wmctrl, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return wmctrl->state() == QProcess::NotRunning; })) << "wmctrl did not end";
    EXPECT_EQ(wmctrl->exitCode(), 0);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(TolvaneEngine->Running());
    // Stopped long before the end of the file, as a cancelled checksum.
    EXPECT_EQ(TolvaneEngine->Checksum->ChecksumText, "*** Operation cancelled ***");
    EXPECT_EQ(ShownBox(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(, TCloseByWindowManagerTest,
                         ::testing::Values(TMoment::Running, TMoment::Paused, TMoment::CancelQuestionOpen), MomentName);

}  // namespace
