/*
 * Helpers for tests that drive the program on a real X desktop, with real windows, a window
 * manager and pointer input from xdotool. Waiting always pumps Qt events, so the program keeps
 * running while a test waits for windows to stop moving or for the stacking to stop changing.
 * TRealBoxes, for its lifetime, shows real message boxes while file dialogs stay scripted. TSteps
 * runs ready/act pairs from a 5 ms timer, so they go on inside whatever event loop is running,
 * including a modal box or a run started by a click. SetUp sets the progress event interval and
 * TearDown restores it after pending clicks have ended.
 */
#include "tests/ui/desktop/DesktopTest.h"

#include "tests/support/TestClock.h"
#include "ui/fchecksum.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// The first motion of a drag.
constexpr int kNudge = 10;

// How long a window must stay where it is to count as placed.
constexpr auto kSettleTime = std::chrono::milliseconds(250);

}  // namespace

void TDesktopTest::SetUp()
{
    // The base SetUp runs first; the old interval is kept in FEventInterval for TearDown.
    TOperationWindowTest::SetUp();
    // The pace of a real run: events are handled about every 10 ms, not at
    // every report.
    FEventInterval = TFormProgress::EventInterval;
    TFormProgress::EventInterval = std::chrono::milliseconds(10);
}

void TDesktopTest::TearDown()
{
    // Clicks started by ClickLater may still be running; they end before the state they act on is
    // torn down.
    for (const auto& click : FClicks)
        click->waitForFinished(kPatienceMs);
    FClicks.clear();
    FShm.reset();
    TFormProgress::EventInterval = FEventInterval;
    TOperationWindowTest::TearDown();
}

bool TDesktopTest::WaitUntil(const std::function<bool()>& Cond)
{
    // Each round handles events for up to 10 ms and then sleeps 5 ms, giving the server and window
    // manager time to act.
    return testsupport::WaitUntil(Cond, [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    });
}

void TDesktopTest::Pause(int Ms)
{
    QElapsedTimer timer;
    timer.start();
    // Busy-waits while handling events; an Ms of zero or less returns at once.
    while (timer.elapsed() < Ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

std::function<bool()> TDesktopTest::Settled(QWidget* W)
{
    // Settled returns a predicate that samples the window on each call; copies of it share one
    // watch. Last starts far off any screen, so the first sample always counts as a move. Example:
    // origin (100,100) at 0 ms gives false, the same at 100 ms gives false, the same at 260 ms
    // gives true.
    struct TWatch {
        QPoint Last{-100000, -100000};
        Clock::time_point Since;
    };
    auto watch = std::make_shared<TWatch>();
    return [W, watch] {
        if (!W->isVisible() || !X().Viewable(Id(W)))
            return false;
        // Under a window manager, a window that is still its own top level has not been reparented
        // into a frame.
        if (X().HasWindowManager() && X().TopLevel(Id(W)) == Id(W))
            return false;  // not framed yet
        const QPoint now = ClientOrigin(W);
        if (now != watch->Last) {
            watch->Last = now;
            watch->Since = Clock::now();
            return false;
        }
        return Clock::now() - watch->Since >= kSettleTime;
    };
}

std::function<bool()> TDesktopTest::StackingSettled()
{
    struct TWatch {
        std::vector<xcb_window_t> Last;
        Clock::time_point Since;
    };
    auto watch = std::make_shared<TWatch>();
    // Since is set here, so an empty stacking, equal to the empty Last, still waits the settle
    // time from creation.
    watch->Since = Clock::now();
    return [watch] {
        std::vector<xcb_window_t> now = X().Stacking();
        if (now != watch->Last) {
            watch->Last = std::move(now);
            watch->Since = Clock::now();
            return false;
        }
        return Clock::now() - watch->Since >= kSettleTime;
    };
}

void TDesktopTest::WaitSettled(QWidget* W)
{
    // The message repeats each condition Settled checks, to show which one held the window back.
    EXPECT_TRUE(WaitUntil(Settled(W))) << W->objectName().toStdString()
                                       << " was not placed on the screen: " << (W->isVisible() ? "visible" : "hidden")
                                       << ", " << (X().Viewable(Id(W)) ? "viewable" : "not viewable") << ", "
                                       << (X().TopLevel(Id(W)) != Id(W) ? "framed" : "not framed") << ", "
                                       << (X().HasWindowManager() && !X().WindowManagerRunning()
                                               ? "the window manager has ended, "
                                               : "")
                                       << "at " << ClientOrigin(W).x() << ", " << ClientOrigin(W).y();
}

std::unique_ptr<QProcess> TDesktopTest::StartXdotool(const QStringList& Args)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Returns at once after starting; the caller owns the process, and its output goes to the
    // test's own channels.
    process->start(QStringLiteral("xdotool"), Args);
    EXPECT_TRUE(process->waitForStarted(kPatienceMs)) << "xdotool did not start";
    return process;
}

void TDesktopTest::Xdotool(const QStringList& Args)
{
    std::unique_ptr<QProcess> process = StartXdotool(Args);
    // Events are handled while xdotool runs, so the program can react to the input it sends.
    EXPECT_TRUE(WaitUntil([&] { return process->state() == QProcess::NotRunning; }))
        << "xdotool did not end: " << Args.join(' ').toStdString();
    EXPECT_EQ(process->exitCode(), 0) << Args.join(' ').toStdString();
}

QStringList TDesktopTest::ScreenPoint(QWidget* W)
{
    // Qt's pixels are the server's at Qt's scale.
    const QPoint inside = W->mapTo(W->window(), W->rect().center()) * W->devicePixelRatioF();
    const QPoint p = ClientOrigin(W->window()) + inside;
    return {QString::number(p.x()), QString::number(p.y())};
}

QStringList TDesktopTest::FreePoint(QWidget* W, QWidget* Avoid)
{
    const std::vector<xcb_window_t> stack = X().Stacking();
    // If W's frame is not in the stacking, self is end and no window counts as above it.
    const auto self = std::find(stack.begin(), stack.end(), X().TopLevel(Id(W)));
    // With a margin: a frame's border lies outside its geometry.
    std::vector<QRect> above;
    for (auto it = self == stack.end() ? self : self + 1; it != stack.end(); ++it)
        if (X().Viewable(*it))
            above.push_back(X().ClientRect(*it).adjusted(-8, -8, 8, 8));
    if (Avoid)
        above.push_back(X().ClientRect(X().TopLevel(Id(Avoid))).adjusted(-8, -8, 8, 8));
    const QRect client = X().ClientRect(Id(W));
    // Scans a 6-pixel grid that keeps 8 pixels from each edge; for a client 100 high, y runs 8,
    // 14, …, 86.
    for (int y = 8; y < client.height() - 8; y += 6) {
        for (int x = 8; x < client.width() - 8; x += 6) {
            const QPoint p = client.topLeft() + QPoint(x, y);
            // childAt takes Qt's pixels, so the server offset is divided by the ratio.
            if (W->childAt(QPoint(x, y) / W->devicePixelRatioF()) ||
                std::any_of(above.begin(), above.end(), [&](const QRect& r) { return r.contains(p); }))
                continue;
            return {QString::number(p.x()), QString::number(p.y())};
        }
    }
    // Falls back to W's centre so the test can go on after the failure.
    ADD_FAILURE() << "no point of " << W->objectName().toStdString() << " is free to click";
    return ScreenPoint(W);
}

void TDesktopTest::ClickLater(QWidget* W)
{
    // The click does not wait: one that opens a modal box would otherwise block the caller. The
    // process is kept until TearDown.
    FClicks.push_back(StartXdotool(QStringList{"mousemove"} + ScreenPoint(W) + QStringList{"click", "1"}));
}

std::string TDesktopTest::LongFile()
{
    // Each call rewrites the same file in the one /dev/shm directory.
    if (!FShm)
        FShm = std::make_unique<testsupport::TTempDir>("/dev/shm");
    const std::string name = *FShm / "long.bin";
    testsupport::WriteFile(name, std::string("x"));
    // 64 << 30 bytes is 64 GiB; the file is extended without being written, and reading it lasts
    // long enough for pauses and cancels to come mid-run.
    std::filesystem::resize_file(name, 64ULL << 30);
    return name;
}

void TDesktopTest::OpenChecksumOfLongFile()
{
    FormMain->Show();
    WaitSettled(FormMain);
    Open(&TFormMain::Button4);
    WaitSettled(FormChecksum);
    Dialogs.AcceptFile(LongFile());
    Click(FormChecksum->ButtonFile);
}

void TDesktopTest::ConfirmCancel()
{
    // The answer is queued first because the question is shown inside the click.
    Dialogs.AnswerBox(mrYes);
    FormProgress->ButtonCancel->Click();
}

void TDesktopTest::RunChecksumThrough(TSteps& Steps)
{
    // If a step gives up, the cancel is confirmed so the run ends and Click returns.
    Steps.Start([this] { ConfirmCancel(); });
    Click(FormChecksum->ButtonStart);  // returns when the run has ended
    EXPECT_TRUE(Steps.Done());
    EXPECT_EQ(Boxes(), (std::vector<QString>{"Confirmation: Are you sure you want to cancel the operation?",
                                             "Operation cancelled"}));
}

void TDesktopTest::MoveFromOutside(QWidget* Window, QPoint Delta)
{
    const QPoint from = ClientOrigin(Window);
    if (X().HasWindowManager()) {
        // Grab the title bar in the middle, above the client area.
        const xcb_window_t frame = X().TopLevel(Id(Window));
        const QRect outer = X().ClientRect(frame);
        // Halfway between the frame's top and the client's top; for a frame top of 100 and a
        // client top of 124, y is 112.
        const QPoint grab(outer.center().x(), (outer.top() + from.y()) / 2);
        // A nudge first, past every window manager's threshold of a drag;
        // fluxbox takes the pointer's place at this first motion, not at
        // the press, as the start of the drag, so there it falls short by
        // the nudge.
        const QPoint step(Delta.x() > 0 ? kNudge : -kNudge, Delta.y() > 0 ? kNudge : -kNudge);
        const QPoint nudge = grab + step;
        const QPoint to = grab + Delta;
        Xdotool({"mousemove",
                 QString::number(grab.x()),
                 QString::number(grab.y()),
                 "sleep",
                 "0.1",
                 "mousedown",
                 "1",
                 "sleep",
                 "0.1",
                 "mousemove",
                 QString::number(nudge.x()),
                 QString::number(nudge.y()),
                 "sleep",
                 "0.1",
                 "mousemove",
                 QString::number(to.x()),
                 QString::number(to.y()),
                 "sleep",
                 "0.1",
                 "mouseup",
                 "1"});
        EXPECT_TRUE(WaitUntil([&] {
            const QPoint off = ClientOrigin(Window) - (from + Delta);
            // The tolerance of kNudge covers fluxbox's shortfall.
            return std::abs(off.x()) <= kNudge && std::abs(off.y()) <= kNudge;
        })) << "the window was not dragged: it is at "
            << ClientOrigin(Window).x() << ", " << ClientOrigin(Window).y() << ", not near " << (from + Delta).x()
            << ", " << (from + Delta).y();
    } else {
        // Without a window manager nothing adds a shift, so the exact place is expected.
        Xdotool({"windowmove", QString::number(Id(Window)), QString::number(from.x() + Delta.x()),
                 QString::number(from.y() + Delta.y())});
        EXPECT_TRUE(WaitUntil([&] { return ClientOrigin(Window) == from + Delta; }))
            << "the window was not moved from outside: it is at " << ClientOrigin(Window).x() << ", "
            << ClientOrigin(Window).y() << ", not at " << (from + Delta).x() << ", " << (from + Delta).y();
    }
    // The program has seen the move before anyone clicks again.
    EXPECT_TRUE(WaitUntil([&] { return Window->geometry().topLeft() == ClientOrigin(Window); }))
        << "the program did not see the move";
}

bool TDesktopTest::Above(QWidget* Upper, QWidget* Lower)
{
    const std::vector<xcb_window_t> stack = X().Stacking();
    const auto upper = std::find(stack.begin(), stack.end(), X().TopLevel(Id(Upper)));
    const auto lower = std::find(stack.begin(), stack.end(), X().TopLevel(Id(Lower)));
    // Later entries in the stacking count as higher, as in FreePoint; false when either window is
    // missing.
    return upper != stack.end() && lower != stack.end() && upper > lower;
}

bool TDesktopTest::HasKeyboard(QWidget* W)
{
    const xcb_window_t focus = X().InputFocus();
    // A focus of 0 means none; comparing top levels lets focus on a frame or a child count.
    return focus != 0 && X().TopLevel(focus) == X().TopLevel(Id(W));
}

void TDesktopTest::Screenshot(const QString& Name)
{
    // Screenshots are taken only when TOLVANE_SCREENSHOTS names a folder; window 0 grabs the whole
    // screen.
    const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/" + Name + ".png");
}

// ---- TRealBoxes ----

TDesktopTest::TRealBoxes::TRealBoxes() : FScripted(SetDialogs(this)) {}

TDesktopTest::TRealBoxes::~TRealBoxes()
{
    // Restores the dialogs that were in place when this object was made, so its scope bounds the
    // real boxes.
    SetDialogs(FScripted);
}

TModalResult TDesktopTest::TRealBoxes::ShowBox(const TBoxRequest& box)
{
    return FReal.ShowBox(box);
}

bool TDesktopTest::TRealBoxes::ShowFileDialog(const TFileRequest& request, QString& Chosen)
{
    // File dialogs stay scripted, so no real file dialog appears.
    return FScripted->ShowFileDialog(request, Chosen);
}

// ---- TSteps ----

TDesktopTest::TSteps& TDesktopTest::TSteps::Then(std::string What, std::function<bool()> Ready,
                                                 std::function<void()> Act, int TimeoutMs)
{
    FSteps.push_back({std::move(What), std::move(Ready), std::move(Act), TimeoutMs});
    return *this;
}

void TDesktopTest::TSteps::Start(std::function<void()> OnGiveUp)
{
    FOnGiveUp = std::move(OnGiveUp);
    // The first step's timeout counts from Start; steps added by Then after this still run in
    // order.
    FNext = 0;
    FSince = Clock::now();
    FTimer = std::make_unique<QTimer>();
    FTimer->setInterval(5);
    // The timer calls into this object, which must outlive the run of its steps.
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Tick(); });
    FTimer->start();
}

void TDesktopTest::TSteps::Tick()
{
    if (Done()) {
        FTimer->stop();
        return;
    }
    // A copy, so the step's functions stay valid while Act runs even if the vector changes.
    const TStep step = FSteps[FNext];
    if (!step.Ready()) {
        // The timeout counts from the previous step's act, or from Start for the first.
        if (Clock::now() - FSince > std::chrono::milliseconds(step.TimeoutMs)) {
            ADD_FAILURE() << "gave up waiting: " << step.What;
            // Setting FNext to the end makes Done true, so no later tick runs a step.
            FNext = FSteps.size();
            FTimer->stop();
            if (FOnGiveUp)
                FOnGiveUp();
        }
        return;
    }
    // The step may handle events itself (a box it opens): count it done first.
    ++FNext;
    // The next step's timeout starts before Act, so time spent inside Act counts against it.
    FSince = Clock::now();
    if (step.Act)
        step.Act();
    if (Done())
        FTimer->stop();
}

}  // namespace testsupport
