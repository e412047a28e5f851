// The start-up as whole processes (QT_QPA_PLATFORM=offscreen): the program `zev` on a small demo
// firm (a few thousand postings) until its login window has been drawn, and until its main window
// has been drawn after the remembered login, against a bare Qt program that shows one window of
// about as many widgets (a login-like window, or a main window with a menu bar, a picture and eight
// picture buttons). Every process ends through ZEV_QUIT_WHEN_SHOWN (or the same hook in the bare
// program) as soon as its window and all the widgets of it that can be seen have been painted and
// the picture flushed, so shutdown is not measured. (Before 13 December 2026 evening the hook
// ended at the window's own first paint event, before its children painted, and the bare window
// had three widgets; the figures below up to that day were measured that way.) Each case reports the median wall times of
// both processes over the same run, their ratio and the peak resident memory of both (ru_maxrss of
// the child).
// Recorded (8 cores, load average 3.7-5 from other builds, 20 runs each, six runs): to the login
// window 78-114 ms against 51-64 ms bare, ratio 1.44-1.85 (median 1.6); to the main window
// 98-127 ms against 52-64 ms bare, ratio 1.59-2.28 (median 1.85); peak 36 MB and 38 MB against
// 24.5 MB bare. The program as it was before its rarely used libraries were opened on first use,
// measured side by side with it: 2.11 to the login window and 2.23 to the main window, peak 44
// and 45 MB.
// Side by side on 13 December 2026 (load 3-5, 20 runs each): with the login's three writes of
// ZEVREG skipped when the file already holds their values (no lock file taken), to the login
// window 84-95 ms against 52-61 ms bare, ratio 1.39-1.81 (median 1.62), to the main window
// 94-101 ms against 51-55 ms bare, ratio 1.82-1.83; without that, 85-93 ms (ratio 1.64) and
// 102-104 ms (ratio 1.85-1.94).
// Side by side later that day (8 cores, load 9-15 from other builds, 20 runs each, five runs of
// each program in turn, bare 91-127 ms): with the sources of linked tables and the databases
// attached beside the own one attached on a connection's first use (2 of the 10 attached
// databases are still attached before the main window shows: the ledger's, read for the home
// currency) and Qt Charts loaded with the first chart, to the login window ratio 1.21-1.46
// (median 1.36, before 1.42-1.77, median 1.57), to the main window 1.44-1.66 (median 1.55,
// before 1.57-1.79, median 1.76); peak 35.4 MB and 37.1 MB (before 36.9 and 38.9 MB).
// Side by side at 09:15 that day (8 cores, load 4-5, 20 runs each, six runs of each program in
// turn, bare 60-85 ms): with the main window's buttons made from the style's 32-pixel pictures
// alone (the size they draw) instead of every size of each, and the settings file read once for
// the firm's keys instead of once per key (about 40 finds, opens and reads fewer), to the main
// window ratio 1.47-1.57 (median 1.54, before 1.31-1.71, median 1.65), page faults 1983 (before
// 2135), peak 36.6 MB (before 37.3 MB); to the login window unchanged, ratio 1.42-1.48 (median
// 1.45, before 1.15-1.69, median 1.44).
// Where the rest went then (this machine takes some 10-17 us for every page of memory first
// touched): the dynamic loader mapped SerialPort and PrintSupport, which the bare program does not
// need; the ledger's links were attached at start because the home currency is read through that
// connection (2%); Qt's menu bar made its extension button's picture from the style, which loads
// Qt's image format plugins (gif, ico, jpeg) and decodes every size of that picture (4%); the
// style sheets of the login's password field and the main window's labels cost about 1 ms.
// Side by side on 13 December 2026 after those were gone (8 cores, load 1-4, 20 runs each, twelve
// runs, the programs taking turns at starting first): the serial port and the system's printer
// list in modules of their own loaded on first use, the extension button's picture read when
// first drawn, the main window's button pictures decoded by libpng (no image plugin is looked at),
// palettes instead of style sheets, the links reached by the first statement that may read them,
// a name looked up without case read from the folder's names: to the login window 58-67 ms against
// 42-48 ms bare, ratio 1.31-1.59 (median of the runs' ratios 1.40); to the main window 64-71 ms
// against 42-49 ms bare, ratio 1.47-1.55 (median 1.50; one run of 1.94 while the machine was
// busy); peak 33.0 MB and 34.6 MB against 24.4 MB bare; page faults 1908 (before 1988). Six
// runs at 12:11, load under 1: to the login window 1.38-1.42 (median 1.39), to the main window
// 1.48-1.51 (median 1.50), 70-74 ms against 46-49 ms bare. With
// the pictures' reading alone changed, measured the same way: to the login window 63-69 ms
// against 43-46 ms bare, ratio 1.45-1.51 (median 1.47); to the main window 69-75 ms against
// 44-47 ms, ratio 1.55-1.61 (median 1.57).
// What is left (to the main window, about 22 ms over the bare program's 45): the loader's work
// for the program's own relocations and SQLite (about 3 ms before main()); seven SQLite
// connections opening their files and reading their schemas (about 5 ms, the first one also
// SQLite's own start); the splash, the login window and the main window each painting a backing
// store of its own (about 370 pages first touched, 4 ms), where the bare program paints one small
// window; the main window's widgets, menus and tasks grid (3 ms); the splash title's bold face
// (its own font file and shaping tables).
// Later on 13 December 2026, measured phase by phase (clock marks, perf samples between them,
// page faults by address): the start compiled three regular expressions (a column type's size,
// a font name's character set, a path's drive letter), now plain scans; a connection opened for
// shared use leaves its schema, functions and links to its first statement (five of the seven
// opened at the start are not used before the main window); the login reads ZEVREG once; a
// button's picture file is opened once. Eight runs at load about 1 (20 starts each): to the login
// window 1.34-1.40 (median 1.37), to the main window 1.43-1.47 (median 1.45), 60-68 ms against
// 41-46 ms bare; peak 32.3 MB and 33.9 MB against 24.4 MB; page faults 1908 -> 1802. Runs a few
// minutes apart on the same binaries gave 1.43-1.64 to the main window: the host's other load.
// 13 December 2026 evening, with both processes ending once their whole window has painted and
// been flushed (8 cores, load about 16 from other builds, five runs of 20 starts each, the
// programs taking turns at starting first): to the login window 210-233 ms against 178-195 ms
// bare, ratio 1.16-1.27 (median 1.22); to the main window 283-349 ms against 232-298 ms bare,
// ratio 1.04-1.36 (median 1.17); peak 32.9 MB and 34.7 MB against 25.1 MB and 28.3 MB bare. Both
// sides take some four times the times above, measured to the first paint at lower load: they
// now wait for the pass that paints and flushes the last widget, and a start is mostly first
// touches of memory pages and the loader's work, which the host's load slows on both sides
// (the bare main window alone: 0.07 s user and 0.14 s system time at that load).
// Run: ninja -C build startup_bench && ./build/bench/startup_bench
// The demo firm is written once to $TMPDIR/zev-startup-bench and kept for later runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    double seconds = 0;
    double peakMegabytes = 0;
    bool ok = false;
};

// Runs the program to its end with the given extra environment; its output goes to /dev/null. A
// process that has not ended after a minute is ended by its alarm and counts as failed.
Outcome runProcess(const std::string &program, const std::vector<std::string> &args,
                   const std::vector<std::pair<std::string, std::string>> &env)
{
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60); // kept across exec
        for (const auto &[name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    Outcome out;
    if (pid < 0) return out;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return out;
    out.seconds = std::chrono::duration<double>(clock::now() - t0).count();
    out.peakMegabytes = usage.ru_maxrss / 1024.0;
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

std::string tempDir()
{
    const char *t = std::getenv("TMPDIR");
    return (t && *t) ? t : "/tmp";
}

// The demo firm and a Windows folder whose remembered login is the director's.
struct Firm {
    std::string home;
    std::string windows;
};

const Firm &firm()
{
    static const Firm f = [] {
        Firm r;
        r.home = tempDir() + "/zev-startup-bench";
        r.windows = tempDir() + "/zev-startup-bench-windows";
        if (!fs::exists(r.home + "/GK.MDB") || !fs::exists(r.home + "/ZEV.ini")) {
            fs::remove_all(r.home);
            const Outcome demo = runProcess(ZEV_DEMO_PROGRAM, {r.home, "--postings", "3000"}, {});
            if (!demo.ok) std::fprintf(stderr, "zev-demo failed\n");
        }
        fs::create_directories(r.windows);
        std::ofstream reg(r.windows + "/ZEVREG", std::ios::trunc);
        reg << "[PRIJAVA]\r\nSHRANI=DA\r\nUPORABNIK=DIREKTOR\r\nGESLO=direktor\r\n";
        return r;
    }();
    return f;
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void startup(benchmark::State &state, const char *window)
{
    const Firm &f = firm();
    const std::vector<std::pair<std::string, std::string>> bareEnv{{"QT_QPA_PLATFORM", "offscreen"}};
    const std::vector<std::pair<std::string, std::string>> zevEnv{
        {"QT_QPA_PLATFORM", "offscreen"},
        {"ZEV_HOME", f.home},
        {"ZEV_WINDIR", f.windows},
        {"ZEV_QUIT_WHEN_SHOWN", window}};
    // One untimed round of each, so that both start from a warm page cache.
    const std::vector<std::string> bareArgs{window};
    if (!runProcess(ZEV_BARE_PROGRAM, bareArgs, bareEnv).ok || !runProcess(ZEV_PROGRAM, {}, zevEnv).ok) {
        state.SkipWithError("a process did not end by itself when its window was shown");
        return;
    }
    std::vector<double> bare, ours;
    double bareMB = 0, oursMB = 0;
    // The two programs take turns at starting first: on a virtual machine every other start can
    // be slower than the one before it, and a fixed order would hand that to one program alone.
    bool bareFirst = true;
    for (auto _ : state) {
        Outcome b, o;
        if (bareFirst) {
            b = runProcess(ZEV_BARE_PROGRAM, bareArgs, bareEnv);
            o = runProcess(ZEV_PROGRAM, {}, zevEnv);
        } else {
            o = runProcess(ZEV_PROGRAM, {}, zevEnv);
            b = runProcess(ZEV_BARE_PROGRAM, bareArgs, bareEnv);
        }
        bareFirst = !bareFirst;
        if (!b.ok || !o.ok) {
            state.SkipWithError("a process did not end by itself when its window was shown");
            return;
        }
        bare.push_back(b.seconds);
        ours.push_back(o.seconds);
        bareMB = std::max(bareMB, b.peakMegabytes);
        oursMB = std::max(oursMB, o.peakMegabytes);
        state.SetIterationTime(o.seconds);
    }
    // Medians: a start-up now and then delayed by the machine's other work does not move them.
    const double bareMedian = median(bare), oursMedian = median(ours);
    state.counters["bare_ms"] = bareMedian * 1000.0;
    state.counters["ours_ms"] = oursMedian * 1000.0;
    state.counters["ratio"] = bareMedian > 0 ? oursMedian / bareMedian : 0;
    state.counters["bare_peak_MB"] = bareMB;
    state.counters["peak_MB"] = oursMB;
}

void BM_StartToLogin(benchmark::State &state) { startup(state, "login"); }
void BM_StartToMainWindow(benchmark::State &state) { startup(state, "main"); }

} // namespace

BENCHMARK(BM_StartToLogin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
