#pragma once
// The compare window: two files compared byte for byte under the progress
// window, the outcome in a message box.

#include "ui/fsecondary.h"

#include <QString>

#include <cstdint>
#include <string>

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

    bool File1Chosen = false;  // a first file was picked in the dialog
    bool File2Chosen = false;  // a second file was picked in the dialog

    void FormCreate();
    void ButtonFile1Click();
    void ButtonFile2Click();
    void ButtonStartClick();

    // The message for a run that returned: cancelled, unequal length, equal,
    // or the offset of the first difference in hexadecimal.
    static QString OutcomeText(bool Cancelled, std::int64_t CompareResult);

protected:
    void DeclarePublished(TPublished& p) override;

private:
    // Runs the dialog with Title; an accepted name goes into Name, Edit and Chosen.
    void ChooseFile(const QString& Title, TEdit* Edit, bool& Chosen, std::string& Name);

    // The names as the dialog gave them, bytes that the edits may show only
    // approximately; a run uses these.
    std::string FFileName1;
    std::string FFileName2;
};

extern TFormCompare* FormCompare;

void fcompare_Initialize();
