#pragma once
// The engine object: owns the operations, the utilities and the catalogue, and
// carries the progress event and the pause and cancel flags.

#include <functional>
#include <memory>
#include <string>

class TSplit;
class TJoin;
class TTolvaneChecksum;
class TCompare;
class TTolvaneUtils;
class TTolvaneMessages;

// The progress report: a status text (empty means "Working...") and the
// fraction done, normally 0 to 1, above 1 late in a join, not finite for an
// empty run. Unset means no handler.
using TShowProgress = std::function<void(const std::string& lStatusCaption, long double lprogress)>;

// Shown when a run is started while another one is active.
inline constexpr const char* sAnotherOperationRunning = "Another operation is running.";

class TTolvane {
public:
    TTolvane();
    virtual ~TTolvane();
    TTolvane(const TTolvane&) = delete;
    TTolvane& operator=(const TTolvane&) = delete;

    void DoProgress(const std::string& lStatusCaption, long double lprogress);
    void WaitWhilePaused();

    // True while any operation's Execute is running.
    bool Running() const { return FRunning; }

    std::unique_ptr<TSplit> Split;
    std::unique_ptr<TJoin> Join;
    std::unique_ptr<TTolvaneChecksum> Checksum;
    std::unique_ptr<TCompare> Compare;
    std::unique_ptr<TTolvaneUtils> Utils;
    std::unique_ptr<TTolvaneMessages> Messages;
    bool Cancelled = false;
    bool Paused = false;
    TShowProgress OnProgress;

    // Handles the windows' events as they come, returning after the first
    // that were handled or once Milliseconds have passed, whichever is
    // first; the windows install it at start-up. Unset, the pause loop only
    // sleeps.
    static std::function<void(unsigned Milliseconds)> WaitForMessages;
    // The longest time the pause loop goes without looking at Paused and
    // Cancelled.
    static constexpr unsigned kPauseLookMs = 100;

    // Marks a run as active for its lifetime. A second run while one is active
    // is refused with an exception, before it changes anything.
    class TRunGuard {
    public:
        explicit TRunGuard(TTolvane& engine);
        ~TRunGuard();
        TRunGuard(const TRunGuard&) = delete;
        TRunGuard& operator=(const TRunGuard&) = delete;

    private:
        TTolvane& FEngine;
    };

private:
    // Frees the parts in the order of their creation; the members alone would
    // go in reverse.
    void FreeParts();
    bool FRunning = false;
};

// The one engine, alive between the unit's initialisation and finalisation.
extern TTolvane* TolvaneEngine;

void classTolvaneMain_Initialize();
void classTolvaneMain_Finalize();
