#pragma once
// The checksum window. Its own handlers come with the checksum window's work;
// it has the shared window behaviour already.

#include "ui/fsecondary.h"

class TFormChecksum : public TSecondaryForm {
    Q_OBJECT

public:
    TFormChecksum();

    TButton* ButtonCopy = nullptr;
    TButton* ButtonFile = nullptr;
    TButton* ButtonStart = nullptr;
    TEdit* EditChecksum = nullptr;
    TEdit* EditFilename = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TOpenDialog* OpenDialog = nullptr;

protected:
    void DeclarePublished(TPublished& p) override;
};

extern TFormChecksum* FormChecksum;

void fchecksum_Initialize();
