#pragma once
// The main window: six buttons that open the other windows or end the
// program, the maker's logo and two links; it installs the error box.

#include "ui/widgetset/Controls.h"
#include "ui/widgetset/Forms.h"

#include <exception>

class TFormMain : public TForm {
    Q_OBJECT

public:
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button4 = nullptr;
    TButton* Button5 = nullptr;
    TButton* Button6 = nullptr;
    TImage* ImageLogoQuillory = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* LabelQuilloryURL = nullptr;
    TLabel* LabelTolvaneURL = nullptr;
    TLabel* LabelTitleShadow = nullptr;
    TLabel* LabelTitle = nullptr;

    void FormCreate();
    void FormShow();
    // The program ends whatever is open: a run still going is cancelled.
    void FormClose();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void LabelTitleClick();
    // The error box, for every exception that a handler lets pass.
    void ApplicationException(QObject* Sender, const std::exception& E);

protected:
    void DeclarePublished(TPublished& p) override;

private:
    void ShowSecondary(TForm* window);
};

extern TFormMain* FormMain;

// Registers the main window's description.
void fmain_Initialize();
