#include "obol/periodtables.h"

#include "core/globals.h"
#include "platform/db/catalog.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

#include <QDate>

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

QStringList dropPeriodTables(const QString &table, const QString &datumod, const QString &datumdo)
{
    QStringList dropped;
    db::Catalog cat(core::connections().cnZev);
    try {
        cat.Delete(table);
        dropped << table;
        const QStringList names = cat.tableNames();
        for (const QString &name : names) {
            if (name == table || name.size() <= 5 || !name.startsWith(QLatin1String("Obol_"), Qt::CaseSensitive))
                continue;
            const auto p = periodOfTableName(name);
            if (!p || !vb::IsDate(vb::Variant(datumod)) || !vb::IsDate(vb::Variant(datumdo)))
                break;
            const vb::Date od = vb::CDate(vb::Variant(datumod)), dd = vb::CDate(vb::Variant(datumdo));
            if (od >= p->od && dd <= p->dd) {
                cat.Delete(name);
                dropped << name;
            }
        }
    } catch (const vb::Error &) {
        // The dropping ends here; the request goes on with what is left.
    }
    return dropped;
}

} // namespace obol
