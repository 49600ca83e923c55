/*
 * Implements the behaviour the secondary windows share. The constructor keeps one sizing row,
 * DeclarePublished binds the components that row names, and FormShow then reads those bound
 * pointers to size the client area and set label fonts. FormShow dereferences every anchor and
 * font label, so the window's description has to contain each name the row lists. The start guards
 * and RunUnderProgress share the FRunning flag, which is set for the span of one run, and
 * ShowRunEnd reports how that run ended.
 */
#include "ui/fsecondary.h"

#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneMessages.h"
#include "ui/fprogress.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Text.h"

// FFontLabels starts with one null slot per FontSizes entry, so index i of both vectors refers to
// the same label until DeclarePublished fills the slots.
TSecondaryForm::TSecondaryForm(TSizing sizing)
    : FSizing(std::move(sizing)), FFontLabels(FSizing.FontSizes.size(), nullptr)
{
}

void TSecondaryForm::DeclarePublished(TPublished& p)
{
    p.Component("ButtonClose", ButtonClose);
    p.Component("LabelTitleShadow", LabelTitleShadow);
    p.Component("LabelTitle", LabelTitle);
    // The anchors are bound under whatever names the sizing row gives, so each window picks its
    // own controls to size against.
    p.Component(FSizing.WidthAnchor.c_str(), FWidthAnchor);
    p.Component(FSizing.HeightAnchor.c_str(), FHeightAnchor);
    for (std::size_t i = 0; i < FFontLabels.size(); ++i)
        p.Component(FSizing.FontSizes[i].first.c_str(), FFontLabels[i]);
    p.Method("FormShow", &TSecondaryForm::FormShow);
    p.Method("FormCloseQuery", &TSecondaryForm::FormCloseQuery);
    p.Method("ButtonCloseClick", &TSecondaryForm::ButtonCloseClick);
}

void TSecondaryForm::FormShow()
{
    // Example with the split window's row: ButtonClose at x 300 and 75 wide with margin 10 gives a
    // client width of 385; at y 200 and 25 high with margin 17, a height of 242.
    SetClientWidth(FWidthAnchor->x() + FWidthAnchor->width() + FSizing.WidthMargin);
    SetClientHeight(FHeightAnchor->y() + FHeightAnchor->height() + FSizing.HeightMargin);
    for (std::size_t i = 0; i < FFontLabels.size(); ++i)
        FFontLabels[i]->SetFontSize(FSizing.FontSizes[i].second);
}

void TSecondaryForm::FormCloseQuery(bool& /*CanClose*/)
{
    // CanClose is left as it came, so closing is never vetoed here; the handler only brings
    // windows forward.
    Application->BringToFront();
    Application->MainForm()->BringToFront();
}

void TSecondaryForm::ButtonCloseClick()
{
    Close();
}

bool TSecondaryForm::RefuseWhileRunning()
{
    if (!FRunning)
        return false;
    ShowMessage(Str(sAnotherOperationRunning));
    return true;
}

bool TSecondaryForm::RefuseStartWhileRunning()
{
    // A click handled while the program ends, after its run has stopped:
    // nobody would be left to stop another one.
    if (Application->Terminated())
        return true;
    // FRunning covers this window alone, so a run started from another window is seen only through
    // the engine's Running flag.
    if (!FRunning && !TolvaneEngine->Running())
        return false;
    ShowMessage(Str(sAnotherOperationRunning));
    return true;
}

void TSecondaryForm::RunUnderProgress(const std::string& Caption, const std::function<void()>& Run)
{
    // finish runs on both the normal and the throwing path, so FRunning never stays true once Run
    // has left; the flag is cleared before the progress window closes.
    auto finish = [this] {
        FRunning = false;
        FormProgress->CloseProgress();
        BringToFront();
    };
    // Set before the progress window appears, so a click handled while ShowProgress or Run
    // processes events is already refused.
    FRunning = true;
    try {
        FormProgress->ShowProgress(Caption, 0);
        Run();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TSecondaryForm::ShowRunEnd(const std::string& Completed)
{
    // Cancelled is read from the engine after the run, so the message describes the run that just
    // ended.
    if (TolvaneEngine->Cancelled)
        ShowMessage(Str(TolvaneEngine->Messages->sOperationCancelled));
    else
        ShowMessage(Str(Completed));
}
