// The dialer's waits on a serial port: a 5-second wait for a modem answer that never comes,
// on a pseudo-terminal, through the modem dialogue (dtr with its bounded yields) and through a
// bare QSerialPort::waitForReadyRead of the same length, in the same run. Counters: CPU
// seconds per wall second of each wait; the dialogue's must stay at or below 0.2 (it must not
// keep a core busy), and `cpu_vs_bare` compares the two. Both waits must end the same way (timed
// out, nothing read), or the run stops.
#include "communication/callsettings.h"
#include "communication/modem.h"
#include "platform/serial/commcontrol.h"
#include "platform/serial/qtcommcontrol.h"
#include "support/measure.h"

#include <QCoreApplication>
#include <QSerialPort>

#include <benchmark/benchmark.h>

#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double wallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A pseudo-terminal whose master nobody answers on.
struct Pty {
    int master = -1;
    QString slave;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(ptsname(master));
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
};

class NoHost : public communication::ModemHost {
public:
    void setStatus(const QString &) override {}
    void appendLog(const QString &) override {}
    void clearLog() override {}
};

double g_dialogueCpuPerWall = 0;
double g_bareCpuPerWall = 0;
// How the dialogue's wait ended (empty: it did not run).
std::string g_dialogueOutcome;

void BM_DialogueWait5s(benchmark::State &state)
{
    Pty pty;
    if (pty.slave.isEmpty()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    qputenv("ZEV_COM1", pty.slave.toLocal8Bit());
    serial::QtCommControl port;
    port.setCommPort(1);
    port.setSettings(QStringLiteral("19200,N,8,1"));
    if (!port.open()) {
        state.SkipWithError("port did not open");
        return;
    }
    communication::DialerSettings settings;
    NoHost host;
    communication::Modem modem(settings, port, host);
    double cpu = 0, wall = 0;
    benchsupport::resetPeakMemory();
    for (auto _ : state) {
        const double c0 = cpuSeconds(), w0 = wallSeconds();
        const QString answer = modem.dtr(QString(), 5);
        cpu += cpuSeconds() - c0;
        wall += wallSeconds() - w0;
        g_dialogueOutcome = answer.toStdString();
        // Nobody answers on the line: the wait must have read nothing, as the bare wait does.
        benchsupport::requireSame(std::string("TIMEOUT"), g_dialogueOutcome, "waits' outcomes");
    }
    g_dialogueCpuPerWall = cpu / wall;
    state.counters["cpu_per_wall"] = g_dialogueCpuPerWall;
    state.counters["cpu_s"] = cpu / double(state.iterations());
    benchsupport::reportPeak(state);
}

void BM_BareWaitForReadyRead5s(benchmark::State &state)
{
    Pty pty;
    QSerialPort port(pty.slave);
    port.setBaudRate(19200);
    if (pty.slave.isEmpty() || !port.open(QIODevice::ReadWrite)) {
        state.SkipWithError("port did not open");
        return;
    }
    double cpu = 0, wall = 0;
    std::string outcome;
    benchsupport::resetPeakMemory();
    for (auto _ : state) {
        const double c0 = cpuSeconds(), w0 = wallSeconds();
        const bool ready = port.waitForReadyRead(5200); // the dialogue's pause and wait
        // The dialogue's word for a wait that read nothing; what was read otherwise.
        const QByteArray read = port.readAll();
        outcome = ready || !read.isEmpty() ? read.toStdString() : std::string("TIMEOUT");
        cpu += cpuSeconds() - c0;
        wall += wallSeconds() - w0;
        // Both waits must end the same way (nothing read), or their times compare different work.
        benchsupport::requireSame(g_dialogueOutcome.empty() ? std::string("TIMEOUT") : g_dialogueOutcome, outcome,
                                  "waits' outcomes");
    }
    g_bareCpuPerWall = cpu / wall;
    state.counters["cpu_per_wall"] = g_bareCpuPerWall;
    state.counters["cpu_s"] = cpu / double(state.iterations());
    if (g_bareCpuPerWall > 0)
        state.counters["dialogue_cpu_vs_bare"] = g_dialogueCpuPerWall / g_bareCpuPerWall;
    state.counters["dialogue_within_fifth"] = g_dialogueCpuPerWall <= 0.2 ? 1 : 0;
    benchsupport::reportPeak(state);
}

} // namespace

BENCHMARK(BM_DialogueWait5s)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BareWaitForReadyRead5s)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
