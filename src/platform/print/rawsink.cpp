/*
 * Carries raw print jobs to the print server through cups::RawJob, or keeps them in memory, behind
 * one interface. Callers take the sink from rawSink() and go through open, write and close in that
 * order; write and close fail and set error_ when no job is open. One static state decides which
 * sink the whole process gets.
 */
#include "platform/print/rawsink.h"

#include "platform/print/cupsclient.h"
#include "platform/print/printers.h"

namespace print {

RawSink::~RawSink() = default;

struct ServerRawSink::Job {
    cups::RawJob job;
};

ServerRawSink::ServerRawSink() = default;

ServerRawSink::~ServerRawSink()
{
    delete job_;
}

bool ServerRawSink::open(const QString &printer, const QString &jobName)
{
    // A job still open is dropped here without close(), so its outcome is not reported.
    delete job_;
    job_ = nullptr;
    error_.clear();
    if (printer.compare(pdfPrinterName(), Qt::CaseInsensitive) == 0) {
        error_ = QStringLiteral("%1 ne sprejema neposrednih poslov.").arg(printer);
        return false;
    }
    job_ = new Job;
    if (!job_->job.open(printer, jobName, &error_)) {
        delete job_;
        job_ = nullptr;
        return false;
    }
    return true;
}

bool ServerRawSink::write(const QByteArray &bytes)
{
    if (!job_) {
        error_ = QStringLiteral("Posel na tiskalniku ni odprt.");
        return false;
    }
    return job_->job.write(bytes, &error_);
}

bool ServerRawSink::close()
{
    if (!job_) {
        error_ = QStringLiteral("Posel na tiskalniku ni odprt.");
        return false;
    }
    // The job goes whether or not closing succeeded, so a second close() fails as not open.
    const bool ok = job_->job.close(&error_);
    delete job_;
    job_ = nullptr;
    return ok;
}

bool RecordingRawSink::open(const QString &printer, const QString &jobName)
{
    // An earlier job left unclosed stays in the list with closed false; later writes go to this
    // one.
    jobs.push_back(Job{printer, jobName, {}, false});
    return true;
}

bool RecordingRawSink::write(const QByteArray &bytes)
{
    if (jobs.empty() || jobs.back().closed) {
        error_ = QStringLiteral("Posel na tiskalniku ni odprt.");
        return false;
    }
    jobs.back().bytes += bytes;
    return true;
}

bool RecordingRawSink::close()
{
    if (jobs.empty() || jobs.back().closed) {
        error_ = QStringLiteral("Posel na tiskalniku ni odprt.");
        return false;
    }
    jobs.back().closed = true;
    return true;
}

namespace {

struct SinkState {
    ServerRawSink own;
    RawSink *installed = nullptr;
};

SinkState &sinkState()
{
    static SinkState s;
    return s;
}

} // namespace

RawSink &rawSink()
{
    SinkState &s = sinkState();
    return s.installed ? *s.installed : s.own;
}

// The installed sink must outlive its use here. Passing the answer back later restores the former
// state, nullptr included.
RawSink *setRawSink(RawSink *sink)
{
    RawSink *before = sinkState().installed;
    sinkState().installed = sink;
    return before;
}

} // namespace print
