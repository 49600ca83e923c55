#include "ui/fcompare.h"

#include "ui/widgetset/Resources.h"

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
}
