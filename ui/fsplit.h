#pragma once
// The split window: the file to split, an optional folder for the pieces and
// the piece size with its unit; Start splits under the progress window.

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

    void ButtonInputFileClick();
    void ButtonOutputFileClick();
    void ButtonStartClick();

protected:
    void DeclarePublished(TPublished& p) override;
};

extern TFormSplit* FormSplit;

void fsplit_Initialize();
