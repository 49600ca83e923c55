// The controls: labels, hints, images, the combo box and the file and folder
// dialogs.

#include "tests/ui/support/WindowTest.h"
#include "tests/ui/widgetset/ProbeWindows.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Controls.h"
#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Text.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolTip>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

using testsupport::TLayerTest;
using testsupport::Geometry;
using testsupport::Prop;
using testsupport::ProbeDescription;
using testsupport::RegisterProbe;
using testsupport::TProbeParts;

namespace {

// ---- Controls ----

TEST_F(TLayerTest, OneLineLabelsAreAsHighAsTheDescriptionsAssume)
{
    TLabel label;
    label.SetCaption("www.quillory.example");
    // 18 pixels is the height that the window descriptions give to one-line labels.
    EXPECT_EQ(label.height(), 18);
}

TEST_F(TLayerTest, ALabelFitsItsTextAndItsFont)
{
    TLabel label;
    // The generous starting geometry must give way to the text's size hint, while the position
    // stays.
    label.setGeometry(10, 10, 300, 100);
    label.SetCaption("Tolvane");
    EXPECT_EQ(label.size(), label.sizeHint());
    const QSize small = label.size();
    label.SetCaption("Tolvane for Linux");
    EXPECT_GT(label.width(), small.width());
    const QSize normal = label.size();
    // A bigger font grows both sides; that the top-left corner stayed at 10,10 is checked last.
    label.SetFontSize(40);
    EXPECT_EQ(label.FontSize(), 40);
    EXPECT_GT(label.width(), normal.width());
    EXPECT_GT(label.height(), normal.height());
    EXPECT_EQ(label.pos(), QPoint(10, 10));
}

TEST_F(TLayerTest, ALabelWithoutAutoSizeKeepsItsSize)
{
    TLabel label;
    // With auto-size off, neither a longer caption nor a 30-point font changes the set 352 by 21
    // pixels.
    label.SetAutoSize(false);
    label.resize(352, 21);
    label.SetCaption("A much longer status text than the label was made for");
    label.SetFontSize(30);
    EXPECT_EQ(label.size(), QSize(352, 21));
}

TEST_F(TLayerTest, AWrappingLabelKeepsItsWidthAndFitsItsHeight)
{
    TLabel label;
    label.setWordWrap(true);
    label.resize(251, 98);
    // The width stays at 251, while the height becomes what the wrapped text needs at that width,
    // more than one line's 18 pixels.
    label.SetCaption("To split a file, please first open the input file with the 'Input file' button.");
    EXPECT_EQ(label.width(), 251);
    EXPECT_EQ(label.height(), label.heightForWidth(251));
    EXPECT_GT(label.height(), 18);
}

// Word wrap: where a wrapped label breaks its lines.
struct TWrap {
    // Serves as the parameter's name in test names and failure output.
    const char* Name;
    QString Text;
    QString WidthOf;  // the line width: as wide as this text
    QStringList Lines;
};

void PrintTo(const TWrap& w, std::ostream* os)
{
    *os << w.Name;
}

class TWrapTest : public TLayerTest, public testing::WithParamInterface<TWrap> {};

TEST_P(TWrapTest, LinesBreakAtBlanksAndOnlyAWordWiderThanALineInside)
{
    // The line width is measured from WidthOf in the application font, so the cases hold whatever
    // font the platform picks.
    const QFontMetrics metrics(QApplication::font());
    const int width = metrics.horizontalAdvance(GetParam().WidthOf);
    EXPECT_EQ(TLabel::WrapText(GetParam().Text, metrics, width), GetParam().Lines);
}

// In NotAfterADotInAWord the width is that of "open the .00", too narrow for "open the .001", so
// the break falls at the blank before ".001" and never after its dot. In ALongWordInsideItself the
// 25 n's are cut into ten, ten and five, and y joins the last piece.
INSTANTIATE_TEST_SUITE_P(
    Texts, TWrapTest,
    testing::Values(
        TWrap{"Fits", "open the .001 file", "open the .001 file", {"open the .001 file"}},
        TWrap{"NotAfterADotInAWord", "open the .001 file", "open the .00", {"open the", ".001 file"}},
        TWrap{"NotAfterAHyphenOrSlash", "a b-c/d e", "a b-c/", {"a", "b-c/d", "e"}},
        TWrap{"ALongWordInsideItself",
              "x nnnnnnnnnnnnnnnnnnnnnnnnn y",
              "nnnnnnnnnn",
              {"x", "nnnnnnnnnn", "nnnnnnnnnn", "nnnnn y"}},
        TWrap{"LineBreaksOfAnyKind", "one\ntwo\rthree\r\nfour", "one two three four", {"one", "two", "three", "four"}},
        TWrap{"EmptyText", "", "abc", {""}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TLayerTest, AWrappedLabelIsAsHighAsItsLinesAndDrawsThemAll)
{
    TLabel label;
    label.setWordWrap(true);
    // A height of 10 is too small for any line, so the caption must set the height from the number
    // of lines.
    label.resize(120, 10);
    label.SetCaption("To join a set of files, please first open the .001 file");
    const QStringList lines = label.Lines();
    EXPECT_GT(lines.size(), 2);
    // The height is exactly the number of lines times the line spacing, with no padding.
    EXPECT_EQ(label.height(), static_cast<int>(lines.size()) * label.fontMetrics().lineSpacing());
    for (const QString& line : lines)
        EXPECT_LE(label.fontMetrics().horizontalAdvance(line), label.width()) << StdStr(line);
    // Drawn: ink on every line.
    const QImage picture = label.grab().toImage();
    const int lineHeight = label.fontMetrics().lineSpacing();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        bool ink = false;
        // Scans each line's band of rows for any pixel darker than gray 100 and stops at the first
        // one found.
        for (int y = i * lineHeight; y < (i + 1) * lineHeight && !ink; ++y)
            for (int x = 0; x < picture.width() && !ink; ++x)
                ink = qGray(picture.pixel(x, y)) < 100;
        EXPECT_TRUE(ink) << "line " << i;
    }
}

TEST_F(TLayerTest, FontHeightIsInPixelsAndFontSizeInPoints)
{
    RegisterProbe(ProbeDescription([] {
        TProbeParts p;
        // The font height comes before the font: the height still holds.
        p.Label = "<widget class=\"TLabel\" name=\"LabelInfo\">" + Prop("FontHeight", "-71", "number") +
                  "<property name=\"font\"><font><family>Times New Roman</family><bold>true</bold></font></property>" +
                  Prop("FontColor", "<red>255</red><green>255</green><blue>0</blue>", "color") +
                  "<property name=\"text\"><string>File Split</string></property></widget>";
        return p;
    }()));
    Application->CreateForm(FormProbe);
    TLabel* label = FormProbe->LabelInfo;
    // The negative FontHeight of -71 comes out as a pixel size of 71.
    EXPECT_EQ(label->font().pixelSize(), 71);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->FontColor(), QColor(255, 255, 0));
    // A label loaded from a description also sizes itself to its hint.
    EXPECT_EQ(label->size(), label->sizeHint());
    // Setting a point size replaces the pixel size, which Qt then reports as -1.
    label->SetFontSize(40);
    EXPECT_EQ(label->font().pointSize(), 40);
    EXPECT_EQ(label->font().pixelSize(), -1);
}

TEST_F(TLayerTest, ALabelClickIsAClickOnItsOwnArea)
{
    TLabel label;
    label.SetCaption("www.tolvane.example");
    label.show();
    int clicks = 0;
    QObject::connect(&label, &TLabel::Clicked, [&] { ++clicks; });
    QTest::mouseClick(&label, Qt::LeftButton, {}, label.rect().center());
    // The right-button click must not count, so only one click is seen.
    QTest::mouseClick(&label, Qt::RightButton, {}, label.rect().center());
    EXPECT_EQ(clicks, 1);
}

TEST_F(TLayerTest, HintsShowOnlyWhereShowHintIsOn)
{
    TProbeParts parts;
    // Only the button turns ShowHint on; the label gets a tooltip but no ShowHint.
    parts.Button +=
        "<property name=\"toolTip\"><string>Shown hint</string></property>" + Prop("ShowHint", "true", "bool");
    parts.Label = "<widget class=\"TLabel\" name=\"LabelInfo\">" + Geometry(10, 50, 40, 18) +
                  "<property name=\"toolTip\"><string>Hidden hint</string></property>"
                  "<property name=\"text\"><string>Info</string></property></widget>";
    RegisterProbe(ProbeDescription(parts));
    Application->CreateForm(FormProbe);
    FormProbe->Show();
    ProcessEvents();

    auto ask = [](QWidget* w) {
        // Hides any earlier tooltip, so one left over cannot make the answer look visible.
        QToolTip::hideText();
        // Sends the tooltip help event straight to the widget's centre, as hovering would.
        QHelpEvent help(QEvent::ToolTip, w->rect().center(), w->mapToGlobal(w->rect().center()));
        QApplication::sendEvent(w, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The label's hint stays hidden because its ShowHint is off.
    EXPECT_EQ(ask(FormProbe->LabelInfo), QString());
    EXPECT_EQ(ask(FormProbe->ButtonGo), QString("Shown hint"));
    // Leaves no tooltip on screen for the next test.
    QToolTip::hideText();
}

// A description's captions: a button and two labels that stand for edits.
TProbeParts CaptionedEdits()
{
    TProbeParts parts;
    parts.Button += Prop("LabelFor", "EditByButton");
    parts.Label = "<widget class=\"TLabel\" name=\"LabelInfo\">" + Geometry(10, 50, 40, 18) +
                  "<property name=\"text\"><string>Info</string></property>" + Prop("LabelFor", "EditByLabels") +
                  "</widget>";
    // LabelMore is a second label for EditByLabels, and its text holds a doubled ampersand;
    // EditAlone has no label at all.
    parts.Extra = "<widget class=\"TEdit\" name=\"EditByButton\">" + Geometry(90, 10, 100, 27) + "</widget>" +
                  "<widget class=\"TEdit\" name=\"EditByLabels\">" + Geometry(90, 50, 100, 27) + "</widget>" +
                  "<widget class=\"TLabel\" name=\"LabelMore\">" + Geometry(10, 68, 40, 18) +
                  "<property name=\"text\"><string>More &amp;&amp; less</string></property>" +
                  Prop("LabelFor", "EditByLabels") + "</widget>" + "<widget class=\"TEdit\" name=\"EditAlone\">" +
                  Geometry(90, 90, 100, 27) + "</widget>";
    return parts;
}

QString AccessibleName(QWidget* W)
{
    // W must have an accessible interface, because the result of the query is used without a
    // check.
    return QAccessible::queryAccessibleInterface(W)->text(QAccessible::Name);
}

TEST_F(TLayerTest, ACaptionNamesTheControlItStandsForWithoutItsMarker)
{
    RegisterProbe(ProbeDescription(CaptionedEdits()));
    Application->CreateForm(FormProbe);
    // Controls beyond the probe's own fields are found by their object name.
    auto* byButton = FormProbe->findChild<TEdit*>("EditByButton");
    auto* byLabels = FormProbe->findChild<TEdit*>("EditByLabels");
    auto* more = FormProbe->findChild<TLabel*>("LabelMore");
    ASSERT_NE(byButton, nullptr);
    ASSERT_NE(byLabels, nullptr);
    ASSERT_NE(more, nullptr);
    // A button's LabelFor names the edit after the button's caption, without the & marker.
    EXPECT_EQ(AccessibleName(byButton), QString("Go"));
    // Two labels for one edit join their captions with a blank, and && counts as one ampersand in
    // the name.
    EXPECT_EQ(AccessibleName(byLabels), QString("Info More & less"));
    EXPECT_EQ(AccessibleName(FormProbe->findChild<TEdit*>("EditAlone")), QString());
    // A label is its field's buddy; a button's caption is left as it shows.
    EXPECT_EQ(FormProbe->LabelInfo->buddy(), byLabels);
    EXPECT_EQ(more->buddy(), byLabels);
    EXPECT_EQ(FormProbe->ButtonGo->Caption(), QString("&Go"));
    // The caption keeps the doubled ampersand as it is stored.
    EXPECT_EQ(more->Caption(), QString("More && less"));
}

TEST_F(TLayerTest, ACaptionChangedLaterRenamesItsControl)
{
    RegisterProbe(ProbeDescription(CaptionedEdits()));
    Application->CreateForm(FormProbe);
    auto* byButton = FormProbe->findChild<TEdit*>("EditByButton");
    auto* byLabels = FormProbe->findChild<TEdit*>("EditByLabels");
    ASSERT_NE(byButton, nullptr);
    ASSERT_NE(byLabels, nullptr);
    // S&top loses its marker and becomes the name Stop; Facts replaces Info in the joined name,
    // while More & less stays.
    FormProbe->ButtonGo->SetCaption("S&top");
    FormProbe->LabelInfo->SetCaption("Facts");
    EXPECT_EQ(AccessibleName(byButton), QString("Stop"));
    EXPECT_EQ(AccessibleName(byLabels), QString("Facts More & less"));
}

TEST_F(TLayerTest, ATransparentImageLetsItsBottomLeftColourThrough)
{
    TProbeParts parts;
    parts.Extra = "<widget class=\"TImage\" name=\"ImageLogo\">" + Geometry(100, 10, 111, 117) +
                  "<property name=\"pixmap\"><pixmap>:/art/quillory.bmp</pixmap></property>" +
                  Prop("Stretch", "true", "bool") + Prop("Transparent", "true", "bool") + "</widget>";
    RegisterProbe(ProbeDescription(parts));
    Application->CreateForm(FormProbe);
    auto* image = FormProbe->findChild<TImage*>("ImageLogo");
    ASSERT_NE(image, nullptr);
    // Stretch turns into scaled contents.
    EXPECT_TRUE(image->hasScaledContents());
    const QImage mask = image->pixmap().mask().toImage();
    // A transparent image must carry a mask.
    ASSERT_FALSE(mask.isNull());
    // Bitmap masks: colour 0 (white) is transparent.
    EXPECT_EQ(mask.pixelIndex(0, mask.height() - 1), 0);
    // The pixel at 55,46 must be opaque (index 1), so not everything turned transparent.
    EXPECT_EQ(mask.pixelIndex(55, 46), 1);
}

TEST_F(TLayerTest, TypedTextThatMatchesNoItemGivesNoItemIndex)
{
    TComboBox combo;
    combo.addItems({"Kilobytes", "Megabytes", "Gigabytes"});
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.Text(), QString("Megabytes"));

    combo.show();
    combo.lineEdit()->selectAll();
    // Typing replaces the selected text, so the edit holds just Mega, which matches no item
    // exactly.
    QTest::keyClicks(combo.lineEdit(), "Mega");
    EXPECT_EQ(combo.Text(), QString("Mega"));
    EXPECT_EQ(combo.ItemIndex(), -1);
    // Return must not add Mega as a fourth item.
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.ItemIndex(), -1);

    combo.SetText("Gigabytes");
    EXPECT_EQ(combo.ItemIndex(), 2);
    // Matching is case-sensitive, so gigabytes finds no item.
    combo.SetText("gigabytes");
    EXPECT_EQ(combo.ItemIndex(), -1);
    combo.SetItemIndex(-1);
    EXPECT_EQ(combo.Text(), QString());
}

// ---- File and folder dialogs ----

TEST(TOpenDialogFilter, TurnsDescriptionAndMaskPairsIntoQtsForm)
{
    EXPECT_EQ(TOpenDialog::QtFilter(""), QString());
    EXPECT_EQ(TOpenDialog::QtFilter("001 Split files|*.001"), QString("001 Split files (*.001)"));
    // Pairs split at |, masks within a pair turn from ; into blanks, and the filters are joined by
    // ;;.
    EXPECT_EQ(TOpenDialog::QtFilter("Texts|*.txt;*.log|All files|*"), QString("Texts (*.txt *.log);;All files (*)"));
}

TEST_F(TLayerTest, TheOpenDialogGoesThroughTheDialogsInterface)
{
    RegisterProbe([] {
        TProbeParts p;
        p.Extra = "<widget class=\"TOpenDialog\" name=\"OpenDialog\">" + Prop("Filter", "001 Split files|*.001") +
                  "</widget>";
        return ProbeDescription(p);
    }());
    Application->CreateForm(FormProbe);
    auto* dialog = FormProbe->findChild<TOpenDialog*>("OpenDialog");
    ASSERT_NE(dialog, nullptr);
    FormProbe->Show();
    // Showing the form does not show the dialog component.
    EXPECT_FALSE(dialog->isVisible());

    dialog->SetTitle("Select the first input file");
    // The name holds a blank and non-ASCII UTF-8 bytes, and it must come back as the same bytes.
    const std::string name = "/tmp/some folder/f\xc3\xa9.001";
    Dialogs.AcceptFile(name);
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, name);
    // A cancelled dialog returns false and leaves FileName as it was.
    Dialogs.CancelFile();
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, name);

    ASSERT_EQ(Dialogs.FileDialogs.size(), 2u);
    // The first request records the kind, the owner form, the title and the filter already in Qt's
    // form.
    const TFileRequest& shown = Dialogs.FileDialogs[0];
    EXPECT_EQ(shown.Kind, TFileDialogKind::OpenFile);
    EXPECT_EQ(shown.Owner, FormProbe);
    EXPECT_EQ(shown.Title, QString("Select the first input file"));
    EXPECT_EQ(shown.Filter, QString("001 Split files (*.001)"));
    // The second dialog starts at the name accepted before, turned into Qt's form.
    EXPECT_EQ(Dialogs.FileDialogs[1].FileName, FileNameToQt(name));
}

TEST_F(TLayerTest, TheFolderDialogStartsAtItsFileName)
{
    TSelectDirectoryDialog dialog;
    // The start folder goes into the request, and the accepted folder replaces it in FileName.
    dialog.FileName = "/tmp/input";
    Dialogs.AcceptFile("/tmp/output");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "/tmp/output");
    ASSERT_EQ(Dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(Dialogs.FileDialogs[0].Kind, TFileDialogKind::SelectDirectory);
    EXPECT_EQ(Dialogs.FileDialogs[0].FileName, QString("/tmp/input"));
}

}  // namespace
