#include "ui/widgetset/Dialogs.h"

#include "ui/widgetset/Forms.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

TQtDialogs& RealDialogs()
{
    static TQtDialogs real;
    return real;
}

TDialogs* Current = nullptr;

QMessageBox::Icon QtIcon(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Error: return QMessageBox::Critical;
    case TMsgIcon::Warning: return QMessageBox::Warning;
    case TMsgIcon::Information: return QMessageBox::Information;
    case TMsgIcon::Question: return QMessageBox::Question;
    case TMsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

TModalResult TQtDialogs::ShowBox(const TBoxRequest& box)
{
    const QMessageBox::StandardButtons buttons =
        box.Buttons == TMsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    QMessageBox mb(QtIcon(box.Icon), box.Caption, box.Text, buttons);
    mb.setTextFormat(Qt::PlainText);
    switch (mb.exec()) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrCancel;
    }
}

bool TQtDialogs::ShowFileDialog(const TFileRequest& request, QString& Chosen)
{
    QString result;
    if (request.Kind == TFileDialogKind::SelectDirectory) {
        const QString start = request.FileName.isEmpty() ? request.InitialDir : request.FileName;
        result = QFileDialog::getExistingDirectory(request.Owner, request.Title, start);
    } else {
        QString start = request.InitialDir;
        if (!request.FileName.isEmpty())
            start = request.FileName;
        result = QFileDialog::getOpenFileName(request.Owner, request.Title, start, request.Filter);
    }
    if (result.isEmpty())
        return false;
    Chosen = result;
    return true;
}

TDialogs& Dialogs()
{
    return Current ? *Current : RealDialogs();
}

TDialogs* SetDialogs(TDialogs* dialogs)
{
    TDialogs* previous = Current;
    Current = dialogs;
    return previous;
}

void ShowMessage(const QString& Text)
{
    TBoxRequest box;
    box.Text = Text;
    box.Caption = Application ? Application->Title : QString();
    Dialogs().ShowBox(box);
}

TModalResult MessageDlg(const QString& Text, TMsgDlgType DlgType, TMsgButtons Buttons)
{
    TBoxRequest box;
    box.Text = Text;
    box.Buttons = Buttons;
    switch (DlgType) {
    case mtWarning: box.Icon = TMsgIcon::Warning; box.Caption = "Warning"; break;
    case mtError: box.Icon = TMsgIcon::Error; box.Caption = "Error"; break;
    case mtInformation: box.Icon = TMsgIcon::Information; box.Caption = "Information"; break;
    case mtConfirmation: box.Icon = TMsgIcon::Question; box.Caption = "Confirmation"; break;
    case mtCustom: box.Caption = Application ? Application->Title : QString(); break;
    }
    return Dialogs().ShowBox(box);
}
