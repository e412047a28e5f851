#include "obol/periodtables.h"

#include "core/globals.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/recordlock.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace obol {

namespace {

std::optional<vb::Date> ddmmyyyy(const QString &s)
{
    if (s.size() != 8)
        return std::nullopt;
    for (const QChar c : s)
        if (!c.isDigit())
            return std::nullopt;
    const int d = s.left(2).toInt(), m = s.mid(2, 2).toInt(), y = s.mid(4).toInt();
    if (!QDate(y, m, d).isValid() || y < 100)
        return std::nullopt;
    return vb::DateSerial(y, m, d);
}

} // namespace

std::optional<TablePeriod> periodOfTableName(const QString &name)
{
    const auto od = ddmmyyyy(name.mid(5, 8));
    const auto dd = ddmmyyyy(name.mid(14, 8));
    if (!od || !dd)
        return std::nullopt;
    return TablePeriod{*od, *dd};
}

QStringList periodTablesToReplace(const QString &table, const QString &datumod, const QString &datumdo)
{
    QStringList found;
    db::Catalog cat(core::connections().cnZev);
    try {
        found << table;
        const QStringList names = cat.tableNames();
        for (const QString &name : names) {
            if (name == table || name.size() <= 5 || !name.startsWith(QLatin1String("Obol_"), Qt::CaseSensitive))
                continue;
            const auto p = periodOfTableName(name);
            if (!p || !vb::IsDate(vb::Variant(datumod)) || !vb::IsDate(vb::Variant(datumdo)))
                break;
            const vb::Date od = vb::CDate(vb::Variant(datumod)), dd = vb::CDate(vb::Variant(datumdo));
            if (od >= p->od && dd <= p->dd)
                found << name;
        }
    } catch (const vb::Error &) {
        // The list ends here, as the dropping would.
    }
    return found;
}

PeriodBuildLock::PeriodBuildLock(const QString &table)
{
    const auto &cn = core::connections().cnZev;
    const QString file = cn ? cn->databaseFile() : QString();
    if (file.isEmpty())
        return;
    // Beside the database's real path: the settings of two users may reach one database by two
    // paths (a folder reached through a symbolic link), and one period must be held once.
    const QString real = QFileInfo(file).canonicalFilePath();
    const QFileInfo fi(real.isEmpty() ? file : real);
    // A record lock on a file beside the database: it goes with the process that holds it, on
    // whichever computer that runs, so a build that was killed or whose computer went down never
    // keeps the period from others.
    lock_ = std::make_unique<vb::RecordLock>(fi.absoluteDir().filePath(fi.fileName() + QLatin1Char('-') + table + QStringLiteral(".lock")),
                                             0, fi.absoluteFilePath());
    // Only another build holding the period refuses this one. A lock file that cannot be made
    // (a read-only folder, a full disk) does not stand for one: the build goes on in its own
    // transaction and reports what really stands in its way.
    acquired_ = lock_->state() != vb::RecordLock::State::Busy;
}

PeriodBuildLock::~PeriodBuildLock() = default;

QString periodBeingBuiltMessage(vb::Date od, vb::Date dd)
{
    return QStringLiteral("Podatke za obdobje ") + vb::Format(vb::Variant(od), QStringLiteral("dd.mm.yyyy"))
        + QStringLiteral(" - ") + vb::Format(vb::Variant(dd), QStringLiteral("dd.mm.yyyy"))
        + QStringLiteral(" pravkar kreira drug uporabnik. Ko bo končal, ponovite zahtevo.");
}

} // namespace obol
