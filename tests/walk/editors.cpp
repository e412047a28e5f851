// The editors of rows that have no code of their own: the yearly plan (a cost centre, a kind, an
// amount and a description a row) and the definitions of the indicators. A row is known by what
// it holds (its image, read with plain SQL), not by the window's position of it.
#include "walk_p.h"

#include <QDir>

namespace walk {

const std::vector<RowEditor> &rowEditors()
{
    static const std::vector<RowEditor> editors = {
        // The plan: a change types the amount (grid column 2, image field 2, in cents).
        {"sifPLAN", "ZEV.MDB", "plan",
         {QStringLiteral("trim(coalesce(strm, ''))"), QStringLiteral("trim(coalesce(VSP, ''))"),
          QStringLiteral("CAST(round(coalesce(Znesek, 0) * 100) AS INTEGER)"), QStringLiteral("trim(coalesce(opis, ''))")},
         2, 2},
        // The indicators: a change types the description (grid column 3, image field 3).
        {"sifKAZALNIK", "ZEV.MDB", "KAZALNIKI",
         {QStringLiteral("trim(coalesce(AOP, ''))"), QStringLiteral("trim(coalesce(IZVOR, ''))"), QStringLiteral("trim(coalesce(OZNAKA, ''))"),
          QStringLiteral("trim(coalesce(OPIS, ''))"), QStringLiteral("trim(coalesce(STRM, ''))"), QStringLiteral("trim(coalesce(KONTO, ''))"),
          QStringLiteral("trim(coalesce(STRAN, ''))"), QStringLiteral("trim(coalesce(PM, ''))"), QStringLiteral("coalesce(AKTIVEN, '')")},
         3, 3},
    };
    return editors;
}

const RowEditor *rowEditor(const QString &window)
{
    for (const RowEditor &e : rowEditors())
        if (window == QLatin1String(e.window))
            return &e;
    return nullptr;
}

QStringList rowImages(const QString &folder, const RowEditor &e)
{
    QStringList out = Sql(QDir(folder).filePath(QLatin1String(e.file)))
                          .rows(QStringLiteral("SELECT %1 FROM \"%2\"").arg(e.image.join(QStringLiteral(", ")), QLatin1String(e.table)));
    out.sort();
    return out;
}

NewRow newRowOf(const QString &folder, const RowEditor &e, const Step &step)
{
    const QStringList centres = leafCodesOf(folder, *codeList(QStringLiteral("sifNAL")));
    const QStringList kinds = leafCodesOf(folder, *codeList(QStringLiteral("sifVSP")));
    if (centres.isEmpty() || kinds.isEmpty())
        return {};
    const QString centre = centres[step.row % centres.size()];
    if (QLatin1String(e.window) == QLatin1String("sifPLAN"))
        return {{centre, kinds[step.kindRow % kinds.size()], step.text, QStringLiteral("WALK %1").arg(step.kindRow)}, {0, 1, 2, 3}};
    // An indicator: its AOP, origin and mark, the description, the cost centre.
    return {{QStringLiteral("9%1").arg(step.kindRow % 100, 2, 10, QLatin1Char('0')), QStringLiteral("W"),
             QStringLiteral("WQ%1").arg(step.kindRow % 10), step.text, centre},
            {0, 1, 2, 3, 4}};
}

} // namespace walk
