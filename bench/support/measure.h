// Measuring helpers shared by the benchmarks: the peak resident memory of a case and the timing of
// the program's side against a bare baseline in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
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

// Calls `each(start, path)` for every mapping of the process (from /proc/self/maps): its start
// address and the file it maps (empty for none).
template <typename Each>
void forEachMapping(Each each)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // address perms offset dev inode path
        std::istringstream fields(line);
        std::string range, perms, offset, dev, inode, path;
        fields >> range >> perms >> offset >> dev >> inode >> path;
        each(range.substr(0, range.find('-')), path);
    }
}

// The start addresses of the process's mappings of files.
inline std::set<std::string> fileMappings()
{
    std::set<std::string> out;
    forEachMapping([&](const std::string &start, const std::string &path) {
        if (!path.empty() && path[0] == '/')
            out.insert(start);
    });
    return out;
}

// The resident megabytes of the mappings that begin at `starts` (from /proc/self/smaps).
inline double residentMegabytesOf(const std::set<std::string> &starts)
{
    if (starts.empty())
        return 0;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool counted = false;
    double kb = 0;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos
            && line.find(' ') > line.find('-'))
            counted = starts.count(line.substr(0, line.find('-'))) > 0;
        else if (counted && line.rfind("Rss:", 0) == 0)
            kb += std::stod(line.substr(4));
    }
    return kb / 1024.0;
}


// The mappings of database files that bare sides keep (found as they appear while a bare side
// runs): their resident pages are in this process too, but no part of the program's memory.
inline std::set<std::string> &bareMappings()
{
    static std::set<std::string> starts;
    return starts;
}

// Runs a bare side, noting the mappings that appear while it runs as the bare side's.
template <typename Work>
auto noteBareMappings(Work &&work)
{
    const std::set<std::string> before = fileMappings();
    auto r = work();
    for (const std::string &start : fileMappings())
        if (!before.count(start))
            bareMappings().insert(start);
    return r;
}

// The resident megabytes of the database files (*.MDB) the program has mapped: pages of the
// system's file cache, counted in the process's resident memory while they are mapped.
inline double databaseMappedMegabytes()
{
    std::set<std::string> ours;
    forEachMapping([&](const std::string &start, const std::string &path) {
        std::string upper = path;
        for (char &c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".MDB") == 0 && !bareMappings().count(start))
            ours.insert(start);
    });
    return residentMegabytesOf(ours);
}

// Records the peak resident memory since the last reset (or since the start) as the case's
// counter "peak_MB", without the pages the bare sides keep mapped; and beside it, as "mapped_MB",
// how much of that are the database files' pages the program has mapped.
inline void reportPeak(benchmark::State &state)
{
    state.counters["peak_MB"] = peakMegabytes() - residentMegabytesOf(bareMappings());
    state.counters["mapped_MB"] = databaseMappedMegabytes();
}

// Runs the work, keeping its result (if any) from being optimised away.
template <typename Work>
void run(Work &work)
{
    if constexpr (std::is_void_v<decltype(work())>)
        work();
    else
        benchmark::DoNotOptimize(work());
}

// A difference planted on purpose, to see that a comparison stops the run: with ZEV_BENCH_PLANT=N
// in the environment, the N-th comparison of the run (the untimed round's first) finds the
// program's side changed (a row of rows more, a number one more, anything else unequal).
inline bool plantedNow()
{
    static const long at = [] {
        const char *v = std::getenv("ZEV_BENCH_PLANT");
        return v ? std::strtol(v, nullptr, 10) : 0L;
    }();
    static long calls = 0;
    return at > 0 && ++calls == at;
}

// For a comparison of its own making: stops the run as a difference would when one is planted here.
inline void stopIfPlanted(const char *what)
{
    if (!plantedNow())
        return;
    std::fprintf(stderr, "the two sides' %s differ (a difference planted)\n", what);
    std::exit(EXIT_FAILURE);
}

// Stops the whole run when the two sides of a comparison produced different results: a ratio of
// two different pieces of work says nothing.
template <typename A, typename B>
void requireSame(const A &bare, const B &ours, const char *what = "results")
{
    if (plantedNow()) {
        if constexpr (requires(B b) { b.endRow(); }) {
            B changed = ours;
            changed.endRow();
            requireSame(bare, changed, what);
        } else if constexpr (std::is_arithmetic_v<B>) {
            requireSame(bare, ours + 1, what);
        } else {
            std::fprintf(stderr, "the two sides' %s differ (a difference planted)\n", what);
            std::exit(EXIT_FAILURE);
        }
        return;
    }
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

// The rows a side produced, in their order: their number and a digest of every cell, so that two
// sides compare row by row without keeping the rows. Numbers count in ten-thousandths (whole and
// decimal numbers alike, as an amount of money is kept), texts by their UTF-16 units (a side that
// reads UTF-8 gives the same digest as one that reads QStrings), dates by their day and second.
class Rows {
public:
    long long rows = 0;
    std::uint64_t digest = 14695981039346656037ull;

    void number(double v) { mix(0x4e, std::uint64_t(std::llround(v * 10000.0))); }
    void integer(long long v) { mix(0x4e, std::uint64_t(v * 10000)); }
    void null() { mix(0x30, 0); }
    void text(QStringView t)
    {
        mix(0x54, std::uint64_t(t.size()));
        for (const QChar c : t)
            unit(c.unicode());
    }
    // UTF-8 bytes, as SQLite hands them out.
    void text(const unsigned char *p, int n)
    {
        std::uint64_t units = 0;
        for (int i = 0; i < n; ++i)
            units += (p[i] & 0xC0) != 0x80 ? (p[i] >= 0xF0 ? 2 : 1) : 0;
        mix(0x54, units);
        for (int i = 0; i < n;) {
            unsigned c = p[i];
            int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
            c &= more == 0 ? 0x7F : more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07;
            for (int k = 1; k <= more && i + k < n; ++k)
                c = (c << 6) | (p[i + k] & 0x3F);
            i += more + 1;
            if (c >= 0x10000) {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                unit(c);
            }
        }
    }
    // A date as its serial day (30 December 1899 is 0) with the time of day in it.
    void date(double serial) { mix(0x44, std::uint64_t(std::llround(serial * 86400.0))); }
    // A date written as SQLite keeps it ("yyyy-mm-dd" and maybe " hh:mm:ss").
    void date(const unsigned char *p, int n)
    {
        const auto num = [p, n](int at, int len) {
            int v = 0;
            for (int i = at; i < at + len && i < n; ++i)
                v = v * 10 + (p[i] - '0');
            return v;
        };
        long y = num(0, 4), m = num(5, 2), d = num(8, 2);
        // Days from the civil date (Howard Hinnant's algorithm), counted from 1899-12-30.
        y -= m <= 2;
        const long era = (y >= 0 ? y : y - 399) / 400;
        const long yoe = y - era * 400;
        const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        const double days = double(era * 146097 + doe - 719468 + 25569);
        const double seconds = n >= 19 ? num(11, 2) * 3600.0 + num(14, 2) * 60.0 + num(17, 2) : 0;
        date(days + seconds / 86400.0);
    }
    void endRow()
    {
        ++rows;
        mix(0x52, std::uint64_t(rows));
    }
    bool operator==(const Rows &) const = default;
    friend std::ostream &operator<<(std::ostream &o, const Rows &r)
    {
        return o << r.rows << " rows, digest " << std::hex << r.digest << std::dec;
    }

private:
    void unit(std::uint64_t u) { digest = (digest ^ u) * 1099511628211ull; }
    void mix(std::uint64_t kind, std::uint64_t v)
    {
        unit(kind);
        for (int i = 0; i < 64; i += 16)
            unit((v >> i) & 0xFFFF);
    }
};

// A side's rows read back after its time is taken: what the side made (a grid, a printed
// document) is kept by `read` and read row by row outside the timed work, for the comparison,
// and let go then.
struct ReadAfter {
    std::function<Rows()> read;
};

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

// How a comparison reports itself: the counters' names and whether it measures the peak memory;
// and what is done before every iteration, untimed (the sources changed, say).
struct Counters {
    const char *bare = "bare_ms";
    const char *ours = "ours_ms";
    bool peak = true;
    std::function<void()> beforeIteration = {};
};

// Times the bare baseline and the program's work in every iteration, the two taking turns at
// going first (after one untimed round of each, so that both run on a warm page cache and
// allocator). Where both sides return a result, the results must be equal, or the run stops; a
// side that returns a ReadAfter has its rows read once its time is taken.
// The iteration's time is the work's; the counters hold both mean times in milliseconds, their
// ratio and, where asked, the peak resident memory of the work (`peak_MB`: the whole process's
// resident memory at its highest while the work ran, the bare sides' mapped files taken off; so it
// holds what the process holds anyway, Qt and the program's code among it, and the database
// pages the program's connections map, given apart as `mapped_MB`; `own_peak_MB`: the same
// without the pages the program had mapped when the run began); beside them the processor time of
// each side (what the wall-clock time holds besides it is waiting: for the disk, or for a
// processor the machine's other work holds) and the waits of the work.
// With a second bare side (`bareMapped`: the same work on SQLite reading its file through its
// memory map), the three take turns, and the counters add its time and the ratios against it
// (bare_mmap_ms, ratio_mmap, cpu_ratio_mmap); its results must be the same too.
template <typename Bare, typename BareMapped, typename Ours>
void compareSides(benchmark::State &state, Bare bare, BareMapped *bareMapped, Ours ours, const Counters &names = {})
{
    using clock = std::chrono::steady_clock;
    constexpr bool kChecked = !std::is_void_v<decltype(bare())> && !std::is_void_v<decltype(ours())>;
    struct Side {
        double wall = 0, cpu = 0;
        long waits = 0, preempted = 0;
    };
    Side b, m, o;
    double peak = 0, mapped = 0, ownPeak = 0;
    // The pages of the files the mapped bare side keeps mapped are resident in this process too:
    // they are no part of the work's memory, and are taken off its peak.
    double bareResident = 0;
    // The pages of the database files the program's connections had mapped when its run began:
    // the system's file cache, the same pages a connection reading without the map has the
    // system keep for it, though only a map counts them in the process. Taken off the peak for
    // "own_peak_MB"; pages mapped during the run still count there.
    double oursMappedBefore = 0;
    // Runs one side, adding its times; its result, or 0 for a side that returns none.
    const auto timed = [&](auto &work, Side &side, bool isOurs) {
        if (isOurs && names.peak) {
            bareResident = residentMegabytesOf(bareMappings());
            oursMappedBefore = databaseMappedMegabytes();
            resetPeakMemory();
        }
        const CpuMark c0 = CpuMark::now();
        const auto t0 = clock::now();
        const auto finish = [&] {
            const double wall = std::chrono::duration<double>(clock::now() - t0).count();
            const CpuMark c1 = CpuMark::now();
            side.wall += wall;
            side.cpu += c1.cpu - c0.cpu;
            side.waits += c1.waits - c0.waits;
            side.preempted += c1.preempted - c0.preempted;
            if (isOurs) {
                state.SetIterationTime(wall);
                if (names.peak) {
                    const double resident = peakMegabytes() - bareResident;
                    peak = std::max(peak, resident);
                    ownPeak = std::max(ownPeak, resident - oursMappedBefore);
                    mapped = std::max(mapped, databaseMappedMegabytes());
                }
            }
        };
        if constexpr (std::is_same_v<decltype(work()), ReadAfter>) {
            ReadAfter r = work();
            finish();
            return r.read();
        } else if constexpr (!std::is_void_v<decltype(work())>) {
            auto r = work();
            finish();
            return r;
        } else {
            work();
            finish();
            return 0;
        }
    };
    // One untimed round of each side, its results compared as well.
    {
        if (names.beforeIteration)
            names.beforeIteration();
        Side none;
        auto rb = timed(bare, none, false);
        auto ro = timed(ours, none, false);
        if constexpr (kChecked)
            requireSame(rb, ro);
        if (bareMapped) {
            auto rm = noteBareMappings([&] { return timed(*bareMapped, none, false); });
            if constexpr (kChecked)
                requireSame(rm, ro, "results (bare side reading through the memory map)");
        }
        b = m = o = Side{};
        peak = mapped = ownPeak = 0;
    }
    const int sides = bareMapped ? 3 : 2;
    int first = 0;
    for (auto _ : state) {
        if (names.beforeIteration)
            names.beforeIteration();
        // The sides in turn, each going first in every sides-th iteration.
        decltype(timed(bare, b, false)) rb{};
        decltype(timed(ours, o, true)) ro{};
        std::optional<decltype(rb)> rm;
        for (int k = 0; k < sides; ++k) {
            switch ((first + k) % sides) {
            case 0:
                rb = timed(bare, b, false);
                break;
            case 1:
                ro = timed(ours, o, true);
                break;
            default:
                rm = noteBareMappings([&] { return timed(*bareMapped, m, false); });
                break;
            }
        }
        first = (first + 1) % sides;
        if constexpr (kChecked) {
            requireSame(rb, ro);
            if (rm)
                requireSame(*rm, ro, "results (bare side reading through the memory map)");
        }
    }
    const double it = static_cast<double>(state.iterations());
    state.counters[names.bare] = b.wall / it * 1000.0;
    state.counters[names.ours] = o.wall / it * 1000.0;
    state.counters["ratio"] = b.wall > 0 ? o.wall / b.wall : 0;
    state.counters["cpu_ratio"] = b.cpu > 0 ? o.cpu / b.cpu : 0;
    state.counters["bare_cpu_ms"] = b.cpu / it * 1000.0;
    state.counters["ours_cpu_ms"] = o.cpu / it * 1000.0;
    state.counters["ours_waits"] = double(o.waits) / it;
    state.counters["ours_preempted"] = double(o.preempted) / it;
    if (bareMapped) {
        state.counters["bare_mmap_ms"] = m.wall / it * 1000.0;
        state.counters["ratio_mmap"] = m.wall > 0 ? o.wall / m.wall : 0;
        state.counters["cpu_ratio_mmap"] = m.cpu > 0 ? o.cpu / m.cpu : 0;
    }
    if (names.peak) {
        state.counters["peak_MB"] = peak;
        state.counters["mapped_MB"] = mapped;
        state.counters["own_peak_MB"] = ownPeak;
    }
}

// Two sides: the bare one and the program's.
template <typename Bare, typename Ours>
void compare(benchmark::State &state, Bare bare, Ours ours, const Counters &names = {})
{
    compareSides(state, bare, static_cast<Bare *>(nullptr), ours, names);
}

// Three sides: the bare one with SQLite's defaults, the bare one through the memory map, and the
// program's.
template <typename Bare, typename BareMapped, typename Ours>
void compareMapped(benchmark::State &state, Bare bare, BareMapped bareMapped, Ours ours, const Counters &names = {})
{
    compareSides(state, bare, &bareMapped, ours, names);
}

} // namespace benchsupport
