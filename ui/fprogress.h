#pragma once
// The progress window: the running operation's status, percentage and bar,
// with Pause/Resume and Cancel. It is the handler of the engine's progress
// report; the operation windows show it before a run and close it after.

#include "ui/widgetset/Controls.h"
#include "ui/widgetset/Forms.h"

#include <QPoint>

#include <chrono>
#include <optional>
#include <string>

class TFormProgress : public TForm {
    Q_OBJECT

public:
    TFormProgress();

    TButton* ButtonCancel = nullptr;
    TButton* ButtonPause = nullptr;
    TLabel* LabelProgress = nullptr;
    TLabel* LabelStatus = nullptr;
    TProgressBar* ProgressBar = nullptr;

    void ButtonCancelClick();
    void ButtonPauseClick();
    void FormDeactivate();
    void FormShow();

    // The engine's progress report; registers this window as its handler.
    void ShowProgress(const std::string& lStatusCaption, long double lprogress);
    // Hides the window, then processes pending events.
    void CloseProgress();
    // What a confirmed Cancel does: the run stops after its current block,
    // also while it is paused.
    static void CancelRun();

    void SetProgress(long double fraction);
    // The percentage shown for a fraction: rounded, 0 to 100, 0 when not finite.
    static int PercentOf(long double fraction);
    void SetStatus(const QString& text);
    void ShowPausedState();
    void ShowRunningState();
    // Kept as designed, though nothing but the tests calls these four.
    long double GetProgress() const;
    int GetMax() const;
    void SetMax(int value);
    QString GetStatus() const;

    // The least time between two reports that let the windows handle their
    // events. Reports come every few microseconds; handling events at each
    // would cost a run more than its reading and writing.
    static std::chrono::milliseconds EventInterval;

protected:
    void DeclarePublished(TPublished& p) override;
    // Closing by the title bar only hides the window; while a run is paused
    // it stays, so that Resume and Cancel can still be reached.
    bool CloseQuery() override;
    // Hidden, it keeps its place, and it shows there again.
    void setVisible(bool visible) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::chrono::steady_clock::time_point FLastEvents;
    int FReportsSinceEvents = 0;
    int FReportsSinceClock = 0;
    int FClockStride = 1;                    // reports between two looks at the clock
    std::optional<std::string> FLastStatus;  // as the last report passed it
    // Where the client area shows next: where it last was on the screen
    // when hidden, else where it first showed.
    std::optional<QPoint> FPlace;
    bool FPlacing = false;     // shown, and not yet seen on the screen
    bool FMovingBack = false;  // asked back to FPlace from FMisplaced, and not yet gone
    QPoint FMisplaced;
    // Follows the window's placing at each showing: once it is on the
    // screen, moves it back to FPlace where the window manager put it
    // elsewhere, and sees that move done.
    void WatchPlace();
    // The fractions that surely show the percentage the bar shows now.
    long double FSamePercentFrom = 1;
    long double FSamePercentTo = 0;
};

extern TFormProgress* FormProgress;

void fprogress_Initialize();
