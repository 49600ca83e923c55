#pragma once
// The compare window. Its own handlers come with the compare window's work;
// it has the shared window behaviour already.

#include "ui/fsecondary.h"

class TFormCompare : public TSecondaryForm {
    Q_OBJECT

public:
    TFormCompare();

    TButton* ButtonFile1 = nullptr;
    TButton* ButtonFile2 = nullptr;
    TButton* ButtonStart = nullptr;
    TEdit* EditFile1 = nullptr;
    TEdit* EditFile2 = nullptr;
    TOpenDialog* OpenDialog = nullptr;

protected:
    void DeclarePublished(TPublished& p) override;
};

extern TFormCompare* FormCompare;

void fcompare_Initialize();
