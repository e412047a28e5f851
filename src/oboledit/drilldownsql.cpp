#include "oboledit/drilldownsql.h"

#include "core/userlevel.h"
#include "core/ledgerstatus.h"
#include "obol/obolsql.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/typeddate.h"

namespace oboledit {

namespace {
bool given(const QString &code) { return code > QStringLiteral(" "); }

// The cost-centre condition on a column: exact, or by the code's first characters.
QString centreCondition(const QString &column, const QString &strm, bool exact)
{
    const QString t = strm.trimmed();
    if (exact)
        return QStringLiteral(" and ") + column + QStringLiteral(" = '") + obol::quoted(strm) + QStringLiteral("' ");
    return QStringLiteral(" and left(") + column + QStringLiteral(",") + QString::number(t.size()) +
           QStringLiteral(" ) = '") + obol::quoted(t) + QStringLiteral("' ");
}

// The cost centres of a figure: those of its column (a group's: those beginning with its code),
// or, for the total column, every centre; of a limited user only the user's, as the statement sums
// them.
QString centres(const obol::DrillDownRequest &r, const QString &column, bool exact)
{
    return (given(r.Tstrm) ? centreCondition(column, r.Tstrm, exact) : QString()) +
           core::costCentreRestriction(column);
}

bool longCode(const obol::DrillDownRequest &r) { return r.Tstrm.trimmed().size() > 4; }

// The direct postings and the material: exact also at single cost centres of the cumulative
// window.
bool exactBelowLedger(const obol::DrillDownRequest &r)
{
    return longCode(r) || (!r.periodWindow && r.analiticno);
}
} // namespace

DrillDownPeriod periodOf(const obol::DrillDownRequest &r)
{
    DrillDownPeriod p;
    if (r.hasFrom)
        p.from = obol::shortDate(r.obdobjeOd);
    // The end date, written as the box holds it, only when the box's own check takes it: a text it
    // refuses ("15.11.202") ends nothing.
    if (vb::readTypedDate(r.datumdo).ok())
        p.to = r.datumdo;
    return p;
}

QString ledgerDrillQuery(const obol::DrillDownRequest &r, const QString &t, const QString &n)
{
    const DrillDownPeriod p = periodOf(r);
    QString s = QStringLiteral("select PROMET.*, PARTNER.NAZIV AS PNAZIV, ") + QStringLiteral("strm as nalog, ") +
                QStringLiteral("IIF(") + t + QStringLiteral(".PO='P',SITKREDIT,sitdebet) AS SZNESEK, KONTI.OBOL") + n +
                QStringLiteral(" AS SKONTO ") + QStringLiteral(", ") + t + QStringLiteral(".VSP, ") + t +
                QStringLiteral(".TIP, IIF(") + t + QStringLiteral(".PO='O','S','P') AS SPO ") +
                QStringLiteral("from ( (promet INNER JOIN KONTI ON KONTI.KONTO=PROMET.KONTO) ") +
                QStringLiteral("INNER JOIN ") + t + QStringLiteral(" ON KONTI.OBOL") + n + QStringLiteral("=") + t +
                QStringLiteral(".VSP ) LEFT OUTER JOIN  PARTNER ON PROMET.IDEPA=PARTNER.IDEPA  ") +
                QStringLiteral("where KONTI.OBOL") + n + QStringLiteral(">' ' ");
    if (!p.from.isEmpty())
        s += QStringLiteral(" AND dur>=datevalue('") + p.from + QStringLiteral("') ");
    if (!p.to.isEmpty())
        s += QStringLiteral(" and dur<=datevalue('") + p.to + QStringLiteral("') ");
    s += QStringLiteral(" and not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%'") + core::countedPostings();
    s += QStringLiteral(" and (PROMET.konto like '4%' or PROMET.konto like '7%' or PROMET.konto like '5%') ");
    if (given(r.TVSP))
        s += QStringLiteral("and KONTI.OBOL") + n + QStringLiteral("='") + obol::quoted(r.TVSP) + QStringLiteral("' ");
    s += centres(r, QStringLiteral("strm"), longCode(r));
    return s;
}

QString directDrillQuery(const obol::DrillDownRequest &r)
{
    const DrillDownPeriod p = periodOf(r);
    QString s = QStringLiteral("select * FROM OBOL where true ");
    if (given(r.TVSP))
        s += QStringLiteral("and VS='") + obol::quoted(r.TVSP) + QStringLiteral("' ");
    s += centres(r, QStringLiteral("strm"), exactBelowLedger(r));
    if (!p.from.isEmpty())
        s += QStringLiteral(" AND datum>=datevalue('") + p.from + QStringLiteral("') ");
    if (!p.to.isEmpty()) {
        // The whole last day, as the statement takes it: a posting may carry a time of day.
        const vb::Date next = vb::DateAdd(QStringLiteral("d"), 1, vb::readTypedDate(r.datumdo).date);
        s += QStringLiteral(" and datum<datevalue('") + obol::shortDate(next) + QStringLiteral("') ");
    }
    return s;
}

QString materialDrillQuery(const obol::DrillDownRequest &r)
{
    const DrillDownPeriod p = periodOf(r);
    QString s = QStringLiteral("select Datumdok,ident,naziv,NALOG, kolicina,KOLICINA*POPCENA AS SZNESEK , "
                               "SIFSKLAD.OBOLVSP AS VSP ") +
                QStringLiteral("from  promet LEFT OUTER JOIN SIFSKLAD ON PROMET.SKL=SIFSKLAD.SKL ") +
                QStringLiteral("WHERE status<>'S' and SIFRADOK='IZD' and NALOG>' ' AND SIFSKLAD.OBOLVSP>' ' ");
    if (!p.from.isEmpty())
        s += QStringLiteral(" AND DATUMDOK>=datevalue('") + p.from + QStringLiteral("') ");
    if (!p.to.isEmpty())
        s += QStringLiteral(" and DATUMDOK<=datevalue('") + p.to + QStringLiteral("') ");
    if (given(r.TVSP))
        s += QStringLiteral("and sifsklad.OBOLvsp='") + obol::quoted(r.TVSP) + QStringLiteral("' ");
    s += centres(r, QStringLiteral("nalog"), exactBelowLedger(r));
    return s;
}

} // namespace oboledit
