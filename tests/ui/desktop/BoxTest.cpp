// Message boxes on a real desktop: each belongs to the window it speaks for
// (centred on it, kept above it), is wide enough for its caption, and wraps a
// long name inside itself.

#include "tests/ui/desktop/DesktopTest.h"

#include "rtl/SysUtils.h"
#include "tests/support/TestFiles.h"
#include "ui/fcompare.h"
#include "ui/fmain.h"
#include "ui/fsplit.h"
#include "ui/widgetset/Text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using testsupport::TDesktopTest;

class TBoxTest : public TDesktopTest {
protected:
    static QMessageBox* ShownBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible() ? box : nullptr;
    }

    // Runs Show, which shows a real box; once the box has come to rest on
    // the screen, Check looks at it and the box is answered OK.
    void WithBox(const std::function<void()>& Show, const std::function<void(QMessageBox*)>& Check)
    {
        const TRealBoxes real;
        QMessageBox* box = nullptr;
        std::function<bool()> placed;
        bool checked = false;
        TSteps steps;
        steps
            .Then(
                "a box is shown", [&] { return (box = ShownBox()) != nullptr; }, [&] { placed = Settled(box); })
            .Then(
                "the box is placed", [&] { return placed(); },
                [&] {
                    Check(box);
                    checked = true;
                    box->button(QMessageBox::Ok)->click();
                });
        steps.Start([] {
            if (QMessageBox* shown = ShownBox())
                shown->button(QMessageBox::Ok)->click();
        });
        Show();
        EXPECT_TRUE(checked);
    }

    // The ink in the Area of Picture: how far its pixels are from the
    // background, summed, so that it does not hang on where glyphs fall
    // between pixels.
    static double Ink(const QImage& Picture, const QRect& Area, int Background)
    {
        double ink = 0;
        for (int y = Area.top(); y <= Area.bottom(); ++y)
            for (int x = Area.left(); x <= Area.right(); ++x)
                ink += std::abs(qGray(Picture.pixel(x, y)) - Background);
        return ink;
    }

    // How much of the box's text shows inside the box: the ink of its text
    // as the box shows it, against the ink of the whole text written out on
    // one line. A text cut at the box's edge shows only a part.
    static double ShownPartOfTheText(QMessageBox* box)
    {
        QLabel* shown = nullptr;
        for (QLabel* l : box->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == box->text())
                shown = l;
        if (!shown) {
            ADD_FAILURE() << "the box shows no label with its text";
            return 0;
        }
        const int background = qGray(box->palette().color(QPalette::Window).rgb());
        const QImage picture = box->grab().toImage();
        const QRect area = QRect(shown->mapTo(box, QPoint(0, 0)), shown->size()).intersected(box->rect());

        const QFontMetrics metrics(shown->font());
        QImage whole(metrics.horizontalAdvance(box->text()) + 20, metrics.height() + 10, QImage::Format_RGB32);
        whole.fill(box->palette().color(QPalette::Window));
        QPainter painter(&whole);
        painter.setFont(shown->font());
        painter.setPen(shown->palette().color(QPalette::WindowText));
        painter.drawText(10, 5 + metrics.ascent(), box->text());
        painter.end();
        return Ink(picture, area, background) / Ink(whole, whole.rect(), background);
    }
};

TEST_F(TBoxTest, ABoxIsCentredOnTheWindowItSpeaksForAndStaysAboveIt)
{
    FormMain->Show();
    WaitSettled(FormMain);
    Open(&TFormMain::Button1);
    WaitSettled(FormSplit);
    WithBox([] { Click(FormSplit->ButtonStart); },
            [](QMessageBox* box) {
                EXPECT_EQ(box->text(), QString("No source file has been specified"));
                EXPECT_EQ(box->parentWidget(), FormSplit);
                EXPECT_EQ(X().TransientFor(Id(box)), Id(FormSplit));
                const QPoint offCentre = X().ClientRect(Id(box)).center() - X().ClientRect(Id(FormSplit)).center();
                EXPECT_LE(std::abs(offCentre.x()), 12) << offCentre.x();
                EXPECT_LE(std::abs(offCentre.y()), 12) << offCentre.y();
                // The user clicks into the split window; the box stays above it.
                Xdotool(QStringList{"mousemove"} + ScreenPoint(FormSplit->LabelTitle) + QStringList{"click", "1"});
                Pause(300);
                EXPECT_TRUE(Above(box, FormSplit));
                Screenshot("box-centred");
            });
}

TEST_F(TBoxTest, ABoxIsWideEnoughForItsCaption)
{
    const std::string file = Dir / "a.bin";
    testsupport::WriteFile(file, std::string("same"));
    FormMain->Show();
    WaitSettled(FormMain);
    Open(&TFormMain::Button3);
    WaitSettled(FormCompare);
    Dialogs.AcceptFile(file);
    Click(FormCompare->ButtonFile1);
    Dialogs.AcceptFile(file);
    Click(FormCompare->ButtonFile2);
    WithBox([] { Click(FormCompare->ButtonStart); },
            [](QMessageBox* box) {
                EXPECT_EQ(box->text(), QString("Files are equal"));
                EXPECT_EQ(box->windowTitle(), QString("Tolvane 3.1"));
                // The title bar holds the caption beside the window manager's
                // icon and buttons, each about as wide as the bar is high.
                QFont bold = box->font();
                bold.setBold(true);
                const int bar = X().FrameExtents(Id(box)).top();
                EXPECT_GT(bar, 0);
                EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 4 * bar);
                Screenshot("box-caption");
            });
}

TEST_F(TBoxTest, ALongNameWrapsInsideTheBox)
{
    FormMain->Show();
    WaitSettled(FormMain);
    Open(&TFormMain::Button1);
    WaitSettled(FormSplit);
    const std::string name = Dir / std::string(300, 'n');
    Dialogs.AcceptFile(name);
    WithBox([] { Click(FormSplit->ButtonInputFile); },
            [&](QMessageBox* box) {
                EXPECT_EQ(box->text(), Str(rtl::NameTooLongText(name)));
                EXPECT_EQ(box->parentWidget(), FormSplit);
                EXPECT_LE(box->width(), 600);
                EXPECT_GT(ShownPartOfTheText(box), 0.9) << "the text is cut at the box's edge";
                Screenshot("box-long-name");
            });
}

}  // namespace
