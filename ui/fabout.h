#pragma once
// The about window: title, version, the maker's logo, a credit line and the
// links to the product's and the maker's home pages.

#include "ui/fsecondary.h"

class TFormAbout : public TSecondaryForm {
    Q_OBJECT

public:
    TFormAbout();

    TImage* ImageLogoQuillory = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* LabelCreatedBy = nullptr;
    TLabel* LabelQuilloryURL = nullptr;
    TLabel* LabelTolvaneURL = nullptr;
    TLabel* LabelVersion = nullptr;

    void FormCreate();

protected:
    void DeclarePublished(TPublished& p) override;
};

extern TFormAbout* FormAbout;

void fabout_Initialize();
