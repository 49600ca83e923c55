/*
 * Lets the user pick two files and compares them through the engine's compare object under the
 * progress window, then reports the outcome in a message box. ChooseFile serves both pick buttons,
 * storing each name as the dialog's bytes in FFileName1 or FFileName2 and setting the matching
 * flag. Start needs both flags. OutcomeText turns the engine's cancel flag and CompareResult into
 * the message text.
 */
#include "ui/fcompare.h"

#include "engine/classCompare.h"
#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneMessages.h"
#include "rtl/SysUtils.h"
#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Resources.h"
#include "ui/widgetset/Text.h"

TFormCompare* FormCompare = nullptr;

void fcompare_Initialize()
{
    RegisterResourceFile("TFormCompare", RT_FORMDATA, ":/forms/TFormCompare.ui");
}

TFormCompare::TFormCompare()
    : TSecondaryForm({"ButtonClose", 10, "ButtonClose", 17, {{"LabelTitle", 32}, {"LabelTitleShadow", 32}}})
{
}

void TFormCompare::DeclarePublished(TPublished& p)
{
    TSecondaryForm::DeclarePublished(p);
    p.Component("ButtonFile1", ButtonFile1);
    p.Component("ButtonFile2", ButtonFile2);
    p.Component("ButtonStart", ButtonStart);
    p.Component("EditFile1", EditFile1);
    p.Component("EditFile2", EditFile2);
    p.Component("OpenDialog", OpenDialog);
    p.Method("FormCreate", &TFormCompare::FormCreate);
    p.Method("ButtonFile1Click", &TFormCompare::ButtonFile1Click);
    p.Method("ButtonFile2Click", &TFormCompare::ButtonFile2Click);
    p.Method("ButtonStartClick", &TFormCompare::ButtonStartClick);
}

void TFormCompare::FormCreate()
{
    // Both flags start false, so Start refuses until each file has been picked once.
    File1Chosen = false;
    File2Chosen = false;
}

void TFormCompare::ChooseFile(const QString& Title, TEdit* Edit, bool& Chosen, std::string& Name)
{
    // The running comparison's outcome must not be taken for two other files.
    if (RefuseWhileRunning())
        return;
    OpenDialog->SetTitle(Title);
    if (!ExecuteDialog(OpenDialog))
        return;
    // Name is written only after the dialog is accepted; a cancelled dialog leaves the earlier
    // choice and its edit untouched.
    Name = OpenDialog->FileName;
    Edit->SetText(FileNameToQt(Name));
    Chosen = true;
}

void TFormCompare::ButtonFile1Click()
{
    ChooseFile(QStringLiteral("Select file 1"), EditFile1, File1Chosen, FFileName1);
}

void TFormCompare::ButtonFile2Click()
{
    ChooseFile(QStringLiteral("Select file 2"), EditFile2, File2Chosen, FFileName2);
}

QString TFormCompare::OutcomeText(bool Cancelled, std::int64_t CompareResult)
{
    const TTolvaneMessages* m = TolvaneEngine->Messages.get();
    // The cancel flag takes precedence over whatever value CompareResult holds.
    if (Cancelled)
        return Str(m->sOperationCancelled);
    if (CompareResult == -2)
        return Str(m->sUnequalLength);
    if (CompareResult == -1)
        return Str(m->sFilesEqual);
    // Any other value is taken as the offset: 255, for example, gives the message followed by
    // "000000FF", padded to at least 8 hex digits.
    return Str(m->sNotEqualAtPosition + rtl::IntToHex(static_cast<std::uint64_t>(CompareResult), 8));
}

void TFormCompare::ButtonStartClick()
{
    if (RefuseStartWhileRunning())
        return;
    if (!File1Chosen || !File2Chosen) {
        ShowMessage(Str(TolvaneEngine->Messages->sFilesUnknown));
        return;
    }

    TCompare* compare = TolvaneEngine->Compare.get();
    RunUnderProgress("", [this, compare] {
        compare->FileName1 = FFileName1;
        compare->FileName2 = FFileName2;
        compare->Execute();
    });
    // The message is built after RunUnderProgress returns, from the engine's Cancelled flag and
    // the compare object's result.
    ShowMessage(OutcomeText(TolvaneEngine->Cancelled, compare->CompareResult));
}
