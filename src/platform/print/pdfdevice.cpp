#include "platform/print/pdfdevice.h"

#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace print {

namespace {

QPageLayout layoutOf(const PageSetup &page)
{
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
    close();
    file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/zev-tisk-XXXXXX.pdf"));
    if (!file_->open())
        printerError(QStringLiteral("Začasne datoteke za tiskanje ni mogoče odpreti: %1")
                         .arg(file_->errorString()));
    writer_ = std::make_unique<QPdfWriter>(file_.get());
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
        writer_->setPageLayout(layoutOf(page));
        layoutPaper_ = page.paper;
        layoutOrientation_ = page.orientation;
    }
    // The page is compressed now.
    clearVectorUpperHalves();
    writer_->newPage();
    ++pages_;
}

void PdfDevice::endDocument()
{
    if (!writer_)
        return;
    clearVectorUpperHalves(); // the last page is compressed now
    painter_.end();
    writer_.reset();
    file_->close();
    const QString path = file_->fileName();
    const int pages = pages_;
    try {
        if (deliver_)
            deliver_(path, first_, pages);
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
    if (painter_.isActive())
        painter_.end();
    writer_.reset();
    file_.reset(); // removes the temporary file
    pages_ = 0;
}

bool PdfFileOutput::deliver(const QString &pdfPath)
{
    written_.clear();
    QString target = path_;
    if (target.isEmpty()) {
        ui::FileDialogOptions dialogOptions;
        dialogOptions.title = QStringLiteral("Shrani izpis v PDF");
        dialogOptions.filter = QStringLiteral("Dokument PDF (*.pdf)|*.pdf");
        dialogOptions.initialDir = !proposedFolder_.isEmpty() ? proposedFolder_
                                   : lastFolder_.isEmpty()    ? QDir::homePath()
                                                              : lastFolder_;
        dialogOptions.fileName = proposedName_.isEmpty() ? QStringLiteral("izpis.pdf") : proposedName_;
        target = ui::prompter().saveFileName(dialogOptions);
        if (target.isEmpty())
            return false; // the user chose not to keep it
        if (QFileInfo(target).suffix().isEmpty())
            target += QStringLiteral(".pdf");
        lastFolder_ = QFileInfo(target).absolutePath();
    }
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw vb::Error(75, QStringLiteral("Printer"),
                        QStringLiteral("Datoteke %1 ni mogoče zamenjati (je morda odprta?).")
                            .arg(QDir::toNativeSeparators(target)));
    if (!QFile::copy(pdfPath, target))
        throw vb::Error(75, QStringLiteral("Printer"),
                        QStringLiteral("Datoteke %1 ni mogoče zapisati.")
                            .arg(QDir::toNativeSeparators(target)));
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    written_ = target;
    return true;
}

} // namespace print
