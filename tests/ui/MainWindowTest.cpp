// Start-up, the main window, the error box and shut-down.

#include "engine/classTolvaneMain.h"
#include "tests/ui/support/FakeBrowser.h"
#include "tests/ui/support/FakeRun.h"
#include "tests/ui/support/WindowTest.h"
#include "ui/fabout.h"
#include "ui/fchecksum.h"
#include "ui/fcompare.h"
#include "ui/fjoin.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/fsplit.h"
#include "ui/startup.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Resources.h"
#include "ui/widgetset/Text.h"

#include <QApplication>
#include <QBuffer>
#include <QHelpEvent>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using testsupport::TFakeBrowser;
using testsupport::TFakeRun;
using testsupport::TOpener;
using testsupport::TProgramTest;

namespace {

// A window of the program's kind whose button raises, for the error box.
class TFormThrower : public TForm {
    Q_OBJECT

public:
    // Created from the form description in CreateThrower and bound by the name given in
    // DeclarePublished.
    TButton* ButtonFail = nullptr;
    // Tests change this between clicks. An empty message still gives an error box, with empty
    // text.
    std::string Message = "Disk Full";

    // The exception leaves a click handler, so the application's exception handling must catch it
    // rather than the test.
    void ButtonFailClick() { throw rtl::Exception(Message); }

protected:
    // Publishes the button and its handler under the names the form description uses, so loading
    // the form can bind the widget and the OnClick string.
    void DeclarePublished(TPublished& p) override
    {
        p.Component("ButtonFail", ButtonFail);
        p.Method("ButtonFailClick", &TFormThrower::ButtonFailClick);
    }
};

// Set by Application->CreateForm when CreateThrower runs.
TFormThrower* FormThrower = nullptr;

class TMainWindowTest : public TProgramTest {
protected:
    void CreateThrower()
    {
        // The description must be registered before CreateForm, which looks it up by class name
        // under RT_FORMDATA. It places one button whose OnClick names ButtonFailClick.
        RegisterResource(
            "TFormThrower", RT_FORMDATA,
            "<ui version=\"4.0\"><widget class=\"TFormThrower\" name=\"FormThrower\">"
            "<property name=\"geometry\"><rect><x>600</x><y>100</y><width>120</width><height>60</height></rect></property>"
            "<widget class=\"TButton\" name=\"ButtonFail\">"
            "<property name=\"geometry\"><rect><x>10</x><y>10</y><width>90</width><height>25</height></rect></property>"
            "<property name=\"OnClick\" stdset=\"0\"><string>ButtonFailClick</string></property>"
            "</widget></widget></ui>");
        Application->CreateForm(FormThrower);
        FormThrower->Show();
    }

    // The boxes shown with the caption "Error".
    std::vector<QString> ErrorTexts() const
    {
        // Every recorded box must be an error box with an Ok button alone. A box that is not fails
        // the EXPECTs, and its text is still collected.
        std::vector<QString> texts;
        for (const auto& shown : Dialogs.Boxes) {
            EXPECT_EQ(shown.Box.Caption, QString("Error"));
            EXPECT_EQ(shown.Box.Icon, TMsgIcon::Error);
            EXPECT_EQ(shown.Box.Buttons, TMsgButtons::Ok);
            texts.push_back(shown.Box.Text);
        }
        return texts;
    }
};

TEST_F(TMainWindowTest, StartUpRegistersTheDescriptionsThenTheIcon)
{
    // The seven form descriptions come first, the main window's last among them, and then the
    // icon. The comparison also checks the order.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"TFormProgress", "FORMDATA"}, {"TFormSplit", "FORMDATA"},   {"TFormJoin", "FORMDATA"},
        {"TFormChecksum", "FORMDATA"}, {"TFormCompare", "FORMDATA"}, {"TFormAbout", "FORMDATA"},
        {"TFormMain", "FORMDATA"},     {"MAINICON", "ICO"},
    };
    std::vector<std::pair<std::string, std::string>> registered;
    for (const TResourceEntry& e : ResourceList())
        registered.emplace_back(e.Name, e.Type);
    EXPECT_EQ(registered, expected);
}

TEST_F(TMainWindowTest, TheIconIsAFileOfTwoSixteenColourImages)
{
    const QByteArray* ico = FindResource("MAINICON", "ICO");
    ASSERT_NE(ico, nullptr);
    // The header is read by hand in little-endian order: u16 takes byte i as low and byte i + 1 as
    // high. Each directory entry is 16 bytes, and the first starts at offset 6, after the header.
    ASSERT_EQ(ico->size(), 1078);
    auto u8 = [&](int i) { return static_cast<std::uint8_t>(ico->at(i)); };
    auto u16 = [&](int i) { return u8(i) | (u8(i + 1) << 8); };
    EXPECT_EQ(u16(0), 0);  // reserved
    EXPECT_EQ(u16(2), 1);  // an icon
    ASSERT_EQ(u16(4), 2);  // two images
    const int sizes[] = {32, 16};
    for (int i = 0; i < 2; ++i) {
        const int entry = 6 + 16 * i;
        // The width and height bytes of each entry: 32 for the first image, 16 for the second.
        EXPECT_EQ(u8(entry), sizes[i]);
        EXPECT_EQ(u8(entry + 1), sizes[i]);
        EXPECT_EQ(u8(entry + 2), 16);  // colours
        EXPECT_EQ(u16(entry + 6), 4);  // bits per pixel
    }

    QBuffer buffer;
    buffer.setData(*ico);
    buffer.open(QIODevice::ReadOnly);
    // Qt's own ico reader must also find two images, and the application window icon must offer
    // both sizes.
    QImageReader reader(&buffer, "ico");
    EXPECT_EQ(reader.imageCount(), 2);
    const QList<QSize> available = QApplication::windowIcon().availableSizes();
    EXPECT_TRUE(available.contains(QSize(32, 32)));
    EXPECT_TRUE(available.contains(QSize(16, 16)));
}

TEST_F(TMainWindowTest, TheSevenWindowsAreCreatedHiddenInOrder)
{
    const std::vector<TForm*> expected = {FormMain,    FormSplit, FormJoin,    FormChecksum,
                                          FormCompare, FormAbout, FormProgress};
    // Right after start-up all seven forms exist in creation order and are hidden, and an
    // exception handler is installed.
    ASSERT_EQ(Application->FormCount(), 7);
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(expected[static_cast<std::size_t>(i)], nullptr);
        EXPECT_EQ(Application->Forms(i), expected[static_cast<std::size_t>(i)]) << i;
        EXPECT_FALSE(Application->Forms(i)->Visible()) << i;
    }
    EXPECT_EQ(Application->MainForm(), FormMain);
    EXPECT_NE(TolvaneEngine, nullptr);
    EXPECT_EQ(Application->Title, QString("Tolvane 3.1"));
    EXPECT_EQ(FormMain->Caption(), QString("Tolvane 3.1 - for Linux"));
    EXPECT_TRUE(static_cast<bool>(Application->OnException));
}

TEST_F(TMainWindowTest, TheMainWindowOpensAtItsPlaceWithItsSizeAndTheFocusOnSplit)
{
    // The callback runs from inside the event loop, after start-up showed the main window.
    // Terminate ends the loop so that RunEventLoop returns.
    At(0, [] {
        ProcessEvents();
        EXPECT_TRUE(FormMain->Visible());
        EXPECT_EQ(FormMain->Left(), 294);
        EXPECT_EQ(FormMain->Top(), 156);
        EXPECT_EQ(FormMain->ClientWidth(), 470);
        EXPECT_EQ(FormMain->ClientHeight(), 332);
        // Equal minimum and maximum sizes keep the main window from being resized.
        EXPECT_EQ(FormMain->minimumSize(), QSize(470, 332));
        EXPECT_EQ(FormMain->maximumSize(), QSize(470, 332));
        EXPECT_EQ(FormMain->LabelTitle->FontSize(), 65);
        EXPECT_EQ(FormMain->LabelTitleShadow->FontSize(), 65);
        EXPECT_EQ(QApplication::focusWidget(), FormMain->Button1);
        Application->Terminate();
    });
    RunEventLoop();
}

TEST_F(TMainWindowTest, TheSixButtonsAreATabOrderFromSplitToExit)
{
    FormMain->Show();
    ProcessEvents();
    const std::vector<QString> captions = {"&Split", "&Join", "C&ompare", "Chec&ksum", "&About", "E&xit"};
    const std::vector<TButton*> buttons = {FormMain->Button1, FormMain->Button2, FormMain->Button3,
                                           FormMain->Button4, FormMain->Button5, FormMain->Button6};
    // Each button must hold the focus in turn, and Tab moves it on. After the sixth button, Tab
    // returns to Split.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->Caption(), captions[i]);
        EXPECT_EQ(QApplication::focusWidget(), buttons[i]) << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), FormMain->Button1);
}

// The five buttons that open a window 90 pixels right of and 120 below the main window.
class TOpenerTest : public TMainWindowTest, public testing::WithParamInterface<TOpener> {
protected:
    // The parameter holds a pointer to a FormMain member, so the same tests run for each of the
    // five opener buttons.
    TButton* Button() const { return FormMain->*(GetParam().Button); }
    // Called each time rather than stored, so it gives the form pointer as it is while the test
    // runs.
    TForm* Window() const { return GetParam().Window(); }
};

TEST_P(TOpenerTest, OpensItsWindowBesideTheMainWindow)
{
    FormMain->Show();
    Click(Button());
    ProcessEvents();
    EXPECT_TRUE(Window()->Visible());
    // 294 and 156 are the main window's start position checked earlier, plus the offsets of 90 and
    // 120.
    EXPECT_EQ(Window()->Left(), 294 + 90);
    EXPECT_EQ(Window()->Top(), 156 + 120);
    EXPECT_EQ(QApplication::activeWindow(), Window());
}

TEST_P(TOpenerTest, FollowsTheMainWindowWhereverItWasMoved)
{
    FormMain->Show();
    FormMain->SetLeft(400);
    FormMain->SetTop(300);
    Click(Button());
    // 400 + 90 and 300 + 120.
    EXPECT_EQ(Window()->Left(), 490);
    EXPECT_EQ(Window()->Top(), 420);
}

TEST_P(TOpenerTest, AnOpenWindowIsMovedBackAndRaisedAndKeepsWhatItShows)
{
    FormMain->Show();
    Click(Button());
    TForm* const opened = Window();
    // The window is moved and resized by hand and the main window is raised, so the second click
    // has something to undo.
    opened->move(20, 30);
    opened->SetClientWidth(222);
    FormMain->BringToFront();
    ProcessEvents();
    ASSERT_EQ(QApplication::activeWindow(), FormMain);

    Click(Button());
    ProcessEvents();
    EXPECT_EQ(Window(), opened);
    // Back at 294 + 90 and 156 + 120, active again, and still the same form object.
    EXPECT_EQ(opened->Left(), 384);
    EXPECT_EQ(opened->Top(), 276);
    EXPECT_EQ(QApplication::activeWindow(), opened);
    // Not shown anew: the sizing of its showing did not run again.
    EXPECT_EQ(opened->ClientWidth(), 222);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TOpenerTest, testing::ValuesIn(testsupport::SecondaryWindowOpeners()),
                         testsupport::OpenerName);

TEST_F(TMainWindowTest, ExitEndsTheProgramWhileOtherWindowsAreOpen)
{
    At(0, [] {
        // Join and About open before Exit. Exit terminates the program and hides the main window,
        // but leaves the other two visible.
        Click(FormMain->Button2);
        Click(FormMain->Button5);
        Click(FormMain->Button6);
    });
    RunEventLoop();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(FormMain->Visible());
    EXPECT_TRUE(FormJoin->Visible());
    EXPECT_TRUE(FormAbout->Visible());
}

TEST_F(TMainWindowTest, ClosingTheMainWindowByItsTitleBarEndsTheProgramToo)
{
    At(0, [] {
        Click(FormMain->Button1);
        // Split is open first, to show that closing the main window ends the program while another
        // window is still shown.
        FormMain->close();  // what the title bar's close button does
    });
    RunEventLoop();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(FormSplit->Visible());
}

TEST_F(TMainWindowTest, AnExceptionInAHandlerShowsTheErrorBoxAndTheProgramGoesOn)
{
    FormMain->Show();
    CreateThrower();
    Click(FormThrower->ButtonFail);
    // The second click throws an empty message, which still gives an error box. Afterwards the
    // main window still opens Split.
    FormThrower->Message = "";
    Click(FormThrower->ButtonFail);
    EXPECT_EQ(ErrorTexts(), (std::vector<QString>{"Disk Full", ""}));

    Click(FormMain->Button1);
    EXPECT_TRUE(FormSplit->Visible());
}

TEST_F(TMainWindowTest, AnExceptionInAHandlerDuringAReportLeavesTheRunGoingOn)
{
    FormMain->Show();
    CreateThrower();
    TFakeRun run;
    // The fake run has eight blocks. At the report for block 3, a throwing click is scheduled in
    // the event loop that runs during the run.
    run.Blocks = 8;
    int doneWhenReported = -1;
    run.BeforeReport = [&](int i) {
        if (i == 3)
            At(0, [&] {
                Click(FormThrower->ButtonFail);
                // Done is read just after the thrown click was handled. The value 3 shows the
                // exception was handled mid-run, and the final 8 shows the run still finished.
                doneWhenReported = run.Done;
            });
    };
    run.ExecuteUnderProgress();
    EXPECT_EQ(doneWhenReported, 3);
    EXPECT_EQ(run.Done, 8);
    EXPECT_EQ(ErrorTexts(), std::vector<QString>{"Disk Full"});
}

TEST_F(TMainWindowTest, TheRealErrorBoxIsShownAndClosedWithOk)
{
    FormMain->Show();
    CreateThrower();
    // Removing the scripted dialogs makes the real QMessageBox appear. SetDialogs returns the
    // previous dialogs so they can be put back.
    TDialogs* scripted = SetDialogs(nullptr);
    bool seen = false;
    // The click below blocks in the box's own loop, so this polls every 10 ms until the modal box
    // is up, checks it, and presses Return to close it.
    std::function<void()> pressOk = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            At(10, pressOk);
            return;
        }
        seen = true;
        EXPECT_EQ(box->windowTitle(), QString("Error"));
        EXPECT_EQ(box->text(), QString("Disk Full"));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        QTest::keyClick(box, Qt::Key_Return);
    };
    At(10, pressOk);
    Click(FormThrower->ButtonFail);
    SetDialogs(scripted);
    EXPECT_TRUE(seen);
    // No modal widget is left, and the program still responds, since About opens.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Click(FormMain->Button5);
    EXPECT_TRUE(FormAbout->Visible());
}

TEST_F(TMainWindowTest, TheLogoAndTheLinksOpenTheirHomePages)
{
    // The fake browser records what the program asks it to open. The logo and the first link open
    // the same home page, and the second link opens the other.
    TFakeBrowser browser;
    FormMain->Show();
    Click(FormMain->ImageLogoQuillory);
    Click(FormMain->LabelQuilloryURL);
    Click(FormMain->LabelTolvaneURL);
    const std::vector<std::string> opened = browser.Opened(3);
    ASSERT_EQ(opened.size(), 3u);
    // The starts run in the background, so they may record in any order.
    EXPECT_EQ(std::count(opened.begin(), opened.end(), "https://www.quillory.example"), 2);
    EXPECT_EQ(std::count(opened.begin(), opened.end(), "https://www.tolvane.example"), 1);
    EXPECT_EQ(FormMain->LabelQuilloryURL->Caption(), QString("www.quillory.example"));
    EXPECT_EQ(FormMain->LabelTolvaneURL->Caption(), QString("www.tolvane.example"));
    // One probe per click while a browser is found, against ten for two clicks when none is, as
    // the next test shows.
    EXPECT_EQ(browser.Probes().size(), 3u);
}

TEST_F(TMainWindowTest, TheLogoAndTheLinksShowAHandAndTheirHints)
{
    FormMain->Show();
    ProcessEvents();
    // Sends a tooltip help event at the widget's centre and reads the tooltip shown. Tooltips are
    // hidden before and after, so one check cannot see another's text.
    auto hint = [](QWidget* w) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, w->rect().center(), w->mapToGlobal(w->rect().center()));
        QApplication::sendEvent(w, &help);
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return shown;
    };
    // The title carries the logo's hint, but does not show it.
    EXPECT_EQ(hint(FormMain->LabelTitle), QString());
    EXPECT_EQ(FormMain->LabelTitle->toolTip(), FormMain->ImageLogoQuillory->toolTip());
    EXPECT_EQ(hint(FormMain->LabelTolvaneURL), QString("Click on this link to go to the\nTolvane homepage"));
    // The hints of the logo and of its link are both two lines and name the site, but the exact
    // wording is not checked.
    for (QWidget* w : std::vector<QWidget*>{FormMain->ImageLogoQuillory, FormMain->LabelQuilloryURL}) {
        const QString text = w->toolTip();
        EXPECT_EQ(text.count('\n'), 1) << StdStr(text);
        EXPECT_TRUE(text.contains("quillory.example")) << StdStr(text);
    }
    EXPECT_TRUE(FormMain->Label1->Caption().contains("quillory.example"));
    // All three clickable widgets show a pointing hand, and the second link is drawn navy and
    // underlined like a link.
    for (QWidget* w :
         std::vector<QWidget*>{FormMain->ImageLogoQuillory, FormMain->LabelQuilloryURL, FormMain->LabelTolvaneURL})
        EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(FormMain->LabelTolvaneURL->FontColor(), QColor(0, 0, 128));
    EXPECT_TRUE(FormMain->LabelTolvaneURL->font().underline());
}

TEST_F(TMainWindowTest, WithoutABrowserAndOnTheTitleAClickDoesNothingVisible)
{
    // With false the fake browser finds no command, so the clicks only probe: nothing opens and no
    // box appears.
    TFakeBrowser browser(false);
    FormMain->Show();
    Click(FormMain->ImageLogoQuillory);
    Click(FormMain->LabelTolvaneURL);
    EXPECT_EQ(browser.Probes().size(), 10u);  // each click probes all five commands
    // The title carries the logo's hint, but a click on it makes no probe at all.
    Click(FormMain->LabelTitle);
    EXPECT_EQ(browser.Probes().size(), 10u);
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_TRUE(FormMain->Visible());
}

TEST_F(TMainWindowTest, ShutDownFreesTheEngineFirstThenTheWindows)
{
    bool engineGoneFirst = false;
    // Runs while FormMain is being destroyed and records whether the engine pointer had already
    // been cleared.
    QObject::connect(FormMain, &QObject::destroyed, [&] { engineGoneFirst = TolvaneEngine == nullptr; });
    ShutDown();
    EXPECT_TRUE(engineGoneFirst);
    // Shut-down also clears the global form pointers, the application pointer and the engine's
    // WaitForMessages hook.
    EXPECT_EQ(FormMain, nullptr);
    EXPECT_EQ(FormProgress, nullptr);
    EXPECT_EQ(Application, nullptr);
    EXPECT_FALSE(static_cast<bool>(TTolvane::WaitForMessages));
}

}  // namespace

#include "MainWindowTest.moc"
