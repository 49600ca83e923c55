/*
 * Runs the one engine operation that argv names on the shared TolvaneEngine. It fills the
 * operation object's fields from argv, calls Execute, and prints a checksum text or compare result
 * on standard output. It then reports on standard error how long that step alone took. The engine
 * must already exist, since it is dereferenced before any operation name is checked.
 */
#include "bench/RunOperation.h"

#include "engine/classChecksum.h"
#include "engine/classCompare.h"
#include "engine/classJoin.h"
#include "engine/classSplit.h"
#include "engine/classTolvaneMain.h"
#include "rtl/SysUtils.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

int RunOperation(int argc, char** argv)
{
    // With fewer than three arguments there is no file or count to work on. The 2 returned is the
    // same code as for an unknown operation, which both runners turn into a usage message.
    if (argc < 3)
        return 2;
    const std::string op = argv[1];
    TTolvane& e = *TolvaneEngine;
    const auto started = std::chrono::steady_clock::now();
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
    } else if (op == "reports") {
        // Only the progress reports of a run of that many blocks, no file.
        const std::int64_t n = rtl::StrToInt64Def(argv[2], 0);
        for (std::int64_t i = 0; i < n; ++i)
            e.DoProgress("", static_cast<long double>(i) / static_cast<long double>(n));
    } else {
        return 2;
    }
    // The operation's own time, without the program's start and end.
    std::fprintf(stderr, "execute-seconds %.6f\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return 0;
}
