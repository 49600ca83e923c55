// Runs one engine operation on files, without a window, for timing against
// the command-line peers:
//   tolvane-run split FILE KILOBYTES [OUTDIR]
//   tolvane-run join FIRSTPIECE [OUTDIR]
//   tolvane-run checksum FILE
//   tolvane-run compare FILE1 FILE2

#include "bench/RunOperation.h"
#include "engine/classTolvaneMain.h"
#include "rtl/SysUtils.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    rtl::IgnoreFileSizeSignal();
    classTolvaneMain_Initialize();
    int rc;
    try {
        rc = RunOperation(argc, argv);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "tolvane-run: %s\n", ex.what());
        rc = 1;
    }
    classTolvaneMain_Finalize();
    if (rc == 2)
        std::fputs(
            "usage: tolvane-run split FILE KILOBYTES [OUTDIR] | join PIECE [OUTDIR] |"
            " checksum FILE | compare FILE1 FILE2\n",
            stderr);
    return rc;
}
