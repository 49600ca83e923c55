// Runs one engine operation on files, without a window, for timing against
// the command-line peers:
//   tolvane-run split FILE KILOBYTES [OUTDIR]
//   tolvane-run join FIRSTPIECE [OUTDIR]
//   tolvane-run checksum FILE
//   tolvane-run compare FILE1 FILE2

#include "engine/classChecksum.h"
#include "engine/classCompare.h"
#include "engine/classJoin.h"
#include "engine/classSplit.h"
#include "engine/classTolvaneMain.h"
#include "rtl/SysUtils.h"

#include <cstdio>
#include <cstring>
#include <string>

static int Usage()
{
    std::fputs("usage: tolvane-run split FILE KILOBYTES [OUTDIR] | join PIECE [OUTDIR] |"
               " checksum FILE | compare FILE1 FILE2\n",
               stderr);
    return 2;
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string op = argv[1];
    classTolvaneMain_Initialize();
    int rc = 0;
    try {
        TTolvane& e = *TolvaneEngine;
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
            rc = Usage();
        }
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "tolvane-run: %s\n", ex.what());
        rc = 1;
    }
    classTolvaneMain_Finalize();
    return rc;
}
