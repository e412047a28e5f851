#pragma once
// Raw printer jobs: bytes that reach the printer unchanged (control codes of character
// printers, lines of text for a receipt printer). A job is opened by name on a printer,
// written and closed. The program sends them to the print server; tests install a sink that
// records the jobs. Failures are answered with false and lastError(), never thrown.
#include <QByteArray>
#include <QString>

#include <vector>

namespace print {

class RawSink {
public:
    virtual ~RawSink();
    virtual bool open(const QString &printer, const QString &jobName) = 0;
    virtual bool write(const QByteArray &bytes) = 0;
    virtual bool close() = 0;
    virtual QString lastError() const { return error_; }

protected:
    QString error_;
};

// Raw jobs on the print server (application/vnd.cups-raw). Writing to the PDF printer or a
// printer the server does not know fails.
class ServerRawSink : public RawSink {
public:
    ServerRawSink();
    ~ServerRawSink() override;
    bool open(const QString &printer, const QString &jobName) override;
    bool write(const QByteArray &bytes) override;
    bool close() override;

private:
    struct Job;
    Job *job_ = nullptr;
};

// Keeps every job: its printer, name, bytes and whether it was closed.
class RecordingRawSink : public RawSink {
public:
    struct Job {
        QString printer;
        QString name;
        QByteArray bytes;
        bool closed = false;
    };
    bool open(const QString &printer, const QString &jobName) override;
    bool write(const QByteArray &bytes) override;
    bool close() override;

    std::vector<Job> jobs;
};

// The sink of the process (the print server's until another is installed).
RawSink &rawSink();
// Installs a sink (not owned; nullptr: the print server's) and returns the one before.
RawSink *setRawSink(RawSink *sink);

} // namespace print
