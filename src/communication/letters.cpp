#include "communication/letters.h"

#include <QDir>

namespace communication {

void insertSorted(QStringList &kept, const QString &name, int max)
{
    int at = 0;
    while (at < kept.size() && QString::compare(kept[at], name, Qt::CaseSensitive) <= 0)
        ++at;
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
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

LetterHandover letterHandover(const QString &templateFile, const vb::Variant &partnerCode,
                              const vb::Variant &fax, const QString &bodyFile)
{
    LetterHandover h;
    h.reportName = templateFile.size() > 4 ? templateFile.left(templateFile.size() - 4) : templateFile;
    h.params.assign(3, vb::Variant());
    h.fax = fax.isNull() || fax.isEmpty() ? QString() : fax.toString();
    h.params[1] = vb::Variant(partnerCode.toString());
    h.params[2] = vb::Variant(bodyFile.trimmed());
    return h;
}

} // namespace communication
