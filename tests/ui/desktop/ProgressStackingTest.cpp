// The progress window during a run, running or paused, under a real window
// manager and real clicks: whichever of the program's windows the user
// clicks, the progress window stays above them all and the clicked window
// keeps the keyboard; a box or dialog open meanwhile lies above it.

#include "tests/ui/desktop/DesktopTest.h"

#include "engine/classTolvaneMain.h"
#include "ui/fchecksum.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/fsplit.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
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

class TProgressInFrontTest : public TDesktopTest {
protected:
    // The main, split and checksum windows shown and settled, and a long file
    // chosen for the checksum, whose run the test starts.
    void ShowTheWindowsAndChooseALongFile()
    {
        FormMain->Show();
        WaitSettled(FormMain);
        Open(&TFormMain::Button1);
        WaitSettled(FormSplit);
        Open(&TFormMain::Button4);
        WaitSettled(FormChecksum);
        Dialogs.AcceptFile(LongFile());
        Click(FormChecksum->ButtonFile);
    }
    // The progress window lies above every shown window of the program.
    static void ExpectProgressInFront(const char* When)
    {
        for (TForm* w :
             {static_cast<TForm*>(FormMain), static_cast<TForm*>(FormSplit), static_cast<TForm*>(FormChecksum)})
            EXPECT_TRUE(Above(FormProgress, w))
                << When << ": the progress window is below " << w->objectName().toStdString();
    }
};

class TProgressStackingTest : public TProgressInFrontTest, public testing::WithParamInterface<TClickCase> {};

TEST_P(TProgressStackingTest, AClickedWindowKeepsTheKeyboardAndTheProgressWindowStaysAboveIt)
{
    ShowTheWindowsAndChooseALongFile();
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

// A box or dialog that the user opens, or that a window shows, during a run
// lies above the progress window while it is open: the user answers it. Once
// it is closed, the progress window is above the program's windows again.
struct TModalCase {
    const char* Name;
    // The window the box or dialog belongs to.
    QWidget* (*Owner)();
    // Typed into the owner, after a click into it, to open the box or
    // dialog; without keys, the owner's Cancel button is clicked.
    const char* Keys;
};

const TModalCase kModalCases[] = {
    {"FileDialogOfAnotherWindow", [] { return static_cast<QWidget*>(FormSplit); }, "alt+f"},
    {"RefusalOfAnotherWindow", [] { return static_cast<QWidget*>(FormSplit); }, "alt+s"},
    {"CancelQuestion", [] { return static_cast<QWidget*>(FormProgress); }, nullptr},
};

void PrintTo(const TModalCase& Case, std::ostream* os)
{
    *os << Case.Name;
}

// For a test's time: the real boxes and file dialogs of Qt.
class TRealDialogs {
public:
    TRealDialogs() : FPrevious(SetDialogs(&FReal)) {}
    ~TRealDialogs() { SetDialogs(FPrevious); }
    TRealDialogs(const TRealDialogs&) = delete;
    TRealDialogs& operator=(const TRealDialogs&) = delete;

private:
    TQtDialogs FReal;
    TDialogs* FPrevious;
};

class TModalAboveProgressTest : public TProgressInFrontTest, public testing::WithParamInterface<TModalCase> {
protected:
    static QDialog* ShownModal()
    {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return modal && modal->isVisible() ? modal : nullptr;
    }
};

TEST_P(TModalAboveProgressTest, WhatTheUserAnswersLiesAboveTheProgressWindowOfAPausedRun)
{
    // How long the stacking is looked at while the box or dialog is open: a
    // window manager that raises the progress window late is caught in it.
    constexpr auto kLookSpan = std::chrono::seconds(3);
    constexpr int kLeastLooks = 20;

    ShowTheWindowsAndChooseALongFile();
    const TModalCase& modalCase = GetParam();
    QWidget* const owner = modalCase.Owner();

    auto real = std::make_unique<TRealDialogs>();
    std::unique_ptr<QProcess> input;
    QPointer<QDialog> modal;
    std::function<bool()> placed;
    std::function<bool()> settledAfter;
    auto lookedSince = std::chrono::steady_clock::now();
    int looks = 0;
    int covered = 0;
    int belowOwner = 0;
    TSteps steps;
    steps.Then("the progress window is shown", Settled(FormProgress),
               [] { QTimer::singleShot(0, [] { FormProgress->ButtonPause->Click(); }); });
    steps.Then(
        "the run is paused", [settled = StackingSettled()] { return TolvaneEngine->Paused && settled(); },
        [&] {
            if (modalCase.Keys)
                input =
                    StartXdotool(QStringList{"mousemove"} + FreePoint(owner, FormProgress) + QStringList{"click", "1"});
            else
                input = StartXdotool(QStringList{"mousemove"} + ScreenPoint(FormProgress->ButtonCancel) +
                                     QStringList{"click", "1"});
        });
    // fluxbox now and then leaves the keyboard with the progress window
    // after such a click, a box or not: the user clicks again.
    std::function<bool()> settledAfterClick;
    int clicks = 1;
    if (modalCase.Keys)
        steps.Then(
            "the owner has the keyboard",
            [&] {
                if (input->state() != QProcess::NotRunning)
                    return false;
                if (QApplication::activeWindow() == owner)
                    return true;
                if (!settledAfterClick)
                    settledAfterClick = StackingSettled();
                if (settledAfterClick() && clicks < 3) {
                    ++clicks;
                    settledAfterClick = nullptr;
                    input = StartXdotool(QStringList{"mousemove"} + FreePoint(owner, FormProgress) +
                                         QStringList{"click", "1"});
                }
                return false;
            },
            [&] {
                input = StartXdotool({"key", modalCase.Keys});
            });
    steps.Then(
        "the box or dialog is shown", [&] { return (modal = ShownModal()) != nullptr; },
        [&] { placed = Settled(modal); });
    steps.Then(
        "the box or dialog is placed", [&] { return placed(); },
        [&] {
            EXPECT_EQ(modal->parentWidget() ? modal->parentWidget()->window() : nullptr, owner);
            lookedSince = std::chrono::steady_clock::now();
        });
    steps.Then(
        "the stacking was looked at for a while",
        [&] {
            ++looks;
            covered += Above(modal, FormProgress) ? 0 : 1;
            belowOwner += owner != FormProgress && !Above(modal, owner) ? 1 : 0;
            return looks >= kLeastLooks && std::chrono::steady_clock::now() - lookedSince >= kLookSpan;
        },
        [&] {
            Screenshot(QString("modal-above-progress-%1").arg(modalCase.Name));
            EXPECT_EQ(covered, 0) << "the progress window lay above the " << modal->metaObject()->className() << " in "
                                  << covered << " of " << looks << " looks";
            EXPECT_EQ(belowOwner, 0) << "the " << modal->metaObject()->className() << " lay below its window in "
                                     << belowOwner << " of " << looks << " looks";
            modal->reject();
        });
    steps.Then(
        "the box or dialog is closed", [&] { return ShownModal() == nullptr; },
        [&] { settledAfter = StackingSettled(); });
    steps.Then(
        "the window manager has restacked after it", [&] { return settledAfter(); },
        [&] {
            real.reset();
            ExpectProgressInFront("after the box or dialog");
            EXPECT_TRUE(TolvaneEngine->Paused);
            ConfirmCancel();
        });
    steps.Start([&] {
        if (QDialog* shown = ShownModal())
            shown->reject();
        real.reset();
        ConfirmCancel();
    });
    Click(FormChecksum->ButtonStart);  // returns when the run has ended
    EXPECT_TRUE(steps.Done());
    real.reset();
    if (input)
        input->waitForFinished(kPatienceMs);
}

INSTANTIATE_TEST_SUITE_P(Modals, TModalAboveProgressTest, testing::ValuesIn(kModalCases),
                         [](const testing::TestParamInfo<TModalCase>& info) { return std::string(info.param.Name); });

}  // namespace
