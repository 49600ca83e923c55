/*
 * Implements the widget-set controls on top of Qt widgets: labels, buttons, edits, combo boxes,
 * progress bars, images, and the non-visual file dialogs. CreateControl builds each of them from
 * the class name a window description gives. Captions are tied to controls through a LabelFor
 * property, and whenever a label's or button's text changes, the labelled control's accessible
 * name is rebuilt from every caption pointing at it. TAccessibleWindow hides stacked shadow labels
 * from screen readers, and TComboAccessible replaces Qt's interface for TComboBox. Loaded
 * reapplies settings that depend on others once a description has been applied.
 */
#include "ui/widgetset/Controls.h"

#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Text.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStringList>
#include <QStyle>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>

namespace {

// The pointer released over the control with the left button: a click.
bool IsClick(const QWidget* w, const QMouseEvent* e)
{
    // A release outside the control's rectangle is no click, so moving the pointer off before
    // releasing cancels it.
    return e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}

// A caption as it reads: "&&" is one "&", a single "&" only marks the mnemonic.
QString WithoutMnemonic(const QString& caption)
{
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // A lone or trailing '&' is dropped; for "&&" the index skips the first and keeps the
            // second. Example: "Save && E&xit" reads "Save & Exit".
            if (i + 1 >= caption.size() || caption[i + 1] != QLatin1Char('&'))
                continue;
            ++i;
        }
        text += caption[i];
    }
    return text;
}

// What a caption shows; empty for a widget that is no caption.
QString CaptionText(const QWidget* caption)
{
    if (auto* label = qobject_cast<const TLabel*>(caption))
        return label->Caption();
    if (auto* button = qobject_cast<const TButton*>(caption))
        return button->Caption();
    return QString();
}

// After a caption's text changed: the control it stands for takes the new name.
void Renamed(const QWidget* caption)
{
    if (QWidget* control = LabelledControl(caption))
        NameAfterCaptions(control);
}

}  // namespace

// ---- Captions ----

QWidget* LabelledControl(const QWidget* Caption)
{
    // LabelFor holds the object name of the labelled control, looked up only within the caption's
    // own top-level window; without the property the result is nullptr.
    const QString name = Caption->property("LabelFor").toString();
    if (name.isEmpty())
        return nullptr;
    return Caption->window()->findChild<QWidget*>(name);
}

void NameAfterCaptions(QWidget* Control)
{
    QStringList captions;
    // Every widget in the window is scanned, so a control named by two captions gets both texts,
    // joined by a space in the order findChildren returns them.
    for (const QWidget* w : Control->window()->findChildren<QWidget*>())
        if (LabelledControl(w) == Control)
            captions.push_back(WithoutMnemonic(CaptionText(w)));
    Control->setAccessibleName(captions.join(QLatin1Char(' ')));
}

// ---- TAccessibleWindow ----

TAccessibleWindow::TAccessibleWindow(QWidget* Window, QAccessible::Role Role) : QAccessibleWidget(Window, Role) {}

// Keeps the visible, non-window direct children in child order, but drops a label when a later
// sibling label has the same text and overlapping geometry. Of such a stacked pair only the last
// is read, so a title drawn twice for a shadow is spoken once.
std::vector<QWidget*> TAccessibleWindow::ReadControls() const
{
    std::vector<QWidget*> children;
    for (QObject* o : widget()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && !w->isHidden())
            children.push_back(w);
    }
    const auto shadow = [&](std::size_t i) {
        auto* label = qobject_cast<QLabel*>(children[i]);
        for (std::size_t j = i + 1; label && j < children.size(); ++j) {
            auto* over = qobject_cast<QLabel*>(children[j]);
            if (over && over->text() == label->text() && over->geometry().intersects(label->geometry()))
                return true;
        }
        return false;
    };
    std::vector<QWidget*> read;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (!shadow(i))
            read.push_back(children[i]);
    return read;
}

// The list is rebuilt on every call, so the count follows controls shown or hidden since the last
// query; child and indexOfChild rebuild the same list, so their indices agree.
int TAccessibleWindow::childCount() const
{
    return static_cast<int>(ReadControls().size());
}

QAccessibleInterface* TAccessibleWindow::child(int index) const
{
    const std::vector<QWidget*> read = ReadControls();
    if (index < 0 || index >= static_cast<int>(read.size()))
        return nullptr;
    return QAccessible::queryAccessibleInterface(read[static_cast<std::size_t>(index)]);
}

int TAccessibleWindow::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    const std::vector<QWidget*> read = ReadControls();
    // Compared by object, so a dropped shadow label or a hidden control gives -1.
    const auto at = std::find(read.begin(), read.end(), child->object());
    return at == read.end() ? -1 : static_cast<int>(at - read.begin());
}

// ---- TLabel ----

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

// After resizing, the control this label names takes the new text into its accessible name.
void TLabel::SetCaption(const QString& caption)
{
    setText(caption);
    AdjustSize();
    Renamed(this);
}

void TLabel::SetAutoSize(bool value)
{
    FAutoSize = value;
    AdjustSize();
}

// The height is kept even when zero so that Loaded can reapply it; zero leaves the font alone, and
// a negative value is taken by magnitude, so both -12 and 12 give 12 pixels.
void TLabel::SetFontHeight(int value)
{
    FFontHeight = value;
    if (value == 0)
        return;
    QFont f = font();
    f.setPixelSize(value < 0 ? -value : value);
    setFont(f);
}

QColor TLabel::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TLabel::SetFontColor(const QColor& color)
{
    // Both roles are set so the colour holds whether the style draws the text with WindowText or
    // with Text.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void TLabel::SetFontSize(int points)
{
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
}

// Does nothing unless AutoSize is on; a wrapping label keeps its width and takes the height its
// wrapped lines need, and a single-line label takes its size hint.
void TLabel::AdjustSize()
{
    if (!FAutoSize)
        return;
    if (wordWrap())
        resize(width(), heightForWidth(width()));
    else
        resize(sizeHint());
}

QStringList TLabel::Lines() const
{
    if (wordWrap())
        return WrapText(text(), fontMetrics(), contentsRect().width());
    // Without wrapping the width is unlimited, so only explicit line breaks split the text.
    return WrapText(text(), fontMetrics(), std::numeric_limits<int>::max());
}

// CRLF and lone CR become LF, the text is split into paragraphs, and each line is filled greedily
// with space-separated words while the measured width stays within Width. Example: with Width
// fitting "aa bb" but not "aa bb cc", "aa bb cc" gives "aa bb" and "cc".
QStringList TLabel::WrapText(const QString& Text, const QFontMetrics& Metrics, int Width)
{
    QString text = Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        bool lineStarted = false;
        // word is a copy, so its overlong head can be cut off in place.
        for (QString word : paragraph.split(QLatin1Char(' '))) {
            if (lineStarted) {
                const QString longer = line + QLatin1Char(' ') + word;
                if (Metrics.horizontalAdvance(longer) <= Width) {
                    line = longer;
                    continue;
                }
                lines.push_back(line);  // the blank between them is the break
            }
            // A word wider than a whole line is broken between its characters.
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
            // Each pass emits the longest prefix ending on a grapheme boundary that still fits,
            // then restarts the finder on the rest; what remains starts the next line.
            while (Metrics.horizontalAdvance(word) > Width) {
                qsizetype fits = graphemes.toNextBoundary();  // at least one character
                for (qsizetype next = graphemes.toNextBoundary();
                     next > 0 && Metrics.horizontalAdvance(word.left(next)) <= Width; next = graphemes.toNextBoundary())
                    fits = next;
                // A single grapheme still wider than Width gives fits equal to the word's size, so
                // the loop stops and that grapheme stands as its own overlong line.
                if (fits <= 0 || fits >= word.size())
                    break;
                lines.push_back(word.left(fits));
                word = word.mid(fits);
                graphemes = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, word);
            }
            line = word;
            lineStarted = true;
        }
        // The last line of each paragraph is pushed even when empty, so blank lines in the text
        // are kept.
        lines.push_back(line);
    }
    return lines;
}

int TLabel::heightForWidth(int width) const
{
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    const QMargins m = contentsMargins();
    // Uses the same WrapText as paintEvent, at the width inside the margins, so the reported
    // height matches what is drawn.
    const int lines = static_cast<int>(WrapText(text(), fontMetrics(), width - m.left() - m.right()).size());
    return lines * fontMetrics().lineSpacing() + m.top() + m.bottom();
}

void TLabel::paintEvent(QPaintEvent* event)
{
    if (!wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    // A wrapping label is drawn line by line from WrapText instead of by QLabel, so the breaks on
    // screen match heightForWidth.
    QPainter painter(this);
    const QRect area = contentsRect();
    const QStringList lines = WrapText(text(), fontMetrics(), area.width());
    const int lineHeight = fontMetrics().lineSpacing();
    const int height = static_cast<int>(lines.size()) * lineHeight;
    int y = area.top();
    // The alignment places the whole block; for example, a 40-pixel area with two 15-pixel lines,
    // centred, starts 5 pixels down.
    if (alignment() & Qt::AlignBottom)
        y = area.bottom() + 1 - height;
    else if (alignment() & Qt::AlignVCenter)
        y = area.top() + (area.height() - height) / 2;
    // visualAlignment mirrors left and right for right-to-left layouts; the result applies to
    // every line.
    const int horizontal =
        static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask));
    for (const QString& line : lines) {
        style()->drawItemText(&painter, QRect(area.left(), y, area.width(), lineHeight), horizontal | Qt::AlignTop,
                              palette(), isEnabled(), line, foregroundRole());
        y += lineHeight;
    }
}

void TLabel::Click()
{
    emit Clicked();
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // Any font change, including one from SetFontHeight or SetFontSize, resizes an auto-sized
    // label.
    if (event->type() == QEvent::FontChange)
        AdjustSize();
}

void TLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (IsClick(this, event))
        Click();
}

void TLabel::Loaded()
{
    // The description may set the font after the font height.
    if (FFontHeight != 0)
        SetFontHeight(FFontHeight);
    AdjustSize();
}

// ---- TButton, TEdit, TComboBox, TProgressBar ----

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    // Without auto-default a focused button does not become the default button, so Enter does not
    // press it for that reason.
    setAutoDefault(false);
}

void TButton::SetCaption(const QString& caption)
{
    setText(caption);
    Renamed(this);
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

namespace {

// The list as a screen reader reads it: named by what it is for (its
// accessibleName), its value the text it holds. Qt's own interface names
// it by its value on this platform, so that the reader said "Megabytes"
// for the units list.
class TComboAccessible : public QAccessibleWidget {
public:
    explicit TComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        // The name comes from accessibleName when one is set and falls back to the current text;
        // the value is always the current text.
        if (t == QAccessible::Name && !Combo()->accessibleName().isEmpty())
            return Combo()->accessibleName();
        if (t == QAccessible::Name || t == QAccessible::Value)
            return Combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    // The items' list, then the field where the text is typed.
    int childCount() const override { return Combo()->lineEdit() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        // Index 0 is the popup's list view, and index 1 the line edit when the box is editable.
        if (index == 0)
            return QAccessible::queryAccessibleInterface(Combo()->view());
        if (index == 1 && Combo()->lineEdit())
            return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == Combo()->view())
            return 0;
        return Combo()->lineEdit() && child->object() == Combo()->lineEdit() ? 1 : -1;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        // Both the show-menu and the press action open the popup; any other action goes to the
        // widget's own handling.
        if (action == showMenuAction() || action == pressAction())
            Combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* ComboAccessible(const QString& className, QObject* object)
{
    // Any other class gives nullptr, so Qt's own factories handle it.
    if (className == QLatin1String("TComboBox"))
        if (auto* combo = qobject_cast<TComboBox*>(object))
            return new TComboAccessible(combo);
    return nullptr;
}

}  // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    // The function-local static installs the factory once, on the first TComboBox constructed.
    static const bool accessible = [] {
        QAccessible::installFactory(ComboAccessible);
        return true;
    }();
    (void)accessible;
    // Editable with NoInsert, so typed text never adds an item and ItemIndex compares it against
    // the fixed items.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

int TComboBox::ItemIndex() const
{
    // Exact, case-sensitive match of the shown text: text that matches no item gives -1 whatever
    // Qt's current index says.
    return findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void TComboBox::SetItemIndex(int index)
{
    setCurrentIndex(index);
    // A negative index also clears the typed text, so no stale text stays shown.
    if (index < 0)
        setEditText(QString());
}

void TComboBox::SetText(const QString& value)
{
    // A matching item is selected when there is one, and the edit text is set in any case, so a
    // value matching no item stays typed while ItemIndex gives -1.
    const int index = findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        setCurrentIndex(index);
    setEditText(value);
}

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent)
{
    // The range 0 to 100 makes positions percentages; the bar starts empty and shows no text.
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

// ---- TImage ----

TImage::TImage(QWidget* parent) : QLabel(parent) {}

void TImage::SetCenter(bool value)
{
    FCenter = value;
    setAlignment(value ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

void TImage::SetTransparent(bool value)
{
    FTransparent = value;
    ApplyTransparency();
}

// Takes the bottom-left pixel's colour as the transparent colour and masks every pixel of that
// colour; Loaded calls it again because the pixmap may be set after the property.
void TImage::ApplyTransparency()
{
    if (!FTransparent)
        return;
    QPixmap pm = pixmap();
    if (pm.isNull())
        return;
    const QImage image = pm.toImage();
    const QColor key = image.pixelColor(0, image.height() - 1);
    pm.setMask(pm.createMaskFromColor(key, Qt::MaskInColor));
    setPixmap(pm);
}

void TImage::Click()
{
    emit Clicked();
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (IsClick(this, event))
        Click();
}

void TImage::Loaded()
{
    ApplyTransparency();
}

// ---- Non-visual components ----

TNonVisual::TNonVisual(QWidget* parent) : QWidget(parent)
{
    // Non-visual components only carry properties; Loaded shrinks and hides them again in case the
    // description gave them geometry or visibility.
    hide();
}

void TNonVisual::Loaded()
{
    resize(0, 0);
    hide();
}

TOpenDialog::TOpenDialog(QWidget* parent) : TNonVisual(parent) {}

// Converts "Text|*.txt;*.log|All|*" into "Text (*.txt *.log);;All (*)"; a name left without masks
// at the end is dropped.
QString TOpenDialog::QtFilter(const QString& filter)
{
    if (filter.isEmpty())
        return QString();
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        entries.push_back(parts[i] + QStringLiteral(" (") + masks + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

namespace {

// Runs Request's dialog from InitialDir with FileName preselected; True with
// the accepted name in FileName.
bool ExecuteFileRequest(TFileRequest& request, const std::string& InitialDir, std::string& FileName)
{
    request.InitialDir = FileNameToQt(InitialDir);
    request.FileName = FileNameToQt(FileName);
    QString chosen;
    // On cancel FileName is left as it was.
    if (!RunFileDialog(request, chosen))
        return false;
    FileName = FileNameFromQt(chosen);
    return true;
}

}  // namespace

bool TOpenDialog::Execute()
{
    TFileRequest request;
    request.Kind = TFileDialogKind::OpenFile;
    // The dialog belongs to the top-level window holding this component.
    request.Owner = window();
    request.Title = FTitle;
    request.Filter = QtFilter(FFilter);
    return ExecuteFileRequest(request, InitialDir, FileName);
}

TSelectDirectoryDialog::TSelectDirectoryDialog(QWidget* parent) : TNonVisual(parent) {}

bool TSelectDirectoryDialog::Execute()
{
    TFileRequest request;
    request.Kind = TFileDialogKind::SelectDirectory;
    request.Owner = window();
    request.Title = FTitle;
    return ExecuteFileRequest(request, InitialDir, FileName);
}

// ---- Creation by kind ----

QWidget* CreateControl(const QString& className, QWidget* parent)
{
    using TCreate = std::function<QWidget*(QWidget*)>;
    // Built once; an unknown class name gives nullptr for the caller to handle.
    static const std::map<QString, TCreate> kinds = {
        {QStringLiteral("TLabel"), [](QWidget* p) { return new TLabel(p); }},
        {QStringLiteral("TButton"), [](QWidget* p) { return new TButton(p); }},
        {QStringLiteral("TEdit"), [](QWidget* p) { return new TEdit(p); }},
        {QStringLiteral("TComboBox"), [](QWidget* p) { return new TComboBox(p); }},
        {QStringLiteral("TImage"), [](QWidget* p) { return new TImage(p); }},
        {QStringLiteral("TProgressBar"), [](QWidget* p) { return new TProgressBar(p); }},
        {QStringLiteral("TOpenDialog"), [](QWidget* p) { return new TOpenDialog(p); }},
        {QStringLiteral("TSelectDirectoryDialog"), [](QWidget* p) { return new TSelectDirectoryDialog(p); }},
    };
    const auto found = kinds.find(className);
    return found == kinds.end() ? nullptr : found->second(parent);
}
