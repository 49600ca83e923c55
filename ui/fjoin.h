#pragma once
// The join window: one piece of a split set and an optional folder for the
// rebuilt file; Start joins under the progress window.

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

    void ButtonInputFileClick();
    void ButtonOutputFileClick();
    void ButtonStartClick();
    // Tells that the output name exists, so the joined suffix is appended.
    void ShowExistsNotice();

protected:
    void DeclarePublished(TPublished& p) override;
};

extern TFormJoin* FormJoin;

void fjoin_Initialize();
