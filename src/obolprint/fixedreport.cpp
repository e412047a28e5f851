#include "obolprint/fixedreport.h"

#include "obol/statementgrid.h"

#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "obolprint/realization.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace obolprint {

namespace {

struct Line {
    int zap;
    const char *aop;
    const char *tip;
    const char *opis;
    int sum; // the line of the summing method; 0 computed or none
};

// The thirteen lines of a cost centre.
const std::array<Line, 13> kLines{{
    {1, "1", "P", "Obračunani prihodki", 1},
    {2, "2", "P", "Neobračunani prihodki", 0},
    {3, "3", "S", "Stroški uprave in prodaje", 3},
    {4, "a", "S", "PRIHODKI SM (1-3)", 0},
    {5, "4", "P", "Stroški materiala", 4},
    {6, "5", "P", "Stroški storitev", 5},
    {7, "6", "P", "Drugi stroški", 6},
    {8, "7", "P", "Interni stroški", 7},
    {9, "b", "S", "Stroški materiala in storitev (4+5+6+7)", 0},
    {10, "c", "S", "DODANA VREDNOST (a+3-b)", 0},
    {11, "8", "P", "Stroški dela", 8},
    {12, "9", "P", "Amortizacija", 9},
    {13, "d", "S", "Uspešnost SM(c-3-8-9)", 0},
}};

QString tail(int line)
{
    switch (line) {
    case 1: return QStringLiteral("%' AND (spo='P')");
    case 3: return QStringLiteral("%' AND (SKONTO='9000' )");
    case 4: return QStringLiteral("%' AND (SKONTO='1000' or SKONTO='1100' )");
    case 5: return QStringLiteral("%' AND (SKONTO>='2000' and SKONTO<='3000' )");
    case 6: return QStringLiteral("%' AND (SKONTO='3100' or SKONTO='5100' or skonto='6000' )");
    case 7: return QStringLiteral("%' AND (SKONTO='8000' )");
    case 8: return QStringLiteral("%' AND (SKONTO>='4000' and SKONTO<='4600' )");
    case 9: return QStringLiteral("%' AND (SKONTO='5000')");
    default: return QString();
    }
}

QString text(const std::vector<vb::Variant> &p, size_t i) { return i < p.size() ? core::NzString(p[i]) : QString(); }

std::shared_ptr<db::Recordset> openStatic(const QString &sql, const std::shared_ptr<db::Connection> &cn)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    return rs;
}

} // namespace

std::vector<vb::Variant> fixedReportParams(const QString &od, const QString &dd, const QString &from,
                                           const QString &to)
{
    std::vector<vb::Variant> p(7);
    p[0] = QStringLiteral("Obdobje od: ") + od + QStringLiteral(" do: ") + dd;
    p[1] = from;
    p[2] = to;
    p[3] = monthOf(od);
    p[4] = monthOf(dd);
    return p;
}

QString PARVSQL(const QString &sql, const std::vector<vb::Variant> &params)
{
    // Every element of this report is a value (the header, the codes typed for the range, the
    // months): each goes in as a literal, also one that begins with "&", and what it holds is
    // not read again for placeholders.
    static const QRegularExpression placeholder(QStringLiteral("#P(\\d+)#"));
    QString out;
    qsizetype copied = 0;
    for (auto it = placeholder.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype i = m.captured(1).toLongLong();
        if (i < 1 || i >= qsizetype(params.size()))
            continue;
        const vb::Variant &v = params[size_t(i)];
        if (v.isEmpty() || v.isNull() || (v.isString() && v.toString().isEmpty()))
            continue;
        out += sql.mid(copied, m.capturedStart() - copied) + db::sqlQuoted(v.toString()) + QLatin1Char(' ');
        copied = m.capturedEnd();
    }
    return out + sql.mid(copied);
}

QString faopSql(int line, const QString &tnalog, const std::vector<vb::Variant> &params)
{
    const QString head = text(params, 3) == text(params, 4)
                             ? QStringLiteral(" SELECT sum(znesek)AS ZNESEK fRom  OBOL_KUMULATIVNI where mesec=#P3#  ")
                             : QStringLiteral(" SELECT sum(znesek) AS ZNESEK fRom  OBOL_KUMULATIVNI where "
                                              "mesec>=#P3# AND MESEC<=#P4# ");
    // The code is a value of the data, the beginning of the codes it takes: it joins the text
    // after the parameters, its quotes doubled and its wildcards standing for themselves.
    // A group sums only the members the user may see.
    return PARVSQL(head, params) + QStringLiteral(" AND STRM like '") + db::likeText(tnalog) + tail(line) +
           core::costCentreRestriction(QStringLiteral("STRM"));
}

vb::Currency Faop(int line, const QString &tnalog, const std::vector<vb::Variant> &params)
{
    // Each cost centre's amount of a kind rounded to the cent as the statement shows it, then added.
    auto rs = openStatic(faopSql(line, tnalog, params) + QStringLiteral(" GROUP BY STRM, SKONTO"), core::connections().cnZev);
    vb::Currency z;
    for (; !rs->EOF(); rs->MoveNext())
        z += obol::shownAmount(core::NzCurrency(rs->Fields(QStringLiteral("znesek")).Value()));
    rs->Close();
    return z;
}

namespace {

// Texts compared as the statement table's columns compare them: ASCII letters without regard
// to case.
int nocase(const QString &a, const QString &b)
{
    auto fold = [](QString s) {
        for (QChar &c : s)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + 32);
        return s;
    };
    return QString::compare(fold(a), fold(b), Qt::CaseSensitive);
}

bool isAny(const QString &k, std::initializer_list<const char *> codes)
{
    for (const char *c : codes)
        if (nocase(k, QLatin1String(c)) == 0)
            return true;
    return false;
}

bool between(const QString &k, const char *from, const char *to)
{
    return nocase(k, QLatin1String(from)) >= 0 && nocase(k, QLatin1String(to)) <= 0;
}

// The eight summed lines of a cost centre (index by line) from one query grouped by kind, side
// and centre: the same rows and conditions as the line queries, one scan instead of eight.
std::array<vb::Currency, 10> lineSums(const QString &code, const std::vector<vb::Variant> &params)
{
    const QString head = text(params, 3) == text(params, 4)
                             ? QStringLiteral("SELECT SKONTO, SPO, sum(znesek) AS ZNESEK FROM OBOL_KUMULATIVNI where "
                                              "mesec=#P3# ")
                             : QStringLiteral("SELECT SKONTO, SPO, sum(znesek) AS ZNESEK FROM OBOL_KUMULATIVNI where "
                                              "mesec>=#P3# AND MESEC<=#P4# ");
    // A group (a code that begins others) sums only the members the user may see.
    const QString sql = PARVSQL(head, params) + QStringLiteral(" AND STRM like '") + db::likeText(code) +
                        QStringLiteral("%' ") + core::costCentreRestriction(QStringLiteral("STRM")) +
                        QStringLiteral(" GROUP BY SKONTO, SPO, STRM");
    auto rs = openStatic(sql, core::connections().cnZev);
    std::array<vb::Currency, 10> z{};
    for (; !rs->EOF(); rs->MoveNext()) {
        const vb::Variant kind = rs->Fields(0).Value();
        const vb::Variant side = rs->Fields(1).Value();
        // A cost centre's amount of a kind as the statement shows it: a group's line is the sum of
        // its centres' figures, as at "Zbirno" in the windows.
        const vb::Currency amount = obol::shownAmount(core::NzCurrency(rs->Fields(2).Value()));
        if (!side.isNull() && nocase(side.toString(), QStringLiteral("P")) == 0)
            z[1] += amount;
        if (kind.isNull())
            continue;
        const QString k = kind.toString();
        if (isAny(k, {"9000"}))
            z[3] += amount;
        if (isAny(k, {"1000", "1100"}))
            z[4] += amount;
        if (between(k, "2000", "3000"))
            z[5] += amount;
        if (isAny(k, {"3100", "5100", "6000"}))
            z[6] += amount;
        if (isAny(k, {"8000"}))
            z[7] += amount;
        if (between(k, "4000", "4600"))
            z[8] += amount;
        if (isAny(k, {"5000"}))
            z[9] += amount;
    }
    rs->Close();
    return z;
}

} // namespace

std::shared_ptr<db::Recordset> kreirajRS(const std::vector<vb::Variant> &params)
{
    auto out = std::make_shared<db::Recordset>();
    out->Fields().Append(QStringLiteral("zap"), db::adInteger);
    out->Fields().Append(QStringLiteral("NALOG"), db::adVarWChar, 12);
    out->Fields().Append(QStringLiteral("TIP"), db::adVarWChar, 2);
    out->Fields().Append(QStringLiteral("AOP"), db::adVarWChar, 3);
    out->Fields().Append(QStringLiteral("Opis"), db::adVarWChar, 50);
    out->Fields().Append(QStringLiteral("Znesek"), db::adCurrency);
    out->Open();

    const auto &c = core::connections();
    // The report adds the statement's amounts by lines of kinds: a statement another program wrote
    // whose amounts cannot all be added is refused by its column and rows before any line.
    core::requireStoredSums(c.cnZev, QStringLiteral("OBOL_KUMULATIVNI"), QStringLiteral("ZNESEK"),
                            {QStringLiteral("MESEC"), QStringLiteral("SKONTO"), QStringLiteral("STRM")},
                            QStringLiteral("Znesek"));
    const QString to = text(params, 2);
    auto codes = [&](const QString &sql, const std::shared_ptr<db::Connection> &cn) {
        QStringList list;
        auto rs = openStatic(PARVSQL(sql, params), cn);
        for (; !rs->EOF(); rs->MoveNext())
            list << core::NzString(rs->Fields(QStringLiteral("strm")).Value());
        rs->Close();
        return list;
    };
    // Only the cost centres the user may see.
    const QString one = QStringLiteral("select nalog as strm from nalogi where  nalog=#P1# ") + core::nalogiCondition();
    QStringList list;
    if (text(params, 1) < QLatin1String(" ")) {
        // No first cost centre (the dialog's range emptied): no code of the list is meant, and
        // the report is empty, as for a code the list does not hold. Its placeholder would stay
        // in the query and be read there as a date.
    } else if (to < QLatin1String(" ")) {
        list = codes(one, c.cnTol);
    } else {
        list = codes(QStringLiteral("select distinct strm from OBOL_KUMULATIVNI where  strm>= #P1# AND strm<=#P2# ") +
                         core::costCentreRestriction(QStringLiteral("strm")),
                     c.cnZev);
        // One summary cost centre has no rows of its own: it is printed as the code list holds it.
        if (list.isEmpty() && to == text(params, 1))
            list = codes(one, c.cnTol);
        // The blocks follow the codes, as the range reads; the database returns them in any order.
        std::sort(list.begin(), list.end());
    }

    const QStringList names{QStringLiteral("zap"), QStringLiteral("NALOG"), QStringLiteral("TIP"),
                            QStringLiteral("AOP"), QStringLiteral("Opis"), QStringLiteral("Znesek")};
    for (const QString &code : list) {
        const auto sums = lineSums(code, params);
        std::array<vb::Currency, 14> z{}; // by zap
        for (const Line &l : kLines) {
            vb::Currency amount;
            switch (l.zap) {
            case 2: break;
            case 4: amount = z[1] - z[3]; break;
            case 9: amount = z[5] + z[6] + z[7] + z[8]; break;
            case 10: amount = z[4] + z[3] - z[9]; break;
            case 13: amount = z[10] - z[3] - z[11] - z[12]; break;
            default: amount = sums[size_t(l.sum)]; break;
            }
            z[size_t(l.zap)] = amount;
            out->AddNew(names, {vb::Variant::lng(l.zap), vb::Variant(code), vb::Variant(QString::fromUtf8(l.tip)),
                                vb::Variant(QString::fromUtf8(l.aop)), vb::Variant(QString::fromUtf8(l.opis)),
                                vb::Variant(amount)});
        }
    }
    return out;
}

} // namespace obolprint
