/*
 * Writes a print document into a temporary PDF and hands it to a delivery function once it is
 * whole. beginDocument opens the checked file, then the writer on it, then the painter on the
 * writer; close takes them down in the opposite order and is the shared way out for ended, aborted
 * and failed documents. Write failures are kept by the file and turned into printer errors by
 * checkWritten at page and document ends. PdfFileOutput is one such delivery, copying the PDF to a
 * chosen or asked-for path.
 */
#include "platform/print/pdfdevice.h"

#include "platform/files/replacefile.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <atomic>

namespace print {

// The temporary PDF as the writer writes it: each write goes through a replacement file, whose
// first failure is kept with its reason; the file is in place only once committed whole.
class CheckedPdfFile : public QIODevice {
public:
    explicit CheckedPdfFile(const QString &path) : file_(path) {}
    bool openForWriting() { return file_.open() && QIODevice::open(QIODevice::WriteOnly); }
    // A failure is known only by its reason, so an empty why() counts as no failure.
    bool failed() const { return !file_.why().isEmpty(); }
    QString why() const { return file_.why(); }
    QString fileName() const { return file_.fileName(); }
    bool commit()
    {
        QIODevice::close();
        return file_.commit();
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // fromRawData wraps the writer's buffer without copying it, so the bytes are valid only
        // during this call. Returning -1 tells QIODevice that the write failed.
        return file_.write(QByteArray::fromRawData(data, static_cast<qsizetype>(size))) ? size : -1;
    }

private:
    files::ReplacementFile file_;
};

namespace {

// A name of its own in the temporary folder for each document of the process.
QString temporaryPdfName()
{
    static std::atomic<int> documents{0};
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("zev-tisk-%1-%2.pdf").arg(QCoreApplication::applicationPid()).arg(++documents));
}

QString writeFailed(const QString &path, const QString &why)
{
    return QStringLiteral("Dokumenta za tiskanje ni mogoče zapisati v datoteko %1: %2.")
        .arg(QDir::toNativeSeparators(path), why);
}

QPageLayout layoutOf(const PageSetup &page)
{
    // The size stays portrait, because QPageLayout swaps the sides itself for landscape. A width
    // of 11906 twips gives 210.009 mm, which the fuzzy match takes as A4. Zero margins put the
    // painter's origin at the paper's corner.
    const QSizeF mm(page.paper.width() * 25.4 / 1440.0, page.paper.height() * 25.4 / 1440.0);
    QPageSize size(mm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size,
                       page.orientation == vbPRORLandscape ? QPageLayout::Landscape
                                                           : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

[[noreturn]] void printerError(const QString &text)
{
    throw vb::Error(482, QStringLiteral("Printer"), text);
}

} // namespace

PdfDevice::PdfDevice(Deliver deliver, double dotsPerInch)
    : deliver_(std::move(deliver)), dpi_(dotsPerInch)
{
}

PdfDevice::~PdfDevice()
{
    close();
}

void PdfDevice::beginDocument(const PageSetup &page)
{
    // A document still open is dropped, not delivered.
    close();
    file_ = std::make_unique<CheckedPdfFile>(temporaryPdfName());
    if (!file_->openForWriting()) {
        // The message is built before close() frees the file that holds the reason.
        const QString why = writeFailed(file_->fileName(), file_->why());
        close();
        printerError(why);
    }
    writer_ = std::make_unique<QPdfWriter>(file_.get());
    // At 1440 dots per inch one painter unit is one twip, which is what pixelsPerTwip() returning
    // 1.0 relies on. The dpi_ given to the constructor affects only twipsPerPixel().
    writer_->setResolution(1440);
    writer_->setCreator(QStringLiteral("ZEV"));
    writer_->setTitle(title_);
    writer_->setPageLayout(layoutOf(page));
    layoutPaper_ = page.paper;
    layoutOrientation_ = page.orientation;
    if (!painter_.begin(writer_.get()))
        printerError(QStringLiteral("Dokumenta za tiskanje ni mogoče začeti."));
    first_ = page;
    pages_ = 1;
}

void PdfDevice::newPage(const PageSetup &page)
{
    if (!writer_)
        return;
    if (page.paper.width() != layoutPaper_.width() || page.paper.height() != layoutPaper_.height()
        || page.orientation != layoutOrientation_) {
        // The layout must be set before newPage(), since the writer applies it to the page it
        // begins next.
        writer_->setPageLayout(layoutOf(page));
        layoutPaper_ = page.paper;
        layoutOrientation_ = page.orientation;
    }
    // The page is compressed now.
    clearVectorUpperHalves();
    writer_->newPage();
    ++pages_;
    checkWritten();
}

void PdfDevice::checkWritten()
{
    if (!file_ || !file_->failed())
        return;
    const QString why = writeFailed(file_->fileName(), file_->why());
    close();
    printerError(why);
}

void PdfDevice::endDocument()
{
    if (!writer_)
        return;
    clearVectorUpperHalves(); // the last page is compressed now
    // Ending the painter makes the writer put out the rest of the PDF, so failures are checked
    // after this and the file is committed only then.
    painter_.end();
    writer_.reset();
    checkWritten();
    if (!file_->commit()) {
        checkWritten();
        printerError(writeFailed(file_->fileName(), QStringLiteral("neznan vzrok")));
    }
    // From here on close() deletes the committed file, whether the delivery returns or throws.
    finished_ = file_->fileName();
    const int pages = pages_;
    try {
        if (deliver_)
            deliver_(finished_, first_, pages);
    } catch (...) {
        close();
        throw;
    }
    close();
}

void PdfDevice::abortDocument()
{
    close();
}

void PdfDevice::close()
{
    // The painter draws on the writer and the writer writes to the file, so they must go in this
    // order. Calling close() with nothing open does nothing, which lets beginDocument and the
    // destructor call it freely.
    if (painter_.isActive())
        painter_.end();
    writer_.reset();
    file_.reset(); // a file not committed leaves nothing behind
    if (!finished_.isEmpty())
        QFile::remove(finished_);
    finished_.clear();
    pages_ = 0;
}

bool PdfFileOutput::deliver(const QString &pdfPath)
{
    // Cleared first, so a cancelled question or a failed copy does not leave the previous
    // document's name in written().
    written_.clear();
    QString target = path_;
    if (target.isEmpty()) {
        ui::FileDialogOptions dialogOptions;
        dialogOptions.title = QStringLiteral("Shrani izpis v PDF");
        dialogOptions.filter = QStringLiteral("Dokument PDF (*.pdf)|*.pdf");
        // A proposed folder comes first, then the folder of the last answer, then the home folder.
        dialogOptions.initialDir = !proposedFolder_.isEmpty() ? proposedFolder_
                                   : lastFolder_.isEmpty()    ? QDir::homePath()
                                                              : lastFolder_;
        dialogOptions.fileName = proposedName_.isEmpty() ? QStringLiteral("izpis.pdf") : proposedName_;
        // The dialog puts ".pdf" to a name typed without it before it asks about replacing.
        dialogOptions.defaultSuffix = QStringLiteral("pdf");
        target = ui::prompter().saveFileName(dialogOptions);
        if (target.isEmpty())
            return false; // the user chose not to keep it
        lastFolder_ = QFileInfo(target).absolutePath();
    }
    // The old file stays until the new one is whole beside it.
    QFile in(pdfPath);
    files::ReplacementFile out(target);
    bool ok = in.open(QIODevice::ReadOnly) && out.open();
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(256 * 1024);
        // An empty chunk before the end means that reading failed. A PDF of 600000 bytes is copied
        // as 262144, 262144 and 75712.
        ok = !chunk.isEmpty() && out.write(chunk);
    }
    if (!ok || !out.commit()) {
        // The target's reason comes first; when it has none, the source file's error is told.
        const QString why = !out.why().isEmpty() ? out.why() : in.errorString();
        throw vb::Error(75, QStringLiteral("Printer"),
                        QStringLiteral("Datoteke %1 ni mogoče zapisati: %2.").arg(QDir::toNativeSeparators(target), why));
    }
    written_ = target;
    return true;
}

} // namespace print
