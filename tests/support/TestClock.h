#pragma once
// Time in tests: a clock that a test moves itself, through the rtl::TClock
// seam, and a generous wait for what another process does.

#include "rtl/SysUtils.h"

#include <chrono>
#include <functional>
#include <vector>

namespace testsupport {

// Installed for its lifetime. Its time stands still until the test moves it
// on, so that what depends on time passing is the same on any machine. A
// sleep returns at once: it is recorded and moves the time on by its length.
class TTestClock : public rtl::TClock {
public:
    TTestClock();
    ~TTestClock() override;
    TTestClock(const TTestClock&) = delete;
    TTestClock& operator=(const TTestClock&) = delete;

    std::chrono::steady_clock::time_point Now() override { return FNow; }
    void Sleep(unsigned milliseconds) override;
    void Advance(std::chrono::steady_clock::duration by) { FNow += by; }

    std::vector<unsigned> Sleeps;  // the milliseconds of each sleep, in order

private:
    rtl::TClock* FPrevious;
    std::chrono::steady_clock::time_point FNow;
};

// Asks Done until it holds, for up to two minutes, so that a busy machine
// never fails the wait; returns Done's last answer. Between two asks it runs
// Meanwhile (a window test handles its events there), or else sleeps a few
// milliseconds.
bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& meanwhile = nullptr);

}  // namespace testsupport
