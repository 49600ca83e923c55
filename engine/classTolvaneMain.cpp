/*
 * Builds and tears down the engine and its parts, passes progress to the installed handler, and
 * holds a run in a pause loop until it is resumed or cancelled. TRunGuard sets and clears the
 * shared running flag around an operation. The global TolvaneEngine exists only between the
 * initialise and finalise calls.
 */
#include "engine/classTolvaneMain.h"

#include "engine/classChecksum.h"
#include "engine/classCompare.h"
#include "engine/classJoin.h"
#include "engine/classSplit.h"
#include "engine/classTolvaneMessages.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/SysUtils.h"

TTolvane* TolvaneEngine = nullptr;
std::function<void(unsigned)> TTolvane::WaitForMessages;

TTolvane::TTolvane()
{
    // If any part fails to build, the ones already built are freed in creation order before the
    // exception goes on. Messages comes last, so GetMessages returns null while the other parts
    // are being built.
    try {
        Split = std::make_unique<TSplit>(this);
        Join = std::make_unique<TJoin>(this);
        Checksum = std::make_unique<TTolvaneChecksum>(this);
        Compare = std::make_unique<TCompare>(this);
        Utils = std::make_unique<TTolvaneUtils>(this);
        Messages = std::make_unique<TTolvaneMessages>();
    } catch (...) {
        FreeParts();
        throw;
    }
}

TTolvane::~TTolvane()
{
    FreeParts();
}

void TTolvane::FreeParts()
{
    Split.reset();
    Join.reset();
    Checksum.reset();
    Compare.reset();
    Utils.reset();
    Messages.reset();
}

void TTolvane::DoProgress(const std::string& lStatusCaption, long double lprogress)
{
    // With no handler set, progress reports are dropped.
    if (!OnProgress)
        return;
    OnProgress(lStatusCaption, lprogress);
}

void TTolvane::WaitWhilePaused()
{
    // Each event is handled as it comes (a sleep between passes would hold
    // every one back), and the flags are looked at after each.
    while (Paused && !Cancelled) {
        if (WaitForMessages)
            WaitForMessages(kPauseLookMs);
        else
            rtl::Sleep(kPauseLookMs);
    }
}

TTolvane::TRunGuard::TRunGuard(TTolvane& engine) : FEngine(engine)
{
    // The guard raises before it sets the flag, so the active run's flag stays set, and no guard
    // exists to clear it.
    if (FEngine.FRunning)
        throw rtl::Exception(sAnotherOperationRunning);
    FEngine.FRunning = true;
}

TTolvane::TRunGuard::~TRunGuard()
{
    FEngine.FRunning = false;
}

void classTolvaneMain_Initialize()
{
    TolvaneEngine = new TTolvane();
}

void classTolvaneMain_Finalize()
{
    // A second call, or a call without initialisation, does nothing.
    if (!TolvaneEngine)
        return;
    delete TolvaneEngine;
    TolvaneEngine = nullptr;
}
