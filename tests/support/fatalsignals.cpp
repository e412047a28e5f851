#include "support/fatalsignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace testsupport {
namespace {

// The running test's name, written before the test starts and read by the handler, which may use
// only what is safe in a signal handler.
char g_running[512] = "(no test)";

void write2(const char *s) { (void)!::write(2, s, std::strlen(s)); }

void onFatalSignal(int sig)
{
    write2("\n*** The test program ended on signal ");
    char number[4] = {static_cast<char>('0' + sig / 10 % 10), static_cast<char>('0' + sig % 10), '\0', '\0'};
    write2(sig < 10 ? number + 1 : number);
    write2(" during ");
    write2(g_running);
    write2("\n");
    void *frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, 2);
    // Ended as it would have ended: the default action of the same signal.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

class RunningTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &info) override
    {
        std::snprintf(g_running, sizeof g_running, "%s.%s", info.test_suite_name(), info.name());
    }
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        std::snprintf(g_running, sizeof g_running, "(after %s.%s)", info.test_suite_name(), info.name());
    }
};

} // namespace

void reportFatalSignals()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTest);
    // The sanitizers report their own faults and then abort: only the abort is taken here.
    std::signal(SIGABRT, onFatalSignal);
#if defined(__has_feature)
#if !__has_feature(address_sanitizer)
    std::signal(SIGSEGV, onFatalSignal);
    std::signal(SIGBUS, onFatalSignal);
    std::signal(SIGFPE, onFatalSignal);
#endif
#endif
}

} // namespace testsupport
