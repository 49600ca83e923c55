#pragma once
// A fixture for the operation windows (split, join, checksum, compare): the
// whole program, a temporary folder for real files, and ways to act during a
// run (cancel, pause) and to read what the run showed.

#include "tests/support/TestFiles.h"
#include "tests/ui/support/WindowTest.h"
#include "ui/fmain.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

class TOperationWindowTest : public TProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the main window and opens a window with one of its buttons.
    void Open(TButton* TFormMain::*Opener);
    // Runs Fn at the first progress report in which an operation is running.
    void WhenRunning(std::function<void()> Fn);
    // Confirms Cancel in the progress window at the first report of the run.
    void CancelWhenRunning();
    // Pauses at the first report of the run, runs WhilePaused inside the
    // pause, then resumes.
    void PauseWhenRunning(std::function<void()> WhilePaused);

    // The boxes shown so far: a plain box with the application's title as its
    // text, an error box as "Error: " and its text, any other as its caption,
    // ": " and its text.
    std::vector<QString> Boxes() const;
    // How often the progress window became visible.
    int ProgressShows() const;
    // After every run: the progress window closed, Window in front again and
    // no run active.
    static void ExpectRunClosed(QWidget* Window);

    // A control of the description: its geometry (only the position for a
    // label, which sizes itself), its caption or text, and for an edit
    // whether it is read-only.
    struct TControl {
        const char* Name;
        QRect Geometry;
        QString Caption;
        bool ReadOnly = false;
    };
    static void ExpectControls(QWidget* Window, const std::vector<TControl>& Controls);
    // The names of the controls that Tab visits from the focused one, the
    // focused one first; Count names in all.
    static std::vector<std::string> TabChain(int Count);

    testsupport::TTempDir Dir;

private:
    std::unique_ptr<QObject> FShowCounter;
};

}  // namespace testsupport
