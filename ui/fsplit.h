#pragma once
// The split window. Its own handlers come with the split window's work; it
// has the shared window behaviour already.

#include "ui/fsecondary.h"

class TFormSplit : public TSecondaryForm {
    Q_OBJECT

public:
    TFormSplit();

    TButton* ButtonInputFile = nullptr;
    TButton* ButtonOutputFile = nullptr;
    TButton* ButtonStart = nullptr;
    TComboBox* ComboUnits = nullptr;
    TEdit* EditInputFile = nullptr;
    TEdit* EditOutputFile = nullptr;
    TEdit* EditSplitFileSize = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* LabelExplanation = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TSelectDirectoryDialog* DirectoryDialog = nullptr;

protected:
    void DeclarePublished(TPublished& p) override;
};

extern TFormSplit* FormSplit;

void fsplit_Initialize();
