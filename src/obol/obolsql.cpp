/*
 * Builds the SQL text of OBOL: reading a statement, summing each source of a build, and deleting
 * rows of a month. The functions open no connection and keep no state; the caller runs the text,
 * and some callers translate it for a server first. Grouped rows come from SHAPE ... COMPUTE or
 * from a plain GROUP BY, and the column names given here are those the callers read. Table names,
 * month keys and types go into the text as given, so they must already be in the form SQL needs.
 */
#include "obol/obolsql.h"

#include "core/userlevel.h"
#include "core/ledgerstatus.h"

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"

namespace obol {

const QString kKumulativni = QStringLiteral("OBOL_KUMULATIVNI");

namespace {

// Day and month are padded to two digits, so the text has a fixed length: 1 February 2012 gives
// 01022012.
QString ddmmyyyy(vb::Date d)
{
    return QStringLiteral("%1%2%3")
        .arg(vb::Day(d), 2, 10, QLatin1Char('0'))
        .arg(vb::Month(d), 2, 10, QLatin1Char('0'))
        .arg(vb::Year(d), 4, 10, QLatin1Char('0'));
}

} // namespace

QString periodTableName(vb::Date from, vb::Date to)
{
    return QStringLiteral("Obol_") + ddmmyyyy(from) + QLatin1Char('_') + ddmmyyyy(to);
}

// Year first and both parts padded, as in "202502", so that comparing keys as text orders them by
// time. The range in monthCondition relies on this.
QString monthKey(vb::Date d)
{
    return QStringLiteral("%1%2").arg(vb::Year(d), 4, 10, QLatin1Char('0')).arg(vb::Month(d), 2, 10, QLatin1Char('0'));
}

// The date is rebuilt from its day, month and year, so a time of day cannot get into the text
// handed to datevalue.
QString shortDate(vb::Date d)
{
    return vb::CStr(vb::Variant(vb::DateSerial(vb::Year(d), vb::Month(d), vb::Day(d))));
}

// Jet reads a date between # signs with the month first whatever the regional settings: 14
// February 2025 gives 2/14/2025.
QString jetDate(vb::Date d)
{
    return QStringLiteral("%1/%2/%3").arg(vb::Month(d)).arg(vb::Day(d)).arg(vb::Year(d));
}

// Doubles the apostrophes, so A'1 becomes A''1. The enclosing quotes are left to the caller.
QString quoted(const QString &value)
{
    QString v = value;
    return v.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// Both ends are included, and a must not lie after b or no month matches. The text starts with
// "where", so a further condition can be added behind it with "and", as statementQuery does.
QString monthCondition(const QString &a, const QString &b)
{
    if (a == b)
        return QStringLiteral(" where mesec='") + a + QStringLiteral("' ");
    return QStringLiteral(" where mesec>='") + a + QStringLiteral("' and mesec<='") + b + QStringLiteral("' ");
}

// The level decides what nalog, the column of the statement, is: for a centre 1205 it is "1" for
// Enomestno, "12" for Zbirno with n = 2, and 1205 itself for Analiticno. n is used by Zbirno
// alone.
QString statementQuery(Mode mode, Level level, int n, const QString &table, const QString &condition)
{
    const QString shapeHead = QStringLiteral("SHAPE {select ZNESEK, SPO,SKONTO, ");
    const QString shapeTail = QStringLiteral("  } as rsp COMPUTE rsp, sum(rsp.ZNESEK) as ZNESEK by SPO,skonto,nalog ");
    // The groups' rows carry their cost centres: a group's amount as the grids show it is the sum
    // of its centres' amounts each rounded to the cent (obol::shownStatementAmount), so that
    // "Zbirno" and "Enomestno" add up to what "Analitično" shows. A group's row says so by a
    // column strm of its own (one of its centres), so that a reader of a statement of single
    // centres never reads the chapters.
    QString head, tail;
    switch (level) {
    case Level::Enomestno:
        head = shapeHead + QStringLiteral("strm, lefT(strm,1) as nalog  FROM ");
        tail = QStringLiteral("  } as rsp COMPUTE rsp, sum(rsp.ZNESEK) as ZNESEK, ANY(rsp.strm) as strm by SPO,skonto,nalog ");
        break;
    case Level::Zbirno:
        head = shapeHead + QStringLiteral("strm, left(strm,") + QString::number(n) + QStringLiteral(") as nalog  FROM ");
        tail = QStringLiteral("  } as rsp COMPUTE rsp, sum(rsp.ZNESEK) as ZNESEK, ANY(rsp.strm) as strm  by SPO,skonto,nalog ");
        break;
    case Level::Analiticno:
        // A period statement by single centres is a plain sorted SELECT: its rows are read as
        // stored, with no COMPUTE summing them and no child rows.
        if (mode == Mode::Period) {
            head = QStringLiteral(" SELECT ZNESEK,SPO,SKONTO, strm as nalog ") + QStringLiteral(" FROM ");
            tail = QStringLiteral(" ORDER BY SPO,skonto, STRM ");
        } else {
            head = shapeHead + QStringLiteral("strm as nalog  FROM ");
            tail = shapeTail;
        }
        break;
    }
    // A limited user's statement sums the user's cost centres only: a group's column (the first
    // characters of the code) holds the figures of the group's centres the user may see, never
    // those of a centre of the group the user's condition leaves out.
    QString where = mode == Mode::Cumulative ? condition : QString();
    const QString own = core::costCentreRestriction(QStringLiteral("strm"));
    // The restriction is appended as a further condition, so it needs a where clause before it;
    // "where true" supplies one when there is no condition.
    if (!own.isEmpty())
        where = (where.trimmed().isEmpty() ? QStringLiteral(" where true ") : where) + own;
    return head + table + where + tail;
}

// Sums the ledger's postings of both days and those between by kind and cost centre. caseForm only
// changes how the choice of amount is written, CASE instead of IIF; gkSaldo changes the amount
// itself.
QString ledgerQuery(const QString &vspTable, const QString &variant, bool gkSaldo, bool caseForm, vb::Date from,
                    vb::Date to)
{
    const QString &t = vspTable;
    const QString &n = variant;
    QString amount;
    // Without gkSaldo a kind with PO 'P' takes the credit and another the debit. With it, a 'P'
    // posting with a debit of 50 counts as -50, and one with no debit and a credit of 80 as 80.
    if (!gkSaldo && !caseForm)
        amount = QStringLiteral("IIF(") + t + QStringLiteral(".PO='P',SITKREDIT,sitdebet ) AS SZNESEK, KONTI.OBOL");
    else if (!gkSaldo)
        amount = QStringLiteral("CASE WHEN ") + t +
                 QStringLiteral(".PO='P' THEN SITKREDIT ELSE sitdebet END AS SZNESEK, KONTI.OBOL");
    else if (!caseForm)
        amount = QStringLiteral("IIF(") + t +
                 QStringLiteral(".PO='P', iif(sitdebet<>0,-sitdebet,SITKREDIT),sitdebet ) AS SZNESEK, KONTI.OBOL");
    else
        amount = QStringLiteral("CASE WHEN ") + t +
                 QStringLiteral(".PO='P' THEN  CASE WHEN sitdebet<>0 THEN -sitdebet ELSE SITKREDIT END ELSE sitdebet END "
                                "AS SZNESEK, KONTI.OBOL");
    QString s;
    s += QStringLiteral("SHAPE {select TEMELJNICA, PROMET.konto,strm, ") + QStringLiteral("strm as nalog, ");
    // amount ends in "KONTI.OBOL" and the variant completes that column name: a variant of "2"
    // reads KONTI.OBOL2. Nothing may come between the two. The join and the condition below use
    // the same column.
    s += amount + n;
    s += QStringLiteral(" AS SKONTO ");
    s += QStringLiteral(", ") + t + QStringLiteral(".VSP, ") + t + QStringLiteral(".TIP, IIF(") + t +
         QStringLiteral(".PO='O','S','P') AS SPO ");
    s += QStringLiteral("from  (promet INNER JOIN KONTI ON KONTI.KONTO=PROMET.KONTO) ");
    s += QStringLiteral("INNER JOIN ") + t + QStringLiteral(" ON KONTI.OBOL") + n + QLatin1Char('=') + t +
         QStringLiteral(".VSP  ");
    // The comparison also drops accounts whose kind is Null, since a comparison with Null is not
    // true.
    s += QStringLiteral("where KONTI.OBOL") + n + QStringLiteral(" >' ' ");
    s += QStringLiteral(" AND dur>=datevalue('") + shortDate(from) + QStringLiteral("') ");
    s += QStringLiteral(" and dur<=datevalue('") + shortDate(to) + QStringLiteral("') ");
    // The underscore stands for one character, so a voucher is left out when at least one
    // character follows Z4 or Z7.
    s += QStringLiteral(" and not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%'") + core::countedPostings();
    s += QStringLiteral(" and (PROMET.konto like '4%' or PROMET.konto like '7%' or PROMET.konto like '5%') ");
    s += QStringLiteral("and strm>' '");
    s += QStringLiteral("  } as rsp COMPUTE rsp, sum(rsp.SZNESEK) as ZNESEK, ANY(RSP.TIP) AS TIPVSP by SPO,skonto,nalog ");
    return s;
}

// One row per kind code and cost centre, both days included. The sum is named sznesek to keep it
// apart from the field znesek it is made of.
QString dosQuery(vb::Date from, vb::Date to)
{
    return QStringLiteral("select vs,strm,sum(znesek) as sznesek from  promets where  true ") +
           QStringLiteral(" and datum >= #") + jetDate(from) + QStringLiteral("# ") + QStringLiteral(" and datum <= #") +
           jetDate(to) + QStringLiteral("# ") + QStringLiteral(" group by vs,strm ");
}

// Both forms name the amount znesek, the kind vs and the centre strm, which lets directStage read
// either.
QString directQuery(Mode mode, vb::Date from, vb::Date to)
{
    const QString dates = QStringLiteral(" and datum >= #") + jetDate(from) + QStringLiteral("# ") +
                          QStringLiteral(" and datum <= #") + jetDate(to) + QStringLiteral("# ");
    if (mode == Mode::Cumulative)
        return QStringLiteral("select vs,strm,sum(znesek) as znesek from  obol where true  ") + dates +
               QStringLiteral("group by vs, strm ");
    return QStringLiteral("select * FROM OBOL where true ") + dates;
}

QString materialQuery(vb::Date from, vb::Date to)
{
    QString s;
    s += QStringLiteral("SHAPE {select NALOG, KOLICINA*POPCENA AS SZNESEK , SIFSKLAD.OBOLVSP AS VSP ");
    s += QStringLiteral("from  promet LEFT OUTER JOIN SIFSKLAD ON PROMET.SKL=SIFSKLAD.SKL ");
    // The condition on OBOLVSP also drops issues from a store not in SIFSKLAD, so the outer join
    // acts as an inner one here.
    s += QStringLiteral("WHERE  status<>'S' and SIFRADOK='IZD' and NALOG>' ' AND SIFSKLAD.OBOLVSP>' ' ");
    s += QStringLiteral(" AND DATUMDOK>=datevalue('") + shortDate(from) + QStringLiteral("') ");
    s += QStringLiteral(" and DATUMDOK<=datevalue('") + shortDate(to) + QStringLiteral("') ");
    s += QStringLiteral("  } as rsp COMPUTE rsp, ANY(RSP.NALOG) AS STRM, sum(rsp.SZNESEK) as ZNESEK, ANY(RSP.VSP) AS SVSP "
                        "by VSP,nalog ");
    return s;
}

// Sorts each movement into one of four columns by the sign of its quantity and by whether its
// centre is rezStrm. A quantity of 3 at VPCENA 10 and MPCENA 12 is an expense of 36 for another
// centre and of 30 for rezStrm. Negative quantities give negative revenue, whose sign the caller
// drops.
QString smallInventoryQuery(const QString &rezStrm, vb::Date from, vb::Date to)
{
    const QString z = quoted(rezStrm);
    QString s;
    s += QStringLiteral("SHAPE {select PROMET.NALOG as nalog, IIF(KOLICINA<0 and PROMET.NALOG<>'") + z +
         QStringLiteral("',kolicina*katalog.VPCENA,0) AS prihodek, ");
    s += QStringLiteral("IIF(KOLICINA<0 and PROMET.NALOG='") + z + QStringLiteral("',kolicina*katalog.MPCENA,0) AS rezprihodek, ");
    s += QStringLiteral("IIF(KOLICINA>0 and PROMET.NALOG<>'") + z + QStringLiteral("',kolicina*katalog.MPCENA,0) AS odhodek, ");
    s += QStringLiteral("IIF(KOLICINA>0 and PROMET.NALOG='") + z + QStringLiteral("',kolicina*katalog.VPCENA,0) AS rezodhodek ");
    s += QStringLiteral("from  (promet LEFT OUTER JOIN katalog ON PROMET.ident=katalog.ident) ");
    s += QStringLiteral(" left outer join gladok on (PROMET.SIFRADOK=GLADOK.SIFRADOK AND PROMET.STEVDOK=GLADOK.STEVDOK) ");
    s += QStringLiteral("WHERE  PROMET.status<>'S' and katalog.klas='OBOL' and GLADOK.PORABA='RE' AND PROMET.SIFRADOK='DOB'");
    s += QStringLiteral(" AND PROMET.DATUMDOK>=datevalue('") + shortDate(from) + QStringLiteral("') ");
    s += QStringLiteral(" and PROMET.DATUMDOK<=datevalue('") + shortDate(to) + QStringLiteral("') ");
    s += QStringLiteral("  } as rsp COMPUTE rsp, ANY(RSP.NALOG) AS STRM, sum(rsp.prihodek) as prihodek,sum(RSP.odhodek) AS odhodek,");
    s += QStringLiteral(" sum(RSP.rezodhodek) AS rezodhodek,sum(RSP.rezprihodek) AS rezprihodek by nalog ");
    return s;
}

// Jet accepts a star after DELETE, SQL Server does not.
QString deleteMonthSql(const QString &table, const QString &month, bool sqlServer)
{
    return (sqlServer ? QStringLiteral("DELETE FROM ") : QStringLiteral("DELETE * FROM ")) + table +
           QStringLiteral(" WHERE MESEC='") + month + QStringLiteral("' ");
}

QString deleteTypeSql(const QString &table, const QString &month, const QString &tip)
{
    return QStringLiteral("delete * from ") + table + QStringLiteral(" where mesec='") + month +
           QStringLiteral("' and  tip='") + tip + QStringLiteral("' ");
}

// Sums only the postings with izvor 'S'. The upper end is the day after `to`, itself excluded: for
// 28.02.2025 the limit is below 01.03.2025, so a posting of the 28th that carries a time of day
// still counts.
QString direktneQuery(vb::Date from, vb::Date to)
{
    const vb::Date next = vb::DateAdd(QStringLiteral("d"), 1, vb::DateSerial(vb::Year(to), vb::Month(to), vb::Day(to)));
    return QStringLiteral("select vs,strm,sum(znesek) as znesek from  obol where izvor='S'  ") +
           QStringLiteral(" AND datum>=datevalue('") + shortDate(from) + QStringLiteral("') ") +
           QStringLiteral(" and datum<datevalue('") + shortDate(next) + QStringLiteral("') ") +
           QStringLiteral("group by vs, strm ");
}

} // namespace obol
