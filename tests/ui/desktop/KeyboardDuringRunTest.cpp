// The keyboard during a run, under a real window manager with real keys: the
// progress window stays in front but leaves the keys to the window the user
// works in, the program's own or another program's.

#include "tests/ui/desktop/DesktopTest.h"

#include "engine/classTolvaneMain.h"
#include "ui/fchecksum.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/fsplit.h"

#include <QApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::TDesktopTest;

// Counts the keys that reach any control of one window.
class TKeyCounter : public QObject {
public:
    // Filtering on qApp sees events to every object before they are delivered, so keys for any
    // child control of the window are counted; the destructor removes the filter so it stops
    // counting once the counter is gone.
    explicit TKeyCounter(QWidget* window) : FWindow(window) { qApp->installEventFilter(this); }
    ~TKeyCounter() override { qApp->removeEventFilter(this); }
    int Count = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        // Only widgets belonging to the watched window count; objects that are not widgets make
        // qobject_cast return null and are skipped.
        if (e->type() == QEvent::KeyPress && w && w->window() == FWindow)
            ++Count;
        // Returning false lets every event go on to its target, so counting never changes what the
        // program sees.
        return false;
    }

private:
    QWidget* FWindow;
};

using TKeyboardDuringRunTest = TDesktopTest;

TEST_F(TKeyboardDuringRunTest, KeysTypedIntoTheSplitWindowDuringAChecksumRunReachIt)
{
    // The counter is created after the windows are opened, so it counts only keys sent during the
    // run.
    OpenChecksumOfLongFile();
    const TKeyCounter keysToProgress(FormProgress);

    std::unique_ptr<QProcess> typing;
    int barBefore = -1;
    TSteps steps;
    steps
        .Then(
            "the progress window, first shown, has the keyboard",
            [] { return TolvaneEngine->Running() && QApplication::activeWindow() == FormProgress; },
            [] {
                // At its first showing, the progress window puts the keyboard on its Cancel
                // button.
                EXPECT_EQ(QApplication::focusWidget(), FormProgress->ButtonCancel);
                // The user opens the split window meanwhile.
                Click(FormMain->Button1);
            })
        .Then("the split window is shown", Settled(FormSplit),
              [&] {
                  // The field is emptied so that its text afterwards is exactly what xdotool
                  // typed.
                  FormSplit->EditSplitFileSize->SetText("");
                  // A click into the size field, then "77" and a blank, as a user types them.
                  typing = StartXdotool(QStringList{"mousemove"} + ScreenPoint(FormSplit->EditSplitFileSize) +
                                        QStringList{"click", "1", "sleep", "0.3", "type", "--delay", "150", "77 "});
              })
        .Then(
            "xdotool has typed", [&] { return typing->state() == QProcess::NotRunning; },
            [&] {
                EXPECT_EQ(typing->exitCode(), 0);
                // The bar is read after the typing, so the next step waits until the run has moved
                // on past it.
                barBefore = FormProgress->ProgressBar->Position();
                Screenshot("typing-during-run");
            })
        .Then(
            "the run goes on after the typing", [&] { return FormProgress->ProgressBar->Position() > barBefore; },
            [&] {
                // All three keys arrived, including the trailing blank.
                EXPECT_EQ(FormSplit->EditSplitFileSize->Text(), QString("77 "));
                EXPECT_EQ(keysToProgress.Count, 0) << "keys reached the progress window";
                EXPECT_FALSE(TolvaneEngine->Paused);
                EXPECT_TRUE(Dialogs.Boxes.empty());
                EXPECT_EQ(QApplication::activeWindow(), FormSplit);
                // The progress window is still raised above the others.
                EXPECT_TRUE(Above(FormProgress, FormSplit));
                // Cancelling ends the run, which lets RunChecksumThrough return.
                ConfirmCancel();
            });
    RunChecksumThrough(steps);
}

TEST_F(TKeyboardDuringRunTest, KeysTypedIntoAnotherProgramDuringARunReachIt)
{
    FormMain->Show();
    WaitSettled(FormMain);
    Open(&TFormMain::Button4);
    WaitSettled(FormChecksum);
    const xcb_window_t other = X().CreateOtherProgramWindow(QRect(1100, 700, 300, 200));
    // A top level that differs from the window itself means the window manager has put it into a
    // frame.
    EXPECT_TRUE(WaitUntil([&] { return X().Viewable(other) && X().TopLevel(other) != other; }))
        << "the other program's window was not framed";
    Dialogs.AcceptFile(LongFile());
    Click(FormChecksum->ButtonFile);
    const TKeyCounter keysToProgress(FormProgress);

    std::unique_ptr<QProcess> typing;
    int barBefore = -1;
    TSteps steps;
    steps
        .Then("the progress window is shown", Settled(FormProgress),
              [&] {
                  // The middle of the other window's client area, so the click and the keys land
                  // in that program and not in the program under test.
                  const QPoint middle = X().ClientRect(other).center();
                  typing = StartXdotool({"mousemove", QString::number(middle.x()), QString::number(middle.y()), "click",
                                         "1", "sleep", "0.3", "type", "--delay", "150", "abcd"});
              })
        .Then(
            "xdotool has typed", [&] { return typing->state() == QProcess::NotRunning; },
            [&] {
                EXPECT_EQ(typing->exitCode(), 0);
                barBefore = FormProgress->ProgressBar->Position();
            })
        .Then(
            "the run goes on after the typing", [&] { return FormProgress->ProgressBar->Position() > barBefore; },
            [&] {
                Screenshot("typing-into-another-program");
                // Four presses, one for each letter of "abcd".
                EXPECT_EQ(X().KeyPresses(other), 4) << "keys went elsewhere";
                EXPECT_EQ(keysToProgress.Count, 0) << "keys reached the progress window";
                // A null active window means none of the program's windows holds the keyboard.
                EXPECT_EQ(QApplication::activeWindow(), nullptr) << "a window of the program took the keyboard";
                ConfirmCancel();
            });
    // The steps are started by hand rather than through RunChecksumThrough, so the other window
    // can be destroyed once the run is over. If a step gives up, the run is cancelled.
    steps.Start([this] { ConfirmCancel(); });
    Click(FormChecksum->ButtonStart);  // returns when the run has ended
    X().DestroyWindow(other);

    // This is false when a step gave up before its turn came.
    EXPECT_TRUE(steps.Done());
}

}  // namespace
