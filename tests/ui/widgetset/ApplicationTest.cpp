// The application object: the windows it frees, pending events, message boxes.

#include "tests/ui/support/WindowTest.h"
#include "tests/ui/widgetset/ProbeWindows.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testsupport::TLayerTest;
using testsupport::RegisterOther;
using testsupport::RegisterProbe;

namespace {

TEST_F(TLayerTest, TheApplicationFreesItsWindowsAndClearsTheirVariables)
{
    RegisterProbe();
    RegisterOther();
    Application->CreateForm(FormOther);
    Application->CreateForm(FormProbe);
    EXPECT_EQ(Application->FormCount(), 2);
    Application_Finalize();
    EXPECT_EQ(FormProbe, nullptr);
    EXPECT_EQ(FormOther, nullptr);
    Application_Initialize();
}

TEST_F(TLayerTest, ProcessMessagesHandlesWhatIsPending)
{
    bool ran = false;
    At(0, [&] { ran = true; });
    Application->ProcessMessages();
    EXPECT_TRUE(ran);
}

// Bounded far beyond any test's need: a wait that does not end when the
// event comes fails instead of hanging.
TEST_F(TLayerTest, WaitForMessagesReturnsOnceAnEventThatCameWasHandled)
{
    bool ran = false;
    At(5, [&] { ran = true; });
    Application->WaitForMessages(120000);
    // The first pass may handle other events; the timer's comes within a few.
    for (int pass = 0; !ran && pass < 50; ++pass)
        Application->WaitForMessages(120000);
    EXPECT_TRUE(ran);
}

TEST_F(TLayerTest, TheMessageBoxFlagsChooseIconAndButtons)
{
    Dialogs.AnswerBox(mrNo);
    EXPECT_EQ(Application->MessageBox("Sure?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(Application->MessageBox("Disk Full", "Error", MB_ICONERROR | MB_OK), IDOK);
    ASSERT_EQ(Dialogs.Boxes.size(), 2u);
    EXPECT_EQ(Dialogs.Boxes[0].Box.Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(Dialogs.Boxes[0].Box.Icon, TMsgIcon::Question);
    EXPECT_EQ(Dialogs.Boxes[1].Box.Buttons, TMsgButtons::Ok);
    EXPECT_EQ(Dialogs.Boxes[1].Box.Icon, TMsgIcon::Error);
    EXPECT_EQ(Dialogs.Boxes[1].Box.Caption, QString("Error"));
}

}  // namespace
