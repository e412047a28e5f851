/*
 * Collects the letter templates of a folder, packs a letter's values for the report printer and
 * joins the documents of a run into one PDF. beginJoinedRun and endJoinedRun enclose such a run:
 * the first proposes a file name and starts the join, the second ends it and, when asked, opens
 * the written file. letterTemplates only filters names and leaves their order and number to
 * insertSorted.
 */
#include "communication/letters.h"

#include "report/sqlsource.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

#include <QDir>

namespace communication {

bool beginJoinedRun(const QString &proposedName)
{
    const auto &list = print::Printers();
    const int i = print::currentPrinterIndex();
    // The bounds are tested before the list is indexed, so an index that fits no printer counts as
    // not being the PDF printer.
    if (i < 0 || i >= int(list.size()) || list[size_t(i)].kind != print::PrinterKind::Pdf)
        return false;
    print::PrintSurface &printer = print::Printer();
    printer.device().setProposedFileName(proposedName);
    printer.beginJoin();
    return true;
}

void endJoinedRun(print::PrintSurface &printer, bool open)
{
    // Asked before endJoin ends the document. Without a document open here the file name stays
    // empty, so a run that printed nothing opens no file.
    const bool made = printer.documentOpen();
    try {
        printer.endJoin();
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! ") + e.description(), ui::vbOKOnly);
        return;
    }
    const QString file = made ? printer.device().writtenFileName() : QString();
    printer.device().setProposedFileName(QString());
    if (open && !file.isEmpty())
        office::openWithDesktop(file);
}

void insertSorted(QStringList &kept, const QString &name, int max)
{
    int at = 0;
    while (at < kept.size() && QString::compare(kept[at], name, Qt::CaseSensitive) <= 0)
        ++at;
    // With max 3 and A, B, C kept, D would land at index 3 and is dropped, while AB goes in at
    // index 1 and pushes C out below. Equal names are both kept.
    if (at >= max)
        return;
    kept.insert(at, name);
    while (kept.size() > max)
        kept.removeLast();
}

QStringList letterTemplates(const QString &folder)
{
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QStringList kept;
    // The directory order does not matter, because insertSorted places each name by its character
    // codes.
    const QStringList names = dir.entryList(QDir::Files, QDir::NoSort);
    for (const QString &n : names) {
        if (!n.startsWith(QLatin1String("POR_DOPIS"), Qt::CaseInsensitive)
            || !n.endsWith(QLatin1String(".INI"), Qt::CaseInsensitive))
            continue;
        insertSorted(kept, n, kMaxTemplates);
    }
    return kept;
}

QString inFolder(const QString &folder, const QString &name)
{
    // An empty folder gives the bare name; a separator in front of it would make it a path from
    // the root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

LetterHandover letterHandover(const QString &templateFile, const vb::Variant &partnerCode,
                              const vb::Variant &fax, const QString &bodyFile)
{
    LetterHandover h;
    // The last four characters are cut without looking at them, so POR_DOPIS1.INI gives
    // POR_DOPIS1; a name of four characters or fewer stays whole.
    h.reportName = templateFile.size() > 4 ? templateFile.left(templateFile.size() - 4) : templateFile;
    h.params.assign(3, vb::Variant());
    h.fax = fax.isNull() || fax.isEmpty() ? QString() : fax.toString();
    // The partner's code and the file are values, also one that begins with "&".
    h.params[1] = report::dataParam(vb::Variant(partnerCode.toString()));
    h.params[2] = report::dataParam(vb::Variant(bodyFile.trimmed()));
    return h;
}

} // namespace communication
