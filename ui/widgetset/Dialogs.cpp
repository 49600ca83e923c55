#include "ui/widgetset/Dialogs.h"

#include "ui/widgetset/Application.h"
#include "ui/widgetset/Controls.h"
#include "ui/widgetset/WindowManager.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMargins>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <limits>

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

// Qt's message box, with a text that wraps as our labels do and a width of
// our own: Qt's label breaks only between words, so a long file name made
// the box as wide as Qt allows and was cut at its edge, and Qt leaves too
// little room for the caption beside a window manager's title bar buttons.
class TMessageBox : public QMessageBox {
public:
    // Text wider than this goes on to further lines.
    static constexpr int kMaxTextWidth = 420;

    explicit TMessageBox(const TBoxRequest& box)
        : QMessageBox(QtIcon(box.Icon), box.Caption, box.Text,
                      box.Buttons == TMsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                      box.Owner)
    {
        setTextFormat(Qt::PlainText);
        // Qt's label keeps the text (text() and copying read it) but leaves
        // its place in the layout to ours.
        auto* grid = qobject_cast<QGridLayout*>(layout());
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const int index = grid && label ? grid->indexOf(label) : -1;
        if (index < 0)
            return;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        FText = new TLabel(this);
        FText->setObjectName(QStringLiteral("TextLabel"));
        FText->SetAutoSize(false);
        FText->setWordWrap(true);
        FText->setTextFormat(Qt::PlainText);
        FText->setText(box.Text);
        grid->removeWidget(label);
        label->hide();
        grid->addWidget(FText, row, column, rows, columns, Qt::AlignLeft | Qt::AlignVCenter);
    }

    void setVisible(bool visible) override
    {
        if (visible && !isVisible()) {
            Fit();
            CentreOnOwner();
        }
        QMessageBox::setVisible(visible);
    }

protected:
    // Qt sizes the box anew from its layout when shown and at each layout
    // request; Fit keeps the size it gave before the box was shown.
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        Fit();
    }
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override
    {
        // icewm's synthetic ConfigureNotify (ICCCM 4.1.5) of a box placed
        // before it was mapped says it lies lower by the title bar, and Qt
        // takes it as it stands: the server's place goes into it first.
        OverwriteReportedPlace(this, eventType, message);
        return QMessageBox::nativeEvent(eventType, message, result);
    }
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest)
            Fit();
        return handled;
    }

private:
    void Fit()
    {
        if (!FText || FFitting)
            return;
        FFitting = true;
        ensurePolished();
        const QFontMetrics metrics(FText->font());
        int natural = 0;
        for (const QString& line : TLabel::WrapText(FText->text(), metrics, std::numeric_limits<int>::max()))
            natural = std::max(natural, metrics.horizontalAdvance(line));
        const int width = std::min(natural, kMaxTextWidth);
        const QSize text(width, FText->heightForWidth(width));
        if (FText->minimumSize() != text || FText->maximumSize() != text)
            FText->setFixedSize(text);
        // Room for the caption and for the title bar's icon and buttons,
        // each about as wide as the bar is high (the owner's bar tells how
        // high this window manager draws it). The row of buttons asks for
        // it, so that the box's own layout has this width: Qt sizes a shown
        // box anew from its layout whenever the layout changes, and a box
        // resized on the screen also asks anew for the place Qt believes it
        // has.
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics title(bold);
        const int bar = std::max(title.height(), OwnerFrame().top());
        const QMargins margins = layout()->contentsMargins();
        const int room = title.horizontalAdvance(windowTitle()) + 6 * bar - margins.left() - margins.right();
        if (auto* buttons = findChild<QDialogButtonBox*>())
            if (buttons->minimumWidth() != room)
                buttons->setMinimumWidth(room);
        layout()->activate();
        const QSize size = layout()->totalMinimumSize();
        if (minimumSize() != size || maximumSize() != size)
            setFixedSize(size);
        FFitting = false;
    }

    // What the owner's frame adds around its client area; the box's will
    // be alike.
    QMargins OwnerFrame() const
    {
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        return owner ? FrameMargins(owner) : QMargins();
    }

    // Its client area centred on the owner's as the X server has it now
    // (as the windows place one another; Qt would centre a frame it does not
    // know yet), and its frame kept on the owner's screen.
    void CentreOnOwner()
    {
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (!owner)
            return;
        QRect box(QPoint(0, 0), size());
        box.moveCenter(ScreenClientRect(owner).center());
        if (const QScreen* screen = owner->screen()) {
            const QMargins frame = OwnerFrame();
            const QRect area = screen->availableGeometry().marginsRemoved(frame);
            box.moveLeft(std::clamp(box.left(), area.left(), std::max(area.left(), area.right() + 1 - box.width())));
            box.moveTop(std::clamp(box.top(), area.top(), std::max(area.top(), area.bottom() + 1 - box.height())));
        }
        setGeometry(box);
    }

    TLabel* FText = nullptr;
    bool FFitting = false;
};

// A box as a screen reader reads it: its caption, then its text once, from
// the label that shows it.
QAccessibleInterface* BoxAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("QMessageBox"))
        if (auto* box = qobject_cast<QMessageBox*>(object))
            if (box->findChild<TLabel*>(QStringLiteral("TextLabel")))
                return new TAccessibleWindow(box, QAccessible::AlertMessage);
    return nullptr;
}

}  // namespace

TModalResult TQtDialogs::ShowBox(const TBoxRequest& box)
{
    static const bool accessible = [] {
        QAccessible::installFactory(BoxAccessible);
        return true;
    }();
    (void)accessible;
    const TModalOpen open(box.Owner);
    TMessageBox mb(box);
    switch (mb.exec()) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrCancel;
    }
}

bool TQtDialogs::ShowFileDialog(const TFileRequest& request, QString& Chosen)
{
    const TModalOpen open(request.Owner);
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

TModalResult RunBox(const TBoxRequest& box)
{
    // Every event loop is being left: a box shown now would be gone before
    // anyone could read it.
    if (Application && Application->Terminated())
        return mrCancel;
    return Dialogs().ShowBox(box);
}

bool RunFileDialog(const TFileRequest& request, QString& Chosen)
{
    if (Application && Application->Terminated())
        return false;
    return Dialogs().ShowFileDialog(request, Chosen);
}

void ShowMessage(const QString& Text)
{
    TBoxRequest box;
    box.Text = Text;
    box.Caption = Application ? Application->Title : QString();
    box.Owner = Application ? Application->BoxOwner() : nullptr;
    RunBox(box);
}

TModalResult MessageDlg(const QString& Text, TMsgDlgType DlgType, TMsgButtons Buttons)
{
    TBoxRequest box;
    box.Text = Text;
    box.Buttons = Buttons;
    switch (DlgType) {
    case mtWarning:
        box.Icon = TMsgIcon::Warning;
        box.Caption = "Warning";
        break;
    case mtError:
        box.Icon = TMsgIcon::Error;
        box.Caption = "Error";
        break;
    case mtInformation:
        box.Icon = TMsgIcon::Information;
        box.Caption = "Information";
        break;
    case mtConfirmation:
        box.Icon = TMsgIcon::Question;
        box.Caption = "Confirmation";
        break;
    case mtCustom: box.Caption = Application ? Application->Title : QString(); break;
    }
    box.Owner = Application ? Application->BoxOwner() : nullptr;
    return RunBox(box);
}
