#pragma once
// A printer's document as a PDF: every page is drawn at once into a temporary PDF file; the
// end of the document hands the finished file on (to a file the user named, or to the print
// server), and a killed document is deleted without a trace. Every write of the file is checked:
// one that fails (a full or read-only temporary folder) stops the print with the disk's reason,
// and nothing is handed on.
#include "platform/print/printdevice.h"

#include <QPainter>

#include <functional>
#include <memory>

class QPdfWriter;

namespace print {

class CheckedPdfFile;

class PdfDevice : public PainterDevice {
public:
    // Receives the finished PDF (a temporary file, removed afterwards), the paper of its
    // first page and its page count; throws vb::Error when it cannot send it on.
    using Deliver = std::function<void(const QString &pdfPath, const PageSetup &firstPage, int pages)>;

    // `dotsPerInch` is the resolution the printer reports (the unit of DrawWidth).
    PdfDevice(Deliver deliver, double dotsPerInch = 600);
    ~PdfDevice() override;

    double twipsPerPixel() const override { return 1440.0 / dpi_; }
    void setDocumentName(const QString &name) override { title_ = name; }

    void beginDocument(const PageSetup &page) override;
    void newPage(const PageSetup &page) override;
    void endDocument() override;
    void abortDocument() override;

protected:
    QPainter *painter() override { return painter_.isActive() ? &painter_ : nullptr; }
    double pixelsPerTwip() const override { return 1.0; }

private:
    void close();
    // Throws the printer error of a write of the temporary file that failed (the document is
    // dropped then).
    void checkWritten();

    Deliver deliver_;
    double dpi_;
    QString title_;
    std::unique_ptr<CheckedPdfFile> file_;
    QString finished_; // the whole temporary file while it is handed on
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    PageSetup first_;
    int pages_ = 0;
    // The paper and orientation the writer has now: a page on the same paper is begun without
    // handing the writer its layout again.
    QSizeF layoutPaper_;
    int layoutOrientation_ = 0;
};

// The PDF printer's own delivery: the finished file is written to `path`; with no path the
// user is asked for one (through the prompter), and a cancelled question drops the document.
// A file of that name is replaced only once the new one is whole: a write that fails leaves it
// as it was and tells the disk's reason.
class PdfFileOutput {
public:
    void setFileName(const QString &path) { path_ = path; }
    QString fileName() const { return path_; }
    // What the question proposes when no file name is set: the file's name and its folder.
    void propose(const QString &name, const QString &folder)
    {
        proposedName_ = name;
        proposedFolder_ = folder;
    }
    // The file the last document was written to; empty when it was not kept.
    QString written() const { return written_; }
    // False when the user chose not to keep the document (the file question cancelled).
    bool deliver(const QString &pdfPath);

private:
    QString path_;
    QString lastFolder_;
    QString proposedName_;
    QString proposedFolder_;
    QString written_;
};

} // namespace print
