/*
 * Lets the user pick one piece of a split set and, optionally, an output folder, then joins the
 * set through the engine's join object under the progress window. Unlike the other windows, it
 * keeps the choices in the join object itself: FileName comes from the open dialog and OutputDir
 * from the folder dialog. The edits show the piece and output names that the object derives. When
 * the derived output name already exists, a notice says that the joined suffix was appended.
 */
#include "ui/fjoin.h"

#include "engine/classJoin.h"
#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneMessages.h"
#include "rtl/SysUtils.h"
#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Resources.h"
#include "ui/widgetset/Text.h"

TFormJoin* FormJoin = nullptr;

void fjoin_Initialize()
{
    RegisterResourceFile("TFormJoin", RT_FORMDATA, ":/forms/TFormJoin.ui");
}

TFormJoin::TFormJoin()
    : TSecondaryForm({"ButtonClose",
                      10,
                      "ButtonClose",
                      17,
                      {{"LabelTitle", 40}, {"LabelTitleShadow", 40}, {"LabelExplanation", 10}}})
{
}

void TFormJoin::DeclarePublished(TPublished& p)
{
    TSecondaryForm::DeclarePublished(p);
    p.Component("ButtonInputFile", ButtonInputFile);
    p.Component("ButtonOutputFile", ButtonOutputFile);
    p.Component("ButtonStart", ButtonStart);
    p.Component("EditInputFile", EditInputFile);
    p.Component("EditOutputFile", EditOutputFile);
    p.Component("LabelExplanation", LabelExplanation);
    p.Component("OpenDialog", OpenDialog);
    p.Component("DirectoryDialog", DirectoryDialog);
    p.Method("ButtonInputFileClick", &TFormJoin::ButtonInputFileClick);
    p.Method("ButtonOutputFileClick", &TFormJoin::ButtonOutputFileClick);
    p.Method("ButtonStartClick", &TFormJoin::ButtonStartClick);
}

void TFormJoin::ShowExistsNotice()
{
    // QChar(13) is a carriage return that puts the rest of the message on a new line.
    ShowMessage(QStringLiteral("The a file with the same name as the output file already exists.") + QChar(13) +
                QStringLiteral("Tolvane has therefore appended \"") + Str(TolvaneEngine->Messages->sJoinedSuffix) +
                QStringLiteral("\" to the output file name."));
}

void TFormJoin::ButtonInputFileClick()
{
    // While a join runs the window shows the pieces and output it works on.
    if (RefuseWhileRunning())
        return;
    OpenDialog->SetTitle(QStringLiteral("Select the first input file"));
    if (!ExecuteDialog(OpenDialog))
        return;
    TJoin* join = TolvaneEngine->Join.get();
    join->FileName = OpenDialog->FileName;
    // The edit shows the name the join object derives for piece 1, which may differ from the file
    // picked.
    EditInputFile->SetText(FileNameToQt(join->GetPieceName(1)));
    EditOutputFile->SetText(FileNameToQt(join->GetOutputFileName()));
    if (join->OutputExists())
        ShowExistsNotice();
}

void TFormJoin::ButtonOutputFileClick()
{
    if (RefuseWhileRunning())
        return;
    TJoin* join = TolvaneEngine->Join.get();
    // The dialog starts in the first piece's folder only while no folder has been chosen; a later
    // choice is kept as the start.
    if (join->OutputDir.empty())
        DirectoryDialog->FileName = rtl::ExtractFileDir(join->GetPieceName(1));  // none before a piece is chosen
    if (!ExecuteDialog(DirectoryDialog))
        return;
    join->OutputDir = DirectoryDialog->FileName;
    // Without a piece there is no output name yet: show the folder itself.
    if (join->FileNameEmpty()) {
        EditOutputFile->SetText(FileNameToQt(join->OutputDir));
        return;
    }
    EditOutputFile->SetText(FileNameToQt(join->GetOutputFileName()));
    if (join->OutputExists())
        ShowExistsNotice();
}

void TFormJoin::ButtonStartClick()
{
    if (RefuseStartWhileRunning())
        return;
    TJoin* join = TolvaneEngine->Join.get();
    if (join->FileNameEmpty()) {
        ShowMessage(QStringLiteral("Please specify an input file first."));
        return;
    }

    // Only the join object is captured; it already holds FileName and OutputDir from the pick
    // buttons.
    RunUnderProgress("", [join] { join->Execute(); });
    ShowRunEnd(TolvaneEngine->Messages->sJoiningCompleted);
}
