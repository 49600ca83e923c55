// What the split, join, checksum, compare and about windows share, and the
// about window itself.

#include "tests/ui/support/FakeBrowser.h"
#include "tests/ui/support/WindowTest.h"
#include "ui/fabout.h"
#include "ui/fchecksum.h"
#include "ui/fcompare.h"
#include "ui/fjoin.h"
#include "ui/fmain.h"
#include "ui/fsplit.h"
#include "ui/widgetset/Application.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using testsupport::TFakeBrowser;
using testsupport::TProgramTest;

namespace {

// Checks the five windows opened from the main window's buttons (split, join, checksum, compare
// and about), and then the about window alone. Each TSecondary row gives a getter for the window's
// global form, the main-window button member that opens it and the sizes, fonts and title expected
// of it. Open shows the main window, clicks that button and processes events, so visibility and
// activation have settled before a test asserts. The about-window tests install a TFakeBrowser and
// check which addresses it was asked to open and how often it probed.
struct TSecondary {
    const char* Name;
    // The form is read through a function at call time, so each test sees the global the fixture
    // has set by then rather than a value captured when the parameter list was built.
    TSecondaryForm* (*Window)();
    // A member pointer of TFormMain, applied with ->* to whichever FormMain the running test has.
    TButton* TFormMain::*Opener;
    // Also compared with maximumSize, so the shown window cannot grow past it.
    QSize Client;  // after showing
    int TitlePoints;
    QString Title;
    // The test compares title position minus shadow position: with (4, 2), the title sits 4 pixels
    // right of and 2 below its shadow.
    QPoint ShadowOffset;                                  // of the shadow from the title, left and up
    // Each name is looked up with findChild, and a missing label fails the test.
    std::vector<std::pair<const char*, int>> OtherFonts;  // further labels sized when shown
};

// gtest finds this by argument lookup and prints a parameter by its name instead of its raw bytes.
void PrintTo(const TSecondary& s, std::ostream* os)
{
    *os << s.Name;
}

class TSecondaryTest : public TProgramTest, public testing::WithParamInterface<TSecondary> {
protected:
    TSecondaryForm* Window() const { return GetParam().Window(); }
    void Open()
    {
        FormMain->Show();
        Click(FormMain->*(GetParam().Opener));
        ProcessEvents();
    }
};

TEST_P(TSecondaryTest, ShowingSizesTheClientAreaAndTheTitles)
{
    // Proves the size comes from showing: if the unshown width already matched, the check after
    // Open would prove nothing.
    ASSERT_NE(Window()->ClientWidth(), GetParam().Client.width());
    Open();
    EXPECT_EQ(Window()->ClientWidth(), GetParam().Client.width());
    EXPECT_EQ(Window()->ClientHeight(), GetParam().Client.height());
    EXPECT_EQ(Window()->LabelTitle->FontSize(), GetParam().TitlePoints);
    EXPECT_EQ(Window()->LabelTitleShadow->FontSize(), GetParam().TitlePoints);
    for (const auto& [name, points] : GetParam().OtherFonts) {
        auto* label = Window()->findChild<TLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->FontSize(), points) << name;
    }
    EXPECT_TRUE(Window()->DialogFrame());
    EXPECT_EQ(Window()->maximumSize(), GetParam().Client);
}

TEST_P(TSecondaryTest, EveryShowingGivesTheSameSize)
{
    Open();
    // The width is changed before closing so that the next showing must set it again rather than
    // keep 100.
    Window()->SetClientWidth(100);
    Window()->Close();
    Open();
    EXPECT_EQ(Window()->ClientWidth(), GetParam().Client.width());
    EXPECT_EQ(Window()->ClientHeight(), GetParam().Client.height());
}

// No Open: captions, colours and positions already hold from creation.
TEST_P(TSecondaryTest, TheTitleIsABlueLabelOverAYellowShadow)
{
    TLabel* title = Window()->LabelTitle;
    TLabel* shadow = Window()->LabelTitleShadow;
    EXPECT_EQ(title->Caption(), GetParam().Title);
    EXPECT_EQ(shadow->Caption(), GetParam().Title);
    EXPECT_EQ(title->FontColor(), QColor(0, 0, 255));
    EXPECT_EQ(shadow->FontColor(), QColor(255, 255, 0));
    EXPECT_EQ(title->pos() - shadow->pos(), GetParam().ShadowOffset);
    EXPECT_TRUE(title->font().bold());
    EXPECT_TRUE(title->font().italic());
    EXPECT_EQ(title->font().family(), QString("Times New Roman"));
    // The title is drawn after, so over, its shadow.
    const QObjectList& children = Window()->children();
    EXPECT_LT(children.indexOf(shadow), children.indexOf(title));
}

TEST_P(TSecondaryTest, TheCloseButtonHidesTheWindowAndRaisesTheMainWindow)
{
    Open();
    // Asserted so that the later check of the active window shows a real change back to FormMain.
    ASSERT_EQ(QApplication::activeWindow(), Window());
    // Kept to show that closing hides the same form rather than destroying or replacing it.
    TSecondaryForm* const before = Window();
    Click(Window()->ButtonClose);
    ProcessEvents();
    EXPECT_FALSE(Window()->Visible());
    EXPECT_EQ(Window(), before);
    EXPECT_EQ(QApplication::activeWindow(), FormMain);
    // Closing a secondary window must not end the application.
    EXPECT_FALSE(Application->Terminated());
}

TEST_P(TSecondaryTest, TheTitleBarsCloseButtonDoesTheSame)
{
    Open();
    // QWidget::close takes the path of the title bar's close button, bypassing ButtonClose.
    Window()->close();
    ProcessEvents();
    EXPECT_FALSE(Window()->Visible());
    EXPECT_EQ(QApplication::activeWindow(), FormMain);
    EXPECT_FALSE(Application->Terminated());
}

// The last argument names each instance after its row, so a failure reads as Split, Join and so
// on.
INSTANTIATE_TEST_SUITE_P(Windows, TSecondaryTest,
                         testing::Values(TSecondary{"Split",
                                                    [] { return static_cast<TSecondaryForm*>(FormSplit); },
                                                    &TFormMain::Button1,
                                                    QSize(526, 318),
                                                    40,
                                                    "File Split",
                                                    QPoint(3, 2),
                                                    {{"LabelExplanation", 10}}},
                                         TSecondary{"Join",
                                                    [] { return static_cast<TSecondaryForm*>(FormJoin); },
                                                    &TFormMain::Button2,
                                                    QSize(529, 318),
                                                    40,
                                                    "File Join",
                                                    QPoint(3, 2),
                                                    {{"LabelExplanation", 10}}},
                                         TSecondary{"Checksum",
                                                    [] { return static_cast<TSecondaryForm*>(FormChecksum); },
                                                    &TFormMain::Button4,
                                                    QSize(537, 238),
                                                    32,
                                                    "File checksum",
                                                    QPoint(3, 2),
                                                    {}},
                                         TSecondary{"Compare",
                                                    [] { return static_cast<TSecondaryForm*>(FormCompare); },
                                                    &TFormMain::Button3,
                                                    QSize(534, 250),
                                                    32,
                                                    "File compare",
                                                    QPoint(4, 2),
                                                    {}},
                                         TSecondary{"About",
                                                    [] { return static_cast<TSecondaryForm*>(FormAbout); },
                                                    &TFormMain::Button5,
                                                    QSize(449, 320),
                                                    65,
                                                    "Tolvane",
                                                    QPoint(4, 2),
                                                    {}}),
                         [](const auto& info) { return std::string(info.param.Name); });

class TSecondaryWindowsTest : public TProgramTest {};

TEST_F(TSecondaryWindowsTest, AClosedWindowShownAgainKeepsWhatItShowed)
{
    FormMain->Show();
    Click(FormMain->Button1);
    FormSplit->EditInputFile->SetText("/tmp/big.iso");
    FormSplit->EditSplitFileSize->SetText("7");
    // Index 0 is chosen because the default is 1, so finding 0 after reopening shows the choice
    // was kept.
    FormSplit->ComboUnits->SetItemIndex(0);
    Click(FormSplit->ButtonClose);
    Click(FormMain->Button1);
    EXPECT_TRUE(FormSplit->Visible());
    EXPECT_EQ(FormSplit->EditInputFile->Text(), QString("/tmp/big.iso"));
    EXPECT_EQ(FormSplit->EditSplitFileSize->Text(), QString("7"));
    EXPECT_EQ(FormSplit->ComboUnits->ItemIndex(), 0);
}

// Nothing is shown, so these are the values from construction; index 1 is the Megabytes item.
TEST_F(TSecondaryWindowsTest, TheSplitWindowStartsWithTwoMegabytes)
{
    EXPECT_EQ(FormSplit->EditSplitFileSize->Text(), QString("2"));
    EXPECT_EQ(FormSplit->ComboUnits->ItemIndex(), 1);
    EXPECT_EQ(FormSplit->ComboUnits->Text(), QString("Megabytes"));
    EXPECT_TRUE(FormSplit->EditInputFile->isReadOnly());
    EXPECT_FALSE(FormSplit->EditSplitFileSize->isReadOnly());
    // The join window's filter is in the description|pattern form.
    EXPECT_EQ(FormJoin->OpenDialog->Filter(), QString("001 Split files|*.001"));
}

// ---- The about window ----

TEST_F(TSecondaryWindowsTest, TheAboutWindowReadsVersion31FromItsCreation)
{
    // Never shown, yet its labels and caption are already filled in.
    EXPECT_FALSE(FormAbout->Visible());
    EXPECT_EQ(FormAbout->LabelVersion->Caption(), QString("Version 3.1"));
    EXPECT_EQ(FormAbout->Caption(), QString("About"));
    EXPECT_EQ(FormAbout->ActiveControl(), FormAbout->ButtonClose);
    EXPECT_EQ(FormAbout->Label9->Caption(), QString("Tolvane homepage:"));
    EXPECT_EQ(FormAbout->LabelTolvaneURL->Caption(), QString("www.tolvane.example"));
    EXPECT_EQ(FormAbout->LabelQuilloryURL->Caption(), QString("www.quillory.example"));
}

TEST_F(TSecondaryWindowsTest, TheAboutWindowsLogoAndLinksOpenTheHomePagesAfresh)
{
    // Each click on the logo or a link must ask the browser again, so repeated clicks on the same
    // link add duplicate entries.
    TFakeBrowser browser;
    FormMain->Show();
    Click(FormMain->Button5);
    Click(FormAbout->ImageLogoQuillory);
    EXPECT_EQ(browser.Opened(1), std::vector<std::string>{"https://www.quillory.example"});
    Click(FormAbout->LabelQuilloryURL);
    EXPECT_EQ(browser.Opened(2),
              (std::vector<std::string>{"https://www.quillory.example", "https://www.quillory.example"}));
    Click(FormAbout->LabelTolvaneURL);
    EXPECT_EQ(browser.Opened(3).back(), "https://www.tolvane.example");
    // Three clicks with a browser present give three probes.
    EXPECT_EQ(browser.Probes().size(), 3u);
}

TEST_F(TSecondaryWindowsTest, TheAboutWindowsOtherLabelsDoNothing)
{
    TFakeBrowser browser;
    FormMain->Show();
    Click(FormMain->Button5);
    for (TLabel* label : {FormAbout->LabelCreatedBy, FormAbout->Label6, FormAbout->Label9, FormAbout->LabelVersion,
                          FormAbout->LabelTitle})
        Click(label);
    // The remaining labels neither probe the browser nor show a message box.
    EXPECT_TRUE(browser.Probes().empty());
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(TSecondaryWindowsTest, WithoutABrowserTheAboutWindowsLinksShowNothing)
{
    // false makes the fake report no browser: one click then probes five times, shows no box and
    // leaves the window open.
    TFakeBrowser browser(false);
    FormMain->Show();
    Click(FormMain->Button5);
    Click(FormAbout->LabelTolvaneURL);
    EXPECT_EQ(browser.Probes().size(), 5u);
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_TRUE(FormAbout->Visible());
}

}  // namespace
