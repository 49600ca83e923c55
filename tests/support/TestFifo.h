#pragma once
// FIFOs for tests of what must never wait on one.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// Makes the FIFO Name. Should an open of it still wait a minute later (the
// code under test blocked on it), opens its other end over and over, so that
// the open and any read or write behind it end; the test then fails instead
// of hanging. Stops watching when destroyed.
class TFifoWatch {
public:
    explicit TFifoWatch(std::string name);
    ~TFifoWatch();
    TFifoWatch(const TFifoWatch&) = delete;
    TFifoWatch& operator=(const TFifoWatch&) = delete;
    const std::string& Name() const { return FName; }

private:
    void Watch();
    std::string FName;
    std::mutex FLock;
    std::condition_variable FStopped;
    bool FStop = false;
    std::atomic<bool> FFired{false};
    std::thread FThread;
};

}  // namespace testsupport
