/*
 * Tests the engine object TTolvane on its own: the global instance made by
 * classTolvaneMain_Initialize and cleared by classTolvaneMain_Finalize, the parts it owns and
 * their buffers, DoProgress passing text and fraction to OnProgress, the pause loop in
 * WaitWhilePaused, and TRunGuard, which lets one run hold the engine at a time. WaitWhilePaused
 * waits through the static TTolvane::WaitForMessages hook, called with a bound of 100 ms, or, with
 * no hook set, through 100 ms sleeps that TTestClock records. Each waiting test clears Paused or
 * sets Cancelled from inside that hook or sleep, which is what ends the wait.
 */
#include "engine/classSplit.h"
#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneMessages.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/SysUtils.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using testsupport::TTestClock;

// Installs a WaitForMessages hook for one test and clears it on destruction, since the hook is
// static and later tests would otherwise still call it.
struct TWaitForMessagesHook {
    explicit TWaitForMessagesHook(std::function<void(unsigned)> f) { TTolvane::WaitForMessages = std::move(f); }
    ~TWaitForMessagesHook() { TTolvane::WaitForMessages = nullptr; }
};

// No engine fixture here, so the global starts null; a second finalisation must be harmless once
// the engine is already gone.
TEST(EngineLifetime, InitialisationCreatesTheEngineAndFinalisationClearsIt)
{
    ASSERT_EQ(TolvaneEngine, nullptr);
    classTolvaneMain_Initialize();
    ASSERT_NE(TolvaneEngine, nullptr);
    EXPECT_NE(TolvaneEngine->Split, nullptr);
    EXPECT_NE(TolvaneEngine->Utils, nullptr);
    EXPECT_NE(TolvaneEngine->Messages, nullptr);
    EXPECT_FALSE(TolvaneEngine->Cancelled);
    EXPECT_FALSE(TolvaneEngine->Paused);
    EXPECT_FALSE(static_cast<bool>(TolvaneEngine->OnProgress));
    // Each part points back at its engine, and Split reaches the engine's own Messages object
    // through GetMessages.
    EXPECT_EQ(TolvaneEngine->Split->Owner, TolvaneEngine);
    EXPECT_EQ(TolvaneEngine->Utils->Owner, TolvaneEngine);
    EXPECT_EQ(TolvaneEngine->Split->GetMessages(), TolvaneEngine->Messages.get());
    classTolvaneMain_Finalize();
    EXPECT_EQ(TolvaneEngine, nullptr);
    classTolvaneMain_Finalize();  // a second finalisation does nothing
    EXPECT_EQ(TolvaneEngine, nullptr);
}

// Split works in blocks of 1024 bytes, while Utils has no buffer at all.
TEST(EngineBlocks, EachPartSizesItsBuffer)
{
    TTolvane engine;
    EXPECT_EQ(engine.Split->BufferSize, 1024);
    EXPECT_EQ(engine.Split->Buffer.size(), 1024u);
    EXPECT_EQ(engine.Utils->BufferSize, 0);
    EXPECT_TRUE(engine.Utils->Buffer.empty());
}

TEST(DoProgress, WithoutHandlerDoesNothing)
{
    TTolvane engine;
    EXPECT_NO_THROW(engine.DoProgress("", 0.5L));
}

TEST(DoProgress, PassesTextAndFractionUnchanged)
{
    TTolvane engine;
    std::vector<std::pair<std::string, long double>> seen;
    engine.OnProgress = [&](const std::string& s, long double f) { seen.emplace_back(s, f); };
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const std::string longText(1000, 'x');
    // Fractions above 1, below 0 and NaN, and a 1000-character text, must all arrive unchanged:
    // DoProgress neither clamps nor shortens.
    engine.DoProgress(longText, 1.5L);
    engine.DoProgress("", -0.25L);
    engine.DoProgress("", nan);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, longText);
    EXPECT_EQ(seen[0].second, 1.5L);
    EXPECT_EQ(seen[1].second, -0.25L);
    EXPECT_TRUE(std::isnan(seen[2].second));
}

TEST(DoProgress, LetsTheHandlersExceptionPass)
{
    TTolvane engine;
    engine.OnProgress = [](const std::string&, long double) { throw rtl::Exception("from handler"); };
    // An exception thrown by the handler passes out of DoProgress to its caller.
    EXPECT_THROW(engine.DoProgress("", 0), rtl::Exception);
}

struct TPauseCase {
    bool paused;
    bool cancelled;
};

// Only Paused with Cancelled false makes the loop wait; these three flag pairs must return without
// a single sleep or hook call.
class TWaitWhilePausedReturnsAtOnce : public ::testing::TestWithParam<TPauseCase> {};

TEST_P(TWaitWhilePausedReturnsAtOnce, WithoutSleepingOrProcessingEvents)
{
    TTolvane engine;
    engine.Paused = GetParam().paused;
    engine.Cancelled = GetParam().cancelled;
    TTestClock clock;
    int calls = 0;
    TWaitForMessagesHook hook([&](unsigned) { ++calls; });
    engine.WaitWhilePaused();
    EXPECT_TRUE(clock.Sleeps.empty());
    EXPECT_EQ(calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Flags, TWaitWhilePausedReturnsAtOnce,
                         ::testing::Values(TPauseCase{false, false}, TPauseCase{false, true}, TPauseCase{true, true}),
                         testsupport::NamedBy([](const TPauseCase& c) {
                             return testsupport::Words(c.paused ? "Paused" : "Running",
                                                       c.cancelled ? "Cancelled" : "NotCancelled");
                         }));

TEST(WaitWhilePaused, HoldsUntilResumedFromTheEventHandling)
{
    TTolvane engine;
    engine.Paused = true;
    TTestClock clock;
    std::vector<unsigned> bounds;
    // The third call clears Paused, so exactly three waits are seen, each bounded by 100 ms.
    TWaitForMessagesHook hook([&](unsigned ms) {
        bounds.push_back(ms);
        if (bounds.size() == 3)
            engine.Paused = false;  // the Resume click
    });
    engine.WaitWhilePaused();
    // It waits for the events themselves, never sleeps, and looks at the
    // flags at least every 100 ms.
    EXPECT_EQ(bounds, (std::vector<unsigned>{100, 100, 100}));
    EXPECT_TRUE(clock.Sleeps.empty());
    EXPECT_FALSE(engine.Paused);
}

// No hook is installed here, so the loop sleeps instead; the clock's Sleep override clears Paused
// after the second 100 ms sleep.
TEST(WaitWhilePaused, WithoutTheWindowsItSleeps100MsBetweenLooks)
{
    TTolvane engine;
    engine.Paused = true;
    struct TResumingClock : TTestClock {
        TTolvane* Engine = nullptr;
        void Sleep(unsigned ms) override
        {
            // The base Sleep records the sleep first, so the size checked next already counts this
            // one.
            TTestClock::Sleep(ms);
            if (Sleeps.size() == 2)
                Engine->Paused = false;
        }
    } clock;
    clock.Engine = &engine;
    engine.WaitWhilePaused();
    EXPECT_EQ(clock.Sleeps, (std::vector<unsigned>{100, 100}));
}

// Setting Cancelled alone ends the wait after one hook call, although Paused is still true.
TEST(WaitWhilePaused, EndsWhenCancelledWhilePaused)
{
    TTolvane engine;
    engine.Paused = true;
    int calls = 0;
    TWaitForMessagesHook hook([&](unsigned) {
        ++calls;
        engine.Cancelled = true;  // a confirmed Cancel leaves Paused as the handler sets it
    });
    engine.WaitWhilePaused();
    EXPECT_EQ(calls, 1);
}

TEST(RunGuard, RefusesASecondRunAndReleasesOnExit)
{
    TTolvane engine;
    EXPECT_FALSE(engine.Running());
    {
        TTolvane::TRunGuard first(engine);
        EXPECT_TRUE(engine.Running());
        try {
            // The second guard throws in its constructor and so never releases anything; the first
            // guard keeps the engine marked Running until its scope ends.
            TTolvane::TRunGuard second(engine);
            FAIL() << "second run was not refused";
        } catch (const rtl::Exception& e) {
            EXPECT_STREQ(e.what(), "Another operation is running.");
        }
        EXPECT_TRUE(engine.Running());
    }
    EXPECT_FALSE(engine.Running());
}

}  // namespace
