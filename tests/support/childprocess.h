#pragma once
// Tests that need a second or third user start their own test executable as child processes,
// each running one test (a gtest filter) that finds its task in environment variables. A child
// test is DISABLED_ so that it runs only when started this way.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace testsupport {

// Starts the running test executable with `--gtest_filter=<filter>` and the variables `env`.
inline std::unique_ptr<QProcess> startChildTest(const QString &filter, const std::map<QString, QString> &env)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const auto &[k, v] : env)
        e.insert(k, v);
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(e);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=") + filter, QStringLiteral("--gtest_also_run_disabled_tests")});
    return p;
}

// Waits for a child (at most `ms` milliseconds) and reports whether it ran its test and passed;
// its output goes into the failure message otherwise.
inline ::testing::AssertionResult childPassed(QProcess &p, int ms = 120000)
{
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return ::testing::AssertionFailure() << "child did not finish:\n" << p.readAll().toStdString();
    }
    const QByteArray out = p.readAll();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !out.contains("[  PASSED  ] 1 test"))
        return ::testing::AssertionFailure() << "child failed (" << p.exitCode() << "):\n" << out.toStdString();
    return ::testing::AssertionSuccess();
}

// The value of a child's task variable; empty in a normal run.
inline QString childTask(const char *name)
{
    return qEnvironmentVariable(name);
}

} // namespace testsupport
