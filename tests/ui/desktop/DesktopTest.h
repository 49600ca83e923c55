#pragma once
// A fixture for the program's windows on a real X server (with a real window
// manager unless the server is bare): what the server shows of them, real
// input through xdotool, and steps that run while an operation runs.

#include "tests/ui/desktop/XDisplay.h"
#include "tests/ui/support/OperationWindowTest.h"

#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class TDesktopTest : public testsupport::TOperationWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static TXDisplay& X() { return Display(); }
    static xcb_window_t Id(QWidget* W) { return static_cast<xcb_window_t>(W->winId()); }
    // The origin of W's client area on the screen, as the server has it.
    static QPoint ClientOrigin(QWidget* W) { return X().ClientOrigin(Id(W)); }

    // How long a wait waits before it gives up. Every wait returns as soon
    // as its condition holds, so a long one costs nothing, and a loaded
    // machine needs it.
    static constexpr int kPatienceMs = 60000;

    // Handles events until Cond holds, with the patience of
    // testsupport::WaitUntil; returns Cond.
    static bool WaitUntil(const std::function<bool()>& Cond);
    // Handles events for Ms milliseconds.
    static void Pause(int Ms);
    // A condition that holds once W is shown where it stays: viewable, framed
    // by the window manager when there is one, and unmoved for a while.
    static std::function<bool()> Settled(QWidget* W);
    // A condition that holds once the stacking of the screen's windows has
    // stayed unchanged for a while: the window manager has done restacking.
    static std::function<bool()> StackingSettled();
    // Waits until W is Settled; fails the test when it does not settle.
    static void WaitSettled(QWidget* W);

    // Starts xdotool on the display; it runs while events are handled.
    static std::unique_ptr<QProcess> StartXdotool(const QStringList& Args);
    // Runs xdotool and waits until it has ended, handling events meanwhile.
    static void Xdotool(const QStringList& Args);
    // Where the middle of W lies on the screen, for xdotool.
    static QStringList ScreenPoint(QWidget* W);
    // A point of W's own background (no control there) that no other window
    // covers, and outside Avoid wherever that is stacked, for xdotool.
    static QStringList FreePoint(QWidget* W, QWidget* Avoid = nullptr);
    // Clicks the middle of W with the real mouse; returns at once, while
    // xdotool runs.
    void ClickLater(QWidget* W);

    // A file whose checksum or split takes far longer than a test needs: a
    // hole of 64 GiB on tmpfs, which costs neither disk nor memory. The test
    // cancels its run when it is done.
    std::string LongFile();
    // Shows the main window and the checksum window, with LongFile chosen.
    void OpenChecksumOfLongFile();
    // Answers the cancel question with Yes and clicks Cancel.
    void ConfirmCancel();
    // Drags a window by its title bar (with a window manager; it may fall a
    // few pixels short) or has it moved from outside the program (without),
    // by Delta.
    static void MoveFromOutside(QWidget* Window, QPoint Delta);

    // Whether the window manager stacks Upper above Lower.
    static bool Above(QWidget* Upper, QWidget* Lower);
    // Whether the window that holds the keyboard, as the server has it, is W
    // or lies inside W's frame.
    static bool HasKeyboard(QWidget* W);

    // Saves a picture of the screen as Name.png in the folder that
    // TOLVANE_SCREENSHOTS names, when it is set.
    static void Screenshot(const QString& Name);

    // Steps that run one after another while events are handled, also inside
    // an operation's progress reports: each waits until its condition holds
    // and then acts, and none blocks, so the run goes on between them. A step
    // whose condition does not come true in time fails the test and ends
    // the steps with OnGiveUp.
    class TSteps {
    public:
        TSteps& Then(std::string What, std::function<bool()> Ready, std::function<void()> Act,
                     int TimeoutMs = kPatienceMs);
        void Start(std::function<void()> OnGiveUp);
        bool Done() const { return FNext >= FSteps.size(); }

    private:
        void Tick();
        struct TStep {
            std::string What;
            std::function<bool()> Ready;
            std::function<void()> Act;
            int TimeoutMs;
        };
        std::vector<TStep> FSteps;
        std::size_t FNext = 0;
        std::chrono::steady_clock::time_point FSince;
        std::function<void()> FOnGiveUp;
        std::unique_ptr<QTimer> FTimer;
    };

    // Starts Steps, then the checksum run (a failed step cancels it), and
    // returns once the run has ended; every step ran, and the run ended
    // through the cancel question.
    void RunChecksumThrough(TSteps& Steps);

    // For a test's time: the real boxes of Qt, the scripted file dialogs.
    class TRealBoxes : public TDialogs {
    public:
        TRealBoxes();
        ~TRealBoxes() override;
        TModalResult ShowBox(const TBoxRequest& box) override;
        bool ShowFileDialog(const TFileRequest& request, QString& Chosen) override;

    private:
        TDialogs* FScripted;
        TQtDialogs FReal;
    };

private:
    std::chrono::milliseconds FEventInterval{};
    std::unique_ptr<testsupport::TTempDir> FShm;
    std::vector<std::unique_ptr<QProcess>> FClicks;
};

}  // namespace testsupport

inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}
