#pragma once
// The join window. Its own handlers come with the join window's work; it has
// the shared window behaviour already.

#include "ui/fsecondary.h"

class TFormJoin : public TSecondaryForm {
    Q_OBJECT

public:
    TFormJoin();

    TButton* ButtonInputFile = nullptr;
    TButton* ButtonOutputFile = nullptr;
    TButton* ButtonStart = nullptr;
    TEdit* EditInputFile = nullptr;
    TEdit* EditOutputFile = nullptr;
    TLabel* LabelExplanation = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TSelectDirectoryDialog* DirectoryDialog = nullptr;

protected:
    void DeclarePublished(TPublished& p) override;
};

extern TFormJoin* FormJoin;

void fjoin_Initialize();
