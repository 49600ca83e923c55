#include "ui/fsplit.h"

#include "ui/widgetset/Resources.h"

TFormSplit* FormSplit = nullptr;

void fsplit_Initialize()
{
    RegisterResourceFile("TFormSplit", RT_FORMDATA, ":/forms/TFormSplit.ui");
}

TFormSplit::TFormSplit()
    : TSecondaryForm({"ButtonClose", 10, "ButtonClose", 17,
                      {{"LabelTitle", 40}, {"LabelTitleShadow", 40}, {"LabelExplanation", 10}}})
{
}

void TFormSplit::DeclarePublished(TPublished& p)
{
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
}
