#include "report/rawjobs.h"

#include "report/printersurface.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/print/rawsink.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace report {
namespace {

// The .prn file beside the PDF the PDF printer writes; empty when it is not the PDF printer or
// its file is not named yet.
QString prnFileOf(EngineState &st)
{
    Surface &p = st.printerSurface();
    if (p.DeviceName().compare(print::pdfPrinterName(), Qt::CaseInsensitive) != 0)
        return {};
    auto *ps = dynamic_cast<PrinterSurface *>(&p);
    if (!ps)
        return {};
    const QString pdf = ps->surface().outputFileName();
    if (pdf.isEmpty())
        return {};
    const QFileInfo f(pdf);
    return f.dir().filePath(f.completeBaseName() + QStringLiteral(".prn"));
}

} // namespace

RawJobs::~RawJobs()
{
    if (rawJobOpen_)
        close();
}

bool RawJobs::open(const QString &jobName)
{
    if (rawJobOpen_)
        close();
    const QString prn = prnFileOf(st_);
    if (!prn.isEmpty()) {
        // A run starts the file afresh; its later jobs are added to it.
        if (prn != prnFile_) {
            QFile::remove(prn);
            prnFile_ = prn;
        }
        toFile_ = true;
        rawJobOpen_ = true;
        return true;
    }
    toFile_ = false;
    // The spooler reports nothing: a printer that cannot be opened leaves the output incomplete.
    rawJobOpen_ = print::rawSink().open(st_.printerSurface().DeviceName(), jobName);
    return rawJobOpen_;
}

void RawJobs::write(const QString &text)
{
    const QByteArray bytes = text::encodeCp1250(text);
    if (toFile_) {
        QFile f(prnFile_);
        if (f.open(QIODevice::Append))
            f.write(bytes);
        return;
    }
    print::rawSink().write(bytes);
}

void RawJobs::close()
{
    if (!toFile_)
        print::rawSink().close();
    rawJobOpen_ = false;
    toFile_ = false;
}

void RawJobs::RawSpoolWrite(const QString &text, bool last)
{
    // A preview prints nothing on paper.
    if (st_.toScreen())
        return;
    if (!rawJobOpen_ && !open(QStringLiteral("POS")))
        return;
    write(text);
    if (last)
        close();
}

void RawJobs::SendRawBytes(const QString &codes, bool last)
{
    if (st_.toScreen())
        return;
    if (st_.rawApi) {
        RawSpoolWrite(codes, true);
        return;
    }
    // Every other mode (the pass-through escape of GENERICXP included, which this platform's
    // printers do not have): what was printed so far goes to the queue as one job, the codes
    // follow as a job of their own, and printing goes on in a new document. The PDF printer's
    // document is not split: its codes go to the file beside it, and a second document would
    // write over the first.
    if (prnFileOf(st_).isEmpty())
        st_.printerSurface().EndDoc();
    if (!open(QStringLiteral("KODE")))
        return;
    write(codes);
    if (last)
        close();
}

} // namespace report
