#pragma once
// Modal boxes and file and folder dialogs, all through one small interface:
// the program uses the real Qt dialogs, tests install scripted answers.

#include <QString>

class QWidget;

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class TMsgIcon { None, Error, Warning, Information, Question };
enum class TMsgButtons { Ok, YesNo };

struct TBoxRequest {
    QString Text;
    QString Caption;
    TMsgIcon Icon = TMsgIcon::None;
    TMsgButtons Buttons = TMsgButtons::Ok;
    // The window the box speaks for: it is centred on it and kept above it.
    QWidget* Owner = nullptr;
};

enum class TFileDialogKind { OpenFile, SelectDirectory };

struct TFileRequest {
    TFileDialogKind Kind = TFileDialogKind::OpenFile;
    QWidget* Owner = nullptr;  // the window the dialog belongs to
    QString Title;             // empty: the platform's own title
    QString Filter;            // Qt's form, "description (masks);;..."
    QString InitialDir;
    QString FileName;  // preselected file or folder
};

class TDialogs {
public:
    virtual ~TDialogs() = default;
    // Shows a modal box and returns the button pressed (mrOk, mrYes, mrNo, or
    // mrCancel when the box was closed otherwise).
    virtual TModalResult ShowBox(const TBoxRequest& box) = 0;
    // Runs a file or folder dialog; True with Chosen set when the user accepted.
    virtual bool ShowFileDialog(const TFileRequest& request, QString& Chosen) = 0;
};

// The real dialogs of Qt. A box is at least as wide as its caption needs
// beside a title bar's buttons, at most about 420 pixels of text wide, and
// wraps a name too long for a line between its characters.
class TQtDialogs : public TDialogs {
public:
    TModalResult ShowBox(const TBoxRequest& box) override;
    bool ShowFileDialog(const TFileRequest& request, QString& Chosen) override;
};

// The dialogs in use: the real ones unless a test installed others.
TDialogs& Dialogs();
// Installs Dialogs (nullptr: the real ones) and returns the previous ones.
TDialogs* SetDialogs(TDialogs* dialogs);

// A box and a file or folder dialog through Dialogs(), unless the program is
// ending (Application->Terminated()): then nothing is shown, and the answer
// is that of a box or dialog closed without a choice (mrCancel, False).
TModalResult RunBox(const TBoxRequest& box);
bool RunFileDialog(const TFileRequest& request, QString& Chosen);

// Kinds of message dialog, each with its icon and caption.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The boxes below belong to Application->BoxOwner().
// A plain box with one OK button under the application's title.
void ShowMessage(const QString& Text);
// A box of the given type with its buttons; returns the button pressed.
TModalResult MessageDlg(const QString& Text, TMsgDlgType DlgType, TMsgButtons Buttons);

// Flags and results of the application's message box.
enum : int {
    MB_OK = 0x00,
    MB_YESNO = 0x04,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
