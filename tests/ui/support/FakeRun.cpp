/*
 * Simulates an operation run. Execute reports progress through the engine once per block and stops
 * after a block during which a cancel was set. ExecuteUnderProgress wraps it in the progress
 * window.
 */
#include "tests/ui/support/FakeRun.h"

#include "engine/classTolvaneMain.h"
#include "ui/fprogress.h"

namespace testsupport {

void TFakeRun::Execute()
{
    TTolvane::TRunGuard guard(*TolvaneEngine);
    TolvaneEngine->Cancelled = false;
    for (int i = 0; i < Blocks; ++i) {
        if (BeforeReport)
            BeforeReport(i);
        // Block 3 of 8 reports 3/8 = 0.375.
        TolvaneEngine->DoProgress("", static_cast<long double>(i) / static_cast<long double>(Blocks));
        ++Done;
        if (TolvaneEngine->Cancelled)
            break;
    }
}

void TFakeRun::ExecuteUnderProgress(const char* Status)
{
    FormProgress->ShowProgress(Status, 0);
    try {
        Execute();
    } catch (...) {
        FormProgress->CloseProgress();
        throw;
    }
    FormProgress->CloseProgress();
}

}  // namespace testsupport
