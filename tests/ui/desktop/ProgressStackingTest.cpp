// The progress window during a run, running or paused, under a real window
// manager and real clicks: whichever of the program's windows the user
// clicks, the progress window stays above them all and the clicked window
// keeps the keyboard.

#include "tests/ui/desktop/DesktopTest.h"

#include "engine/classTolvaneMain.h"
#include "ui/fchecksum.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/fsplit.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

using testsupport::TDesktopTest;

// Which window the user clicks while a checksum runs, or while it is paused.
struct TClickCase {
    const char* Name;
    TForm* (*Window)();
    bool Paused;
};

const TClickCase kClickCases[] = {
    {"MainWindow", [] { return static_cast<TForm*>(FormMain); }, false},
    {"WindowThatStartedTheRun", [] { return static_cast<TForm*>(FormChecksum); }, false},
    {"AnotherOperationWindow", [] { return static_cast<TForm*>(FormSplit); }, false},
    {"MainWindowWhilePaused", [] { return static_cast<TForm*>(FormMain); }, true},
    {"WindowThatStartedTheRunWhilePaused", [] { return static_cast<TForm*>(FormChecksum); }, true},
    {"AnotherOperationWindowWhilePaused", [] { return static_cast<TForm*>(FormSplit); }, true},
};

void PrintTo(const TClickCase& Case, std::ostream* os)
{
    *os << Case.Name;
}

class TProgressStackingTest : public TDesktopTest, public testing::WithParamInterface<TClickCase> {
protected:
    // The progress window lies above every shown window of the program.
    static void ExpectProgressInFront(const char* When)
    {
        for (TForm* w :
             {static_cast<TForm*>(FormMain), static_cast<TForm*>(FormSplit), static_cast<TForm*>(FormChecksum)})
            EXPECT_TRUE(Above(FormProgress, w))
                << When << ": the progress window is below " << w->objectName().toStdString();
    }
};

TEST_P(TProgressStackingTest, AClickedWindowKeepsTheKeyboardAndTheProgressWindowStaysAboveIt)
{
    FormMain->Show();
    WaitSettled(FormMain);
    Open(&TFormMain::Button1);
    WaitSettled(FormSplit);
    Open(&TFormMain::Button4);
    WaitSettled(FormChecksum);
    Dialogs.AcceptFile(LongFile());
    Click(FormChecksum->ButtonFile);
    TForm* const clicked = GetParam().Window();

    const bool paused = GetParam().Paused;
    int barAtClick = -1;
    std::unique_ptr<QProcess> click;
    std::function<bool()> stackingSettled;
    TSteps steps;
    steps.Then("the progress window is shown", Settled(FormProgress), [&] {
        ExpectProgressInFront("at its showing");
        // The pause loop holds on to control: it runs from a timer of its
        // own, and the steps go on inside it.
        if (paused)
            QTimer::singleShot(0, [] { FormProgress->ButtonPause->Click(); });
    });
    // The user clicks once the window manager has done with the pause's
    // restacking, if any, where the point to click stays clear.
    steps.Then(
        "the run is paused or goes on",
        [&, settled = StackingSettled()] { return TolvaneEngine->Paused == paused && settled(); },
        [&] {
            // Clear of the progress window wherever it is stacked now: the
            // window manager may yet raise it over the point.
            click =
                StartXdotool(QStringList{"mousemove"} + FreePoint(clicked, FormProgress) + QStringList{"click", "1"});
        });
    steps.Then(
        "the clicked window has the keyboard",
        [&] { return click->state() == QProcess::NotRunning && QApplication::activeWindow() == clicked; },
        [&] {
            barAtClick = FormProgress->ProgressBar->Position();
            stackingSettled = StackingSettled();
        });
    // Paused, nothing moves but the windows: once the window manager has
    // done with the click, the stacking stays as it is.
    steps.Then(
        paused ? "the window manager has restacked after the click" : "the run goes on after the click",
        [&] { return paused ? stackingSettled() : FormProgress->ProgressBar->Position() > barAtClick + 1; },
        [&] {
            Screenshot(QString("progress-after-click-%1").arg(GetParam().Name));
            EXPECT_EQ(QApplication::activeWindow(), clicked) << "the keyboard was taken from the clicked window";
            EXPECT_TRUE(HasKeyboard(clicked)) << "the server gives the keys to another window";
            ExpectProgressInFront("after the click");
            EXPECT_EQ(TolvaneEngine->Paused, paused);
            if (paused) {
                EXPECT_EQ(FormProgress->ProgressBar->Position(), barAtClick) << "the paused run went on";
            }
            EXPECT_TRUE(Dialogs.Boxes.empty());
            ConfirmCancel();
        });
    RunChecksumThrough(steps);
}

INSTANTIATE_TEST_SUITE_P(Clicks, TProgressStackingTest, testing::ValuesIn(kClickCases),
                         [](const testing::TestParamInfo<TClickCase>& info) { return std::string(info.param.Name); });

}  // namespace
