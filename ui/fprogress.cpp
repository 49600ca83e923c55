#include "ui/fprogress.h"

#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneMessages.h"
#include "rtl/SysUtils.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Resources.h"
#include "ui/widgetset/Text.h"
#include "ui/widgetset/WindowManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

TFormProgress* FormProgress = nullptr;
std::chrono::milliseconds TFormProgress::EventInterval{10};

void fprogress_Initialize()
{
    RegisterResourceFile("TFormProgress", RT_FORMDATA, ":/forms/TFormProgress.ui");
}

namespace {

// The engine's progress handler bound to one window.
struct TProgressHandler {
    TFormProgress* Form;
    void operator()(const std::string& lStatusCaption, long double lprogress) const
    {
        Form->ShowProgress(lStatusCaption, lprogress);
    }
};

}  // namespace

// One window for the runs of every operation window: a dialog of them all,
// so that it stays above whichever the user clicks.
TFormProgress::TFormProgress() : TForm(TStacking::AboveTheProgram) {}

void TFormProgress::DeclarePublished(TPublished& p)
{
    p.Component("ButtonCancel", ButtonCancel);
    p.Component("ButtonPause", ButtonPause);
    p.Component("LabelProgress", LabelProgress);
    p.Component("LabelStatus", LabelStatus);
    p.Component("ProgressBar", ProgressBar);
    p.Method("ButtonCancelClick", &TFormProgress::ButtonCancelClick);
    p.Method("ButtonPauseClick", &TFormProgress::ButtonPauseClick);
    p.Method("FormDeactivate", &TFormProgress::FormDeactivate);
    p.Method("FormShow", &TFormProgress::FormShow);
}

void TFormProgress::ShowProgress(const std::string& lStatusCaption, long double lprogress)
{
    // Assigning the handler that is running this very call would destroy it
    // while it runs; when it is this window's already, it stays.
    const auto* current = TolvaneEngine->OnProgress.target<TProgressHandler>();
    if (!current || current->Form != this)
        TolvaneEngine->OnProgress = TProgressHandler{this};
    // Reports come far more often than anyone can follow: all of the window
    // is brought up to date on the reports that handle events, and between
    // them only what moved. Reading the clock costs more than the rest of a
    // report, so it is read only about 16 times an interval.
    const bool appearing = !Visible();
    bool handleEvents = appearing;
    std::chrono::steady_clock::time_point now;
    if (!handleEvents && ++FReportsSinceClock >= FClockStride) {
        FReportsSinceClock = 0;
        now = rtl::SteadyNow();
        handleEvents = now - FLastEvents >= EventInterval;
    }
    ++FReportsSinceEvents;
    if (handleEvents || FLastStatus != lStatusCaption) {
        FLastStatus = lStatusCaption;
        if (Caption() != Application->Title)
            SetCaption(Application->Title);
        const QString status = Str(lStatusCaption.empty() ? TolvaneEngine->Messages->sWorking : lStatusCaption);
        if (LabelStatus->Caption() != status)
            SetStatus(status);
    }
    if (handleEvents || !(lprogress >= FSamePercentFrom && lprogress <= FSamePercentTo))
        SetProgress(lprogress);
    if (appearing) {
        Show();
        FLastStatus.reset();  // showing set the status of its own
        now = rtl::SteadyNow();
    }
    if (handleEvents) {
        FLastEvents = now;
        FClockStride = std::clamp(FReportsSinceEvents / 16, 1, 1024);
        FReportsSinceEvents = 0;
        FReportsSinceClock = 0;
        // In front for the whole run, but the keys stay where the user types:
        // only showing the window gives it the keyboard.
        KeepInFront();
        Application->ProcessMessages();
    }
}

void TFormProgress::CloseProgress()
{
    Hide();
    Application->ProcessMessages();
}

int TFormProgress::PercentOf(long double fraction)
{
    if (!std::isfinite(fraction))
        return 0;
    const long double scaled = 100.0L * fraction;
    if (scaled > 100.0L)
        return 100;
    if (!(scaled > 0.0L))
        return 0;
    // Rounded to the nearest, halves to the even neighbour; by hand, since
    // every report asks and the library's rounding is slow in this precision.
    int whole = static_cast<int>(scaled);
    const long double rest = scaled - static_cast<long double>(whole);
    if (rest > 0.5L || (rest == 0.5L && (whole & 1) != 0))
        ++whole;
    return whole;
}

void TFormProgress::SetProgress(long double fraction)
{
    const int percent = PercentOf(fraction);
    // Fractions this close to the percentage shown give it again.
    FSamePercentFrom = percent == 0 ? -std::numeric_limits<long double>::infinity() : (percent - 0.49L) / 100;
    FSamePercentTo = percent == 100 ? std::numeric_limits<long double>::infinity() : (percent + 0.49L) / 100;
    ProgressBar->SetPosition(percent);
    const QString text = QString::number(percent) + QLatin1Char('%');
    if (LabelProgress->Caption() != text)
        LabelProgress->SetCaption(text);
}

void TFormProgress::SetStatus(const QString& text)
{
    LabelStatus->SetCaption(text);
}

void TFormProgress::ShowPausedState()
{
    LabelStatus->SetCaption(Str(TolvaneEngine->Messages->sPaused));
    ButtonPause->SetCaption(Str(TolvaneEngine->Messages->sResume));
    ButtonPause->update();
}

void TFormProgress::ShowRunningState()
{
    LabelStatus->SetCaption(Str(TolvaneEngine->Messages->sWorking));
    ButtonPause->SetCaption(Str(TolvaneEngine->Messages->sPause));
    ButtonPause->update();
}

void TFormProgress::FormShow()
{
    ProgressBar->setGeometry(LabelStatus->x(), ProgressBar->y(), LabelStatus->width(), ProgressBar->height());
    SetClientWidth(2 * LabelStatus->x() + LabelStatus->width());
    SetClientHeight(ButtonCancel->height() + ButtonCancel->y() + LabelStatus->y());
    ButtonCancel->move((ClientWidth() - ButtonCancel->width() - ButtonPause->width() - 5) / 2, ButtonCancel->y());
    ButtonPause->move(ButtonCancel->x() + ButtonCancel->width() + 5, ButtonPause->y());
    if (TolvaneEngine->Paused)
        ShowPausedState();
    else
        ShowRunningState();
}

void TFormProgress::ButtonPauseClick()
{
    if (!TolvaneEngine->Paused) {
        TolvaneEngine->Paused = true;
        ShowPausedState();
        TolvaneEngine->WaitWhilePaused();
    } else {
        TolvaneEngine->Paused = false;
        ShowRunningState();
    }
}

void TFormProgress::ButtonCancelClick()
{
    if (MessageDlg(QStringLiteral("Are you sure you want to cancel the operation?"), mtConfirmation,
                   TMsgButtons::YesNo) == mrYes)
        CancelRun();
}

void TFormProgress::CancelRun()
{
    TolvaneEngine->Paused = false;
    TolvaneEngine->Cancelled = true;
}

void TFormProgress::FormDeactivate()
{
    // Kept as designed; a no-op here: the window manager keeps this window above (AboveTheProgram).
    if (Visible())
        Application->BringToFront();
}

void TFormProgress::setVisible(bool visible)
{
    if (!visible && isVisible()) {
        // Read from the server, where the window is even while the window
        // manager's report of a user's move is still on its way; and only
        // once it has been seen on the screen where it stays: a run over in a
        // moment hides it before then, where openbox has not placed it yet
        // (its frame still at the screen's corner), or before fvwm has moved
        // it back.
        WatchPlace();
        if (!FPlacing && !FMovingBack)
            FPlace = ScreenClientRect(this).topLeft();
    } else if (visible && !isVisible()) {
        // Asked for anew at every showing: a window manager may put a
        // withdrawn window back where its frame was (fvwm, near it), unseen
        // by Qt, which does not send a place it believes the window has.
        if (!FPlace)
            FPlace = geometry().topLeft();
        WaitUntilWithdrawn(this);  // hidden a moment ago, by a short run
        SetLeft(FPlace->x());
        SetTop(FPlace->y());
        MoveOnServer(this, *FPlace);
        FPlacing = true;
        FMovingBack = false;
    }
    TForm::setVisible(visible);
}

void TFormProgress::WatchPlace()
{
    if (FMovingBack) {
        FMovingBack = ScreenClientRect(this).topLeft() == FMisplaced;
        return;
    }
    if (!FPlacing || !ShownOnScreen(this))
        return;
    FPlacing = false;
    // fvwm maps a window whose WM_NORMAL_HINTS win_gravity is StaticGravity
    // (Qt's, for a client area placed) some pixels below the place asked
    // for, so that each showing would go lower; it honours a ConfigureRequest
    // of a mapped window to the pixel. The move is done once the window has
    // left where fvwm put it.
    FMisplaced = ScreenClientRect(this).topLeft();
    if (FMisplaced != *FPlace) {
        MoveOnServer(this, *FPlace);
        FMovingBack = true;
    }
}

bool TFormProgress::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    // The first event that finds the window mapped in its frame (its
    // Expose) comes before anyone could have moved it.
    if (FPlacing || FMovingBack)
        WatchPlace();
    return TForm::nativeEvent(eventType, message, result);
}

bool TFormProgress::CloseQuery()
{
    return !(TolvaneEngine && TolvaneEngine->Paused);
}

long double TFormProgress::GetProgress() const
{
    return static_cast<long double>(ProgressBar->Position()) / 100.0L;
}

int TFormProgress::GetMax() const
{
    return ProgressBar->maximum();
}

void TFormProgress::SetMax(int value)
{
    ProgressBar->SetPosition(ProgressBar->minimum());
    ProgressBar->setMaximum(value);
    FSamePercentFrom = 1;  // the next report sets the bar again
    FSamePercentTo = 0;
}

QString TFormProgress::GetStatus() const
{
    return LabelStatus->Caption();
}
