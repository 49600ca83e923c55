#include "ui/fjoin.h"

#include "ui/widgetset/Resources.h"

TFormJoin* FormJoin = nullptr;

void fjoin_Initialize()
{
    RegisterResourceFile("TFormJoin", RT_FORMDATA, ":/forms/TFormJoin.ui");
}

TFormJoin::TFormJoin()
    : TSecondaryForm({"ButtonClose", 10, "ButtonClose", 17,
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
}
