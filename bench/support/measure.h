// Measuring helpers shared by the benchmarks: the peak resident memory of a case and the timing of
// the program's side against a bare baseline in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <fstream>
#include <string>
#include <type_traits>

#include <sys/resource.h>
#include <time.h>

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

// Stops the whole run when the two sides of a comparison produced different results: a ratio of
// two different pieces of work says nothing.
template <typename A, typename B>
void requireSame(const A &bare, const B &ours, const char *what = "results")
{
    if (bare == ours)
        return;
    std::ostringstream text;
    text << "the two sides' " << what << " differ";
    if constexpr (requires(std::ostream &o) { o << bare; o << ours; })
        text << " (bare " << bare << ", ours " << ours << ")";
    std::fprintf(stderr, "%s\n", text.str().c_str());
    std::fflush(stdout);
    std::exit(EXIT_FAILURE);
}

// The time this thread has spent on a processor, in seconds, and the times it gave the processor
// up to wait (for a disk, a lock) or had it taken away (by the machine's other work).
struct CpuMark {
    double cpu = 0;
    long waits = 0;
    long preempted = 0;
    static CpuMark now()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return {double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9, u.ru_nvcsw, u.ru_nivcsw};
    }
};

// How a comparison reports itself: the counters' names and whether it measures the peak memory.
struct Counters {
    const char *bare = "bare_ms";
    const char *ours = "ours_ms";
    bool peak = true;
};

// Times the bare baseline and the program's work in every iteration, the two taking turns at
// going first (after one untimed round of each, so that both run on a warm page cache and
// allocator). Where both sides return a result, the results must be equal, or the run stops.
// The iteration's time is the work's; the counters hold both mean times in milliseconds, their
// ratio and, where asked, the peak resident memory of the work; beside them the processor time of
// each side (what the wall-clock time holds besides it is waiting: for the disk, or for a
// processor the machine's other work holds) and the waits of the work.
template <typename Bare, typename Ours>
void compare(benchmark::State &state, Bare bare, Ours ours, const Counters &names = {})
{
    using clock = std::chrono::steady_clock;
    constexpr bool kChecked = !std::is_void_v<decltype(bare())> && !std::is_void_v<decltype(ours())>;
    double bareTotal = 0, oursTotal = 0, peak = 0;
    double bareCpu = 0, oursCpu = 0;
    long oursWaits = 0, oursPreempted = 0;
    const auto timeBare = [&] {
        const CpuMark c0 = CpuMark::now();
        struct Cpu {
            const CpuMark &from;
            double &total;
            ~Cpu() { total += CpuMark::now().cpu - from.cpu; }
        } cpu{c0, bareCpu};
        const auto t0 = clock::now();
        if constexpr (kChecked) {
            auto r = bare();
            bareTotal += std::chrono::duration<double>(clock::now() - t0).count();
            return r;
        } else {
            run(bare);
            bareTotal += std::chrono::duration<double>(clock::now() - t0).count();
            return 0;
        }
    };
    const auto timeOurs = [&] {
        if (names.peak)
            resetPeakMemory();
        const CpuMark c0 = CpuMark::now();
        struct Cpu {
            const CpuMark &from;
            double &total;
            long &waits, &preempted;
            ~Cpu()
            {
                const CpuMark c1 = CpuMark::now();
                total += c1.cpu - from.cpu;
                waits += c1.waits - from.waits;
                preempted += c1.preempted - from.preempted;
            }
        } cpu{c0, oursCpu, oursWaits, oursPreempted};
        const auto t0 = clock::now();
        if constexpr (kChecked) {
            auto r = ours();
            const double o = std::chrono::duration<double>(clock::now() - t0).count();
            oursTotal += o;
            state.SetIterationTime(o);
            if (names.peak)
                peak = std::max(peak, peakMegabytes());
            return r;
        } else {
            run(ours);
            const double o = std::chrono::duration<double>(clock::now() - t0).count();
            oursTotal += o;
            state.SetIterationTime(o);
            if (names.peak)
                peak = std::max(peak, peakMegabytes());
            return 0;
        }
    };
    if constexpr (kChecked)
        requireSame(bare(), ours());
    else {
        run(bare);
        run(ours);
    }
    bool bareFirst = true;
    for (auto _ : state) {
        if (bareFirst) {
            const auto b = timeBare();
            const auto o = timeOurs();
            if constexpr (kChecked)
                requireSame(b, o);
        } else {
            const auto o = timeOurs();
            const auto b = timeBare();
            if constexpr (kChecked)
                requireSame(b, o);
        }
        bareFirst = !bareFirst;
    }
    const double it = static_cast<double>(state.iterations());
    state.counters[names.bare] = bareTotal / it * 1000.0;
    state.counters[names.ours] = oursTotal / it * 1000.0;
    state.counters["ratio"] = bareTotal > 0 ? oursTotal / bareTotal : 0;
    state.counters["cpu_ratio"] = bareCpu > 0 ? oursCpu / bareCpu : 0;
    state.counters["bare_cpu_ms"] = bareCpu / it * 1000.0;
    state.counters["ours_cpu_ms"] = oursCpu / it * 1000.0;
    state.counters["ours_waits"] = double(oursWaits) / it;
    state.counters["ours_preempted"] = double(oursPreempted) / it;
    if (names.peak)
        state.counters["peak_MB"] = peak;
}

} // namespace benchsupport
