#pragma once
// A run that reports as the operations do: before each block the fraction
// done, through the engine's progress event; it stops after the block in
// which a cancel was confirmed. Hooks let a test act at a given report.

#include <functional>

namespace testsupport {

struct TFakeRun {
    int Blocks = 8;
    int Done = 0;  // blocks processed
    // Runs before the report of block I (0 for the first).
    std::function<void(int I)> BeforeReport;

    void Execute();
    // As an operation window does: shows the progress window with Status
    // and 0, runs, and closes the progress window also when the run raises.
    void ExecuteUnderProgress(const char* Status = "");
};

}  // namespace testsupport
