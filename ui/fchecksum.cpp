#include "ui/fchecksum.h"

#include "ui/widgetset/Resources.h"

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
}
