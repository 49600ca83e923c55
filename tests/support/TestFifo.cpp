#include "tests/support/TestFifo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

TFifoWatch::TFifoWatch(std::string name) : FName(std::move(name))
{
    if (::mkfifo(FName.c_str(), 0600) != 0)
        ADD_FAILURE() << "cannot make the FIFO " << FName;
    FThread = std::thread([this] { Watch(); });
}

TFifoWatch::~TFifoWatch()
{
    {
        std::lock_guard<std::mutex> hold(FLock);
        FStop = true;
    }
    FStopped.notify_all();
    FThread.join();
    if (FFired)
        ADD_FAILURE() << "an open of the FIFO " << FName << " waited for its other end";
}

void TFifoWatch::Watch()
{
    std::unique_lock<std::mutex> hold(FLock);
    if (FStopped.wait_for(hold, std::chrono::seconds(60), [this] { return FStop; }))
        return;
    FFired = true;
    // A write into a FIFO whose reader has gone must fail, not end the tests.
    std::signal(SIGPIPE, SIG_IGN);
    // Each open for reading and writing releases a waiting open at either end;
    // once closed, a read behind it meets the end of the data.
    while (!FStopped.wait_for(hold, std::chrono::milliseconds(50), [this] { return FStop; })) {
        const int fd = ::open(FName.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
}

}  // namespace testsupport
