#pragma once
// A program folder of its own ($ZEV_HOME) for the dialer's settings files, a fake clock and a
// scripted modem on a fake port, and a host that records what the dialogue shows.
#include "communication/callsettings.h"
#include "communication/modem.h"
#include "support/fakeclock.h"
#include "support/fakecommcontrol.h"
#include "platform/text/codepage.h"
#include "support/testprompter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dialertest {

class ProgramFolder {
public:
    ProgramFolder() : before_(qgetenv("ZEV_HOME")) { qputenv("ZEV_HOME", dir_.path().toLocal8Bit()); }
    ~ProgramFolder()
    {
        if (before_.isEmpty())
            qunsetenv("ZEV_HOME");
        else
            qputenv("ZEV_HOME", before_);
    }
    QString path(const QString &name = {}) const { return name.isEmpty() ? dir_.path() : dir_.filePath(name); }
    void write(const QString &name, const QString &text) const
    {
        QDir(dir_.path()).mkpath(QFileInfo(path(name)).path());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text::encodeCp1250(text));
    }

private:
    QTemporaryDir dir_;
    QByteArray before_;
};

class RecordingHost : public communication::ModemHost {
public:
    QStringList statuses;
    QString log;
    void setStatus(const QString &t) override { statuses << t; }
    void appendLog(const QString &t) override { log += t; }
    void clearLog() override { log.clear(); }
};

// The fake clock installed as the process's clock for the fixture's life.
class ClockGuard {
public:
    ClockGuard() : before_(serial::setClock(&clock)) {}
    ~ClockGuard() { serial::setClock(before_); }
    serial::FakeClock clock;

private:
    serial::Clock *before_;
};

} // namespace dialertest
