// Boxes: the plain messages and confirmations, and the real boxes of Qt.

#include "tests/ui/support/WindowTest.h"
#include "tests/ui/widgetset/ProbeWindows.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Controls.h"
#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Forms.h"
#include "ui/widgetset/Text.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using testsupport::TLayerTest;

namespace {

// The scripted Dialogs record each box instead of showing it, and AnswerBox sets the answer the
// next box gives, so MessageDlg returns mrYes here without any user.
TEST_F(TLayerTest, PlainMessagesAndConfirmations)
{
    Application->Title = "Tolvane 3.1";
    // ShowMessage asks for no answer, takes the Title set just above as its caption, and is
    // recorded first.
    ShowMessage("Splitting completed");
    Dialogs.AnswerBox(mrYes);
    EXPECT_EQ(MessageDlg("Go on?", mtConfirmation, TMsgButtons::YesNo), mrYes);
    ASSERT_EQ(Dialogs.Boxes.size(), 2u);
    EXPECT_EQ(Dialogs.Boxes[0].Box.Text, QString("Splitting completed"));
    EXPECT_EQ(Dialogs.Boxes[0].Box.Caption, QString("Tolvane 3.1"));
    EXPECT_EQ(Dialogs.Boxes[0].Box.Icon, TMsgIcon::None);
    EXPECT_EQ(Dialogs.Boxes[0].Box.Buttons, TMsgButtons::Ok);
    // A confirmation gets the question icon and the fixed caption "Confirmation" instead of the
    // application title.
    EXPECT_EQ(Dialogs.Boxes[1].Box.Icon, TMsgIcon::Question);
    EXPECT_EQ(Dialogs.Boxes[1].Box.Caption, QString("Confirmation"));
}

TEST_F(TLayerTest, OnceTheProgramIsEndingNoBoxOrDialogIsShown)
{
    testsupport::RegisterProbe();
    Application->CreateForm(FormProbe);
    // Each start value is the opposite of the expected result, so the checks below prove that the
    // calls overwrote them.
    TModalResult confirmed = mrYes;
    int boxResult = IDOK;
    bool fileChosen = true;
    std::string reported;
    Application->OnException = [&](QObject*, const std::exception& E) { reported = E.what(); };
    // The body runs inside the event loop that RunEventLoop starts. Terminate comes first, so
    // every call after it meets a program that is ending.
    At(0, [&] {
        Application->Terminate();
        ShowMessage("Splitting completed");
        confirmed = MessageDlg("Go on?", mtConfirmation, TMsgButtons::YesNo);
        boxResult = Application->MessageBox("Disk Full", "Error", MB_ICONERROR | MB_OK);
        auto* dialog = new TOpenDialog(FormProbe);
        fileChosen = dialog->Execute();
        // With no box allowed, the report of the exception is expected on stderr instead.
        // Capturing has to begin before RunGuarded throws.
        testing::internal::CaptureStderr();
        RunGuarded(nullptr, [] { throw rtl::Exception("late failure"); });
        EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("late failure"));
    });
    RunEventLoop();
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_TRUE(Dialogs.FileDialogs.empty());
    // Each refused box or dialog gives its negative answer: mrCancel, IDCANCEL, or false for the
    // file dialog.
    EXPECT_EQ(confirmed, mrCancel);
    EXPECT_EQ(boxResult, IDCANCEL);
    EXPECT_FALSE(fileChosen);
    EXPECT_TRUE(reported.empty());  // no box could show it
}

// The real boxes of Qt, driven as the user does.
class TRealBoxTest : public TLayerTest {
protected:
    // Passing nullptr removes the scripted dialogs so that a real QMessageBox is built. The
    // scripted ones that SetDialogs hands back are kept in FScripted.
    void SetUp() override
    {
        TLayerTest::SetUp();
        FScripted = SetDialogs(nullptr);
    }
    void TearDown() override
    {
        // The scripted dialogs are restored before the base teardown, so later tests get them
        // again.
        SetDialogs(FScripted);
        TLayerTest::TearDown();
    }
    // Waits for the real box, lets Check look at it, then presses Button.
    void PressWhenShown(QMessageBox::StandardButton Button, std::function<void(QMessageBox*)> Check)
    {
        // The box is modal, so the test is blocked inside the call that shows it. The check runs
        // from a 10 ms timer in the box's own loop and schedules itself again until a modal
        // QMessageBox is active.
        At(10, [this, Button, Check] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                PressWhenShown(Button, Check);
                return;
            }
            Check(box);
            // Clicking the standard button closes the box, and the blocked call returns that
            // button's result.
            box->button(Button)->click();
        });
    }

private:
    TDialogs* FScripted = nullptr;
};

TEST_F(TRealBoxTest, AnErrorBoxShowsTextCaptionIconAndOneOk)
{
    bool seen = false;
    PressWhenShown(QMessageBox::Ok, [&](QMessageBox* box) {
        seen = true;
        EXPECT_EQ(box->text(), QString("Disk Full"));
        EXPECT_EQ(box->windowTitle(), QString("Error"));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    });
    // MB_ICONERROR | MB_OK must map to the Critical icon with Ok as its only button, and pressing
    // Ok must come back as IDOK.
    EXPECT_EQ(Application->MessageBox("Disk Full", "Error", MB_ICONERROR | MB_OK), IDOK);
    EXPECT_TRUE(seen);
    // After the call returns, no modal box is left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TRealBoxTest, AConfirmationOffersYesAndNo)
{
    bool seen = false;
    PressWhenShown(QMessageBox::No, [&](QMessageBox* box) {
        seen = true;
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box->icon(), QMessageBox::Question);
    });
    EXPECT_EQ(MessageDlg("Go on?", mtConfirmation, TMsgButtons::YesNo), mrNo);
    EXPECT_TRUE(seen);
}

// A box shown from a handler run through RunGuarded belongs to the window of that handler's
// control and is centred on it. Outside a handler, with no main window created here, it has no
// parent.
TEST_F(TRealBoxTest, ABoxBelongsToTheWindowWhoseHandlerShowsIt)
{
    QWidget window;
    window.setGeometry(300, 200, 500, 400);
    window.show();
    QPushButton button(&window);
    // The check captures parent by reference, so resetting it below changes what the second box is
    // expected to have.
    QWidget* parent = &window;  // none expected outside a handler, with no main window
    bool seen = false;
    auto check = [&](QMessageBox* box) {
        seen = true;
        EXPECT_EQ(box->parentWidget(), parent);
        if (parent) {
            EXPECT_EQ(box->geometry().center(), window.geometry().center());
        }
    };
    PressWhenShown(QMessageBox::Ok, check);
    RunGuarded(&button, [] { ShowMessage("Done"); });
    EXPECT_TRUE(seen);

    seen = false;
    parent = nullptr;
    PressWhenShown(QMessageBox::Ok, check);
    ShowMessage("Done");
    EXPECT_TRUE(seen);
}

TEST_F(TRealBoxTest, ABoxIsWideEnoughForItsCaptionBesideTheTitleBarsButtons)
{
    bool seen = false;
    PressWhenShown(QMessageBox::Ok, [&](QMessageBox* box) {
        seen = true;
        QFont bold = box->font();
        bold.setBold(true);
        const QFontMetrics title(bold);
        // Bold text stands in for the title bar's caption, and four line heights give room for its
        // buttons. For example, an 80-pixel caption at height 16 needs a width of at least 144.
        EXPECT_GE(box->width(), title.horizontalAdvance("Tolvane 3.1") + 4 * title.height());
    });
    Application->MessageBox("Ok", "Tolvane 3.1", MB_OK);
    EXPECT_TRUE(seen);
}

TEST_F(TRealBoxTest, ALongUnbrokenNameWrapsInsideTheBox)
{
    // The 300 'n' characters give the label no point to break at, so it has to break inside the
    // name.
    const QString text = "File name is longer than 255 bytes: /data/" + QString(300, 'n');
    bool seen = false;
    PressWhenShown(QMessageBox::Ok, [&](QMessageBox* box) {
        seen = true;
        EXPECT_EQ(box->text(), text);
        EXPECT_LE(box->width(), 600);
        // The box shows its text in the layer's TLabel, so findChild must find one.
        auto* shown = box->findChild<TLabel*>();
        ASSERT_NE(shown, nullptr);
        // The label's rectangle, mapped into box coordinates, must lie wholly inside the box.
        EXPECT_TRUE(box->rect().contains(QRect(shown->mapTo(box, QPoint(0, 0)), shown->size())));
        const QStringList lines = shown->Lines();
        EXPECT_GT(lines.size(), 3);
        QString again;
        for (const QString& line : lines) {
            // Each line fits the label's contents width. The line is printed when it does not.
            EXPECT_LE(shown->fontMetrics().horizontalAdvance(line), shown->contentsRect().width()) << StdStr(line);
            again += line;
        }
        // Nothing left out: the lines hold every character but the blank broken at.
        EXPECT_EQ(again, QString(text).replace("bytes: ", "bytes:"));
        // The height must cover every line at full line spacing, so no line is clipped.
        EXPECT_GE(shown->height(), static_cast<int>(lines.size()) * shown->fontMetrics().lineSpacing());
    });
    Application->MessageBox(text, "Error", MB_ICONERROR | MB_OK);
    EXPECT_TRUE(seen);
}

}  // namespace
