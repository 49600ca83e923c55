/*
 * Main window: its buttons show the split, join, compare and checksum windows beside it, show the
 * about window, or close it. FormCreate installs the application's exception handler and sets the
 * titles, and FormClose cancels a run still going. The secondary windows are reached through their
 * global pointers, which must be set before any button is clicked.
 */
#include "ui/fmain.h"

#include "engine/classTolvaneMain.h"
#include "ui/fabout.h"
#include "ui/fchecksum.h"
#include "ui/fcompare.h"
#include "ui/fjoin.h"
#include "ui/fprogress.h"
#include "ui/fsplit.h"
#include "ui/sitelinks.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Resources.h"
#include "ui/widgetset/Text.h"

TFormMain* FormMain = nullptr;

void fmain_Initialize()
{
    RegisterResourceFile("TFormMain", RT_FORMDATA, ":/forms/TFormMain.ui");
}

void TFormMain::DeclarePublished(TPublished& p)
{
    p.Component("Button1", Button1);
    p.Component("Button2", Button2);
    p.Component("Button3", Button3);
    p.Component("Button4", Button4);
    p.Component("Button5", Button5);
    p.Component("Button6", Button6);
    p.Component("ImageLogoQuillory", ImageLogoQuillory);
    p.Component("Label1", Label1);
    p.Component("LabelQuilloryURL", LabelQuilloryURL);
    p.Component("LabelTolvaneURL", LabelTolvaneURL);
    p.Component("LabelTitleShadow", LabelTitleShadow);
    p.Component("LabelTitle", LabelTitle);
    p.Method("FormCreate", &TFormMain::FormCreate);
    p.Method("FormShow", &TFormMain::FormShow);
    p.Method("FormClose", &TFormMain::FormClose);
    p.Method("Button1Click", &TFormMain::Button1Click);
    p.Method("Button2Click", &TFormMain::Button2Click);
    p.Method("Button3Click", &TFormMain::Button3Click);
    p.Method("Button4Click", &TFormMain::Button4Click);
    p.Method("Button5Click", &TFormMain::Button5Click);
    p.Method("Button6Click", &TFormMain::Button6Click);
    PublishSiteLinks(p);
    p.Method("LabelTitleClick", &TFormMain::LabelTitleClick);
}

void TFormMain::FormCreate()
{
    // Exceptions that a handler lets pass go to ApplicationException, which shows their what()
    // text in an error box.
    Application->OnException = [this](QObject* Sender, const std::exception& E) { ApplicationException(Sender, E); };
    SetCaption(QStringLiteral("Tolvane " TOLVANE_VERSION " - for Linux"));
    // The progress window copies this application title into its own caption.
    Application->Title = QStringLiteral("Tolvane " TOLVANE_VERSION);
}

void TFormMain::FormShow()
{
    // Sizes the client area to its content: 10 pixels below the bottom link label and 7 pixels
    // right of the logo.
    SetClientHeight(LabelQuilloryURL->y() + LabelQuilloryURL->height() + 10);
    SetClientWidth(ImageLogoQuillory->x() + ImageLogoQuillory->width() + 7);
    LabelTitle->SetFontSize(65);
    LabelTitleShadow->SetFontSize(65);
}

void TFormMain::FormClose()
{
    // The run goes on inside a Start handler until it sees the cancel at its
    // next block; it then cleans up as a cancelled run does, and the event
    // loop ends once that handler has returned.
    if (TolvaneEngine && TolvaneEngine->Running())
        TFormProgress::CancelRun();
}

void TFormMain::ShowSecondary(TForm* window)
{
    // Every secondary window opens at the same offset from the main window: with the main window
    // at (100, 50), it opens at (190, 170).
    window->SetLeft(Left() + 90);
    window->SetTop(Top() + 120);
    window->Show();
}

void TFormMain::Button1Click()
{
    ShowSecondary(FormSplit);
}

void TFormMain::Button2Click()
{
    ShowSecondary(FormJoin);
}

void TFormMain::Button3Click()
{
    ShowSecondary(FormCompare);
}

void TFormMain::Button4Click()
{
    ShowSecondary(FormChecksum);
}

void TFormMain::Button5Click()
{
    ShowSecondary(FormAbout);
}

void TFormMain::Button6Click()
{
    Close();
}

// Published for the form's click binding, but it does nothing.
void TFormMain::LabelTitleClick() {}

void TFormMain::ApplicationException(QObject* /*Sender*/, const std::exception& E)
{
    Application->MessageBox(Str(E.what()), QStringLiteral("Error"), MB_ICONERROR | MB_OK);
}
