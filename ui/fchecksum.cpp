/*
 * Lets the user pick one file and computes its checksum through the engine's checksum object under
 * the progress window. The dialog's name is kept as bytes in ChosenFileName, while the edit only
 * shows it, and FileChosen gates Start. Copy puts the shown name and checksum text on the
 * clipboard.
 */
#include "ui/fchecksum.h"

#include "engine/classChecksum.h"
#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneMessages.h"
#include "ui/widgetset/Clipboard.h"
#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Resources.h"
#include "ui/widgetset/Text.h"

TFormChecksum* FormChecksum = nullptr;

void fchecksum_Initialize()
{
    RegisterResourceFile("TFormChecksum", RT_FORMDATA, ":/forms/TFormChecksum.ui");
}

TFormChecksum::TFormChecksum()
    : TSecondaryForm({"ButtonClose", 10, "ButtonClose", 17, {{"LabelTitle", 32}, {"LabelTitleShadow", 32}}})
{
}

void TFormChecksum::DeclarePublished(TPublished& p)
{
    TSecondaryForm::DeclarePublished(p);
    p.Component("ButtonCopy", ButtonCopy);
    p.Component("ButtonFile", ButtonFile);
    p.Component("ButtonStart", ButtonStart);
    p.Component("EditChecksum", EditChecksum);
    p.Component("EditFilename", EditFilename);
    p.Component("Label2", Label2);
    p.Component("Label3", Label3);
    p.Component("OpenDialog", OpenDialog);
    p.Method("FormCreate", &TFormChecksum::FormCreate);
    p.Method("ButtonFileClick", &TFormChecksum::ButtonFileClick);
    p.Method("ButtonStartClick", &TFormChecksum::ButtonStartClick);
    p.Method("ButtonCopyClick", &TFormChecksum::ButtonCopyClick);
}

void TFormChecksum::FormCreate()
{
    // Reset at creation so that Start refuses until a dialog has accepted a file.
    FileChosen = false;
}

void TFormChecksum::ButtonFileClick()
{
    // The run's checksum goes into the edit beside the name when it ends.
    if (RefuseWhileRunning())
        return;
    OpenDialog->SetTitle(QStringLiteral("Select file for checksum"));
    if (!ExecuteDialog(OpenDialog))
        return;
    FileChosen = true;
    // A new file makes the earlier checksum stale, so the edit shows the unknown text until a run
    // ends.
    EditChecksum->SetText(Str(TolvaneEngine->Messages->sUnknown));
    ChosenFileName = OpenDialog->FileName;
    EditFilename->SetText(FileNameToQt(ChosenFileName));
}

void TFormChecksum::ButtonStartClick()
{
    if (RefuseStartWhileRunning())
        return;
    if (!FileChosen) {
        ShowMessage(Str(TolvaneEngine->Messages->sNoSourceFile));
        return;
    }

    TTolvaneChecksum* checksum = TolvaneEngine->Checksum.get();
    // Cleared before the run, so that a run that does not finish leaves no earlier result in the
    // edit.
    EditChecksum->SetText(Str(TolvaneEngine->Messages->sUnknown));
    RunUnderProgress("Working...", [this, checksum] {
        // The name as the dialog gave it, never read back from the edit.
        checksum->FileName = ChosenFileName;
        checksum->Execute();
        EditChecksum->SetText(Str(checksum->ChecksumText));
    });
    ShowRunEnd(TolvaneEngine->Messages->sChecksumReady);
}

void TFormChecksum::ButtonCopyClick()
{
    // The copy takes the edits' texts rather than ChosenFileName, so it matches what the window
    // shows, for example "a.bin :   " followed by the checksum.
    Clipboard()->SetAsText(EditFilename->Text() + QStringLiteral(" :   ") + EditChecksum->Text());
}
