#include "allocation/runsupport.h"

#include "allocation/utilitysupport.h"
#include "allocation/writers.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/period.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "obol/kreirajobol.h"
#include "obol/kreirajtab.h"
#include "obol/monthrecord.h"
#include "obol/obolsql.h"
#include "obol/obolstate.h"
#include "platform/db/ado.h"
#include "platform/db/catalog.h"
#include "platform/db/columnsums.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

#include <QFileInfo>

#include <map>
#include <optional>
#include <tuple>

#include <cmath>
#include <cstdlib>

namespace allocation {

namespace {
const QString kSeveralMonths = QStringLiteral("Izbrano je obdobje večih mesecev. ");

// What became of the transaction of the run that runs now.
enum class Outcome { None, Open, RolledBack, Committed };
Outcome &outcome()
{
    static Outcome o = Outcome::None;
    return o;
}

// The connection the open transaction runs on (the build of a statement may replace cnZev).
std::shared_ptr<db::Connection> &transactionConnection()
{
    static std::shared_ptr<db::Connection> cn;
    return cn;
}
struct Notice {
    QString text, title;
    int style = 0;
};
// The messages waiting for the transaction to end, and the texts shown in this run's passes.
std::vector<Notice> &pending()
{
    static std::vector<Notice> p;
    return p;
}
QStringList &shownInRun()
{
    static QStringList s;
    return s;
}
QStringList &accepted()
{
    static QStringList a;
    return a;
}

void showPending()
{
    std::vector<Notice> due;
    due.swap(pending());
    for (const Notice &n : due)
        ui::prompter().msgBox(n.text, n.style, n.title);
}
} // namespace

bool &insideRun()
{
    static bool inside = false;
    return inside;
}

void runNotice(const QString &text, int style, const QString &title)
{
    if (insideRun()) {
        if (shownInRun().contains(text))
            return;
        shownInRun() << text;
    }
    if (transactionConnection())
        pending().push_back({text, title, style});
    else
        ui::prompter().msgBox(text, style, title);
}

bool askOnce(const QString &text, int style, const QString &title)
{
    if (accepted().contains(text))
        return true;
    if (ui::prompter().msgBox(text, style, title) != ui::vbYes)
        return false;
    accepted() << text;
    return true;
}

QString Period::mesec() const { return obol::monthKey(od); }

QString Period::periodTable() const { return obol::periodTableName(od, dd); }

bool Period::oneMonth() const { return vb::Year(od) == vb::Year(dd) && vb::Month(od) == vb::Month(dd); }

Period readPeriod(const Host &host)
{
    Period p;
    p.odText = host.datumod();
    p.doText = host.datumdo();
    // No date, or start after end: refused. The dates checked are the dates the run takes.
    const core::PeriodDates read = core::ReadPeriod(p.odText, p.doText, QStringLiteral("Delitev"));
    p.od = read.od;
    p.dd = read.dd;
    return p;
}

bool levelAllowsRun()
{
    if (core::levelAllows(QStringLiteral("01")))
        return true;
    ui::prompter().msgBox(QStringLiteral("Akcija ni dovoljena. Potreben nivo uporabnika 01"), ui::vbInformation,
                          QStringLiteral("Opozorilo"));
    return false;
}

void refuseSeveralMonths()
{
    ui::prompter().msgBox(kSeveralMonths + QStringLiteral("Delitev je možna samo za 1 mesec!"), ui::vbCritical);
}

bool askSeveralMonths()
{
    return askOnce(kSeveralMonths + QStringLiteral("Si prepričan, da želiš nadaljevati?"), ui::vbYesNo);
}

bool monthsAllowed(const Host &host, const Period &period)
{
    if (period.oneMonth())
        return true;
    if (host.window() == Window::Cumulative) {
        refuseSeveralMonths();
        return false;
    }
    return askSeveralMonths();
}

bool statementMayBeBuilt(vb::Date from, vb::Date to)
{
    // The run builds the statement of these days: months the windows would refuse to build (the
    // archive's, those after the working year, those outside the allowed period) are refused here
    // alike, before anything changes.
    const core::PeriodMonths months = core::MonthsOfPeriod(from, to);
    if (months.mayBeBuilt())
        return true;
    ui::prompter().msgBox(obol::buildRefusal(months, false), ui::vbInformation, QStringLiteral("Opozorilo"));
    return false;
}

bool periodMayBeRebuilt(const Host &host, const Period &period)
{
    if (!statementMayBeBuilt(period.od, period.dd))
        return false;
    if (!levelAllowsRun())
        return false;
    requireStatementSumsHeld(host, period);
    return true;
}

namespace {
// An amount column a run adds up: its table, its column and the columns that name its rows.
struct SummedColumn {
    QString table, column;
    QStringList keys;
};
std::vector<SummedColumn> &summedColumns()
{
    static std::vector<SummedColumn> c;
    return c;
}

// Checks every column of the run by `check`; a table that cannot be read is left to the run.
void checkSummed(void (*check)(const std::shared_ptr<db::Connection> &, const QString &, const QString &,
                               const QStringList &, int, const QString &))
{
    for (const SummedColumn &c : summedColumns()) {
        try {
            check(core::connections().cnZev, c.table, c.column, c.keys, db::adCurrency, QStringLiteral("Znesek"));
        } catch (const db::SumNotHeld &) {
            throw;
        } catch (const vb::Error &) {
        }
    }
}
} // namespace

void requireStatementSumsHeld(const Host &host, const Period &period)
{
    auto &columns = summedColumns();
    columns.clear();
    if (host.window() == Window::Cumulative)
        columns.push_back({QStringLiteral("OBOL_KUMULATIVNI"), QStringLiteral("ZNESEK"),
                           {QStringLiteral("MESEC"), QStringLiteral("STRM"), QStringLiteral("SKONTO")}});
    else
        columns.push_back({period.periodTable(), QStringLiteral("ZNESEK"), {QStringLiteral("STRM"), QStringLiteral("SKONTO")}});
    columns.push_back({QStringLiteral("obol"), QStringLiteral("Znesek"), {QStringLiteral("Strm"), QStringLiteral("VS")}});
    checkSummed(&db::requireSumsHeld);
}

namespace {
std::optional<Allocation> &written()
{
    static std::optional<Allocation> a;
    return a;
}
// The dates of the rows of the earlier allocations the running run deleted.
std::vector<vb::Date> &deletedDates()
{
    static std::vector<vb::Date> d;
    return d;
}

QString dateText(vb::Date d) { return vb::Format(vb::Variant(d), QStringLiteral("dd.mm.yyyy")); }

// The days of an allocation's rows, kept on the rows (rows of an older version have none).
const QString kOd = QStringLiteral("DelitevOd");
const QString kDo = QStringLiteral("DelitevDo");

// The own database's `obol` of an older version has no columns for the days: they are added.
void addDayColumns()
{
    auto rs = openSums(QStringLiteral("Select * from obol where 1=0"));
    const bool od = core::FieldExists(*rs, kOd), dd = core::FieldExists(*rs, kDo);
    rs->Close();
    if (!od)
        zevExecute(QStringLiteral("ALTER TABLE obol ADD COLUMN ") + kOd + QStringLiteral(" DATETIME"));
    if (!dd)
        zevExecute(QStringLiteral("ALTER TABLE obol ADD COLUMN ") + kDo + QStringLiteral(" DATETIME"));
}

// The kinds of the ledger's kinds table by code: whether a kind is a revenue (the amount an
// allocation closed is the sum of its rows of revenue kinds).
struct KindInfo {
    bool revenue = false;
};
std::map<QString, KindInfo> kindInfos()
{
    std::map<QString, KindInfo> out;
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("Select * from ") + core::settings().obolVspTable, core::connections().cnGK,
             db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    for (; !rs->EOF(); rs->MoveNext()) {
        KindInfo k;
        k.revenue = core::NzString(rs->Fields(QStringLiteral("PO")).Value()) == QLatin1String("P");
        out.try_emplace(core::NzString(rs->Fields(QStringLiteral("vsp")).Value()).trimmed().toUpper(), k);
    }
    rs->Close();
    return out;
}

// An earlier allocation: the rows of one origin with the same days (rows without days: with the
// same date).
struct Earlier {
    QString origin;
    RowsOf rows = RowsOf::Unknown; // which run wrote its rows of origin S
    bool stamped = false;
    vb::Date from, to, datum;
    vb::Currency closed; // its rows of revenue kinds
    vb::Currency costs;  // its rows of expense kinds
};

QString earlierAmount(vb::Currency c) { return vb::Format(vb::Variant(c), QStringLiteral("###,###,##0.00")); }

// What an earlier allocation did, as the question names it: a correction (origin P) closes nothing,
// it corrects revenues and costs of earlier allocations.
QString earlierAmountText(const Earlier &e)
{
    if (e.origin == QLatin1String("P"))
        return QStringLiteral(", kumulativni popravek delitve: prihodki ") + earlierAmount(e.closed) +
               QStringLiteral(", stroški ") + earlierAmount(e.costs);
    return QStringLiteral(", zaprto ") + earlierAmount(e.closed);
}

// Another run's allocation, named by its entry where two entries share the origin.
QString otherAllocationText(const Earlier &e)
{
    if (e.origin == QLatin1String("S"))
        return e.rows == RowsOf::Komunala    ? QStringLiteral(" (druga delitev: komunala, izvor S)")
               : e.rows == RowsOf::SectorRun ? QStringLiteral(" (druga delitev: stroški sektorja, izvor S)")
                                             : QStringLiteral(" (druga delitev, izvor S)");
    return QStringLiteral(" (druga delitev, izvor ") + e.origin + QLatin1Char(')');
}

// The rows of an earlier allocation of origin S are told apart by their entry.
QString entryCondition(const Earlier &e)
{
    if (e.origin != QLatin1String("S"))
        return {};
    return QStringLiteral(" and ") + rowsOfCondition(e.rows);
}
} // namespace

Allocation periodOf(const Period &period, const QStringList &origins, const QStringList &clears)
{
    return {origins, period.od, period.dd, clears};
}

Allocation yearToDateOf(const Period &period, const QStringList &origins, const QStringList &clears)
{
    return {origins, vb::DateSerial(vb::Year(period.dd), 1, 1), period.dd, clears};
}

bool periodWithinOneYear(const Period &period)
{
    if (vb::Year(period.od) == vb::Year(period.dd))
        return true;
    ui::prompter().msgBox(QStringLiteral("Obdobje delitve od začetka leta mora biti v enem letu: od ") +
                              dateText(period.od) + QStringLiteral(" do ") + dateText(period.dd) +
                              QStringLiteral(" sega v dve leti. Delitev ni izvedena."),
                          ui::vbCritical, QStringLiteral("Delitev"));
    return false;
}

QStringList monthsWithoutStatement(vb::Date from, vb::Date to)
{
    if (to < from)
        return {};
    // Whole months, built from the ledger as it is now: a month built for a part of it, before
    // the ledger changed, or by an older version that kept no record, is built anew as well.
    return obol::keysOf(obol::monthsOutOfDate(from, to, core::MonthDays::Whole));
}

namespace {
vb::Date monthOf(const QString &key) { return vb::DateSerial(key.left(4).toInt(), key.right(2).toInt(), 1); }
vb::Date endOfMonth(vb::Date d) { return vb::DateSerial(vb::Year(d), vb::Month(d) + 1, 0); }
} // namespace

bool monthsMayBeBuilt(const QStringList &months)
{
    if (months.isEmpty())
        return true;
    const core::PeriodMonths rules =
        core::MonthsOfPeriod(monthOf(months.first()), endOfMonth(monthOf(months.last())), core::MonthDays::Whole)
            .only(months);
    if (rules.mayBeBuilt())
        return true;
    ui::prompter().msgBox(rules.refusal(QStringLiteral("Delitev ni izvedena: kumulativni obol ni kreiran za mesece ") +
                                        core::MonthKeysText(months) +
                                        QStringLiteral(", iz katerih se delitev računa, in ga ni mogoče kreirati. "
                                                       "Nič ni bilo spremenjeno.")),
                          ui::vbExclamation, QStringLiteral("Delitev"));
    return false;
}

QStringList buildMonths(Host &host, const QStringList &months)
{
    QStringList notices;
    if (months.isEmpty())
        return notices;
    const vb::Date first = monthOf(months.first()), last = endOfMonth(monthOf(months.last()));
    QStringList wereBuilt; // months that held a statement, built anew
    for (const obol::MonthOutOfDate &m : obol::monthsOutOfDate(first, last, core::MonthDays::Whole))
        if (m.why != obol::MonthOutOfDate::NotBuilt && months.contains(m.key))
            wereBuilt << m.key;
    for (const QString &m : months)
        for (const QString &n : host.buildStatement(monthOf(m), endOfMonth(monthOf(m))))
            if (!notices.contains(n))
                notices << n;
    // The months that hold a statement now (a month without postings has none) are named: the
    // allocation is reckoned from them too.
    const QStringList still = obol::unbuiltCumulativeMonths(first, last);
    QStringList built;
    for (const QString &m : months)
        if (!still.contains(m) && !wereBuilt.contains(m))
            built << m.right(2) + QLatin1Char('.') + m.left(4);
    if (!built.isEmpty())
        notices << QStringLiteral("Kumulativni obol še ni bil kreiran za mesece ") + built.join(QStringLiteral(", ")) +
                       QStringLiteral(": delitev ga je kreirala iz glavne knjige in se računa tudi iz njih.");
    if (!wereBuilt.isEmpty())
        notices << QStringLiteral("Kumulativni obol za mesece ") + core::MonthKeysText(wereBuilt) +
                       QStringLiteral(" ni bil kreiran za cele mesece iz sedanjega stanja glavne knjige: delitev ga je "
                                      "kreirala znova in se računa iz njih.");
    return notices;
}

bool replaceAllocation(const Allocation &a)
{
    addDayColumns();
    const std::map<QString, KindInfo> kinds = kindInfos();
    // The earlier allocations of the runs by origin and days. Rows without an origin are the
    // user's own; rows of origin X are what the key-table run subtracts, not an allocation.
    std::map<std::tuple<QString, int, double, double>, Earlier> earlier;
    for (auto rs = openSums(QStringLiteral("Select izvor, Datum, VS, Znesek, Opis, ") + kOd + QStringLiteral(", ") + kDo +
                            QStringLiteral(" from obol where izvor in ('R','S','P')"));
         !rs->EOF(); rs->MoveNext()) {
        const vb::Variant datum = rs->Fields(QStringLiteral("Datum")).Value();
        const vb::Variant od = rs->Fields(kOd).Value(), dd = rs->Fields(kDo).Value();
        if (datum.isNull() && (od.isNull() || dd.isNull()))
            continue;
        Earlier e;
        e.origin = core::NzString(rs->Fields(QStringLiteral("izvor")).Value());
        e.rows = rowsOf(e.origin, core::NzString(rs->Fields(QStringLiteral("Opis")).Value()));
        e.stamped = !od.isNull() && !dd.isNull();
        // The day of the date: a time of day another program wrote does not part the rows.
        e.datum = datum.isNull() ? vb::Date{} : vb::Date{std::floor(vb::CDate(datum).serial)};
        // Days not kept: a month, a period or the year to date may have been allocated; it
        // reaches back to the start of its date's year at most.
        e.from = e.stamped ? vb::CDate(od) : vb::DateSerial(vb::Year(e.datum), 1, 1);
        e.to = e.stamped ? vb::CDate(dd) : e.datum;
        const auto key = e.stamped ? std::tuple{e.origin, int(e.rows), e.from.serial, e.to.serial}
                                   : std::tuple{e.origin, int(e.rows), -1.0, e.datum.serial};
        Earlier &g = earlier.try_emplace(key, e).first->second;
        const auto kind = kinds.find(core::NzString(rs->Fields(QStringLiteral("VS")).Value()).trimmed().toUpper());
        if (kind == kinds.end())
            continue;
        (kind->second.revenue ? g.closed : g.costs) += core::NzCurrency(rs->Fields(QStringLiteral("Znesek")).Value());
    }
    QString asked;
    std::vector<const Earlier *> replaced;
    for (const auto &[key, e] : earlier) {
        if (e.to < a.from || e.from > a.to)
            continue;
        // The sector run and the KOMUNALA entry share origin S: neither owns the other's rows of it.
        const bool own = a.origins.contains(e.origin) &&
                         (e.rows == RowsOf::Unknown || a.writes == RowsOf::Unknown || e.rows == a.writes);
        // Every other allocation whose days meet closes overhead of the same days: whatever the
        // types of its rows (a run writes rows of a type only when a centre of it has costs).
        if (!own && a.layersOn.contains(e.origin))
            continue;
        replaced.push_back(&e);
        const QString closed = earlierAmountText(e);
        const QString other = own ? QString() : otherAllocationText(e);
        if (!e.stamped)
            asked += QStringLiteral("delitev z dne ") + dateText(e.datum) +
                     QStringLiteral(" brez zapisanega obdobja (lahko sega do ") + dateText(e.from) + QLatin1Char(')') +
                     other + closed + QStringLiteral("\r\n");
        else if (!own || e.from < a.from || e.to > a.to)
            asked += QStringLiteral("obdobje ") + dateText(e.from) + QStringLiteral(" - ") + dateText(e.to) + other +
                     closed + QStringLiteral("\r\n");
    }
    if (!asked.isEmpty())
        askBeforeWriting(QStringLiteral("Delitev za obdobje ") + dateText(a.from) + QStringLiteral(" - ") +
                         dateText(a.to) +
                         QStringLiteral(" se prekriva s prejšnjo delitvijo, ki je ne more nadomestiti samo za "
                                        "svoje dni:\r\n") +
                         asked +
                         QStringLiteral("Prejšnja delitev bo izbrisana v celoti, tudi za dneve izven obdobja. "
                                        "Želiš kljub temu nadaljevati?"));
    deletedDates().clear();
    for (const Earlier *e : replaced)
        deletedDates().push_back(e->stamped ? e->to : e->datum);
    for (const Earlier *e : replaced)
        zevExecute(QStringLiteral("delete * from obol where izvor='") + obol::quoted(e->origin) +
                   QStringLiteral("' and ") +
                   (e->stamped ? kOd + QStringLiteral("=datevalue('") + dateText(e->from) + QStringLiteral("') and ") +
                                     kDo + QStringLiteral("=datevalue('") + dateText(e->to) + QStringLiteral("')")
                               : QLatin1Char('(') + kOd + QStringLiteral(" is null or ") + kDo +
                                     QStringLiteral(" is null) and datum>=datevalue('") + dateText(e->datum) +
                                     QStringLiteral("') and datum<datevalue('") +
                                     dateText(vb::Date{e->datum.serial + 1}) + QStringLiteral("')")) +
                   entryCondition(*e));
    written() = a;
    return !replaced.empty();
}

QStringList replaceAndBuild(Host &host, const Allocation &allocation, vb::Date from, vb::Date to)
{
    replaceAllocation(allocation);
    QStringList notices = host.buildStatement(from, to);
    if (host.window() != Window::Cumulative)
        return notices;
    // A deleted allocation's rows are in the cumulative statement of the month of their date:
    // such a month other than the run's own is built anew without them, whole.
    QStringList months;
    const QStringList own = core::MonthKeys(from, to);
    for (const vb::Date d : deletedDates()) {
        const QString m = obol::monthKey(d);
        if (!own.contains(m) && !months.contains(m) && obol::unbuiltCumulativeMonths(d, d).isEmpty())
            months << m;
    }
    for (const QString &m : months)
        for (const QString &n : host.buildStatement(monthOf(m), endOfMonth(monthOf(m))))
            if (!notices.contains(n))
                notices << n;
    return notices;
}

const Allocation *allocationWritten() { return written() ? &*written() : nullptr; }

std::shared_ptr<db::Recordset> openSums(const QString &sql)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    return rs;
}

std::shared_ptr<db::Recordset> openNalogi()
{
    const auto &c = core::connections();
    auto rs = std::make_shared<db::Recordset>();
    if (c.sqlTol || core::settings().mdbIndex) {
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("SELECT * FROM nalogi ORDER BY nalog"), c.cnTol, db::adOpenStatic, db::adLockReadOnly,
                 db::adCmdText);
    } else {
        rs->Open(QStringLiteral("nalogi"), c.cnTol, db::adOpenKeyset, db::adLockReadOnly, db::adCmdTableDirect);
        rs->setIndex(QStringLiteral("nalogi"));
    }
    return rs;
}

QStringList rebuildStatement(Host &host, vb::Date from, vb::Date to) { return host.rebuildStatement(from, to); }

void showStatement(Host &host, const QStringList &notices)
{
    core::HourglassOff();
    try {
        host.kreirajTAB(false);
        if (host.obolOdprt())
            host.polni_tab();
    } catch (const vb::Error &e) {
        // The allocation and its statement are stored; the window shows them at its next opening.
        ui::prompter().msgBox(e.description(), ui::vbCritical, QStringLiteral("Napaka"));
    }
    for (const QString &n : notices)
        ui::prompter().msgBox(n, ui::vbInformation, QStringLiteral("Opozorilo"));
}

namespace {
// Copy tables of an older version of the runs, which put rows aside in them.
void dropOldCopies(const std::shared_ptr<db::Connection> &cn)
{
    db::Catalog cat(cn);
    for (const QString &name : cat.tableNames())
        if (name.startsWith(QLatin1String("DelitevKopijaObol"), Qt::CaseInsensitive) ||
            name.startsWith(QLatin1String("DelitevKopijaKum"), Qt::CaseInsensitive))
            cat.Delete(name);
}
} // namespace

namespace {
// The own database's file name, for messages.
QString ownDatabaseName()
{
    const auto &cn = core::connections().cnZev;
    const QString file = cn ? QFileInfo(cn->databaseFile()).fileName() : QString();
    return file.isEmpty() ? QStringLiteral("ZEV") : file;
}
} // namespace

RunTransaction::RunTransaction()
{
    auto cn = core::connections().cnZev;
    try {
        cn->BeginTrans();
    } catch (const vb::Error &e) {
        if (e.number() != db::adoerr::NotSupported)
            throw;
        // Another task of this program holds the own database's transaction (a build of the
        // statement lets the user work while it runs): the run does not write inside it.
        throw db::HeldByAnotherTask(ownDatabaseName());
    }
    open_ = true;
    transactionConnection() = cn;
    outcome() = Outcome::Open;
    joined_ = std::make_unique<obol::CallerTransaction>();
    try {
        // A write that changes nothing takes the write lock now: a run of another user that
        // holds it is waited for here, before this run has read anything it would act on.
        cn->Execute(QStringLiteral("DELETE FROM obol WHERE 1=0"));
        dropOldCopies(cn);
    } catch (...) {
        try {
            cn->RollbackTrans();
        } catch (...) {
        }
        open_ = false;
        joined_.reset();
        transactionConnection().reset();
        outcome() = Outcome::RolledBack;
        throw;
    }
}

RunTransaction::~RunTransaction() { rollback(); }

void RunTransaction::rollback()
{
    joined_.reset();
    if (!open_)
        return;
    open_ = false;
    try {
        transactionConnection()->RollbackTrans();
    } catch (...) {
        // A connection that is gone has rolled back already.
    }
    transactionConnection().reset();
    outcome() = Outcome::RolledBack;
    try {
        showPending();
    } catch (...) {
    }
}

void RunTransaction::commit()
{
    transactionConnection()->CommitTrans();
    joined_.reset();
    open_ = false;
    transactionConnection().reset();
    outcome() = Outcome::Committed;
    showPending();
}

QString busyMessage()
{
    // What is in the way is the own database held for writing: by another user's allocation,
    // a save or any other program; which one cannot be told from here.
    return QStringLiteral("Delitve ni bilo mogoče izvesti, ker podatkovno bazo %1 ravnokar spreminja drug uporabnik "
                          "ali program. Nič ni bilo spremenjeno; poskusite znova, ko bo končal.")
        .arg(ownDatabaseName());
}

QString nothingChangedText() { return QStringLiteral("Delitev ni bila izvedena: nič ni bilo spremenjeno."); }

namespace {

// After a failed run whose changes were rolled back the window opens its statement as stored
// (a build inside the run closed it) and the grid shows it.
void refill(Host &host)
{
    try {
        host.kreirajTAB(false);
        if (host.obolOdprt())
            host.polni_tab();
    } catch (...) {
    }
}

void failed(Host &host, const vb::Error &e)
{
    core::HourglassOff();
    const Outcome o = outcome();
    const bool unchanged = o == Outcome::None || o == Outcome::RolledBack;
    // Held by another user or program; another task of this program says so in its own words.
    if (unchanged && e.number() == db::dberr::Locked && !dynamic_cast<const db::HeldByAnotherTask *>(&e))
        ui::prompter().msgBox(busyMessage(), ui::vbInformation, QStringLiteral("Opozorilo"));
    else
        // The user's words only: what failed, and whether anything was changed.
        ui::prompter().msgBox(unchanged ? e.description() + QStringLiteral("\r") + nothingChangedText() : e.description(),
                              ui::vbCritical, QStringLiteral("Napaka"));
    if (o == Outcome::RolledBack)
        refill(host);
}

} // namespace

namespace {
// Runs `run` again for as long as it stops with a question answered Yes.
void runAsking(const std::function<void()> &run)
{
    accepted().clear();
    shownInRun().clear();
    insideRun() = true;
    struct Clear {
        ~Clear()
        {
            insideRun() = false;
            written().reset();
            accepted().clear();
            shownInRun().clear();
            pending().clear();
        }
    } clear;
    for (;;) {
        written().reset();
        try {
            run();
            return;
        } catch (const QuestionFirst &q) {
            outcome() = Outcome::None;
            core::HourglassOff();
            if (ui::prompter().msgBox(q.text(), ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2,
                                      QStringLiteral("Opozorilo")) != ui::vbYes)
                return;
            accepted() << q.text();
        }
    }
}
} // namespace

const QStringList &acceptedQuestions() { return accepted(); }

void askBeforeWriting(const QString &text)
{
    if (!accepted().contains(text))
        throw QuestionFirst(text);
}

namespace {
// A run's own addition that passed the range of money although every column it adds up could be
// summed: the rows whose amounts cannot be added and subtracted together are named instead of
// the bare overflow.
vb::Error namedOverflow(const vb::Error &e)
{
    if (!bareOverflow(e))
        return e;
    try {
        checkSummed(&db::requireDifferencesHeld);
    } catch (const db::SumNotHeld &named) {
        return named;
    }
    return e;
}
} // namespace

void guarded(Host &host, const std::function<void()> &run)
{
    outcome() = Outcome::None;
    summedColumns().clear();
    try {
        runAsking(run);
    } catch (const obol::BuildStopped &) {
        core::HourglassOff();
        const Outcome o = outcome();
        if (o == Outcome::Committed)
            ui::prompter().msgBox(QStringLiteral("Gradnja obola je bila prekinjena. Delitev je shranjena, "
                                                 "obol pa ni osvežen."),
                                  ui::vbInformation, QStringLiteral("Opozorilo"));
        else
            ui::prompter().msgBox(QStringLiteral("Delitev je bila prekinjena: nič ni bilo spremenjeno."),
                                  ui::vbInformation, QStringLiteral("Opozorilo"));
        if (o == Outcome::RolledBack)
            refill(host);
    } catch (const db::HeldByAnotherTask &e) {
        failed(host, e); // its own words, not those of a database another user holds
    } catch (const vb::Error &e) {
        failed(host, namedOverflow(e));
    } catch (const std::exception &e) {
        failed(host, vb::Error(5, QStringLiteral("Delitev"), QString::fromLocal8Bit(e.what())));
    }
    outcome() = Outcome::None;
    summedColumns().clear();
}

vb::Currency roundCents(double x) { return vb::Currency::fromDouble(vb::Round(x, 2)); }

QString factorCause(const QString &factor, const QString &caption, const QString &owner)
{
    QString text = QStringLiteral("faktor ") + factor + QStringLiteral(" v polju \"") + caption + QLatin1Char('"');
    if (!owner.isEmpty())
        text += QStringLiteral(" stroškovnega mesta ") + owner.trimmed();
    return text;
}

QString factorCause(double factor, const QString &caption, const QString &owner)
{
    return factorCause(vb::CStr(vb::Variant(factor)), caption, owner);
}

QString baseCause(const QString &what, vb::Currency part, const QString &base, vb::Currency total)
{
    const QString format = QStringLiteral("###,###,##0.00");
    return what + QLatin1Char(' ') + vb::Format(vb::Variant(part), format) + QStringLiteral(" od ") + base +
           QLatin1Char(' ') + vb::Format(vb::Variant(total), format);
}

ShareNotHeld::ShareNotHeld(const ShareSource &source)
    : vb::Error(vb::err::Overflow, QStringLiteral("Delitev"),
                QStringLiteral("Delež ") +
                    (source.whose.isEmpty() ? QStringLiteral("stroškovnega mesta ") + source.centre.trimmed()
                                            : source.whose) +
                    QStringLiteral(" je prevelik, program ga ne more izračunati") +
                    (source.cause.isEmpty() ? QString() : QStringLiteral(" (") + source.cause + QLatin1Char(')')) +
                    QLatin1Char('.'))
{
}

bool bareOverflow(const vb::Error &e)
{
    return e.number() == vb::err::Overflow && !dynamic_cast<const ShareNotHeld *>(&e) &&
           !dynamic_cast<const db::SumNotHeld *>(&e);
}

vb::Currency shareCents(double x, const ShareSource &source)
{
    return reckonShare(source, [x] { return roundCents(x); });
}

vb::Currency shareAmount(double x, const ShareSource &source)
{
    return reckonShare(source, [x] { return vb::Currency::fromDouble(x); });
}

void settleRounding(std::vector<vb::Currency *> shares, vb::Currency target)
{
    if (shares.empty())
        return;
    vb::Currency sum;
    vb::Currency *largest = shares.front();
    for (vb::Currency *c : shares) {
        sum += *c;
        if (std::abs(c->raw) > std::abs(largest->raw))
            largest = c;
    }
    *largest += target - sum;
}

bool factorsMakeOne(double sum) { return std::abs(sum - 1.0) <= 0.0001; }

QString undefinedCentreText(const QString &code)
{
    return QStringLiteral("Nalog ") + code + QStringLiteral(" ni definiran!");
}

} // namespace allocation
