// The progress window: percentage and bar, status text, caption, layout,
// Pause/Resume and Cancel during a run.

#include "engine/classTolvaneMain.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestClock.h"
#include "tests/ui/support/FakeRun.h"
#include "tests/ui/support/WindowTest.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using testsupport::TFakeRun;
using testsupport::TProgramTest;

namespace {

class TProgressTest : public TProgramTest {
protected:
    // Reads the status label, which shows "Working...", "Paused" or the text passed in.
    static QString Status() { return FormProgress->LabelStatus->Caption(); }
    static QString PauseCaption() { return FormProgress->ButtonPause->Caption(); }
};

struct TPercent {
    // The fraction passed to ShowProgress and the whole percentage the bar and label should then
    // show.
    long double Fraction;
    int Shown;
};

// Prints a case as, for example, "0.125 -> 12" in failure messages.
void PrintTo(const TPercent& p, std::ostream* os)
{
    *os << static_cast<double>(p.Fraction) << " -> " << p.Shown;
}

class TPercentTest : public TProgressTest, public testing::WithParamInterface<TPercent> {};

TEST_P(TPercentTest, TheBarAndTheLabelShowTheRoundedClampedPercentage)
{
    // Each case starts from a bar at 50. A fraction that leaves the bar untouched would then show
    // 50 and fail, instead of matching 0 by chance.
    FormProgress->ShowProgress("", 0.5L);
    FormProgress->ShowProgress("", GetParam().Fraction);
    EXPECT_EQ(FormProgress->ProgressBar->Position(), GetParam().Shown);
    EXPECT_EQ(FormProgress->LabelProgress->Caption(), QString::number(GetParam().Shown) + "%");
}

constexpr long double kInf = std::numeric_limits<long double>::infinity();

// Halves round to even: 0.125 gives 12.5, which shows 12; 0.375 gives 38; 0.625 gives 62. Values
// outside 0 to 1 are clamped, while NaN and both infinities show 0, +∞ included.
INSTANTIATE_TEST_SUITE_P(Fractions, TPercentTest,
                         testing::Values(TPercent{0.0L, 0}, TPercent{0.125L, 12}, TPercent{0.375L, 38},
                                         TPercent{0.625L, 62}, TPercent{0.874L, 87}, TPercent{0.999L, 100},
                                         TPercent{1.0L, 100}, TPercent{1.5L, 100}, TPercent{-0.2L, 0},
                                         TPercent{-0.004L, 0},
                                         TPercent{std::numeric_limits<long double>::quiet_NaN(), 0}, TPercent{kInf, 0},
                                         TPercent{-kInf, 0}, TPercent{1e30L, 100}, TPercent{-1e30L, 0}),
                         testsupport::NamedBy([](const TPercent& p) {
                             // Each case is named after its fraction.
                             return testsupport::Words("Fraction", static_cast<double>(p.Fraction));
                         }));

TEST_F(TProgressTest, AnUnchangedPercentageLeavesTheLabelUntouched)
{
    // 0.121 and 0.124 both round to 12, so the second call leaves the label as it is.
    FormProgress->ShowProgress("", 0.121L);
    ASSERT_EQ(FormProgress->LabelProgress->Caption(), QString("12%"));
    // Setting the caption of this self-sizing label would size it anew.
    FormProgress->LabelProgress->resize(5, 5);
    FormProgress->ShowProgress("", 0.124L);
    EXPECT_EQ(FormProgress->LabelProgress->size(), QSize(5, 5));
    FormProgress->ShowProgress("", 0.13L);
    EXPECT_EQ(FormProgress->LabelProgress->Caption(), QString("13%"));
    // Once the percentage changes, the caption is set and the label takes its natural size again.
    EXPECT_EQ(FormProgress->LabelProgress->size(), FormProgress->LabelProgress->sizeHint());
}

TEST_F(TProgressTest, TheReportThatShowsTheWindowShowsWorkingThenTheTextPassed)
{
    ASSERT_FALSE(FormProgress->Visible());
    // The report that makes the window visible shows "Working..." and not the text passed. Later
    // reports show their text, and an empty text falls back to "Working...".
    FormProgress->ShowProgress("Reading", 0);
    EXPECT_TRUE(FormProgress->Visible());
    EXPECT_EQ(Status(), QString("Working..."));
    FormProgress->ShowProgress("Reading", 0.1L);
    EXPECT_EQ(Status(), QString("Reading"));
    FormProgress->ShowProgress("", 0.2L);
    EXPECT_EQ(Status(), QString("Working..."));
    EXPECT_EQ(PauseCaption(), QString("Pause"));
}

TEST_F(TProgressTest, ShownWhilePausedItShowsThePausedState)
{
    // Paused is set before the window is first shown, so the showing picks up the paused state for
    // both the status and the button.
    TolvaneEngine->Paused = true;
    FormProgress->ShowProgress("Reading", 0);
    EXPECT_EQ(Status(), QString("Paused"));
    EXPECT_EQ(PauseCaption(), QString("Resume"));
    TolvaneEngine->Paused = false;
}

TEST_F(TProgressTest, TheCaptionIsTheApplicationsTitle)
{
    // The description's caption holds only until the first showing, which replaces it with the
    // application's title.
    EXPECT_EQ(FormProgress->Caption(), QString("FormProgress"));
    FormProgress->ShowProgress("", 0);
    EXPECT_EQ(FormProgress->Caption(), QString("Tolvane 3.1"));
}

TEST_F(TProgressTest, ShowingCentresTheButtonsUnderTheBar)
{
    FormProgress->ShowProgress("", 0);
    // The bar spans x = 13 to 365, with its centre at 189, and the Cancel and Pause buttons sit
    // side by side about that centre.
    EXPECT_EQ(FormProgress->ClientWidth(), 378);
    EXPECT_EQ(FormProgress->ClientHeight(), 132);
    EXPECT_EQ(FormProgress->ProgressBar->geometry(), QRect(13, 64, 352, 13));
    EXPECT_EQ(FormProgress->ButtonCancel->pos(), QPoint(111, 96));
    EXPECT_EQ(FormProgress->ButtonPause->pos(), QPoint(191, 96));
    EXPECT_EQ(FormProgress->LabelProgress->pos(), QPoint(180, 39));
    EXPECT_EQ(FormProgress->LabelStatus->geometry(), QRect(13, 11, 352, 21));
    EXPECT_TRUE(FormProgress->DialogFrame());
}

TEST_F(TProgressTest, EveryCallRegistersTheWindowAsTheEnginesHandler)
{
    // With the handler cleared, the engine's report still reaches the window, because ShowProgress
    // installed it again.
    TolvaneEngine->OnProgress = nullptr;
    FormProgress->ShowProgress("", 0);
    TolvaneEngine->DoProgress("", 0.5L);
    EXPECT_EQ(FormProgress->LabelProgress->Caption(), QString("50%"));

    int elsewhere = 0;
    // A handler set elsewhere is replaced by the next ShowProgress, so it never counts a report.
    TolvaneEngine->OnProgress = [&](const std::string&, long double) { ++elsewhere; };
    FormProgress->ShowProgress("", 0);
    TolvaneEngine->DoProgress("", 0.75L);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(FormProgress->LabelProgress->Caption(), QString("75%"));
}

TEST_F(TProgressTest, CloseProgressHidesTheWindowAndHandlesPendingEvents)
{
    FormProgress->ShowProgress("", 0.4L);
    bool handled = false;
    // A callback is posted for the event loop. CloseProgress must run it before it returns.
    At(0, [&] { handled = true; });
    FormProgress->CloseProgress();
    EXPECT_FALSE(FormProgress->Visible());
    EXPECT_TRUE(handled);
    // The bar keeps its value while hidden; the next run's first report resets it.
    EXPECT_EQ(FormProgress->ProgressBar->Position(), 40);
}

TEST_F(TProgressTest, TheBarCanBeReadAndItsMaximumSet)
{
    // The value set reads back exactly, with a default maximum of 100.
    FormProgress->SetProgress(0.37L);
    EXPECT_EQ(FormProgress->GetProgress(), 0.37L);
    EXPECT_EQ(FormProgress->GetMax(), 100);
    FormProgress->SetMax(50);
    EXPECT_EQ(FormProgress->GetMax(), 50);
    // After the maximum changes, the bar's position reads 0.
    EXPECT_EQ(FormProgress->ProgressBar->Position(), 0);
    FormProgress->SetStatus("Checking");
    EXPECT_EQ(FormProgress->GetStatus(), QString("Checking"));
}

// ---- Pause, Resume and Cancel during a run ----

TEST_F(TProgressTest, PauseHoldsTheRunUntilResume)
{
    TFakeRun run;
    run.Blocks = 6;
    int doneAtResume = -1;
    qint64 heldMs = 0;
    QElapsedTimer held;
    // BeforeReport runs before each block's report. At block 2 it posts a callback that pauses the
    // run from inside the event handling of that report.
    run.BeforeReport = [&](int i) {
        if (i != 2)
            return;
        At(0, [&] {
            held.start();
            // Scheduled before the Pause click. Once the pause has begun, only a queued event can
            // resume it, 300 ms in.
            At(300, [&] {
                doneAtResume = run.Done;
                heldMs = held.elapsed();
                EXPECT_EQ(Status(), QString("Paused"));
                EXPECT_EQ(PauseCaption(), QString("Resume"));
                Click(FormProgress->ButtonPause);
                EXPECT_EQ(Status(), QString("Working..."));
                EXPECT_EQ(PauseCaption(), QString("Pause"));
            });
            Click(FormProgress->ButtonPause);  // returns only when resumed
        });
    };
    run.ExecuteUnderProgress();
    // Two blocks had finished when the run was held.
    EXPECT_EQ(doneAtResume, 2);
    // The margin below 300 allows for timer imprecision. A pause that returned at once would come
    // in near 0.
    EXPECT_GE(heldMs, 250);
    EXPECT_EQ(run.Done, 6);
    EXPECT_FALSE(TolvaneEngine->Paused);
    EXPECT_FALSE(TolvaneEngine->Cancelled);
}

TEST_F(TProgressTest, CancelAnsweredNoChangesNothing)
{
    TFakeRun run;
    run.Blocks = 6;
    run.BeforeReport = [&](int i) {
        if (i == 2)
            At(0, [&] {
                // The answer is queued before the click, because Cancel asks its question in a
                // box.
                Dialogs.AnswerBox(mrNo);
                Click(FormProgress->ButtonCancel);
            });
    };
    run.ExecuteUnderProgress();
    EXPECT_EQ(run.Done, 6);
    EXPECT_FALSE(TolvaneEngine->Cancelled);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    const TBoxRequest& box = Dialogs.Boxes[0].Box;
    EXPECT_EQ(box.Text, QString("Are you sure you want to cancel the operation?"));
    EXPECT_EQ(box.Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(box.Icon, TMsgIcon::Question);
}

TEST_F(TProgressTest, CancelAnsweredYesEndsTheRunAfterTheReportedBlock)
{
    TFakeRun run;
    run.Blocks = 6;
    run.BeforeReport = [&](int i) {
        if (i == 2)
            At(0, [&] {
                Dialogs.AnswerBox(mrYes);
                Click(FormProgress->ButtonCancel);
            });
    };
    run.ExecuteUnderProgress();
    // Block 2 was reporting when Cancel was confirmed, so it still counts as done, and the run
    // stops before block 3.
    EXPECT_EQ(run.Done, 3);
    EXPECT_TRUE(TolvaneEngine->Cancelled);
    EXPECT_FALSE(TolvaneEngine->Paused);
}

TEST_F(TProgressTest, CancelWhilePausedEndsTheWaitAndTheRun)
{
    TFakeRun run;
    run.Blocks = 6;
    run.BeforeReport = [&](int i) {
        if (i != 2)
            return;
        At(0, [&] {
            // Posted 150 ms into the pause. Confirming Cancel must end the pause wait as well as
            // the run.
            At(150, [&] {
                Dialogs.AnswerBox(mrYes);
                Click(FormProgress->ButtonCancel);
            });
            Click(FormProgress->ButtonPause);
        });
    };
    run.ExecuteUnderProgress();
    EXPECT_EQ(run.Done, 3);
    EXPECT_TRUE(TolvaneEngine->Cancelled);
    EXPECT_FALSE(TolvaneEngine->Paused);
    // It still read "Paused" when the run stopped; the next showing is running.
    EXPECT_EQ(Status(), QString("Paused"));
    FormProgress->ShowProgress("", 0);
    EXPECT_EQ(Status(), QString("Working..."));
    EXPECT_EQ(PauseCaption(), QString("Pause"));
}

TEST_F(TProgressTest, ClosedByItsTitleBarDuringARunItComesBackWithTheNextReport)
{
    TFakeRun run;
    run.Blocks = 6;
    bool hiddenUntilTheNextReport = false;
    bool shownByTheNextReport = false;
    run.BeforeReport = [&](int i) {
        if (i == 2)
            At(0, [&] { FormProgress->close(); });
        if (i == 3)
            hiddenUntilTheNextReport = !FormProgress->Visible();
        // By block 4 the report after the close has shown the window again.
        if (i == 4)
            shownByTheNextReport = FormProgress->Visible();
    };
    run.ExecuteUnderProgress();
    EXPECT_TRUE(hiddenUntilTheNextReport);
    EXPECT_TRUE(shownByTheNextReport);
    EXPECT_EQ(run.Done, 6);
}

TEST_F(TProgressTest, OnlyItsShowingTakesTheKeyboardFromTheWindowTheUserWorksIn)
{
    FormMain->Show();
    TFakeRun run;
    run.Blocks = 5;
    std::vector<QWidget*> active;
    run.BeforeReport = [&](int i) {
        if (i == 0) {
            // The first report shows the window, activates it and puts focus on Cancel.
            EXPECT_EQ(QApplication::activeWindow(), FormProgress);
            EXPECT_EQ(QApplication::focusWidget(), FormProgress->ButtonCancel);
            FormMain->BringToFront();  // the user goes on in another window
            ProcessEvents();
        }
        // Recorded after the switch, so the first entry already expects the main window. The run
        // ended with all five entries on FormMain, so the reports never took the keyboard back.
        active.push_back(QApplication::activeWindow());
    };
    run.ExecuteUnderProgress();
    EXPECT_EQ(active, std::vector<QWidget*>(5, FormMain));
}

TEST_F(TProgressTest, WhilePausedItStaysReachable)
{
    TFakeRun run;
    run.Blocks = 4;
    bool visibleAfterClose = false;
    run.BeforeReport = [&](int i) {
        if (i != 1)
            return;
        At(0, [&] {
            At(150, [&] {
                // While paused, a close request leaves the window visible, so the Resume button
                // stays within reach.
                FormProgress->close();
                visibleAfterClose = FormProgress->Visible();
                Click(FormProgress->ButtonPause);
            });
            Click(FormProgress->ButtonPause);
        });
    };
    run.ExecuteUnderProgress();
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(run.Done, 4);
    // The run's end hides the window.
    EXPECT_FALSE(FormProgress->Visible());
}

// The pause loop waits for the events themselves: each is handled as it
// comes, and no sleep holds one back.
TEST_F(TProgressTest, WhilePausedEachEventIsHandledAsItComesWithoutASleep)
{
    // The test clock stands in for the program's clock and records every sleep asked of it.
    testsupport::TTestClock clock;
    TFakeRun run;
    run.Blocks = 4;
    int handled = 0;
    run.BeforeReport = [&](int i) {
        clock.Advance(std::chrono::seconds(1));  // so that every report handles events
        if (i != 1)
            return;
        At(0, [&] {
            // Each callback is posted 1 ms after the one before, so the pause loop must handle
            // three separate waits in turn and then be resumed by the last.
            At(1, [&] {
                ++handled;
                At(1, [&] {
                    ++handled;
                    At(1, [&] {
                        ++handled;
                        Click(FormProgress->ButtonPause);  // Resume
                    });
                });
            });
            Click(FormProgress->ButtonPause);
        });
    };
    run.ExecuteUnderProgress();
    EXPECT_EQ(handled, 3);
    // An empty list means the pause loop never called sleep.
    EXPECT_EQ(clock.Sleeps, std::vector<unsigned>{}) << "the pause loop slept";
    EXPECT_EQ(run.Done, 4);
    EXPECT_FALSE(TolvaneEngine->Paused);
}

// Counts the events the application delivers, to any object.
class TEventCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent*) override
    {
        ++Count;
        // Returning false lets every event go on to its receiver. The filter only counts.
        return false;
    }
};

// Paused, the run waits for events instead of looking for them over and
// over: each pass of the pause loop handles at least one, if only that of the
// timer that ends a wait, so the passes over a span the test sets stay within
// the events that came in it, where a loop that spins makes thousands.
TEST_F(TProgressTest, WhilePausedTheLoopWaitsForEventsInsteadOfSpinning)
{
    // The real wait is kept, wrapped to count each pass of the pause loop, and put back after the
    // run.
    const auto wait = TTolvane::WaitForMessages;
    ASSERT_TRUE(wait);
    int passes = 0;
    TTolvane::WaitForMessages = [&](unsigned Milliseconds) {
        ++passes;
        wait(Milliseconds);
    };
    TEventCounter events;
    TFakeRun run;
    run.Blocks = 4;
    int passesHeld = -1;
    int eventsHeld = -1;
    run.BeforeReport = [&](int i) {
        if (i != 1)
            return;
        At(0, [&] {
            At(500, [&] {
                passesHeld = passes;
                eventsHeld = events.Count;
                Click(FormProgress->ButtonPause);  // Resume
            });
            // Counting starts only as the pause begins, so waits and events from before it are not
            // included.
            passes = 0;
            qApp->installEventFilter(&events);
            Click(FormProgress->ButtonPause);
        });
    };
    run.ExecuteUnderProgress();
    qApp->removeEventFilter(&events);
    TTolvane::WaitForMessages = wait;

    ASSERT_GE(passesHeld, 1) << "the pause loop never ran";
    // Each pass handled at least one event, so a loop that waits cannot make more passes than
    // there were events.
    EXPECT_LE(passesHeld, eventsHeld) << passesHeld << " passes for " << eventsHeld << " events";
    EXPECT_EQ(run.Done, 4);
    EXPECT_FALSE(TolvaneEngine->Paused);
}

}  // namespace

namespace {

// ---- Reports in quick succession ----

class TProgressPaceTest : public TProgressTest {
protected:
    void SetUp() override
    {
        TProgressTest::SetUp();
        // A short interval keeps the tests' simulated time small.
        TFormProgress::EventInterval = std::chrono::milliseconds(10);
    }
};

TEST_F(TProgressPaceTest, QuickReportsHandleEventsOnlyAboutEveryInterval)
{
    // Passes of event handling are counted through a zero-interval timer, which fires once per
    // pass.
    int passes = 0;  // a zero timer fires once in every pass of event handling
    QTimer counter;
    counter.setInterval(0);
    QObject::connect(&counter, &QTimer::timeout, [&] { ++passes; });
    counter.start();
    testsupport::TTestClock clock;
    const auto reportTakes = std::chrono::microseconds(10);

    FormProgress->ShowProgress("", 0);
    const int onShowing = passes;
    int wrongBar = 0;
    // Fractions of 16384ths are exact, so are their percentages' halves.
    // Up to the end and down again, so that each percentage is left at
    // both of its edges.
    for (int step = 1; step <= 2 * 16384; ++step) {
        // Steps 1 to 16384 go up to a fraction of 1, then back down to 0. For example, step 16385
        // gives i = 16383.
        const int i = step <= 16384 ? step : 2 * 16384 - step;
        clock.Advance(reportTakes);
        FormProgress->ShowProgress("", static_cast<long double>(i) / 16384);
        // The bar follows every report: 100 i / 16384 percent, halves to even.
        const int whole = 100 * i / 16384;
        const int rest = 100 * i % 16384;
        // For example, i = 2048 gives 100 × 2048 = 204800, which is 12 remainder 8192 over 16384:
        // exactly 12.5. Since 12 is even, the expected value is 12.
        const int expected = rest > 8192 || (rest == 8192 && whole % 2 == 1) ? whole + 1 : whole;
        wrongBar += FormProgress->ProgressBar->Position() != expected;
    }
    EXPECT_EQ(wrongBar, 0);

    // 327 ms of reports: events once an interval, and late by a few reports
    // at most, as the clock is read only every few of them.
    const int intervals = 2 * 16384 * reportTakes / std::chrono::milliseconds(10);
    EXPECT_EQ(onShowing, 1);  // the report that shows the window handles events
    EXPECT_LE(passes, onShowing + intervals);
    // 32 × 9 / 10 = 28, so at least 28 of the 32 possible passes must occur.
    EXPECT_GE(passes, onShowing + intervals * 9 / 10);
    // The last step reports i = 0.
    EXPECT_EQ(FormProgress->LabelProgress->Caption(), QString("0%"));
}

TEST_F(TProgressPaceTest, AClickAmidSlowReportsIsAnsweredAfterAnInterval)
{
    testsupport::TTestClock clock;
    const auto reportTakes = std::chrono::microseconds(200);  // as reading a disk does
    TFakeRun run;
    run.Blocks = 100000;
    std::chrono::steady_clock::time_point posted;
    std::chrono::steady_clock::duration answeredAfter{-1};
    int answeredAt = -1;
    run.BeforeReport = [&](int i) {
        // The cancel click is posted at block 3, and the simulated time is noted.
        if (i == 3) {
            posted = clock.Now();
            At(0, [&] {
                answeredAfter = clock.Now() - posted;
                answeredAt = run.Done;  // during the report of that block
                Dialogs.AnswerBox(mrYes);
                Click(FormProgress->ButtonCancel);
            });
        }
        // After the post, each report advances the clock by 200 µs. A 10 ms interval therefore
        // passes after 50 reports.
        if (answeredAt < 0 && i > 3)
            clock.Advance(reportTakes);
    };
    run.ExecuteUnderProgress();
    ASSERT_GE(answeredAt, 0);
    // At the first report after an interval, not some hundred reports later.
    EXPECT_GE(answeredAfter, TFormProgress::EventInterval);
    // The answer came no more than two reports (400 µs) after the interval, counted from the post.
    EXPECT_LE(answeredAfter, TFormProgress::EventInterval + 2 * reportTakes);
    EXPECT_TRUE(TolvaneEngine->Cancelled);
    // The block reporting when Cancel was confirmed still finishes, and nothing after it runs.
    EXPECT_EQ(run.Done, answeredAt + 1);
}

}  // namespace
