// Message boxes on a real desktop: each belongs to the window it speaks for
// (centred on it, kept above it), is wide enough for its caption, and wraps a
// long name inside itself.

#include "tests/ui/desktop/DesktopTest.h"

#include "engine/classTolvaneMain.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestFiles.h"
#include "ui/fcompare.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/fsplit.h"
#include "ui/widgetset/Text.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::TDesktopTest;

// Records every resizing of a box on the screen: a box resized once shown
// jumps in size, and asks the window manager anew for the place Qt believes
// it has, which is not always where the box is.
class TBoxResizeWatch : public QObject {
public:
    TBoxResizeWatch() { qApp->installEventFilter(this); }
    ~TBoxResizeWatch() override { qApp->removeEventFilter(this); }
    std::vector<std::string> Resized;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* box = qobject_cast<QMessageBox*>(o);
        if (e->type() == QEvent::Resize && box && box->isVisible()) {
            const auto* resize = static_cast<QResizeEvent*>(e);
            Resized.push_back(box->text().toStdString() + ": " + std::to_string(resize->oldSize().width()) + "x" +
                              std::to_string(resize->oldSize().height()) + " to " +
                              std::to_string(resize->size().width()) + "x" + std::to_string(resize->size().height()));
        }
        return false;
    }
};

class TBoxTest : public TDesktopTest {
protected:
    void TearDown() override
    {
        EXPECT_EQ(FResizes.Resized, std::vector<std::string>{}) << "boxes were resized on the screen";
        TDesktopTest::TearDown();
    }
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

    // The box's client area is centred on its owner's, as the server shows
    // them, and the place its size hints ask for is that very place; but for
    // the shift the window manager gives every window it places (fvwm's, a
    // few pixels down), which is its own.
    static void ExpectCentredOn(QMessageBox* Box, QWidget* Owner)
    {
        const std::string what = Box->text().toStdString();
        EXPECT_EQ(Box->parentWidget(), Owner) << what;
        EXPECT_EQ(X().TransientFor(Id(Box)), Id(Owner)) << what;
        const QRect box = X().ClientRect(Id(Box)).translated(-X().PlacementShift());
        const QPoint offCentre = box.center() - X().ClientRect(Id(Owner)).center();
        EXPECT_LE(std::abs(offCentre.x()), 1) << what << ": " << offCentre.x() << " px right of the centre";
        EXPECT_LE(std::abs(offCentre.y()), 1) << what << ": " << offCentre.y() << " px below the centre";
        QPoint hinted;
        if (X().HintedPosition(Id(Box), hinted)) {
            EXPECT_EQ(hinted, box.topLeft()) << what << ": the size hints ask for another place";
        }
    }

    // Where Qt believes the box and its buttons lie, which is what it tells
    // accessibility tools that point at them, is where the server shows
    // them: Qt's pixels at Qt's scale, so within a pixel of rounding.
    static void ExpectKnownWhereItIs(QMessageBox* Box)
    {
        const std::string what = Box->text().toStdString();
        const qreal ratio = Box->devicePixelRatioF();
        const QPoint server = ClientOrigin(Box);
        auto near = [](QPoint a, QPoint b) { return (a - b).manhattanLength() <= 2; };
        const QPoint believed = Box->geometry().topLeft() * ratio;
        EXPECT_PRED2(near, believed, server) << what << ": Qt's place of the box";
        for (QAbstractButton* button : Box->buttons()) {
            const QPoint inside = button->mapTo(Box, QPoint(0, 0)) * ratio;
            EXPECT_PRED2(near, button->mapToGlobal(QPoint(0, 0)) * ratio, server + inside)
                << what << ": Qt's place of " << button->text().toStdString();
            QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(reader, nullptr);
            EXPECT_PRED2(near, reader->rect().topLeft() * ratio, server + inside)
                << what << ": the place of " << button->text().toStdString() << " that a reader is told";
        }
    }

    // Steps that wait for the box with Text, check that it is centred on
    // Owner once it has come to rest, and answer it with a real click.
    void AnswerBox(TSteps& Steps, const QString& Text, QWidget* Owner, QMessageBox::StandardButton Answer)
    {
        auto box = std::make_shared<QPointer<QMessageBox>>();
        auto placed = std::make_shared<std::function<bool()>>();
        Steps
            .Then(
                "the box \"" + Text.toStdString() + "\" is shown",
                [box, Text] {
                    QMessageBox* shown = ShownBox();
                    *box = shown && shown->text() == Text ? shown : nullptr;
                    return !box->isNull();
                },
                [box, placed] { *placed = Settled(box->data()); })
            .Then(
                "the box \"" + Text.toStdString() + "\" is placed", [placed] { return (*placed)(); },
                [this, box, Owner, Answer] {
                    ExpectCentredOn(box->data(), Owner);
                    ExpectKnownWhereItIs(box->data());
                    Screenshot("box-" + box->data()->text().left(12));
                    ClickLater(box->data()->button(Answer));
                });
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

private:
    TBoxResizeWatch FResizes;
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
                EXPECT_TRUE(WaitUntil(StackingSettled())) << "the window manager kept restacking";
                EXPECT_TRUE(Above(box, FormSplit));
                Screenshot("box-centred");
            });
}

// After a paused and resumed split, a refused second start and a confirmed
// cancel, with real clicks throughout: each box is centred on its own window.
TEST_F(TBoxTest, EveryBoxOfARunIsCentredOnItsWindowWhateverCameBefore)
{
    FormMain->Show();
    WaitSettled(FormMain);
    Open(&TFormMain::Button1);
    WaitSettled(FormSplit);
    Dialogs.AcceptFile(LongFile());
    Click(FormSplit->ButtonInputFile);
    Dialogs.AcceptFile(Dir.Path());
    Click(FormSplit->ButtonOutputFile);
    const TRealBoxes real;
    TSteps steps;
    steps.Then(
        "the progress window is shown", [] { return TolvaneEngine->Running() && FormProgress->Visible(); },
        [] {
            // Held at once, so that the pieces of the split stay few; the
            // pause loop runs outside the steps, which go on inside it.
            QTimer::singleShot(0, [] { FormProgress->ButtonPause->Click(); });
        });
    steps.Then("the progress window is placed", Settled(FormProgress),
               [this] { ClickLater(FormProgress->ButtonPause); });
    steps.Then(
        "the run goes on", [] { return !TolvaneEngine->Paused; }, [this] { ClickLater(FormSplit->ButtonStart); });
    AnswerBox(steps, "Another operation is running.", FormSplit, QMessageBox::Ok);
    // Where the window manager restacks late (fluxbox), the split window
    // that got the keyboard back covers the progress window for a moment.
    steps.Then(
        "the refusal is answered and the progress window is in front",
        [] { return ShownBox() == nullptr && Above(FormProgress, FormSplit); },
        [this] { ClickLater(FormProgress->ButtonCancel); });
    AnswerBox(steps, "Are you sure you want to cancel the operation?", FormProgress, QMessageBox::Yes);
    AnswerBox(steps, "Operation cancelled", FormSplit, QMessageBox::Ok);
    // Given up, the run is cancelled and every box it still shows is
    // answered, so that a failed step ends the test instead of holding it.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [] {
        if (QMessageBox* shown = ShownBox())
            shown->button(shown->defaultButton() ? shown->standardButton(shown->defaultButton()) : QMessageBox::Ok)
                ->click();
    });
    steps.Start([&answerer] {
        TolvaneEngine->Cancelled = true;
        TolvaneEngine->Paused = false;
        answerer.start(200);
    });
    Click(FormSplit->ButtonStart);  // returns when the run and its last box have ended
    answerer.stop();
    EXPECT_TRUE(WaitUntil([&] { return steps.Done(); }));
    EXPECT_FALSE(TolvaneEngine->Running());
}

// Qt's idea of where a shown box lies is the server's, also under a window
// manager that reports another place for it (icewm: lower by its title bar).
TEST_F(TBoxTest, QtKnowsWhereTheBoxIsOnTheScreen)
{
    FormMain->Show();
    WaitSettled(FormMain);
    Open(&TFormMain::Button1);
    WaitSettled(FormSplit);
    WithBox([] { Click(FormSplit->ButtonStart); }, [](QMessageBox* box) { ExpectKnownWhereItIs(box); });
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
                // The server's pixels, at Qt's scale.
                const int bar = qRound(X().FrameExtents(Id(box)).top() / box->devicePixelRatioF());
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
