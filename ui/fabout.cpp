/*
 * Registers the about window's form description under its class name, and declares its components
 * and FormCreate by name so that loading the form can bind them; the version label's caption is
 * set when the form is created.
 */
#include "ui/fabout.h"

#include "ui/sitelinks.h"
#include "ui/widgetset/Resources.h"

TFormAbout* FormAbout = nullptr;

void fabout_Initialize()
{
    RegisterResourceFile("TFormAbout", RT_FORMDATA, ":/forms/TFormAbout.ui");
}

TFormAbout::TFormAbout()
    : TSecondaryForm({"ImageLogoQuillory", 10, "ButtonClose", 15, {{"LabelTitle", 65}, {"LabelTitleShadow", 65}}})
{
}

void TFormAbout::DeclarePublished(TPublished& p)
{
    TSecondaryForm::DeclarePublished(p);
    p.Component("ImageLogoQuillory", ImageLogoQuillory);
    p.Component("Label6", Label6);
    p.Component("Label9", Label9);
    p.Component("LabelCreatedBy", LabelCreatedBy);
    p.Component("LabelQuilloryURL", LabelQuilloryURL);
    p.Component("LabelTolvaneURL", LabelTolvaneURL);
    p.Component("LabelVersion", LabelVersion);
    p.Method("FormCreate", &TFormAbout::FormCreate);
    PublishSiteLinks(p);
}

void TFormAbout::FormCreate()
{
    // The version macro is joined to the literal at compile time, so it must expand to a string
    // literal.
    LabelVersion->SetCaption(QStringLiteral("Version " TOLVANE_VERSION));
}
