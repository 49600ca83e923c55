#pragma once
// The controls that window descriptions are made of: Qt widgets with the
// properties, click events and fitting rules that the windows rely on, each
// set by name from a description.

#include <QAccessibleWidget>
#include <QColor>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

// Called once a description has been loaded, when every property is set.
class TLoadable {
public:
    virtual ~TLoadable() = default;
    virtual void Loaded() = 0;
};

// A text label. With AutoSize on (the default) it fits its text whenever the
// text or the font changes; with word wrap it keeps its width and fits its
// height. FontHeight < 0 is the character height in pixels.
//
// Word wrap breaks a line only at a blank, never inside a word (".001" stays
// whole), and a word wider than the label wherever it must, so that nothing
// is cut. Line breaks in the text (LF, CR or CR LF) start a new line.
class TLabel : public QLabel, public TLoadable {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)

public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    int FontHeight() const { return FFontHeight; }
    void SetFontHeight(int value);
    QColor FontColor() const;
    void SetFontColor(const QColor& color);
    // Font size in points (the windows set it; only the tests read it).
    int FontSize() const { return font().pointSize(); }
    void SetFontSize(int points);
    // Fits the label to its text when AutoSize is on.
    void AdjustSize();
    // The lines the label shows its caption in, at its present width; only
    // the tests read them (boxes wrap with WrapText).
    QStringList Lines() const;
    // The lines of Text in Metrics' font within Width pixels, broken as above.
    static QStringList WrapText(const QString& Text, const QFontMetrics& Metrics, int Width);

    int heightForWidth(int width) const override;
    // What a click of the mouse does.
    void Click();

signals:
    void Clicked();

protected:
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void Loaded() override;

private:
    bool FAutoSize = true;
    int FFontHeight = 0;
};

// A push button; its caption may hold an "&" mnemonic.
class TButton : public QPushButton {
    Q_OBJECT

public:
    explicit TButton(QWidget* parent = nullptr);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    void Click() { click(); }
};

// A one-line edit.
class TEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TEdit(QWidget* parent = nullptr);
    QString Text() const { return text(); }
    void SetText(const QString& value) { setText(value); }
};

// An editable drop-down list. Typed text is never added as an item, and the
// item index is -1 whenever the text matches no item exactly.
class TComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TComboBox(QWidget* parent = nullptr);
    int ItemIndex() const;
    // Only the tests set it; the user picks an item.
    void SetItemIndex(int index);
    QString Text() const { return currentText(); }
    void SetText(const QString& value);
};

// A picture. Stretch scales it to the control; Center centres it; with
// Transparent the colour of its bottom-left pixel lets the window show through.
class TImage : public QLabel, public TLoadable {
    Q_OBJECT
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

public:
    explicit TImage(QWidget* parent = nullptr);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool Stretch() const { return hasScaledContents(); }
    void SetStretch(bool value) { setScaledContents(value); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    void Click();

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void Loaded() override;

private:
    void ApplyTransparency();
    bool FCenter = false;
    bool FTransparent = false;
};

// A progress bar from 0 to 100 that shows no text of its own.
class TProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit TProgressBar(QWidget* parent = nullptr);
    int Position() const { return value(); }
    void SetPosition(int value) { setValue(value); }
};

// A component without a visible part (the dialogs): a widget that never shows.
class TNonVisual : public QWidget, public TLoadable {
    Q_OBJECT

public:
    explicit TNonVisual(QWidget* parent = nullptr);

protected:
    void Loaded() override;
};

// The open-file dialog. Filter is written "description|mask|description|mask",
// several masks of one entry separated by ";". FileName is the chosen file.
class TOpenDialog : public TNonVisual {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)

public:
    explicit TOpenDialog(QWidget* parent = nullptr);
    QString Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& value) { FFilter = value; }
    // Runs the dialog; True when the user chose a file, which is then in FileName.
    bool Execute();
    // The filter in Qt's form: "description (masks);;...".
    static QString QtFilter(const QString& filter);

    std::string FileName;
    std::string InitialDir;

private:
    QString FTitle;
    QString FFilter;
};

// The folder-selection dialog. FileName is the folder it preselects and,
// after a confirmed run, the chosen one.
class TSelectDirectoryDialog : public TNonVisual {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)

public:
    explicit TSelectDirectoryDialog(QWidget* parent = nullptr);
    QString Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    bool Execute();

    std::string FileName;
    std::string InitialDir;

private:
    QString FTitle;
};

// A label or button whose LabelFor names another control of its window is
// that control's caption: the caption's text, without the "&" marker, is the
// control's name for a screen reader (the captions of one control joined by
// blanks, in the description's order), and a label becomes its buddy, which
// gives the label-for relation. SetCaption keeps the name true.
//
// The control that Caption stands for, or nullptr when it names none or one
// that is not in its window.
QWidget* LabelledControl(const QWidget* Caption);
// Names Control after the captions that stand for it.
void NameAfterCaptions(QWidget* Control);

// A window as a screen reader walks it: its controls, each once. Left out
// are a control hidden for good (Qt's own text label of a box, which ours
// replaces) and a shadow label (drawn under a later label of the same text
// and place, the yellow edge of a title), which would say again what the
// control over it says.
class TAccessibleWindow : public QAccessibleWidget {
public:
    TAccessibleWindow(QWidget* Window, QAccessible::Role Role);
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    std::vector<QWidget*> ReadControls() const;
};

// Creates a control of one of the kinds above by its class name, or nullptr.
QWidget* CreateControl(const QString& className, QWidget* parent);
