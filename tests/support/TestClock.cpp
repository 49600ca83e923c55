#include "tests/support/TestClock.h"

#include <thread>

namespace testsupport {

// It starts at the real time, so that times read before it came stay earlier.
TTestClock::TTestClock() : FPrevious(rtl::SetClock(this)), FNow(std::chrono::steady_clock::now()) {}

TTestClock::~TTestClock()
{
    rtl::SetClock(FPrevious);
}

void TTestClock::Sleep(unsigned milliseconds)
{
    Sleeps.push_back(milliseconds);
    Advance(std::chrono::milliseconds(milliseconds));
}

bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& meanwhile)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= giveUp)
            return done();
        if (meanwhile)
            meanwhile();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace testsupport
