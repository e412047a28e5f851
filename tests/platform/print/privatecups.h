#pragma once
// A print server of the tests' own: a CUPS scheduler started from a folder of its own under
// the build folder, listening only on a socket in that folder, with two queues whose device
// appends what it receives to a file ("RAWTEST" for raw jobs, "PDFTEST" for printed pages).
// Started once for the tests that need it and stopped by its process id afterwards; no
// system service is touched. When it cannot start, reason() says why and the tests skip.
#include <QByteArray>
#include <QProcess>
#include <QString>

#include <memory>

namespace printtest {

class PrivateCups {
public:
    // Starts the server (once per process); false when it could not.
    static PrivateCups *start();
    static void stop();
    static QString reason();

    QString socket() const { return folder_ + QStringLiteral("/run/cups.sock"); }
    QString outputFile(const QString &queue) const;
    // Waits (at most `msec`) until the queue's file holds at least `bytes` bytes; returns
    // what it holds then.
    QByteArray waitForOutput(const QString &queue, int bytes, int msec = 20000) const;
    void clearOutput(const QString &queue) const;

    ~PrivateCups();

private:
    bool setUp(QString *why);
    bool run(const QString &program, const QStringList &args, QString *why);

    QString folder_;
    QProcess daemon_;
};

} // namespace printtest
