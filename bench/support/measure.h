// Measuring helpers shared by the benchmarks: the peak resident memory of a case and the timing of
// the program's side against a bare baseline in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <type_traits>

namespace benchsupport {

// Lets the kernel start counting the peak resident memory afresh.
inline void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The peak resident memory since the last reset, in megabytes.
inline double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Records the peak resident memory since the last reset (or since the start) as the case's
// counter "peak_MB".
inline void reportPeak(benchmark::State &state) { state.counters["peak_MB"] = peakMegabytes(); }

// Runs the work, keeping its result (if any) from being optimised away.
template <typename Work>
void run(Work &work)
{
    if constexpr (std::is_void_v<decltype(work())>)
        work();
    else
        benchmark::DoNotOptimize(work());
}

// How a comparison reports itself: the counters' names and whether it measures the peak memory.
struct Counters {
    const char *bare = "bare_ms";
    const char *ours = "ours_ms";
    bool peak = true;
};

// Times the bare baseline and the program's work one after the other in every iteration (after one
// untimed round, so that both run on a warm page cache and allocator). The iteration's time is the
// work's; the counters hold both mean times in milliseconds, their ratio and, where asked, the peak
// resident memory of the work.
template <typename Bare, typename Ours>
void compare(benchmark::State &state, Bare bare, Ours ours, const Counters &names = {})
{
    using clock = std::chrono::steady_clock;
    double bareTotal = 0, oursTotal = 0, peak = 0;
    run(bare);
    run(ours);
    for (auto _ : state) {
        const auto t0 = clock::now();
        run(bare);
        const auto t1 = clock::now();
        if (names.peak)
            resetPeakMemory();
        const auto t2 = clock::now();
        run(ours);
        const auto t3 = clock::now();
        if (names.peak)
            peak = std::max(peak, peakMegabytes());
        bareTotal += std::chrono::duration<double>(t1 - t0).count();
        const double o = std::chrono::duration<double>(t3 - t2).count();
        oursTotal += o;
        state.SetIterationTime(o);
    }
    const double it = static_cast<double>(state.iterations());
    state.counters[names.bare] = bareTotal / it * 1000.0;
    state.counters[names.ours] = oursTotal / it * 1000.0;
    state.counters["ratio"] = bareTotal > 0 ? oursTotal / bareTotal : 0;
    if (names.peak)
        state.counters["peak_MB"] = peak;
}

} // namespace benchsupport
