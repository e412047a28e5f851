// Which months a statement may be built for, asked the same way by every path: the two statement
// windows and the allocation runs started from them. On a demo firm whose working year is 2025
// and whose ledger archive holds 2024: months of the archive and months after the working year
// are never built from the working year's ledger, and an allowed date period with one side empty
// is open on that side only. Each refusal names the months, and nothing is built or written.
#include "allocation/register.h"
#include "factordialogrun.h"
#include "core/accountgroups.h"
#include "core/globals.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/vb/convert.h"
#include "support/demofirm.h"
#include "support/testsupport.h"
#include "obol/obolfixture.h"
#include "obol/statementwindows.h"
#include "obol/demoyear.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <memory>
#include <random>

#include <sqlite3.h>

namespace monthrules {

// Answers Yes (OK for a message), No to a question holding one of `declined`, and keeps every text.
class YesToAll : public ui::ScriptedPrompter {
public:
    QStringList texts, declined;
    int msgBox(const QString &text, int style, const QString &) override
    {
        texts << text;
        const int buttons = style & 0xF;
        const bool question = buttons == ui::vbYesNo || buttons == ui::vbYesNoCancel;
        for (const QString &d : declined)
            if (question && text.contains(d))
                return ui::vbNo;
        return question ? ui::vbYes : ui::vbOK;
    }
};

// The installation, written once: working year 2025, the archive GKARH.MDB holds 2024.
const QString &installation()
{
    static testsupport::TempDir dir;
    static const QString path = [] {
        demo::Options o;
        o.folder = dir.path();
        o.postings = 600;
        o.year = 2025;
        o.archive = true;
        o.created = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
        demo::generateInstallation(o);
        return QDir(dir.path()).absolutePath();
    }();
    return path;
}

class MonthRules : public ::testing::Test {
protected:
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    YesToAll prompter;
    std::unique_ptr<ui::PrompterGuard> guard;
    std::unique_ptr<testsupport::EnvGuard> home;

    void SetUp() override
    {
        allocation::registerWindows();
        home = std::make_unique<testsupport::EnvGuard>("ZEV_HOME", installation());
        testsupport::startDemoInstallation(installation());
        ASSERT_EQ(core::settings().workingYear, 2025);
        ASSERT_NE(core::connections().cnGKArh, core::connections().cnGKShape) << "no archive of its own";
        db::Catalog cat(core::connections().cnZev);
        for (const QString &t : cat.tableNames())
            if (t.startsWith(QStringLiteral("Obol_")))
                cat.Delete(t);
        if (core::MainTableExists(QStringLiteral("OBOL_KUMULATIVNI")))
            exec("DELETE FROM OBOL_KUMULATIVNI");
        exec("DELETE FROM obol");
        exec("DELETE FROM obdobje");
        guard = std::make_unique<ui::PrompterGuard>(prompter);
    }
    void TearDown() override
    {
        guard.reset();
        core::settings().delitevVariant.clear();
        testsupport::stopDemoInstallation();
        QDir::setCurrent(QDir::tempPath());
        home.reset();
    }
    static void exec(const QString &sql) { core::connections().cnZev->Execute(sql); }
    static QStringList column(const QString &sql)
    {
        QStringList out;
        db::Recordset rs;
        rs.setCursorLocation(db::adUseClient);
        rs.Open(sql, core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly);
        for (; !rs.EOF(); rs.MoveNext())
            out << vb::CStr(rs.fieldValue(0));
        return out;
    }
    static QStringList builtMonths()
    {
        return core::MainTableExists(QStringLiteral("OBOL_KUMULATIVNI"))
                   ? column(QStringLiteral("SELECT DISTINCT MESEC FROM OBOL_KUMULATIVNI ORDER BY MESEC"))
                   : QStringList();
    }
    static QStringList periodTables()
    {
        QStringList out;
        for (const QString &t : db::Catalog(core::connections().cnZev).tableNames())
            if (t.startsWith(QStringLiteral("Obol_")))
                out << t;
        return out;
    }
    static void allow(const char *from, const char *to)
    {
        exec("DELETE FROM obdobje");
        exec(QStringLiteral("INSERT INTO obdobje VALUES (%1, %2)")
                 .arg(from ? QStringLiteral("'%1'").arg(QLatin1String(from)) : QStringLiteral("NULL"),
                      to ? QStringLiteral("'%1'").arg(QLatin1String(to)) : QStringLiteral("NULL")));
    }
};

// What a user does in a statement window.
enum class Act {
    CumulativeBuild,   // "Kreiraj obol" of the cumulative window
    PeriodRequest,     // "Posodobi" of the period window
    CumulativeDefault, // Obol › "Delitev režijskih stroškov" of the cumulative window
    PeriodDefault,     // the same of the period window
    YearToDate,        // the KOMUNALA entry's year to date
};

void act(Act a, const char *od, const char *dd)
{
    const bool cumulative = a != Act::PeriodRequest && a != Act::PeriodDefault;
    core::settings().delitevVariant = a == Act::YearToDate ? QStringLiteral("KOMUNALA") : QString();
    std::unique_ptr<obol::ZevObol> zev;
    std::unique_ptr<obol::RukObol> ruk;
    obol::StatementWindow *w;
    if (cumulative) {
        zev = oboltest::statementWindow<obol::ZevObol>(od, dd);
        w = zev.get();
    } else {
        ruk = oboltest::statementWindow<obol::RukObol>(od, dd);
        w = ruk.get();
    }
    switch (a) {
    case Act::CumulativeBuild:
        zev->kreiraj->click();
        break;
    case Act::PeriodRequest:
        ruk->Command1->click();
        break;
    case Act::CumulativeDefault:
    case Act::PeriodDefault:
        w->mnuDELITEV->trigger();
        break;
    case Act::YearToDate:
        zev->mnukumdelitevs->trigger();
        break;
    }
}

} // namespace monthrules

using namespace monthrules;

// Every path that would build months the ledger files do not hold for the working year, or months
// outside the allowed period, is refused before anything changes, naming the months and why.
TEST_F(MonthRules, EveryPathRefusesTheMonthsNoBuildMayFillNamingThem)
{
    const QString archived = QStringLiteral("so v arhivu glavne knjige (leta pred delovnim letom 2025)");
    const QString after = QStringLiteral("so za delovnim letom 2025");
    const struct Case {
        const char *name;
        const char *allowedFrom, *allowedTo;
        Act act;
        const char *od, *dd;
        const char *months;
        QString why;
    } cases[] = {
        // An allowed period reaching into the archive: the window and the run alike.
        {"period window, into the archive", "2024-01-01", "2025-12-31", Act::PeriodRequest, "01.12.2024", "30.11.2025",
         "12.2024", archived},
        {"period window's run, into the archive", "2024-01-01", "2025-12-31", Act::PeriodDefault, "01.12.2024",
         "30.11.2025", "12.2024", archived},
        {"cumulative window's run of an archived month", "2024-01-01", "2025-12-31", Act::CumulativeDefault,
         "01.12.2024", "31.12.2024", "12.2024", archived},
        // Months after the working year: no file holds them.
        {"cumulative build after the working year", nullptr, nullptr, Act::CumulativeBuild, "01.01.2026", "31.01.2026",
         "01.2026", after},
        {"period window after the working year", nullptr, nullptr, Act::PeriodRequest, "01.01.2026", "31.01.2026",
         "01.2026", after},
        {"default run after the working year", nullptr, nullptr, Act::CumulativeDefault, "01.01.2026", "31.01.2026",
         "01.2026", after},
        {"year to date after the working year", nullptr, nullptr, Act::YearToDate, "01.01.2026", "31.01.2026", "01.2026",
         after},
        // The allowed period's end emptied: open at its end only, its start still holds.
        {"cumulative build before an allowed start with no end", "2025-06-01", nullptr, Act::CumulativeBuild,
         "01.01.2025", "31.01.2025", "01.2025",
         QStringLiteral("niso v dovoljenem datumskem obdobju (od 01.06.2025 dalje)")},
        {"period window before an allowed start with no end", "2025-06-01", nullptr, Act::PeriodRequest, "01.01.2025",
         "31.01.2025", "01.2025", QStringLiteral("niso v dovoljenem datumskem obdobju (od 01.06.2025 dalje)")},
        {"default run before an allowed start with no end", "2025-06-01", nullptr, Act::CumulativeDefault, "01.01.2025",
         "31.01.2025", "01.2025", QStringLiteral("niso v dovoljenem datumskem obdobju (od 01.06.2025 dalje)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.allowedFrom || c.allowedTo)
            allow(c.allowedFrom, c.allowedTo);
        else
            exec("DELETE FROM obdobje");
        exec("DELETE FROM obol");
        if (core::MainTableExists(QStringLiteral("OBOL_KUMULATIVNI")))
            exec("DELETE FROM OBOL_KUMULATIVNI");
        prompter.texts.clear();
        act(c.act, c.od, c.dd);
        const QString named = QStringLiteral("Meseci %1 %2").arg(QString::fromLatin1(c.months), c.why);
        EXPECT_EQ(prompter.texts.filter(named).size(), 1) << prompter.texts.join(QStringLiteral("\n|")).toStdString();
        EXPECT_TRUE(prompter.texts.filter(QStringLiteral("Zaprto")).isEmpty()) << "no run reported as done";
        EXPECT_EQ(builtMonths(), QStringList());
        EXPECT_EQ(periodTables(), QStringList());
        EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM obol")), QStringList{QStringLiteral("0")});
    }
}

// The same months inside the working year and the allowed period are built: the refusals are no
// wider than the rule. An allowed period open at its end allows every month from its start on.
TEST_F(MonthRules, MonthsTheRuleAllowsAreBuilt)
{
    allow("2025-06-01", nullptr);
    act(Act::CumulativeBuild, "01.06.2025", "31.07.2025");
    EXPECT_EQ(builtMonths(), (QStringList{"202506", "202507"})) << prompter.texts.join('|').toStdString();
    act(Act::PeriodRequest, "01.12.2025", "31.12.2025");
    EXPECT_EQ(periodTables(), QStringList{"Obol_01122025_31122025"}) << prompter.texts.join('|').toStdString();
}

// Generated calendars on the firm with its archive: random sequences (fixed seeds) of what a user
// does in both statement windows - the allowed date period set (one side empty included), builds,
// reads, the default run of either window, the year to date, the factor run - over periods inside
// the working year, in the archive, straddling either end of the working year and after it. After
// every step every stored month and period table current with its ledger holds what SQL over the
// ledger file of its year and the direct postings of its recorded days give, to the cent; every
// overhead centre an allocation closed is 0,00 over the days the allocation records (a run whose
// keys do not add up is answered No, and changes nothing); a step the rules refuse says so naming
// the months, and changes nothing.
namespace archivecalendars {

QString iso(const QDate &d) { return d.toString(Qt::ISODate); }
QString periodTableName(const QDate &od, const QDate &dd)
{
    return QStringLiteral("Obol_") + od.toString(QStringLiteral("ddMMyyyy")) + QLatin1Char('_') + dd.toString(QStringLiteral("ddMMyyyy"));
}
QString shown(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// Every row of `sql` on a file of the installation, columns joined by "|".
QStringList fileRows(const char *file, const QString &sql)
{
    return oboltest::rowsOfFile(QDir(installation()).filePath(QString::fromLatin1(file)), sql);
}
bool hasTable(const QString &name)
{
    return !fileRows("ZEV.MDB", QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='%1'").arg(name))
                .isEmpty();
}

// A stored date ("2025-03-01", with or without a time of day).
QDate dayOf(const QString &text) { return QDate::fromString(text.left(10), Qt::ISODate); }

// The statement of from..to by "kind|centre", in cents, from SQL over the ledger file of each year
// (the archive for the years before the working year) and the direct postings of the days.
demoyear::Totals recomputed(const QDate &from, const QDate &to)
{
    demoyear::Totals out;
    for (int y = from.year(); y <= to.year(); ++y) {
        const QDate a = std::max(from, QDate(y, 1, 1)), b = std::min(to, QDate(y, 12, 31));
        const QString ledger = y < 2025 ? QStringLiteral("GKARH.MDB") : QStringLiteral("GK.MDB");
        const demoyear::Totals part = demoyear::expectedIn(installation(), ledger, QString(), a, b);
        for (auto it = part.begin(); it != part.end(); ++it)
            out[it.key()] += it.value();
    }
    for (auto it = out.begin(); it != out.end();)
        it = it.value() == 0 ? out.erase(it) : std::next(it);
    return out;
}

demoyear::Totals storedTotals(const QString &source)
{
    demoyear::Totals out;
    for (const QString &row : fileRows("ZEV.MDB", QStringLiteral("SELECT trim(SKONTO) || '|' || trim(STRM), total(ZNESEK) "
                                                                 "FROM %1 GROUP BY 1").arg(source))) {
        const qint64 c = std::llround(row.section(QLatin1Char('|'), 2).toDouble() * 100.0);
        if (c != 0)
            out[row.section(QLatin1Char('|'), 0, 1)] += c;
    }
    return out;
}

QString totalsText(const demoyear::Totals &t)
{
    QStringList out;
    for (auto it = t.begin(); it != t.end(); ++it)
        out << QStringLiteral("%1=%2").arg(it.key()).arg(it.value() / 100.0, 0, 'f', 2);
    return out.join(QLatin1Char(' '));
}
// The entries of `a` and `b` that differ.
QString difference(const demoyear::Totals &a, const demoyear::Totals &b)
{
    QStringList out;
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    keys.sort();
    for (const QString &k : keys)
        if (a.value(k) != b.value(k))
            out << QStringLiteral("%1: %2 / %3").arg(k).arg(a.value(k) / 100.0, 0, 'f', 2).arg(b.value(k) / 100.0, 0, 'f', 2);
    return out.join(QStringLiteral(", "));
}

// What the direct postings hold of from..to now: their number and sum, as the month record keeps them.
QString directNow(const QDate &from, const QDate &to)
{
    const QStringList r = fileRows("ZEV.MDB", QStringLiteral("SELECT count(*), total(Znesek) FROM obol WHERE "
                                                             "substr(Datum, 1, 10) BETWEEN '%1' AND '%2'")
                                                  .arg(iso(from), iso(to)));
    return QStringLiteral("%1|%2").arg(r.value(0).section(QLatin1Char('|'), 0, 0))
        .arg(std::llround(r.value(0).section(QLatin1Char('|'), 1).toDouble() * 100.0));
}
QString directRecorded(const QString &count, const QString &sum)
{
    return QStringLiteral("%1|%2").arg(count.isEmpty() ? QStringLiteral("0") : count).arg(std::llround(sum.toDouble() * 100.0));
}

enum class Step { Allow, Build, Read, Period, Default, PeriodDefault, YearToDate, Factors };
const char *stepName(Step s)
{
    switch (s) {
    case Step::Allow: return "allowed period";
    case Step::Build: return "Kreiraj obol";
    case Step::Read: return "Posodobi tabelo";
    case Step::Period: return "period window";
    case Step::Default: return "default run";
    case Step::PeriodDefault: return "period window's default run";
    case Step::YearToDate: return "KOMUNALA year to date";
    case Step::Factors: return "factor run";
    }
    return "";
}

struct Action {
    Step step;
    QDate od, dd; // Allow: an invalid date is an empty side
};

QString describe(const Action &a)
{
    auto side = [](const QDate &d) { return d.isValid() ? shown(d) : QStringLiteral("(prazno)"); };
    return QStringLiteral("%1 %2-%3").arg(QString::fromLatin1(stepName(a.step)), side(a.od), side(a.dd));
}

// A period of the kinds the rules tell apart: inside the working year, in the archive, straddling
// the archive and the working year, after the working year, straddling its end. Runs of the
// cumulative window take one month.
std::pair<QDate, QDate> randomPeriod(std::mt19937 &g, bool oneMonth)
{
    static const int starts[][2] = {{2025, 1}, {2025, 3}, {2025, 6}, {2025, 11}, {2024, 11}, {2024, 12}, {2026, 1}, {2025, 12}};
    const auto &s = starts[g() % std::size(starts)];
    const int day = std::array{1, 1, 5, 16}[g() % 4];
    const QDate od(s[0], s[1], day);
    const QDate lastMonth = od.addMonths(oneMonth ? 0 : int(g() % 3));
    const QDate monthEnd(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth());
    const QDate dd = g() % 3 ? monthEnd : std::max(od, monthEnd.addDays(-int(g() % 12)));
    return {od, dd};
}

std::vector<Action> sequence(unsigned seed, int length)
{
    std::mt19937 g(seed);
    std::vector<Action> out;
    static const Step steps[] = {Step::Allow, Step::Allow, Step::Build, Step::Build, Step::Read, Step::Period,
                                 Step::Default, Step::PeriodDefault, Step::YearToDate, Step::Factors};
    for (int i = 0; i < length; ++i) {
        const Step s = steps[g() % std::size(steps)];
        if (s == Step::Allow) {
            static const QDate froms[] = {QDate(2024, 6, 1), QDate(2025, 1, 1), QDate(2025, 3, 10), QDate(2025, 6, 1)};
            static const QDate tos[] = {QDate(2025, 5, 31), QDate(2025, 12, 31), QDate(2026, 6, 30), QDate(2025, 11, 15)};
            const unsigned shape = g() % 4; // both sides, start only, end only, neither
            const QDate f = froms[g() % 4], t = tos[g() % 4];
            out.push_back({s, shape == 0 || shape == 1 ? f : QDate(), shape == 0 || shape == 2 ? t : QDate()});
            continue;
        }
        const bool oneMonth = s == Step::Default || s == Step::YearToDate || s == Step::Factors;
        const auto [od, dd] = randomPeriod(g, oneMonth);
        out.push_back({s, od, dd});
    }
    return out;
}

// Sequences the seeds once found faulty, shrunk to the steps that show the fault.
std::vector<std::vector<Action>> kept()
{
    return {
        // The year to date of an archived month named the earlier months of its year alone, not
        // the month asked for.
        {{Step::YearToDate, QDate(2024, 12, 16), QDate(2024, 12, 31)}},
        // With the allowed period ending in November the year to date of December named November
        // (not built) and not December, which the allowed period leaves out.
        {{Step::Allow, QDate(), QDate(2025, 11, 15)}, {Step::YearToDate, QDate(2025, 12, 5), QDate(2025, 12, 25)}},
        // A read of months after the working year sent the user who builds to build them.
        {{Step::Read, QDate(2026, 1, 1), QDate(2026, 3, 23)}},
    };
}

// The allowed period as the test keeps it.
struct Allowed {
    QDate from, to;
    bool contains(const QDate &d) const { return (!from.isValid() || from <= d) && (!to.isValid() || d <= to); }
};

// The months of od..dd the rules refuse to build: the archive's (2024), those after the working
// year (2026), those whose covered days leave the allowed period; as "mm.yyyy".
QStringList refusedMonths(const QDate &od, const QDate &dd, const Allowed &allowed)
{
    QStringList out;
    for (QDate m(od.year(), od.month(), 1); m <= dd; m = m.addMonths(1)) {
        const QDate a = std::max(od, m), b = std::min(dd, QDate(m.year(), m.month(), m.daysInMonth()));
        if (m.year() != 2025 || !allowed.contains(a) || !allowed.contains(b))
            out << m.toString(QStringLiteral("MM.yyyy"));
    }
    return out;
}

// What the own database holds of statements and allocations, to tell whether a step changed it.
QStringList snapshot()
{
    QStringList out;
    for (const QString &t : fileRows("ZEV.MDB", QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND "
                                                               "(name LIKE 'Obol%' OR name='obol' OR name='OBOL_KUMULATIVNI') "
                                                               "ORDER BY name")))
        out << t + QStringLiteral(": ") + fileRows("ZEV.MDB", QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1, 2, 3, 4").arg(t)).join(QLatin1Char(';'));
    return out;
}

// The month records: "yyyymm|from|to|...".
QStringList monthRecords()
{
    return hasTable(QStringLiteral("OBOL_MESECI")) ? fileRows("ZEV.MDB", QStringLiteral("SELECT MESEC, substr(DATUMOD, 1, 10), "
                                                                                        "substr(DATUMDO, 1, 10), KNJIZB, "
                                                                                        "OBOLKNJIZB, OBOLZNESEK FROM OBOL_MESECI"))
                                                   : QStringList();
}
// The days of month `key` that od..dd covers: "2025-01-05|2025-01-29".
QString coveredDays(const QString &key, const QDate &od, const QDate &dd)
{
    const QDate m(key.left(4).toInt(), key.mid(4, 2).toInt(), 1);
    return iso(std::max(od, m)) + QLatin1Char('|') + iso(std::min(dd, QDate(m.year(), m.month(), m.daysInMonth())));
}

struct Checked {
    int months = 0, tables = 0, centres = 0, refusals = 0, done = 0, declined = 0;
};

// The invariants after a step.
QStringList faults(Checked &checked)
{
    QStringList out;
    const QStringList kinds = fileRows("GK.MDB", QStringLiteral("SELECT trim(vsp) FROM OBOLVSP WHERE PO='P'"));
    if (hasTable(QStringLiteral("OBOL_KUMULATIVNI"))) {
        const QStringList outside = fileRows("ZEV.MDB", QStringLiteral("SELECT DISTINCT MESEC FROM OBOL_KUMULATIVNI WHERE "
                                                                       "MESEC NOT LIKE '2025%'"));
        if (!outside.isEmpty())
            out << QStringLiteral("months outside the working year stored: ") + outside.join(QLatin1Char(' '));
    }
    if (hasTable(QStringLiteral("OBOL_MESECI"))) {
        for (const QString &row : fileRows("ZEV.MDB", QStringLiteral("SELECT MESEC, DATUMOD, DATUMDO, OBOLKNJIZB, OBOLZNESEK "
                                                                     "FROM OBOL_MESECI ORDER BY MESEC"))) {
            const QStringList c = row.split(QLatin1Char('|'));
            const QDate from = dayOf(c[1]), to = dayOf(c[2]);
            if (directNow(from, to) != directRecorded(c[3], c[4]))
                continue; // direct postings changed since: its readers build it anew
            ++checked.months;
            const auto expected = recomputed(from, to);
            const auto stored = storedTotals(QStringLiteral("OBOL_KUMULATIVNI WHERE MESEC='%1'").arg(c[0]));
            if (stored != expected)
                out << QStringLiteral("month %1 (%2 - %3): expected / stored %4")
                           .arg(c[0], shown(from), shown(to), difference(expected, stored));
        }
    }
    if (hasTable(QStringLiteral("OBOLOBDOBJA"))) {
        for (const QString &row : fileRows("ZEV.MDB", QStringLiteral("SELECT * FROM OBOLOBDOBJA"))) {
            const QString table = row.section(QLatin1Char('|'), 0, 0);
            if (!hasTable(table))
                continue;
            const QDate from = QDate::fromString(table.mid(5, 8), QStringLiteral("ddMMyyyy"));
            const QDate to = QDate::fromString(table.mid(14, 8), QStringLiteral("ddMMyyyy"));
            if (from.year() != 2025 || to.year() != 2025)
                out << QStringLiteral("a period table outside the working year: ") + table;
            const QStringList rec = fileRows("ZEV.MDB", QStringLiteral("SELECT OBOLKNJIZB, OBOLZNESEK FROM OBOLOBDOBJA WHERE "
                                                                       "TABELA='%1'").arg(table));
            if (rec.isEmpty() || directNow(from, to) != directRecorded(rec[0].section(QLatin1Char('|'), 0, 0),
                                                                       rec[0].section(QLatin1Char('|'), 1, 1)))
                continue;
            ++checked.tables;
            const auto expected = recomputed(from, to);
            const auto stored = storedTotals(QLatin1Char('"') + table + QLatin1Char('"'));
            if (stored != expected)
                out << QStringLiteral("table %1: expected / stored %2").arg(table, difference(expected, stored));
        }
    }
    // Every allocation: its days in the working year, and the centres it closed (its rows of a
    // revenue kind) at revenues - costs 0,00 over those days.
    for (const QString &row : fileRows("ZEV.MDB", QStringLiteral("SELECT DISTINCT izvor, DelitevOd, DelitevDo FROM obol WHERE "
                                                                 "izvor IN ('R','S') AND DelitevOd IS NOT NULL"))) {
        const QStringList c = row.split(QLatin1Char('|'));
        const QDate from = dayOf(c[1]), to = dayOf(c[2]);
        if (from.year() != 2025 || to.year() != 2025) {
            out << QStringLiteral("an allocation of days outside the working year: ") + row;
            continue;
        }
        const auto all = recomputed(from, to);
        const QStringList closed = fileRows(
            "ZEV.MDB", QStringLiteral("SELECT DISTINCT trim(Strm) FROM obol WHERE izvor='%1' AND DelitevOd='%2' AND "
                                      "DelitevDo='%3' AND trim(VS) IN ('%4')")
                           .arg(c[0], c[1], c[2], kinds.join(QStringLiteral("','"))));
        for (const QString &centre : closed) {
            ++checked.centres;
            qint64 net = 0;
            for (auto it = all.begin(); it != all.end(); ++it)
                if (it.key().section(QLatin1Char('|'), 1) == centre)
                    net += kinds.contains(it.key().section(QLatin1Char('|'), 0, 0)) ? it.value() : -it.value();
            if (net != 0)
                out << QStringLiteral("allocation %1 %2 - %3: centre %4 left at %5")
                           .arg(c[0], shown(from), shown(to), centre)
                           .arg(net / 100.0, 0, 'f', 2);
        }
    }
    return out;
}

} // namespace archivecalendars

TEST_F(MonthRules, GeneratedCalendarsIntoTheArchiveAndPastTheWorkingYearKeepEveryRule)
{
    using namespace archivecalendars;
    Checked checked;
    std::vector<std::pair<std::string, std::vector<Action>>> all;
    for (const auto &k : kept())
        all.push_back({"kept", k});
    for (unsigned seed = 31; seed <= 50; ++seed)
        all.push_back({"seed " + std::to_string(seed), sequence(seed, 8)});
    for (const auto &[name, actions] : all) {
        std::string told = name + ":";
        for (const Action &a : actions)
            told += " " + describe(a).toStdString() + ";";
        SCOPED_TRACE(told);
        // A fresh own database for each sequence: no statements, no allocations, no allowed period.
        for (const QString &t : periodTables())
            db::Catalog(core::connections().cnZev).Delete(t);
        for (const char *t : {"OBOL_KUMULATIVNI", "OBOL_MESECI", "OBOLOBDOBJA"})
            if (core::MainTableExists(QString::fromLatin1(t)))
                exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        exec("DELETE FROM obol WHERE izvor IS NOT NULL");
        exec("DELETE FROM obdobje");
        prompter.declined = {QStringLiteral("Ključi delitve se ne izidejo")};
        Allowed allowed;
        for (size_t i = 0; i < actions.size(); ++i) {
            const Action &a = actions[i];
            SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + describe(a).toStdString());
            if (a.step == Step::Allow) {
                allowed = {a.od, a.dd};
                const QByteArray f = iso(a.od).toLatin1(), t = iso(a.dd).toLatin1();
                allow(a.od.isValid() ? f.constData() : nullptr, a.dd.isValid() ? t.constData() : nullptr);
                continue;
            }
            const QStringList before = snapshot();
            const QStringList storedBefore = hasTable(QStringLiteral("OBOL_KUMULATIVNI"))
                                                 ? fileRows("ZEV.MDB", QStringLiteral("SELECT DISTINCT MESEC FROM OBOL_KUMULATIVNI"))
                                                 : QStringList();
            const QStringList tablesBefore = periodTables();
            const QStringList recordsBefore = monthRecords();
            prompter.texts.clear();
            const QByteArray od = shown(a.od).toLatin1(), dd = shown(a.dd).toLatin1();
            switch (a.step) {
            case Step::Build: act(Act::CumulativeBuild, od.constData(), dd.constData()); break;
            case Step::Read: {
                auto w = oboltest::statementWindow<obol::ZevObol>(od.constData(), dd.constData());
                w->Command1->click();
                break;
            }
            case Step::Period: act(Act::PeriodRequest, od.constData(), dd.constData()); break;
            case Step::Default: act(Act::CumulativeDefault, od.constData(), dd.constData()); break;
            case Step::PeriodDefault: act(Act::PeriodDefault, od.constData(), dd.constData()); break;
            case Step::YearToDate: act(Act::YearToDate, od.constData(), dd.constData()); break;
            case Step::Factors: {
                auto w = oboltest::statementWindow<obol::ZevObol>(od.constData(), dd.constData());
                alloctest::runFactorDialog(w->delitevVGPsfaktorji);
                break;
            }
            case Step::Allow: break;
            }
            const QString said = prompter.texts.join(QStringLiteral("\n|"));
            // Keys that do not balance leave overhead open: the user answers No, and nothing changes.
            if (!prompter.texts.filter(prompter.declined.first()).isEmpty()) {
                ++checked.declined;
                EXPECT_EQ(snapshot(), before) << "a run the user declined changed the own database\n" << said.toStdString();
            }
            // The months the rules refuse are refused in words naming them, and nothing changes:
            // for a build and every run (each builds the statement of its days) always, for the
            // period window when its table was not built yet, for a read when they are not built
            // (they never can be: it must not send the user to build them).
            const QStringList refused = refusedMonths(a.od, a.dd, allowed);
            QStringList unbuilt;
            for (const QString &m : refused)
                if (!storedBefore.contains(m.right(4) + m.left(2)))
                    unbuilt << m;
            const bool builds = a.step == Step::Read     ? false
                                : a.step == Step::Period ? !tablesBefore.contains(periodTableName(a.od, a.dd))
                                                         : true;
            const QStringList named = builds ? refused : a.step == Step::Read ? unbuilt : QStringList();
            if (!named.isEmpty()) {
                ++checked.refusals;
                EXPECT_FALSE(prompter.texts.filter(QRegularExpression(QStringLiteral("(^|\n)Meseci [^\n]*") +
                                                                      QRegularExpression::escape(named.first())))
                                 .isEmpty())
                    << "the refusal names " << named.first().toStdString() << "\n" << said.toStdString();
                EXPECT_TRUE(prompter.texts.filter(QStringLiteral("Zaprto")).isEmpty()) << said.toStdString();
            } else if (builds) {
                ++checked.done;
            }
            // Whatever refuses to build, changes nothing (a read that tells of months not built
            // shows the others, built anew for the days it needs where they were not).
            if ((builds && !named.isEmpty()) ||
                !prompter.texts.filter(QRegularExpression(QStringLiteral("NI MOGOČE KREIRATI!|NI VEČ DOVOLJENO KREIRATI!")))
                     .isEmpty())
                EXPECT_EQ(snapshot(), before) << "a refused step changed the own database\n" << said.toStdString();
            // A run that reckoned and stopped changes no allocation; the window then shows its
            // statement again, each month for the days it shows.
            if (!prompter.texts.filter(QStringLiteral("Nič ni bilo spremenjeno")).isEmpty()) {
                EXPECT_EQ(snapshot().filter(QRegularExpression(QStringLiteral("^(obol|Obol_)"))),
                          before.filter(QRegularExpression(QStringLiteral("^(obol|Obol_)"))))
                    << "a run that said it changed nothing changed the allocations\n" << said.toStdString();
                const QStringList records = monthRecords();
                for (const QString &r : records)
                    if (!recordsBefore.contains(r))
                        EXPECT_EQ(r.section(QLatin1Char('|'), 1, 2), coveredDays(r.left(6), a.od, a.dd))
                            << "a month built for days the window does not show\n" << said.toStdString();
            }
            EXPECT_EQ(faults(checked), QStringList()) << said.toStdString();
        }
    }
    EXPECT_GT(checked.months, 0);
    EXPECT_GT(checked.centres, 0);
    EXPECT_GT(checked.refusals, 0);
    std::cout << "[archive calendars] months " << checked.months << ", period tables " << checked.tables
              << ", closed centres " << checked.centres << ", refused steps " << checked.refusals << ", steps done "
              << checked.done << ", declined " << checked.declined << std::endl;
}
