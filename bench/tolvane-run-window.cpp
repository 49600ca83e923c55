// Runs one engine operation as the operation windows do: the progress window
// shown and handling every report. Arguments as for tolvane-run.

#include "engine/classChecksum.h"
#include "engine/classCompare.h"
#include "engine/classJoin.h"
#include "engine/classSplit.h"
#include "engine/classTolvaneMain.h"
#include "rtl/SysUtils.h"
#include "ui/fprogress.h"
#include "ui/startup.h"

#include <QApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: tolvane-run-window split|join|checksum|compare ARGS...\n", stderr);
        return 2;
    }
    QApplication widgetSet(argc, argv);
    const std::string op = argv[1];
    int rc = 0;
    try {
        StartUp();
        TTolvane& e = *TolvaneEngine;
        FormProgress->ShowProgress("Working...", 0);
        if (op == "split" && argc >= 4) {
            e.Split->FileName = argv[2];
            e.Split->SplitSize = rtl::StrToInt64Def(argv[3], 0);
            e.Split->OutputDir = argc >= 5 ? argv[4] : "";
            e.Split->Execute();
        } else if (op == "join") {
            e.Join->FileName = argv[2];
            e.Join->OutputDir = argc >= 4 ? argv[3] : "";
            e.Join->Execute();
        } else if (op == "checksum") {
            e.Checksum->FileName = argv[2];
            e.Checksum->Execute();
            std::printf("%s\n", e.Checksum->ChecksumText.c_str());
        } else if (op == "compare" && argc >= 4) {
            e.Compare->FileName1 = argv[2];
            e.Compare->FileName2 = argv[3];
            e.Compare->Execute();
            std::printf("%lld\n", static_cast<long long>(e.Compare->CompareResult));
        } else {
            rc = 2;
        }
        FormProgress->CloseProgress();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "tolvane-run-window: %s\n", ex.what());
        rc = 1;
    }
    ShutDown();
    return rc;
}
