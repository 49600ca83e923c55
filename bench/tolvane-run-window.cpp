// Runs one engine operation as the operation windows do: the progress window
// shown and handling every report. Arguments as for tolvane-run.

#include "bench/RunOperation.h"
#include "rtl/SysUtils.h"
#include "ui/fprogress.h"
#include "ui/startup.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    rtl::IgnoreFileSizeSignal();
    QApplication widgetSet(argc, argv);
    int rc;
    try {
        StartUp();
        FormProgress->ShowProgress("Working...", 0);
        rc = RunOperation(argc, argv);
        FormProgress->CloseProgress();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "tolvane-run-window: %s\n", ex.what());
        rc = 1;
    }
    ShutDown();
    if (rc == 2)
        std::fputs("usage: tolvane-run-window split|join|checksum|compare ARGS...\n", stderr);
    return rc;
}
