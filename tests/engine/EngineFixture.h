#pragma once
// Creates the global engine for a test and records its progress reports.

#include "engine/classTolvaneMain.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class TEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        classTolvaneMain_Initialize();
        TolvaneEngine->OnProgress = [this](const std::string& status, long double fraction) {
            Statuses.push_back(status);
            Reports.push_back(fraction);
            if (OnReport)
                OnReport(static_cast<int>(Reports.size()));
        };
    }
    void TearDown() override { classTolvaneMain_Finalize(); }

    // Cancels the run during its N-th report (1 for the first).
    void CancelAtReport(int n)
    {
        OnReport = [n](int count) {
            if (count == n)
                TolvaneEngine->Cancelled = true;
        };
    }

    testsupport::TTempDir Dir;
    std::vector<long double> Reports;
    std::vector<std::string> Statuses;
    std::function<void(int)> OnReport;  // called with the count of reports so far
};

}  // namespace testsupport
