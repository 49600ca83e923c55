#pragma once
// Fixtures for driving windows on the offscreen platform.
//
// TLayerTest: the widget set alone (application object, resource list),
// for windows that a test describes itself. TProgramTest: the program's
// whole start-up before each test and its shut-down after it. Both install
// scripted dialogs.

#include "tests/ui/support/ScriptedDialogs.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class TButton;
class TForm;
class TFormMain;

// Texts in the failure messages of the windows' tests read as texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace testsupport {

class TUiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs Fn after Ms milliseconds, in whatever loop handles events then
    // (the event loop, a progress report, the pause loop). Timers still
    // pending when the test ends are dropped.
    void At(int Ms, std::function<void()> Fn);
    // Runs the application's event loop until it ends; after TimeoutMs the
    // test fails and the loop is ended.
    void RunEventLoop(int TimeoutMs = 120000);
    // Handles the pending events.
    static void ProcessEvents();
    // A click of the left mouse button in the middle of W, as the user does it.
    static void Click(QWidget* W);

    TScriptedDialogs Dialogs;

private:
    std::unique_ptr<QObject> FTimers;
};

class TLayerTest : public TUiTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

class TProgramTest : public TUiTest {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::chrono::milliseconds FEventInterval{};
};

// A button of the main window and the secondary window it opens.
struct TOpener {
    const char* Name;
    TButton* TFormMain::*Button;
    TForm* (*Window)();
};
void PrintTo(const TOpener& o, std::ostream* os);
// The five buttons that open a secondary window, in the main window's order.
std::vector<TOpener> SecondaryWindowOpeners();
// The opener's name as a test's name.
std::string OpenerName(const ::testing::TestParamInfo<TOpener>& info);

}  // namespace testsupport
