// The keyboard during a run, under a real window manager with real keys: the
// progress window stays in front but leaves the keys to the window the user
// works in.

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
    explicit TKeyCounter(QWidget* window) : FWindow(window) { qApp->installEventFilter(this); }
    ~TKeyCounter() override { qApp->removeEventFilter(this); }
    int Count = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (e->type() == QEvent::KeyPress && w && w->window() == FWindow)
            ++Count;
        return false;
    }

private:
    QWidget* FWindow;
};

class TKeyboardDuringRunTest : public TDesktopTest {
protected:
    // A file whose checksum takes far longer than the test needs: a hole of
    // 16 GiB on tmpfs, which costs neither disk nor memory. The test cancels
    // the run when it is done.
    std::string LongFile()
    {
        const std::string name = FShm / "long.bin";
        testsupport::WriteFile(name, std::string("x"));
        std::filesystem::resize_file(name, 16ULL << 30);
        return name;
    }

    static void Cancel(testsupport::TScriptedDialogs& dialogs)
    {
        dialogs.AnswerBox(mrYes);
        FormProgress->ButtonCancel->Click();
    }

private:
    testsupport::TTempDir FShm{"/dev/shm"};
};

TEST_F(TKeyboardDuringRunTest, KeysTypedIntoTheSplitWindowDuringAChecksumRunReachIt)
{
    FormMain->Show();
    WaitSettled(FormMain);
    Open(&TFormMain::Button4);
    WaitSettled(FormChecksum);
    Dialogs.AcceptFile(LongFile());
    Click(FormChecksum->ButtonFile);
    const TKeyCounter keysToProgress(FormProgress);

    std::unique_ptr<QProcess> typing;
    int barBefore = -1;
    TSteps steps;
    steps
        .Then("the progress window, first shown, has the keyboard",
              [] { return TolvaneEngine->Running() && QApplication::activeWindow() == FormProgress; },
              [] {
                  EXPECT_EQ(QApplication::focusWidget(), FormProgress->ButtonCancel);
                  // The user opens the split window meanwhile.
                  Click(FormMain->Button1);
              })
        .Then("the split window is shown", Settled(FormSplit),
              [&] {
                  FormSplit->EditSplitFileSize->SetText("");
                  // A click into the size field, then "77" and a blank, as a user types them.
                  typing = StartXdotool(QStringList{"mousemove"} + ScreenPoint(FormSplit->EditSplitFileSize) +
                                        QStringList{"click", "1", "sleep", "0.3", "type", "--delay", "150", "77 "});
              })
        .Then(
            "xdotool has typed", [&] { return typing->state() == QProcess::NotRunning; },
            [&] {
                EXPECT_EQ(typing->exitCode(), 0);
                barBefore = FormProgress->ProgressBar->Position();
                Screenshot("typing-during-run");
            })
        .Then(
            "the run goes on after the typing", [&] { return FormProgress->ProgressBar->Position() > barBefore; },
            [&] {
                EXPECT_EQ(FormSplit->EditSplitFileSize->Text(), QString("77 "));
                EXPECT_EQ(keysToProgress.Count, 0) << "keys reached the progress window";
                EXPECT_FALSE(TolvaneEngine->Paused);
                EXPECT_TRUE(Dialogs.Boxes.empty());
                EXPECT_EQ(QApplication::activeWindow(), FormSplit);
                // The progress window is still raised above the others.
                EXPECT_TRUE(Above(FormProgress, FormSplit));
                Cancel(Dialogs);
            });
    steps.Start([this] { Cancel(Dialogs); });
    Click(FormChecksum->ButtonStart);  // returns when the run has ended

    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(Boxes(), (std::vector<QString>{"Confirmation: Are you sure you want to cancel the operation?",
                                             "Operation cancelled"}));
}

}  // namespace
