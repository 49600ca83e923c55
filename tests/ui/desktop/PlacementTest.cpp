// Where the main window's buttons put the secondary windows on a real X
// server: 90 pixels right of and 120 below the main window, at every showing.

#include "tests/ui/desktop/DesktopTest.h"

#include "ui/fabout.h"
#include "ui/fchecksum.h"
#include "ui/fcompare.h"
#include "ui/fjoin.h"
#include "ui/fmain.h"
#include "ui/fsplit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::TDesktopTest;
using testsupport::TOpener;

class TPlacementTest : public TDesktopTest, public testing::WithParamInterface<TOpener> {
protected:
    TForm* Window() const { return GetParam().Window(); }

    void SetUp() override
    {
        TDesktopTest::SetUp();
        FormMain->Show();
        WaitSettled(FormMain);
    }

    // Opens the window with its button in the main window and waits until
    // it has come to rest.
    void Open()
    {
        Click(FormMain->*(GetParam().Button));
        WaitSettled(Window());
    }

    void CloseWindow()
    {
        Window()->Close();
        EXPECT_TRUE(WaitUntil([&] { return !X().Viewable(Id(Window())); })) << "the window did not close";
    }

    // The window's client area against the main window's, as the server shows them.
    QPoint Offset() const { return ClientOrigin(Window()) - ClientOrigin(FormMain); }

    // The window lies at +90, +120 on the screen, and reading Left and Top
    // tells the same.
    void ExpectBesideTheMainWindow(const char* Showing)
    {
        EXPECT_EQ(Offset(), QPoint(90, 120)) << Showing;
        EXPECT_EQ(QPoint(Window()->Left(), Window()->Top()) - QPoint(FormMain->Left(), FormMain->Top()),
                  QPoint(90, 120))
            << Showing;
        // Left and Top mean the same point of both windows.
        EXPECT_EQ(ClientOrigin(Window()) - QPoint(Window()->Left(), Window()->Top()),
                  ClientOrigin(FormMain) - QPoint(FormMain->Left(), FormMain->Top()))
            << Showing;
    }
};

TEST_P(TPlacementTest, EveryShowingLandsBesideTheMainWindow)
{
    Open();
    Screenshot(QString("placement-%1-first").arg(GetParam().Name));
    ExpectBesideTheMainWindow("first showing");

    CloseWindow();
    Open();
    ExpectBesideTheMainWindow("second showing");

    CloseWindow();
    MoveFromOutside(FormMain, QPoint(130, 70));
    Open();
    ExpectBesideTheMainWindow("showing after the main window was moved");

    // Still open: the button moves it back beside the main window.
    MoveFromOutside(FormMain, QPoint(-60, 90));
    Open();
    Screenshot(QString("placement-%1-moved").arg(GetParam().Name));
    ExpectBesideTheMainWindow("open window after the main window was moved");
}

TEST_P(TPlacementTest, TheFirstShowingAfterTheMainWindowWasMovedLandsBesideIt)
{
    MoveFromOutside(FormMain, QPoint(170, -40));
    Open();
    ExpectBesideTheMainWindow("first showing");
}

TEST_P(TPlacementTest, TheMainWindowMovedByTheProgramTakesItsWindowsAlong)
{
    FormMain->SetLeft(FormMain->Left() + 40);
    FormMain->SetTop(FormMain->Top() + 30);
    WaitSettled(FormMain);
    Open();
    ExpectBesideTheMainWindow("first showing");
}

INSTANTIATE_TEST_SUITE_P(Buttons, TPlacementTest, testing::ValuesIn(testsupport::SecondaryWindowOpeners()),
                         testsupport::OpenerName);

}  // namespace
