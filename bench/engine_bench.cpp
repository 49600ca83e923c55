// Throughput of MD5 and of each engine operation on a file in a temporary
// folder. TOLVANE_BENCH_MIB sets the file size (default 64 MiB).

#include "digest/DGmd5.h"
#include "engine/classChecksum.h"
#include "engine/classCompare.h"
#include "engine/classJoin.h"
#include "engine/classSplit.h"
#include "engine/classTolvaneMain.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Gives the file size in bytes, read from TOLVANE_BENCH_MIB as whole MiB. An unset variable gives
// 64, and zero, negative or unreadable text gives 1, since atoll returns 0 for text it can't
// parse. For example, "8" gives 8 * 1024 * 1024 = 8388608.
std::int64_t FileBytes()
{
    const char* mib = std::getenv("TOLVANE_BENCH_MIB");
    const long long n = mib ? std::atoll(mib) : 64;
    return (n > 0 ? n : 1) * 1024 * 1024;
}

std::vector<std::uint8_t> RandomBytes(std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    // A fixed seed and fixed shift steps make every run write the same bytes, so timings compare
    // across runs; each byte is the low 8 bits of the state after one step.
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        b = static_cast<std::uint8_t>(x);
    }
    return out;
}

// The data files, made once and removed when the program ends.
struct Data {
    Data()
    {
        char tmpl[] = "/tmp/tolvane-bench-XXXXXX";
        if (!::mkdtemp(tmpl))
            throw std::runtime_error("mkdtemp failed");
        dir = tmpl;
        input = dir + "/input.bin";
        copy = dir + "/copy.bin";
        const auto bytes = RandomBytes(static_cast<std::size_t>(FileBytes()));
        // Input and copy get identical bytes, which BM_CompareEqual needs in order to see an equal
        // result.
        for (const std::string* name : {&input, &copy}) {
            std::ofstream f(*name, std::ios::binary);
            f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        classTolvaneMain_Initialize();
    }
    ~Data()
    {
        classTolvaneMain_Finalize();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string dir, input, copy;
};

Data& Files()
{
    // A function-local static builds the files and the engine on the first call and destroys them
    // at program exit, after all benchmarks have run.
    static Data data;
    return data;
}

void BM_MD5Update(benchmark::State& state)
{
    const auto block = RandomBytes(1 << 20);
    TDG_md5 hash(nullptr);
    std::uint8_t digest[16];
    for (auto _ : state) {
        hash.Init();
        hash.Update(block.data(), static_cast<std::uint32_t>(block.size()));
        hash.Final(digest);
        benchmark::DoNotOptimize(digest);
    }
    // Iterations times the 1 MiB (1 << 20) block size lets the library report MD5 throughput in
    // bytes per second.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(block.size()));
}
BENCHMARK(BM_MD5Update)->Unit(benchmark::kMillisecond);

// The split of the input into 2 MiB pieces next to it.
TSplit& InputSplit()
{
    const std::string& input = Files().input;  // makes the engine too
    TSplit& split = *TolvaneEngine->Split;
    split.FileName = input;
    split.OutputDir = "";
    // SplitSize is in kilobytes, as in tolvane-run's KILOBYTES argument, so 2048 gives the 2 MiB
    // pieces.
    split.SplitSize = 2048;
    return split;
}

void BM_Split(benchmark::State& state)
{
    TSplit& split = InputSplit();
    for (auto _ : state)
        split.Execute();
    state.SetBytesProcessed(state.iterations() * FileBytes());
}
BENCHMARK(BM_Split)->Unit(benchmark::kMillisecond);

void BM_Join(benchmark::State& state)
{
    // One untimed split first makes the pieces the join reads, so only the join is measured.
    InputSplit().Execute();
    TJoin& join = *TolvaneEngine->Join;
    // The join starts from the first piece, the input name with ".001" appended.
    join.FileName = Files().input + ".001";
    join.OutputDir = "";
    for (auto _ : state)
        join.Execute();  // writes input.bin.joined, the input itself exists
    state.SetBytesProcessed(state.iterations() * FileBytes());
}
BENCHMARK(BM_Join)->Unit(benchmark::kMillisecond);

void BM_Checksum(benchmark::State& state)
{
    TTolvaneChecksum& sum = *TolvaneEngine->Checksum;
    sum.FileName = Files().input;
    for (auto _ : state)
        sum.Execute();
    state.SetBytesProcessed(state.iterations() * FileBytes());
}
BENCHMARK(BM_Checksum)->Unit(benchmark::kMillisecond);

void BM_CompareEqual(benchmark::State& state)
{
    TCompare& cmp = *TolvaneEngine->Compare;
    cmp.FileName1 = Files().input;
    cmp.FileName2 = Files().copy;
    for (auto _ : state) {
        cmp.Execute();
        // The benchmark takes -1 as the equal result. Any other value marks the benchmark as
        // failed, so its throughput isn't mistaken for a full comparison.
        if (cmp.CompareResult != -1)
            state.SkipWithError("files compared unequal");
    }
    state.SetBytesProcessed(state.iterations() * FileBytes());
}
BENCHMARK(BM_CompareEqual)->Unit(benchmark::kMillisecond);

}  // namespace
