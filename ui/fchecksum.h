#pragma once
// The checksum window: one file, its MD5 checksum computed under the progress
// window, and a copy of the name with the checksum to the clipboard.

#include "ui/fsecondary.h"

#include <string>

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

    void FormCreate();
    void ButtonFileClick();
    void ButtonStartClick();
    void ButtonCopyClick();

protected:
    void DeclarePublished(TPublished& p) override;

private:
    bool FileChosen = false;     // a file was accepted in the dialog at least once
    std::string ChosenFileName;  // the name the dialog returned last
};

extern TFormChecksum* FormChecksum;

void fchecksum_Initialize();
