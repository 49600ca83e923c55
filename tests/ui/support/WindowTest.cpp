/*
 * Implements the fixtures' shared mechanics. TUiTest owns a QObject that parents every At timer,
 * runs the event loop under a watchdog and sends real mouse clicks. TLayerTest brackets each test
 * with the widget set's start and end, and TProgramTest does the same with the whole program's.
 * The opener list drives parameterised tests over the secondary windows.
 */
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

#include <QTest>
#include <QTimer>

namespace testsupport {

void TUiTest::SetUp()
{
    FTimers = std::make_unique<QObject>();
}

void TUiTest::TearDown()
{
    FTimers.reset();
}

void TUiTest::At(int Ms, std::function<void()> Fn)
{
    // A single shot with a context object is discarded when that object is destroyed, so
    // TearDown's reset drops the pending timers.
    QTimer::singleShot(Ms, FTimers.get(), std::move(Fn));
}

void TUiTest::RunEventLoop(int TimeoutMs)
{
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        // Terminating makes Application->Run return, so a loop that never ends fails the test
        // instead of hanging it.
        Application->Terminate();
    });
    watchdog.start(TimeoutMs);
    Application->Run();
    EXPECT_FALSE(timedOut) << "the event loop did not end";
}

void TUiTest::ProcessEvents()
{
    Application->ProcessMessages();
}

void TUiTest::Click(QWidget* W)
{
    ASSERT_NE(W, nullptr);
    QTest::mouseClick(W, Qt::LeftButton, Qt::KeyboardModifiers(), W->rect().center());
}

void TLayerTest::SetUp()
{
    TUiTest::SetUp();
    Application_Initialize();
}

void TLayerTest::TearDown()
{
    // Pending timers are dropped first, so none can fire while the widget set is finalised.
    TUiTest::TearDown();
    Application_Finalize();
}

void TProgramTest::SetUp()
{
    TUiTest::SetUp();
    StartUp();
    // Tests act at a chosen report: every report handles events.
    FEventInterval = TFormProgress::EventInterval;
    // The saved interval is put back in TearDown, after ShutDown.
    TFormProgress::EventInterval = std::chrono::milliseconds(0);
}

void TProgramTest::TearDown()
{
    TUiTest::TearDown();
    ShutDown();
    TFormProgress::EventInterval = FEventInterval;
}

void PrintTo(const TOpener& o, std::ostream* os)
{
    *os << o.Name;
}

std::vector<TOpener> SecondaryWindowOpeners()
{
    return {TOpener{"Split", &TFormMain::Button1, [] { return static_cast<TForm*>(FormSplit); }},
            TOpener{"Join", &TFormMain::Button2, [] { return static_cast<TForm*>(FormJoin); }},
            TOpener{"Compare", &TFormMain::Button3, [] { return static_cast<TForm*>(FormCompare); }},
            TOpener{"Checksum", &TFormMain::Button4, [] { return static_cast<TForm*>(FormChecksum); }},
            TOpener{"About", &TFormMain::Button5, [] { return static_cast<TForm*>(FormAbout); }}};
}

std::string OpenerName(const ::testing::TestParamInfo<TOpener>& info)
{
    return info.param.Name;
}

}  // namespace testsupport
