/*
 * Turns the choices made for a graph into SHAPE texts over the postings in promet and runs them on
 * the ledger files that hold the period. monthlyQuery and rankedQuery only compose text;
 * periodLedgers picks the files, and openGraphQuery runs the text on them and returns one
 * recordset of groups with a cost and a revenue sum. Groups read from two files are merged by the
 * key aliases the queries write, so an alias renamed in a query must be renamed in keyColumn or
 * the merge as well. rankSort and passCount tell the ranking code how to walk the result.
 */
#include "graphs/grafquery.h"

#include "core/period.h"

#include "core/globals.h"
#include "core/ledgerstatus.h"
#include "core/ledgersums.h"
#include "core/lookups.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "core/userlevel.h"

#include "platform/db/ado.h"
#include "platform/db/connection.h"
#include "platform/db/columnsums.h"
#include "platform/db/recordset.h"

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/typeddate.h"

#include <map>

namespace graphs {
namespace {

const QString kSource = QStringLiteral("RUKGRAFI");

// Must run before period(), which takes the date of a reading without looking at ok().
void checkDate(const QString &text)
{
    if (!vb::readTypedDate(text).ok())
        throw vb::Error(vb::err::InvalidPropertyValue, kSource,
                        QStringLiteral("Datum \"%1\" ni veljaven.").arg(text));
}

// A digit combo's text as it goes into the query: digits only, 1 to 15.
QString digits(const QString &text)
{
    // Four characters at most keep toInt from overflowing; an empty text, a sign, a space or a
    // decimal leaves n at 0 and ends in the error. The text is returned, not n, so "007" passes as
    // 7 and is written as 007.
    bool allDigits = !text.isEmpty() && text.size() <= 4;
    for (QChar ch : text)
        allDigits = allDigits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    const int n = allDigits ? text.toInt() : 0;
    if (n < 1 || n > 15)
        throw vb::Error(vb::err::InvalidPropertyValue, kSource,
                        QStringLiteral("Število mest \"%1\" ni celo število od 1 do 15.").arg(text));
    return text;
}

// Both end days belong to the period. The condition starts without an "and", so it has to come
// first after where, or after an AND already written, as in the VS query.
QString period(const GraphChoice &c)
{
    // The dates the reader of typed dates read, written whole: never the typed text itself.
    const QString od = vb::typedDateText(vb::readTypedDate(c.datumod).date);
    const QString dd = vb::typedDateText(vb::readTypedDate(c.datumdo).date);
    return QStringLiteral("dur>=datevalue('") + od + QStringLiteral("') and dur<=datevalue('") + dd
           + QStringLiteral("') ");
}

// The underscore in LIKE takes exactly one character: 'Z4_%' drops Z41 but keeps a bare Z4.
const QString kJournals = QStringLiteral(" and not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' ");
const QString kMarkedCentres = QStringLiteral(" and strm in (select nalog from nalogi where izbran='1+') ");

// Classes of accounts by mode, with the column written as `konto`.
QString accounts(QChar mode, const QString &konto)
{
    if (mode == QLatin1Char('P'))
        return QStringLiteral(" and ( %1 like '7%') ").arg(konto);
    // Modes "O" and "R" read the same rows. The parentheses keep the or from breaking up the and
    // conditions around it. arg() fills both %1 at once, while a percent sign before a quote is no
    // place marker and reaches the query as it is. Account 4100 passes, 4900 does not.
    return QStringLiteral(" and (%1 like '4%' or %1 like '7%') ").arg(konto)
           + QStringLiteral(" and not %1 like '49%' ").arg(konto);
}

QString excluded(const QString &konto)
{
    // Narrows what accounts() lets through: 7200 passes there as class 7 and is dropped here, 7210
    // stays.
    return QStringLiteral(" and not %1 like '700%' and not %1 like '720%' and not %1 like '730%' ").arg(konto);
}

} // namespace

GraphKind kindOf(const QString &graftip)
{
    if (graftip == QLatin1String("MES"))
        return GraphKind::MES;
    if (graftip == QLatin1String("STRM"))
        return GraphKind::STRM;
    if (graftip == QLatin1String("KONTI"))
        return GraphKind::KONTI;
    // The comparisons are exact, so "mes" or an empty text also ends here.
    return GraphKind::VS;
}

// The inner select gives single postings; COMPUTE makes one parent row per year, month and
// account, with its postings in the chapter rsp. Two debits of 100 and 50 on account 4000 in the
// same month give one row with stroski 150. The konto choice has no part in this query.
QString monthlyQuery(const GraphChoice &c)
{
    checkDate(c.datumod);
    checkDate(c.datumdo);
    QString q = QStringLiteral("SHAPE {select konto, strm, sitdebet, sitkredit, year(dur) as leto, month(dur) as mesec ");
    q += QStringLiteral(" from promet where ") + period(c);
    q += kJournals;
    q += core::countedPostings(QStringLiteral("PROMET"));
    q += accounts(c.mode, QStringLiteral("konto"));
    q += excluded(QStringLiteral("konto"));
    if (c.stm == 4)
        q += kMarkedCentres;
    q += core::costCentreRestriction(QStringLiteral("strm"));
    // openGraphQuery merges by leto, mesec and konto and adds stroski and prihodki, so these names
    // are shared with it.
    q += QStringLiteral("  } as rsp COMPUTE rsp,sum(rsp.sitdebet) as stroski,sum(rsp.sitkredit) as prihodki, "
                        "any(rsp.leto), any(rsp.mesec), any(rsp.konto) by leto,mesec,konto ");
    return q;
}

// Gives one row per group key. VS takes the key from KONTI by a join and returns early; the other
// kinds cut it from the posting's own strm or konto. A kind that is neither VS nor STRM is grouped
// by account.
QString rankedQuery(GraphKind kind, const GraphChoice &c)
{
    checkDate(c.datumod);
    checkDate(c.datumdo);
    QString q;
    if (kind == GraphKind::VS) {
        // Both joined tables have a konto column, so it is written with PROMET in front throughout
        // this branch.
        q = QStringLiteral("SHAPE {select PROMET.konto,strm, sitdebet, sitkredit, year(dur) as leto, month(dur) as mesec, ");
        q += QStringLiteral(" KONTI.OBOL AS SKONTO from promet INNER JOIN KONTI ON KONTI.KONTO=PROMET.KONTO ");
        // A blank or null OBOL fails the comparison, so accounts without one form no group.
        q += QStringLiteral("where KONTI.OBOL>' ' AND ") + period(c);
        q += kJournals;
    q += core::countedPostings(QStringLiteral("PROMET"));
        q += accounts(c.mode, QStringLiteral("PROMET.konto"));
        q += excluded(QStringLiteral("PROMET.konto"));
        if (c.stm == 4)
            q += kMarkedCentres;
        if (c.konto == 3)
            q += QStringLiteral(" and PROMET.konto in (select konto from konti where izbran='1+') ");
        q += core::costCentreRestriction(QStringLiteral("strm"));
        q += QStringLiteral("  } as rsp COMPUTE rsp,sum(rsp.sitdebet) as stroski,sum(rsp.sitkredit) as prihodki, "
                            "any(rsp.leto), any(rsp.mesec) by skonto ");
        return q;
    }
    q = QStringLiteral("SHAPE {select konto,strm, sitdebet, sitkredit, year(dur) as leto, month(dur) as mesec, ");
    if (kind == GraphKind::STRM) {
        // strmMEST is checked only when stm is 3; a wrong text in it does not stop the other
        // choices.
        if (c.stm == 2)
            q += QStringLiteral("left(strm,1) as stm");
        else if (c.stm == 3)
            q += QStringLiteral("left(strm,") + digits(c.strmMEST) + QStringLiteral(") as stm ");
        else
            q += QStringLiteral(" strm as stm");
    } else {
        // With konto 2 and KONTOMEST "3", accounts 4000 and 4009 both fall into group 400; with
        // konto 1 they fall into group 4. The other choices keep whole accounts.
        if (c.konto == 1)
            q += QStringLiteral("left(konto,1) as Skonto ");
        else if (c.konto == 2)
            q += QStringLiteral("left(konto,") + digits(c.KONTOMEST) + QStringLiteral(") as skonto ");
        else
            q += QStringLiteral(" konto as skonto ");
    }
    q += QStringLiteral(" from promet where ") + period(c);
    q += kJournals;
    q += core::countedPostings(QStringLiteral("PROMET"));
    q += accounts(c.mode, QStringLiteral("konto"));
    q += excluded(QStringLiteral("konto"));
    if (c.stm == 4)
        q += kMarkedCentres;
    if (kind == GraphKind::KONTI && c.konto == 3)
        q += QStringLiteral(" and konto in (select konto from konti where izbran='1+') ");
    q += core::costCentreRestriction(QStringLiteral("strm"));
    q += QStringLiteral("  } as rsp COMPUTE rsp,sum(rsp.sitdebet) as stroski,sum(rsp.sitkredit) as prihodki, "
                        "any(rsp.leto), any(rsp.mesec), any(rsp.konto) by ");
    // The grouping must name the alias given in the select above, the same one keyColumn returns.
    q += kind == GraphKind::STRM ? QStringLiteral("stm ") : QStringLiteral("skonto ");
    return q;
}

QString keyColumn(GraphKind kind)
{
    return kind == GraphKind::STRM ? QStringLiteral("Stm") : QStringLiteral("SKONTO");
}

// The pass matters only for mode "R" outside STRM, where revenues and costs are ranked separately.
// By cost centre, mode "R" ranks once, by costs.
QString rankSort(GraphKind kind, QChar mode, int pass)
{
    if (mode == QLatin1Char('P'))
        return QStringLiteral("prihodki DESC");
    if (mode == QLatin1Char('R') && kind != GraphKind::STRM)
        return pass == 1 ? QStringLiteral("prihodki DESC") : QStringLiteral("STROSKI DESC");
    return QStringLiteral("stroski DESC");
}

int passCount(GraphKind kind, QChar mode)
{
    // The same condition as in rankSort: a second pass without its own sort would repeat the first
    // ranking.
    return mode == QLatin1Char('R') && kind != GraphKind::STRM ? 2 : 1;
}

QString periodRefusalHead(vb::Date od, vb::Date dd)
{
    return QStringLiteral("Grafa ni mogoče narisati za obdobje ") + core::PeriodText(od, dd) + QLatin1Char('.');
}

// RequireLedgerPeriod gets the refusal head for its message. The order of the list matters,
// because the merge keeps the rows in the order they are first read.
std::vector<LedgerChoice> periodLedgers(vb::Date od, vb::Date dd)
{
    const core::Connections &cn = core::connections();
    const core::LedgerRead read = core::RequireLedgerPeriod(od, dd, kSource, periodRefusalHead(od, dd));
    std::vector<LedgerChoice> files;
    if (read.archive)
        files.push_back({cn.cnGKArh, cn.sqlGKArh, true});
    // The ledger also goes in when the reading names neither file, so the list is never empty.
    if (read.ledger || files.empty())
        files.push_back({cn.cnGKShape, cn.sqlGK, false});
    return files;
}

std::shared_ptr<db::Recordset> openGraphQuery(const LedgerChoice &ledger, const QString &query)
{
    if (!ledger.connection)
        throw vb::Error(3704, kSource, QStringLiteral("Povezava z glavno knjigo ni odprta."));
    // The graphs sum the postings' debits and credits: amounts another program wrote that cannot
    // all be added are refused by their column and postings before any group is read.
    core::requireLedgerSums(ledger.connection);
    // The caller's text stays untranslated, since the next file of the same period may not be on
    // SQL Server.
    QString sql = query;
    if (ledger.sqlServer)
        core::TranslateSqlForServer(sql);
    auto rs = std::make_shared<db::Recordset>();
    // Set before Open. ADO sorts a recordset only with a client-side cursor, and the ranked graphs
    // sort this one.
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, ledger.connection, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    return rs;
}

// Reads the files one after another into plain rows, with a map from group key to row number. A
// new key appends a row; a known key only adds its two sums to the row already there, whose other
// columns keep the values read first.
std::shared_ptr<db::Recordset> openGraphQuery(const std::vector<LedgerChoice> &ledgers, const QString &query,
                                              GraphKind kind)
{
    // Amounts another program wrote whose sums no amount holds are named, never drawn cut: each
    // ledger's query checks its file first.
    if (ledgers.size() == 1)
        return openGraphQuery(ledgers.front(), query);
    const QStringList keys = kind == GraphKind::MES
        ? QStringList{QStringLiteral("leto"), QStringLiteral("mesec"), QStringLiteral("konto")}
        : QStringList{keyColumn(kind)};
    const QStringList sums = {QStringLiteral("stroski"), QStringLiteral("prihodki")};
    std::vector<db::ColumnDef> columns;
    std::vector<int> sumColumns;
    std::vector<std::vector<vb::Variant>> rows;
    std::map<QString, size_t> rowOfKey;
    for (const LedgerChoice &ledger : ledgers) {
        auto rs = openGraphQuery(ledger, query);
        // The groups' own columns: the chapters of the postings stay with their file.
        std::vector<int> fields;
        // Fields are numbered in the recordset, own columns without the chapter: if the chapter is
        // field 0, field 1 becomes column 0. Sum columns are counted the second way, to match the
        // rows.
        std::vector<db::ColumnDef> own;
        for (int f = 0; f < rs->fieldCount(); ++f) {
            const db::ColumnDef &def = rs->columnDefs()[size_t(f)];
            if (def.type == db::adChapter)
                continue;
            fields.push_back(f);
            own.push_back(def);
        }
        // The first file sets the columns for the result. Later rows are added by position, which
        // holds because each file runs the same query.
        if (columns.empty()) {
            columns = own;
            for (size_t i = 0; i < columns.size(); ++i)
                if (sums.contains(columns[i].name, Qt::CaseInsensitive))
                    sumColumns.push_back(int(i));
        }
        std::vector<int> keyFields;
        for (const QString &k : keys)
            keyFields.push_back(rs->fieldIndex(k));
        for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
            QString key;
            // The separator keeps parts from running together: month 1 with account 14000 and
            // month 11 with account 4000 would otherwise both read 114000. Upper case joins keys
            // that differ only in case.
            for (int f : keyFields)
                key += core::NzString(rs->fieldValue(f)).toUpper() + QChar(0x1f);
            std::vector<vb::Variant> values;
            for (int f : fields)
                values.push_back(rs->fieldValue(f));
            const auto found = rowOfKey.find(key);
            if (found == rowOfKey.end()) {
                // The number is taken before the row is appended, so it is the new row's index. An
                // index stays valid when the vector grows; a pointer would not.
                rowOfKey.emplace(key, rows.size());
                rows.push_back(std::move(values));
                continue;
            }
            auto &row = rows[found->second];
            // A group with stroski 100 in the archive and 50 in the ledger ends as 150.
            for (int i : sumColumns)
                row[size_t(i)] = vb::Variant(core::NzCurrency(row[size_t(i)]) + core::NzCurrency(values[size_t(i)]));
        }
        rs->Close();
    }
    return db::Recordset::fromRows(std::move(columns), std::move(rows));
}

// Opens one lookup table by kind and returns a function that searches it. The function shares
// ownership of the recordset, so the table stays open as long as a copy of the function exists.
std::function<QString(const QString &key)> keyDescriptions(GraphKind kind)
{
    const core::Settings &s = core::settings();
    const core::Connections &cn = core::connections();
    auto rs = std::make_shared<db::Recordset>();
    QString column;
    bool (*find)(db::Recordset &, const core::SeekKey &) = nullptr;
    auto open = [&](const std::shared_ptr<db::Connection> &connection, bool sqlServer, const QString &table,
                    const QString &index) {
        if (sqlServer || s.mdbIndex) {
            rs->Open(QStringLiteral("SELECT TOP 1 * FROM ") + table, connection, db::adOpenDynamic,
                     db::adLockOptimistic, db::adCmdText);
        } else {
            // ADO seeks by index only on a table opened directly with a server-side cursor, so the
            // location is set before Open and the index after it.
            rs->setCursorLocation(db::adUseServer);
            rs->Open(table, connection, db::adOpenDynamic, db::adLockOptimistic, db::adCmdTableDirect);
            rs->setIndex(index);
        }
    };
    if (kind == GraphKind::VS) {
        open(cn.cnGK, cn.sqlGK, s.obolVspTable, QStringLiteral("Primarykey"));
        column = QStringLiteral("Opis");
        find = &core::FindVsp;
    } else if (kind == GraphKind::STRM) {
        open(cn.cnTol, cn.sqlTol, QStringLiteral("NALOGI"), QStringLiteral("NALOGI"));
        column = QStringLiteral("Opis");
        find = &core::FindNalog;
    } else {
        open(cn.cnTol, cn.sqlTol, QStringLiteral("Konti"), QStringLiteral("Konti"));
        column = QStringLiteral("naziv");
        find = &core::FindAccount;
    }
    return [rs, column, find](const QString &key) -> QString {
        // A key not found gives an empty text, not an error, so a group without a description can
        // still be drawn.
        if (!find(*rs, core::SeekKey(key)) || rs->EOF())
            return {};
        return core::NzString(rs->Fields(column).Value());
    };
}

} // namespace graphs
