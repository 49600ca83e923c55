/*
 * Implements the split window, which fills the engine's shared TSplit object one click at a time.
 * The input button stores the source file name, the output button stores the folder for the
 * pieces, and Start stores the piece size and then runs the split. Each value goes straight into
 * TolvaneEngine->Split, so the values persist between clicks and the edits only mirror them. Start
 * runs Execute under the progress window through the base class and reports the outcome with
 * ShowRunEnd.
 */
#include "ui/fsplit.h"

#include "engine/classSplit.h"
#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneMessages.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/SysUtils.h"
#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Resources.h"
#include "ui/widgetset/Text.h"

// Set by Application->CreateForm in StartUp and cleared by the application when it frees the
// window.
TFormSplit* FormSplit = nullptr;

void fsplit_Initialize()
{
    // Must run before CreateForm builds the window, which is the order StartUp keeps.
    RegisterResourceFile("TFormSplit", RT_FORMDATA, ":/forms/TFormSplit.ui");
}

// The client width ends 10 pixels right of ButtonClose and the height 17 pixels below it; both
// title labels get 40 points and the explanation 10.
TFormSplit::TFormSplit()
    : TSecondaryForm({"ButtonClose",
                      10,
                      "ButtonClose",
                      17,
                      {{"LabelTitle", 40}, {"LabelTitleShadow", 40}, {"LabelExplanation", 10}}})
{
}

void TFormSplit::DeclarePublished(TPublished& p)
{
    // The shared components and handlers are published first, as the base class requires.
    TSecondaryForm::DeclarePublished(p);
    p.Component("ButtonInputFile", ButtonInputFile);
    p.Component("ButtonOutputFile", ButtonOutputFile);
    p.Component("ButtonStart", ButtonStart);
    p.Component("ComboUnits", ComboUnits);
    p.Component("EditInputFile", EditInputFile);
    p.Component("EditOutputFile", EditOutputFile);
    p.Component("EditSplitFileSize", EditSplitFileSize);
    p.Component("Label1", Label1);
    p.Component("LabelExplanation", LabelExplanation);
    p.Component("OpenDialog", OpenDialog);
    p.Component("DirectoryDialog", DirectoryDialog);
    p.Method("ButtonInputFileClick", &TFormSplit::ButtonInputFileClick);
    p.Method("ButtonOutputFileClick", &TFormSplit::ButtonOutputFileClick);
    p.Method("ButtonStartClick", &TFormSplit::ButtonStartClick);
}

void TFormSplit::ButtonInputFileClick()
{
    // While a split runs the window shows the files it works on.
    if (RefuseWhileRunning())
        return;
    if (!ExecuteDialog(OpenDialog))
        return;
    TSplit* split = TolvaneEngine->Split.get();
    split->FileName = OpenDialog->FileName;
    EditInputFile->SetText(FileNameToQt(split->FileName));
    // The output edit shows the name of the first piece, as the engine derives it for the stored
    // source.
    EditOutputFile->SetText(FileNameToQt(split->GetPieceName(1)));
}

void TFormSplit::ButtonOutputFileClick()
{
    if (RefuseWhileRunning())
        return;
    TSplit* split = TolvaneEngine->Split.get();
    // With no folder chosen yet, the dialog opens on the source file's folder.
    if (split->OutputDir.empty())
        DirectoryDialog->FileName = rtl::ExtractFileDir(split->FileName);
    if (!ExecuteDialog(DirectoryDialog))
        return;
    split->OutputDir = DirectoryDialog->FileName;
    // Without a source file there is no piece name yet, so the bare folder is shown.
    EditOutputFile->SetText(FileNameToQt(split->FileNameEmpty() ? split->OutputDir : split->GetPieceName(1)));
}

void TFormSplit::ButtonStartClick()
{
    // Refused before anything is stored, so a refused start changes nothing.
    if (RefuseStartWhileRunning())
        return;
    TSplitUnits units;
    // ItemIndex matches the shown text exactly, so typed text that matches no item gives -1 and
    // the start ends in an exception.
    switch (ComboUnits->ItemIndex()) {
    case 0: units = uKilobytes; break;
    case 1: units = uMegabytes; break;
    case 2: units = uGigabytes; break;
    default: throw rtl::Exception(TolvaneEngine->Messages->sSelectUnitsFirst);
    }
    TSplit* split = TolvaneEngine->Split.get();
    // The size is stored before the source check, so a start refused for lacking a file still
    // keeps the new size.
    split->SplitSize = TolvaneEngine->Utils->ParseSplitSize(rtl::ShortString(StdStr(EditSplitFileSize->Text())), units);
    if (split->FileNameEmpty()) {
        ShowMessage(Str(TolvaneEngine->Messages->sNoSourceFile));
        return;
    }

    // If Execute throws, the failure passes through RunUnderProgress and ShowRunEnd is skipped.
    RunUnderProgress("Working...", [split] { split->Execute(); });
    ShowRunEnd(TolvaneEngine->Messages->sSplittingCompleted);
}
