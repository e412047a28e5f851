// The allocation runs through the statement windows themselves, the statement built from the
// ledger: typed dates, "Kreiraj obol", a date retyped without a build, a window with no statement
// yet, both firm entries of one own database (the default variant and "KOMUNALA", whose runs clear
// the same statement rows), and an own database of the earlier version whose allocation rows
// carry no days. After every sequence the statement is compared, centre by centre and kind by
// kind, to the cent, with what the ledger gives for its days plus one allocation of those days,
// reckoned here from the ledger alone.
#include "allocation/register.h"
#include "core/accountgroups.h"
#include "factordialogrun.h"
#include "utilityfixture.h"

#include "obol/statementwindows.h"

#include "obol/allocationhooks.h"
#include "obol/rukobol.h"
#include "obol/shellprogress.h"
#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/scriptedprompter.h"
#include "shell/akazalo.h"
#include "shell/hooks.h"
#include "shell/progress.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "support/qstringprint.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <utility>

using alloctest::UtilityFirm;

namespace windowdays {

// Answers every question: the one about earlier allocations a run deletes whole by `overlap`,
// every other Yes (OK for messages); keeps every text.
class Answers : public ui::ScriptedPrompter {
public:
    int overlap = ui::vbYes;
    QStringList texts, overlaps;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        texts << text;
        const int buttons = style & 0xF;
        if (text.contains(QStringLiteral("se prekriva s prejšnjo delitvijo"))) {
            overlaps << text;
            return overlap;
        }
        return buttons == ui::vbYesNo || buttons == ui::vbYesNoCancel ? ui::vbYes : ui::vbOK;
    }
};

// The ledger of 2026 up to November: each month an overhead centre 9100 in deficit, the
// productive sector 1 (1010, 1020) with wages and revenue; postings on the 5th, the 20th and
// the 30th, so that every part of a month differs.
struct Posting {
    int month, day;
    const char *konto, *strm;
    double debit, credit;
};
std::vector<Posting> postings()
{
    std::vector<Posting> out;
    for (int m = 1; m <= 11; ++m) {
        for (const int day : {5, 20, 30}) {
            if (m == 2 && day == 30)
                continue;
            const int k = m * 3 + day / 5; // amounts of whole cents
            out.push_back({m, day, "4000", "9100", 1000.37 + 13.11 * k, 0});
            out.push_back({m, day, "7600", "9100", 0, 100.05 + k});
            out.push_back({m, day, "4100", "1010", 300.13 + 3 * k, 0});
            out.push_back({m, day, "7600", "1010", 0, 2000.01 + 7 * k});
            out.push_back({m, day, "4100", "1020", 100.29 + k, 0});
            out.push_back({m, day, "7600", "1020", 0, 1000.11});
            out.push_back({m, day, "4000", "1020", 55.55, 0});
            // The utility stages: the internal overhead 510, the head 3000 of sector 30 and its
            // member 3010.
            out.push_back({m, day, "4000", "510", 400.40 + k, 0});
            out.push_back({m, day, "4000", "3000", 200.20, 0});
            out.push_back({m, day, "4000", "3010", 150.15, 0});
            out.push_back({m, day, "7600", "3010", 0, 500.50 + k});
        }
    }
    return out;
}

vb::Date date(const char *text) { return vb::CDate(vb::Variant(QString::fromLatin1(text))); }
vb::Date dateOf(const Posting &p) { return vb::DateSerial(2026, p.month, p.day); }
QString dateText(vb::Date d) { return vb::Format(vb::Variant(d), QStringLiteral("dd.mm.yyyy")); }

// Amounts in ten-thousandths, as currency keeps them.
using Statement = std::map<QString, qint64>; // "strm|kind" -> amount
qint64 cents4(double x) { return std::llround(x * 10000.0); }
// Round(x, 2) with halves to the even cent, in ten-thousandths.
qint64 round2(double x)
{
    std::fesetround(FE_TONEAREST);
    return static_cast<qint64>(std::nearbyint(x * 100.0)) * 100;
}

// The ledger's statement of the days: revenue kind 101 (credit less debit of 7600), material
// 201 and wages 401 (debit less credit of 4000 and 4100).
Statement ledgerStatement(vb::Date from, vb::Date to)
{
    Statement s;
    for (const Posting &p : postings()) {
        if (dateOf(p) < from || dateOf(p) > to)
            continue;
        const QString konto = QString::fromLatin1(p.konto);
        const QString kind = konto == QLatin1String("7600")   ? QStringLiteral("101")
                             : konto == QLatin1String("4000") ? QStringLiteral("201")
                                                              : QStringLiteral("401");
        const double amount = kind == QLatin1String("101") ? p.credit - p.debit : p.debit - p.credit;
        s[QString::fromLatin1(p.strm) + QLatin1Char('|') + kind] += cents4(amount);
    }
    return s;
}

qint64 at(const Statement &s, const char *key)
{
    const auto it = s.find(QString::fromLatin1(key));
    return it == s.end() ? 0 : it->second;
}

// Which run allocates.
enum class Alloc { Default, KeyTable, UtilityMonth, UtilityYear };
const char *runName(Alloc r)
{
    return r == Alloc::Default        ? "default"
           : r == Alloc::KeyTable     ? "key table"
           : r == Alloc::UtilityMonth ? "utility month"
                                      : "utility year to date";
}

// One allocation of the days, reckoned from the ledger: the default run closes the deficit of
// 9100 and shares it by the wages of sector 1 (factor 1), rounded to the cent, what rounding
// leaves going to the larger share; the key-table run closes the same and hands it on whole
// through KLJUČ 1 to the one centre with a factor.
Statement allocationOf(Alloc r, const Statement &ledger)
{
    Statement a;
    if (r == Alloc::Default) {
        const qint64 deficit = at(ledger, "9100|201") - at(ledger, "9100|101");
        const double w1010 = at(ledger, "1010|401") / 10000.0, w1020 = at(ledger, "1020|401") / 10000.0;
        const qint64 s1020 = round2(w1020 / (w1010 + w1020) * (deficit / 10000.0));
        a[QStringLiteral("9100|601")] = deficit;
        a[QStringLiteral("1010|602")] = deficit - s1020;
        a[QStringLiteral("1020|602")] = s1020;
    } else if (r == Alloc::KeyTable) {
        // No key rows of its own: 9100's net goes whole into KLJUČ 1, which the productive rows of
        // the code list share by their factor: the sector row 1 alone has one.
        const qint64 net = at(ledger, "9100|201") - at(ledger, "9100|101");
        a[QStringLiteral("9100|601")] = net;
        a[QStringLiteral("1|602")] = net;
    }
    return a;
}

Statement plus(Statement a, const Statement &b)
{
    for (const auto &[k, v] : b)
        a[k] += v;
    return a;
}

QStringList text(const Statement &s)
{
    QStringList out;
    for (const auto &[k, v] : s)
        if (v != 0)
            out << k + QLatin1Char('|') + QString::number(v / 10000.0, 'f', 2);
    return out;
}

// The firm: the utility firm's centres, sector 1 with factor 1, the ledger;
// the allowed period is 2026, today 20 November 2026.
struct LedgerFirm : UtilityFirm {
    // Without `internalCosts` the internal overhead centre 510 has no postings.
    explicit LedgerFirm(bool earlierVersion = false, bool internalCosts = true)
    {
        vb::setClockForTesting(QDateTime(QDate(2026, 11, 20), QTime(10, 0)));
        sql("ZEV.MDB", "DELETE FROM obdobje; INSERT INTO obdobje VALUES ('2026-01-01','2026-12-31')");
        sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis, rezija, faktor) VALUES ('1','SEKTOR 1',0,1);");
        if (earlierVersion)
            sql("ZEV.MDB", "ALTER TABLE obol DROP COLUMN DelitevOd; ALTER TABLE obol DROP COLUMN DelitevDo;");
        for (const Posting &p : postings())
            posting(QStringLiteral("2026-%1-%2")
                        .arg(p.month, 2, 10, QLatin1Char('0'))
                        .arg(p.day, 2, 10, QLatin1Char('0'))
                        .toLatin1()
                        .constData(),
                    p.konto, p.strm, p.debit, p.credit);
        if (!internalCosts)
            sql("GK.MDB", "DELETE FROM PROMET WHERE strm='510'");
    }
    ~LedgerFirm() { vb::setClockForTesting(QDateTime()); }

    // The statement the window shows for the days: the cumulative month, or the period table.
    Statement statement(bool cumulative, vb::Date from, vb::Date to) const
    {
        const QString source = cumulative ? QStringLiteral("OBOL_KUMULATIVNI WHERE MESEC='%1'")
                                                .arg(vb::Format(vb::Variant(from), QStringLiteral("yyyymm")))
                                          : QStringLiteral("Obol_%1_%2").arg(
                                                vb::Format(vb::Variant(from), QStringLiteral("ddmmyyyy")),
                                                vb::Format(vb::Variant(to), QStringLiteral("ddmmyyyy")));
        Statement s;
        for (const QString &row : rows(QStringLiteral("SELECT STRM, SKONTO, sum(ZNESEK) FROM ") + source +
                                       QStringLiteral(" GROUP BY STRM, SKONTO")))
        {
            QString amount = row.section(QLatin1Char('|'), 2, 2);
            if (amount.contains(QLatin1Char(',')))
                amount = amount.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
            s[row.section(QLatin1Char('|'), 0, 1)] += cents4(amount.toDouble());
        }
        return s;
    }
};

// A statement window on the firm, driven as the user drives it.
struct DrivenWindow {
    std::unique_ptr<obol::ZevObol> zev;
    std::unique_ptr<obol::RukObol> ruk;
    obol::StatementWindow *w = nullptr;

    DrivenWindow(bool cumulative, const char *od, const char *dd, bool komunala = false)
    {
        core::settings().delitevVariant = komunala ? QStringLiteral("KOMUNALA") : QString();
        if (cumulative) {
            zev = oboltest::statementWindow<obol::ZevObol>(od, dd);
            w = zev.get();
        } else {
            ruk = oboltest::statementWindow<obol::RukObol>(od, dd);
            w = ruk.get();
        }
        w->Form_Activate();
    }
    // The dates typed into the fields (nothing built).
    void type(const char *od, const char *dd)
    {
        w->datumod->setMaskedText(QString::fromLatin1(od));
        w->datumdo->setMaskedText(QString::fromLatin1(dd));
    }
    // "Kreiraj obol" of the cumulative window.
    void kreiraj() { zev->kreiraj->click(); }
    // Obol › the run's entry (the key-table run by its name: the variant "KVT" is not set here).
    void run(Alloc r)
    {
        if (r == Alloc::UtilityYear)
            zev->mnukumdelitevs->trigger();
        else if (r == Alloc::KeyTable)
            w->KVTDELITEV();
        else
            w->mnuDELITEV->trigger();
    }
};

// The allocations in `obol` by origin and days: "R 01.11.2026-30.11.2026" (no days: "R -dd.mm.yyyy").
QStringList allocations(const LedgerFirm &f, bool earlierVersion)
{
    return f.rows(earlierVersion ? QStringLiteral("SELECT DISTINCT izvor, '', Datum FROM obol WHERE izvor IS NOT NULL "
                                                  "ORDER BY 1, 3")
                                 : QStringLiteral("SELECT DISTINCT izvor, DelitevOd, DelitevDo FROM obol WHERE izvor "
                                                  "IS NOT NULL ORDER BY 1, 2, 3"));
}

// A step of a sequence in the cumulative window.
enum class Step {
    Build,        // "Kreiraj obol" for the typed dates
    Retype,       // dates typed and left without a build
};
struct Action {
    Step step;
    const char *od, *dd;
    bool allocate; // then the run's menu entry
};
struct Sequence {
    const char *name;
    std::vector<Action> actions;
    // The days whose statement and allocation are compared at the end, and whether the last
    // run asks about an earlier allocation.
    const char *od, *dd;
    bool asks;
};

const std::vector<Sequence> &sequences()
{
    static const std::vector<Sequence> all = {
        {"the whole month, then a half month built",
         {{Step::Build, "01.11.2026", "30.11.2026", true}, {Step::Build, "15.11.2026", "30.11.2026", true}},
         "15.11.2026", "30.11.2026", true},
        {"the whole month, then an earlier end built",
         {{Step::Build, "01.11.2026", "30.11.2026", true}, {Step::Build, "01.11.2026", "29.11.2026", true}},
         "01.11.2026", "29.11.2026", true},
        {"the whole month, then a half month retyped without a build",
         {{Step::Build, "01.11.2026", "30.11.2026", true}, {Step::Retype, "15.11.2026", "30.11.2026", true}},
         "15.11.2026", "30.11.2026", true},
        {"a half month built, then the whole month retyped without a build",
         {{Step::Build, "15.11.2026", "30.11.2026", true}, {Step::Retype, "01.11.2026", "30.11.2026", true}},
         "01.11.2026", "30.11.2026", false},
        {"a month with no statement yet", {{Step::Retype, "01.11.2026", "30.11.2026", true}}, "01.11.2026",
         "30.11.2026", false},
        {"the same month twice",
         {{Step::Build, "01.11.2026", "30.11.2026", true}, {Step::Build, "01.11.2026", "30.11.2026", true}},
         "01.11.2026", "30.11.2026", false},
    };
    return all;
}

} // namespace windowdays

using namespace windowdays;

// Every test of the file: the allocation runs' windows registered, the window settings in a
// folder of the test's own.
class AllocationWindowDays : public ::testing::Test {
protected:
    void SetUp() override { allocation::registerWindows(); }
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
};

// Every sequence with each run of origin R in the cumulative window, the question about the
// earlier allocation answered Yes and No: on Yes the statement holds the ledger of the days and
// one allocation of them; on No the allocations are as they were.
TEST_F(AllocationWindowDays, TypedDatesBuildsAndRetypedDatesLeaveOneAllocationOfTheStatementsDays)
{
    for (const Alloc run : {Alloc::Default, Alloc::KeyTable}) {
        for (const Sequence &s : sequences()) {
            for (const int answer : {ui::vbYes, ui::vbNo}) {
                if (!s.asks && answer == ui::vbNo)
                    continue;
                SCOPED_TRACE(std::string(runName(run)) + ": " + s.name + (answer == ui::vbYes ? ", Yes" : ", No"));
                LedgerFirm f;
                Answers a;
                ui::PrompterGuard guard(a);
                DrivenWindow win(true, s.actions.front().od, s.actions.front().dd);
                QStringList before;
                for (size_t i = 0; i < s.actions.size(); ++i) {
                    const Action &act = s.actions[i];
                    const bool last = i + 1 == s.actions.size();
                    a.overlap = last ? answer : ui::vbYes;
                    win.type(act.od, act.dd);
                    if (act.step == Step::Build)
                        win.kreiraj();
                    if (last)
                        before = allocations(f, false);
                    a.overlaps.clear();
                    win.run(run);
                }
                EXPECT_EQ(a.overlaps.size(), s.asks ? 1 : 0) << a.texts.join(QLatin1Char('\n')).toStdString();
                if (answer == ui::vbNo) {
                    EXPECT_EQ(allocations(f, false), before);
                    continue;
                }
                if (s.asks && a.overlaps.size() == 1)
                    EXPECT_TRUE(a.overlaps.first().contains(QStringLiteral("obdobje 01.11.2026 - 30.11.2026")))
                        << a.overlaps.first().toStdString();
                const vb::Date od = date(s.od), dd = date(s.dd);
                const Statement ledger = ledgerStatement(od, dd);
                // One allocation, of exactly the statement's days.
                EXPECT_EQ(allocations(f, false),
                          QStringList{QStringLiteral("R|%1|%2").arg(vb::Variant(od).toString(), vb::Variant(dd).toString())})
                    << "in obol";
                EXPECT_EQ(text(f.statement(true, od, dd)), text(plus(ledger, allocationOf(run, ledger))));
                // What the run said it closed is what the ledger's days give.
                const qint64 closed = at(allocationOf(run, ledger), "9100|601");
                EXPECT_TRUE(a.texts.last().startsWith(QStringLiteral("Zaprto na režijskih mestih: ") +
                                                       vb::Format(vb::Variant(vb::Currency::fromRaw(closed)),
                                                                  QStringLiteral("###,###,##0.00"))))
                    << a.texts.last().toStdString();
            }
        }
    }
}

namespace windowdays {

// The allocation rows in `obol` of the origins, summed by centre and kind.
Statement allocationRows(const LedgerFirm &f, const QString &origins)
{
    Statement s;
    for (const QString &row : f.rows(QStringLiteral("SELECT Strm, VS, sum(Znesek) FROM obol WHERE izvor IN (") + origins +
                                     QStringLiteral(") GROUP BY Strm, VS"))) {
        QString amount = row.section(QLatin1Char('|'), 2, 2);
        if (amount.contains(QLatin1Char(',')))
            amount = amount.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
        s[row.section(QLatin1Char('|'), 0, 1)] += cents4(amount.toDouble());
    }
    return s;
}

// A run of a window of one firm entry over typed days.
struct Allocating {
    bool cumulative, komunala;
    Alloc run;
    const char *od, *dd;
};
QString origins(Alloc r) { return r == Alloc::Default || r == Alloc::KeyTable ? QStringLiteral("'R'") : QStringLiteral("'S','P'"); }

void allocate(const Allocating &a, Answers &answers)
{
    DrivenWindow w(a.cumulative, a.od, a.dd, a.komunala);
    answers.overlaps.clear();
    w.run(a.run);
}

// What the run allocates alone on a firm of its own with the same ledger.
Statement alone(const Allocating &a, bool internalCosts = true)
{
    LedgerFirm f(false, internalCosts);
    Answers answers;
    ui::PrompterGuard guard(answers);
    allocate(a, answers);
    EXPECT_TRUE(answers.overlaps.isEmpty());
    return allocationRows(f, origins(a.run));
}

// A pair of runs of one own database: the later one's question names `named`.
struct RunPair {
    const char *name;
    Allocating first, second;
    const char *named;
};

// The statement without the internal overhead centre 510 (a ledger whose 510 has no postings).
Statement withoutInternal(Statement s)
{
    for (auto it = s.begin(); it != s.end();)
        it = it->first.startsWith(QLatin1String("510|")) ? s.erase(it) : std::next(it);
    return s;
}

// Runs the pair with the later run's question answered Yes and No. On No nothing is changed; on
// Yes one allocation is left, the later run's as it allocates alone, and its statement holds the
// ledger of its days (the end month of the year to date) and that allocation; `onYes` checks more.
void checkPair(const RunPair &pair, bool internalCosts,
               const std::function<void(const LedgerFirm &, const RunPair &)> &onYes = {})
{
    const Statement own = alone(pair.second, internalCosts);
    for (const int answer : {ui::vbYes, ui::vbNo}) {
        SCOPED_TRACE(std::string(pair.name) + (answer == ui::vbYes ? ", Yes" : ", No"));
        LedgerFirm f(false, internalCosts);
        Answers a;
        ui::PrompterGuard guard(a);
        allocate(pair.first, a);
        const QStringList before = f.rows(QStringLiteral("SELECT * FROM obol ORDER BY 1, 2, 3, 4"));
        ASSERT_FALSE(before.isEmpty()) << "the first run allocates";
        a.overlap = answer;
        allocate(pair.second, a);
        ASSERT_EQ(a.overlaps.size(), 1) << a.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(a.overlaps.first().contains(QString::fromUtf8(pair.named))) << a.overlaps.first().toStdString();
        if (answer == ui::vbNo) {
            EXPECT_EQ(f.rows(QStringLiteral("SELECT * FROM obol ORDER BY 1, 2, 3, 4")), before);
            continue;
        }
        EXPECT_EQ(text(allocationRows(f, QStringLiteral("'R','S','P'"))), text(own));
        const vb::Date od = date(pair.second.od), dd = date(pair.second.dd);
        const vb::Date from = pair.second.run == Alloc::UtilityYear ? vb::DateSerial(2026, 11, 1) : od;
        const Statement ledger =
            internalCosts ? ledgerStatement(from, dd) : withoutInternal(ledgerStatement(from, dd));
        if (pair.second.run == Alloc::Default || pair.second.run == Alloc::KeyTable)
            EXPECT_EQ(text(own), text(allocationOf(pair.second.run, ledger))) << "reckoned from the ledger";
        EXPECT_EQ(text(f.statement(pair.second.cumulative, od, dd)), text(plus(ledger, own)));
        if (onYes)
            onYes(f, pair);
    }
}

} // namespace windowdays

// Both firm entries of one own database, and two runs of one window: every pair of runs whose
// allocations the later one's statement rows clear. The later run asks about the earlier
// allocation, naming it; on Yes the statement holds the ledger of its days and its own allocation
// alone, on No nothing is changed.
TEST_F(AllocationWindowDays, APairOfRunsClearingTheSameStatementRowsLeavesOneAllocation)
{
    const RunPair pairs[] = {
        {"the period window's default run of the year, then the KOMUNALA entry's year to date",
         {false, false, Alloc::Default, "01.01.2026", "30.11.2026"},
         {true, true, Alloc::UtilityYear, "01.11.2026", "30.11.2026"},
         "obdobje 01.01.2026 - 30.11.2026 (druga delitev, izvor R)"},
        {"the KOMUNALA entry's month, then the default run of the month",
         {true, true, Alloc::UtilityMonth, "01.11.2026", "30.11.2026"},
         {true, false, Alloc::Default, "01.11.2026", "30.11.2026"},
         "obdobje 01.11.2026 - 30.11.2026 (druga delitev: komunala, izvor S)"},
        {"the key-table run of the month, then the KOMUNALA entry's month",
         {true, false, Alloc::KeyTable, "01.11.2026", "30.11.2026"},
         {true, true, Alloc::UtilityMonth, "01.11.2026", "30.11.2026"},
         "obdobje 01.11.2026 - 30.11.2026 (druga delitev, izvor R)"},
        {"the period window's whole month, then its half month",
         {false, false, Alloc::Default, "01.11.2026", "30.11.2026"},
         {false, false, Alloc::Default, "15.11.2026", "30.11.2026"},
         "obdobje 01.11.2026 - 30.11.2026, zaprto"},
        {"the cumulative window's month, then the period window's half month",
         {true, false, Alloc::KeyTable, "01.11.2026", "30.11.2026"},
         {false, false, Alloc::KeyTable, "01.11.2026", "15.11.2026"},
         "obdobje 01.11.2026 - 30.11.2026, zaprto"},
    };
    for (const RunPair &pair : pairs)
        checkPair(pair, true);
}

// Both firm entries of one own database in both orders, on a ledger whose internal overhead
// centre 510 has no costs: the KOMUNALA runs then write no statement rows of the type the default
// run clears, yet they close the overhead of the same days. The later run asks about the earlier
// allocation, naming it; on Yes the statement holds the ledger of its days and its own allocation
// alone, on No nothing is changed.
TEST_F(AllocationWindowDays, BothFirmEntriesAskAboutEachOtherWhateverTheTypesOfTheirRows)
{
    const RunPair pairs[] = {
        {"the KOMUNALA entry's year to date, then the period window's default run to October",
         {true, true, Alloc::UtilityYear, "01.11.2026", "30.11.2026"},
         {false, false, Alloc::Default, "01.01.2026", "31.10.2026"},
         "obdobje 01.01.2026 - 30.11.2026 (druga delitev: komunala, izvor S)"},
        {"the KOMUNALA entry's month, then the cumulative window's key-table run of the month",
         {true, true, Alloc::UtilityMonth, "01.11.2026", "30.11.2026"},
         {true, false, Alloc::KeyTable, "01.11.2026", "30.11.2026"},
         "obdobje 01.11.2026 - 30.11.2026 (druga delitev: komunala, izvor S)"},
        {"the period window's default run to October, then the KOMUNALA entry's year to date",
         {false, false, Alloc::Default, "01.01.2026", "31.10.2026"},
         {true, true, Alloc::UtilityYear, "01.11.2026", "30.11.2026"},
         "obdobje 01.01.2026 - 31.10.2026 (druga delitev, izvor R)"},
    };
    for (const RunPair &pair : pairs)
        checkPair(pair, false, [](const LedgerFirm &f, const RunPair &pair) {
            // The months whose allocation went hold their ledger alone once they are read again,
            // whichever window deleted it.
            const vb::Date od = date(pair.second.od), dd = date(pair.second.dd);
            const vb::Date firstOd = date(pair.first.od), firstDd = date(pair.first.dd);
            if (pair.first.cumulative && !(firstOd <= dd && od <= firstDd)) {
                DrivenWindow w(true, pair.first.od, pair.first.dd);
                w.zev->Command1->click();
                EXPECT_EQ(text(f.statement(true, firstOd, firstDd)),
                          text(withoutInternal(ledgerStatement(firstOd, firstDd))));
            }
        });
}

// "Delitev s faktorji" as the dialog opens (Faktor 1, Način 2, "Kumulativni") closes the overhead
// of January 1 to the end date: the months before the end month are built first when they are not,
// the allocation records those days, and a later run of a month among them asks about it, naming
// its days, and replaces it whole (the month of its rows built anew without them).
TEST_F(AllocationWindowDays, TheFactorRunOfTheYearToDateRecordsItsDays)
{
    LedgerFirm f;
    Answers a;
    ui::PrompterGuard guard(a);
    {
        DrivenWindow w(true, "01.10.2026", "31.10.2026");
        w.kreiraj();
        ASSERT_EQ(f.rows(QStringLiteral("SELECT DISTINCT MESEC FROM OBOL_KUMULATIVNI")), QStringList{"202610"});
        alloctest::runFactorDialog(w.zev->delitevVGPsfaktorji);
    }
    const Statement year = ledgerStatement(vb::DateSerial(2026, 1, 1), vb::DateSerial(2026, 10, 31));
    const qint64 deficit = at(year, "9100|201") - at(year, "9100|101");
    EXPECT_EQ(text(allocationRows(f, QStringLiteral("'R'"))).filter(QStringLiteral("9100|601|")),
              QStringList{QStringLiteral("9100|601|") + QString::number(deficit / 10000.0, 'f', 2)})
        << a.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(allocations(f, false), QStringList{QStringLiteral("R|%1|%2").arg(
                                         vb::Variant(vb::DateSerial(2026, 1, 1)).toString(),
                                         vb::Variant(vb::DateSerial(2026, 10, 31)).toString())});
    EXPECT_EQ(f.count(QStringLiteral("SELECT DISTINCT MESEC FROM OBOL_KUMULATIVNI")), 10);

    // The default run of September meets those days.
    a.overlaps.clear();
    {
        DrivenWindow w(true, "01.09.2026", "30.09.2026");
        w.run(Alloc::Default);
    }
    ASSERT_EQ(a.overlaps.size(), 1) << a.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(a.overlaps.first().contains(QStringLiteral("obdobje 01.01.2026 - 31.10.2026"))) << a.overlaps.first().toStdString();
    const vb::Date sOd = vb::DateSerial(2026, 9, 1), sDo = vb::DateSerial(2026, 9, 30);
    const Statement september = ledgerStatement(sOd, sDo);
    EXPECT_EQ(text(allocationRows(f, QStringLiteral("'R'"))), text(allocationOf(Alloc::Default, september)));
    EXPECT_EQ(text(f.statement(true, sOd, sDo)), text(plus(september, allocationOf(Alloc::Default, september))));
    // October holds its ledger alone again.
    EXPECT_EQ(text(f.statement(true, vb::DateSerial(2026, 10, 1), vb::DateSerial(2026, 10, 31))),
              text(ledgerStatement(vb::DateSerial(2026, 10, 1), vb::DateSerial(2026, 10, 31))));
}

// The same run from a window whose period starts in the middle of the month (14.11. - 30.11.): the
// allocation records January 1 to the end date, and it closes the overhead of all those days, the
// first days of the end month included, to the cent.
TEST_F(AllocationWindowDays, TheFactorRunOfTheYearToDateFromAPartMonthClosesEveryDayItRecords)
{
    LedgerFirm f;
    Answers a;
    ui::PrompterGuard guard(a);
    {
        DrivenWindow w(true, "14.11.2026", "30.11.2026");
        w.kreiraj();
        alloctest::runFactorDialog(w.zev->delitevVGPsfaktorji);
    }
    EXPECT_EQ(allocations(f, false), QStringList{QStringLiteral("R|%1|%2").arg(
                                         vb::Variant(vb::DateSerial(2026, 1, 1)).toString(),
                                         vb::Variant(vb::DateSerial(2026, 11, 30)).toString())});
    const Statement year = ledgerStatement(vb::DateSerial(2026, 1, 1), vb::DateSerial(2026, 11, 30));
    const qint64 deficit = at(year, "9100|201") - at(year, "9100|101");
    EXPECT_EQ(text(allocationRows(f, QStringLiteral("'R'"))).filter(QStringLiteral("9100|601|")),
              QStringList{QStringLiteral("9100|601|") + QString::number(deficit / 10000.0, 'f', 2)})
        << a.texts.join(QLatin1Char('\n')).toStdString();
    // What the window shows is still the days typed, with the allocation dated in them.
    const Statement typed = ledgerStatement(vb::DateSerial(2026, 11, 14), vb::DateSerial(2026, 11, 30));
    const Statement shown = f.statement(true, vb::DateSerial(2026, 11, 14), vb::DateSerial(2026, 11, 30));
    EXPECT_EQ(at(shown, "9100|201"), at(typed, "9100|201"));
    EXPECT_EQ(at(shown, "9100|101"), at(typed, "9100|101"));
}

// A month of the cumulative statement is read only for the days it was built from: a part of
// February built by "Kreiraj obol" is what the statement of those days shows, and a statement of
// the quarter read afterwards builds February whole again before it is shown.
TEST_F(AllocationWindowDays, AMonthIsReadOnlyForTheDaysItWasBuiltFrom)
{
    LedgerFirm f;
    Answers a;
    ui::PrompterGuard guard(a);
    DrivenWindow w(true, "01.01.2026", "31.03.2026");
    w.kreiraj();
    const auto month = [](int m) {
        return std::pair{vb::DateSerial(2026, m, 1), vb::DateSerial(2026, m + 1, 0)};
    };
    // The first half of February built: its statement holds those days.
    w.type("01.02.2026", "14.02.2026");
    w.kreiraj();
    EXPECT_EQ(text(f.statement(true, vb::DateSerial(2026, 2, 1), vb::DateSerial(2026, 2, 14))),
              text(ledgerStatement(vb::DateSerial(2026, 2, 1), vb::DateSerial(2026, 2, 14))));
    // The quarter read ("Posodobi tabelo"): every month whole, February built again.
    w.type("01.01.2026", "31.03.2026");
    w.zev->Command1->click();
    EXPECT_TRUE(w.w->state().obolOdprt) << a.texts.join(QLatin1Char('\n')).toStdString();
    for (int m = 1; m <= 3; ++m) {
        SCOPED_TRACE(m);
        const auto [od, dd] = month(m);
        EXPECT_EQ(text(f.statement(true, od, dd)), text(ledgerStatement(od, dd)));
    }
    // The first half read again without a build: February holds those days again.
    w.type("01.02.2026", "14.02.2026");
    w.zev->Command1->click();
    EXPECT_EQ(text(f.statement(true, vb::DateSerial(2026, 2, 1), vb::DateSerial(2026, 2, 14))),
              text(ledgerStatement(vb::DateSerial(2026, 2, 1), vb::DateSerial(2026, 2, 14))));
    // February compared whole with March: the comparison reads it whole.
    w.type("01.03.2026", "31.03.2026");
    w.w->datumodP->setMaskedText(QStringLiteral("01.02.2026"));
    w.w->datumdop->setMaskedText(QStringLiteral("28.02.2026"));
    w.w->Check3->click();
    EXPECT_TRUE(w.w->state().rsObolP) << a.texts.join(QLatin1Char('\n')).toStdString();
    const auto [febOd, febDo] = month(2);
    EXPECT_EQ(text(f.statement(true, febOd, febDo)), text(ledgerStatement(febOd, febDo)));
}

// The KOMUNALA entry's year to date reckons every earlier month whole and from the ledger as it is:
// October built for its second half only, or built before a posting dated in it was booked, is
// built anew before the run reckons, and the internal overhead 510 closes what the ledger holds
// from January 1 to the end date.
TEST_F(AllocationWindowDays, TheYearToDateRebuildsMonthsBuiltForOtherDaysOrBeforeTheLedgerChanged)
{
    for (const bool laterPosting : {false, true}) {
        SCOPED_TRACE(laterPosting ? "a posting booked after October was built" : "October built for its second half");
        LedgerFirm f;
        Answers a;
        ui::PrompterGuard guard(a);
        {
            DrivenWindow w(true, "01.01.2026", "31.10.2026", true);
            w.kreiraj();
            if (!laterPosting) {
                w.type("15.10.2026", "31.10.2026");
                w.kreiraj();
            }
        }
        if (laterPosting)
            f.posting("2026-10-15", "4000", "510", 10000.00, 0);
        {
            DrivenWindow w(true, "01.11.2026", "30.11.2026", true);
            w.run(Alloc::UtilityYear);
        }
        const Statement year = ledgerStatement(vb::DateSerial(2026, 1, 1), vb::DateSerial(2026, 11, 30));
        const qint64 internal = at(year, "510|201") + (laterPosting ? 100000000 : 0);
        EXPECT_EQ(text(allocationRows(f, QStringLiteral("'S'"))).filter(QStringLiteral("510|601|")),
                  QStringList{QStringLiteral("510|601|") + QString::number(internal / 10000.0, 'f', 2)})
            << a.texts.join(QLatin1Char('\n')).toStdString();
        // October holds its whole ledger.
        Statement october = ledgerStatement(vb::DateSerial(2026, 10, 1), vb::DateSerial(2026, 10, 31));
        if (laterPosting)
            october[QStringLiteral("510|201")] += 100000000;
        EXPECT_EQ(text(f.statement(true, vb::DateSerial(2026, 10, 1), vb::DateSerial(2026, 10, 31))), text(october));
    }
}

// A month built for days that may no longer be built is not replaced by a part of it without a
// question naming both: on No it stays as it was, on Yes it holds the new days.
TEST_F(AllocationWindowDays, AMonthWhoseDaysMayNoLongerBeBuiltIsReplacedOnlyAfterAQuestion)
{
    const vb::Date march1 = vb::DateSerial(2026, 3, 1), march10 = vb::DateSerial(2026, 3, 10),
                   march31 = vb::DateSerial(2026, 3, 31);
    const QString asked = QStringLiteral("Mesec 03.2026 je kreiran za dneve 01.03.2026 - 31.03.2026, ki jih ni več "
                                         "mogoče kreirati. Če ga nadomestite z dnevi 10.03.2026 - 31.03.2026, prejšnjih "
                                         "podatkov ne bo mogoče obnoviti. Želite nadaljevati?");
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        LedgerFirm f;
        struct Replace : Answers {
            int answer = ui::vbNo;
            int msgBox(const QString &text, int style, const QString &title) override
            {
                if (text.contains(QStringLiteral("prejšnjih podatkov ne bo mogoče obnoviti"))) {
                    texts << text;
                    return answer;
                }
                return Answers::msgBox(text, style, title);
            }
        } a;
        a.answer = yes ? ui::vbYes : ui::vbNo;
        ui::PrompterGuard guard(a);
        DrivenWindow w(true, "01.03.2026", "31.03.2026");
        w.kreiraj();
        f.sql("ZEV.MDB", "DELETE FROM obdobje; INSERT INTO obdobje VALUES ('2026-03-10','2026-12-31')");
        a.texts.clear();
        w.type("10.03.2026", "31.03.2026");
        w.kreiraj();
        EXPECT_EQ(a.texts.filter(asked).size(), 1) << a.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(text(f.statement(true, march1, march31)),
                  text(ledgerStatement(yes ? march10 : march1, march31)));
        EXPECT_EQ(w.w->state().obolOdprt, yes);
    }
}

// An allocation row another program wrote with a time of day in its date is deleted with the rest
// of its allocation when the user agrees.
TEST_F(AllocationWindowDays, AnAllocationRowWithATimeOfDayIsDeletedWithItsAllocation)
{
    const Allocating run{true, false, Alloc::Default, "01.11.2026", "30.11.2026"};
    const Statement own = alone(run);
    LedgerFirm f(true);
    f.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, izvor) VALUES"
                     " ('2026-11-30 10:15:00','9100','601',1234,'staro','R'), ('2026-11-30','1010','602',1234,'staro','R')");
    Answers a;
    ui::PrompterGuard guard(a);
    allocate(run, a);
    ASSERT_EQ(a.overlaps.size(), 1) << a.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(a.overlaps.first().contains(QStringLiteral("delitev z dne 30.11.2026 brez zapisanega obdobja (lahko sega "
                                                           "do 01.01.2026), zaprto 1.234,00")))
        << a.overlaps.first().toStdString();
    EXPECT_EQ(f.count(QStringLiteral("SELECT * FROM obol WHERE Opis='staro'")), 0);
    const Statement ledger = ledgerStatement(date(run.od), date(run.dd));
    EXPECT_EQ(text(allocationRows(f, QStringLiteral("'R'"))), text(own));
    EXPECT_EQ(text(f.statement(true, date(run.od), date(run.dd))), text(plus(ledger, own)));
}

// An own database of the earlier version: its allocation rows carry no days. A run never takes
// one for a month: one dated within the run's days may reach back to January 1, so it is asked
// about by its date and amount before it is deleted; one dated before the run's days stays.
TEST_F(AllocationWindowDays, AnAllocationWithoutDaysIsAskedAboutByItsDateAndAmount)
{
    const struct {
        const char *name;
        const char *origin, *revenueKind, *expenseKind;
        Allocating run;
        const char *named;
    } cases[] = {
        {"the default run of November", "R", "601", "602", {true, false, Alloc::Default, "01.11.2026", "30.11.2026"},
         "delitev z dne 30.11.2026 brez zapisanega obdobja (lahko sega do 01.01.2026), zaprto 1.234,00"},
        {"the period window's half month", "R", "601", "602",
         {false, false, Alloc::Default, "15.11.2026", "30.11.2026"},
         "delitev z dne 30.11.2026 brez zapisanega obdobja (lahko sega do 01.01.2026), zaprto 1.234,00"},
        {"the KOMUNALA year to date", "S", "605", "606", {true, true, Alloc::UtilityYear, "01.11.2026", "30.11.2026"},
         "delitev z dne 31.10.2026 brez zapisanega obdobja (lahko sega do 01.01.2026), zaprto 500,00"},
    };
    for (const auto &c : cases) {
        const Statement own = alone(c.run);
        for (const int answer : {ui::vbYes, ui::vbNo}) {
            SCOPED_TRACE(std::string(c.name) + (answer == ui::vbYes ? ", Yes" : ", No"));
            LedgerFirm f(true);
            // An allocation of the year to 30 November (1.234,00) and one of October (500,00),
            // written without days.
            f.sql("ZEV.MDB", QStringLiteral("INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, izvor) VALUES"
                                            " ('2026-11-30','9100','%2',1234,'staro','%1'),"
                                            " ('2026-11-30','1010','%3',1234,'staro','%1'),"
                                            " ('2026-10-31','9100','%2',500,'staro','%1'),"
                                            " ('2026-10-31','1010','%3',500,'staro','%1')")
                                 .arg(QString::fromLatin1(c.origin), QString::fromLatin1(c.revenueKind),
                                      QString::fromLatin1(c.expenseKind)));
            const QStringList before = f.rows(QStringLiteral("SELECT * FROM obol ORDER BY 1, 2, 3, 4"));
            Answers a;
            ui::PrompterGuard guard(a);
            a.overlap = answer;
            allocate(c.run, a);
            EXPECT_EQ(a.overlaps.size(), 1) << a.texts.join(QLatin1Char('\n')).toStdString();
            const bool yearToDate = c.run.run == Alloc::UtilityYear;
            if (!a.overlaps.isEmpty()) {
                EXPECT_TRUE(a.overlaps.first().contains(QString::fromUtf8(c.named))) << a.overlaps.first().toStdString();
                // The year to date covers October: its allocation is named too; a run of November
                // does not, and leaves it.
                EXPECT_EQ(a.overlaps.first().contains(QStringLiteral("31.10.2026")), yearToDate);
            }
            if (answer == ui::vbNo) {
                EXPECT_EQ(f.rows(QStringLiteral("SELECT * FROM obol ORDER BY 1, 2, 3, 4")), before);
                continue;
            }
            EXPECT_EQ(f.count(QStringLiteral("SELECT * FROM obol WHERE Opis='staro'")), yearToDate ? 0 : 2);
            const vb::Date od = date(c.run.od), dd = date(c.run.dd);
            const Statement ledger = ledgerStatement(yearToDate ? vb::DateSerial(2026, 11, 1) : od, dd);
            EXPECT_EQ(text(allocationRows(f, QStringLiteral("'R','S','P'")) ), text(plus(own, yearToDate ? Statement{} : Statement{{QStringLiteral("9100|") + QString::fromLatin1(c.revenueKind), 5000000}, {QStringLiteral("1010|") + QString::fromLatin1(c.expenseKind), 5000000}})));
            EXPECT_EQ(text(f.statement(c.run.cumulative, od, dd)), text(plus(ledger, own)));
        }
    }
}

// The KOMUNALA entry's year to date with only November built (the window opened on it): the
// months without a statement are built before the run reckons, so the internal overhead 510
// closes what the ledger holds from January 1 to the end date, not November's part of it.
TEST_F(AllocationWindowDays, TheYearToDateReckonsEveryMonthFromJanuary)
{
    LedgerFirm f;
    Answers a;
    ui::PrompterGuard guard(a);
    DrivenWindow w(true, "01.11.2026", "30.11.2026", true);
    w.kreiraj();
    ASSERT_EQ(f.rows(QStringLiteral("SELECT DISTINCT MESEC FROM OBOL_KUMULATIVNI")), QStringList{"202611"});
    w.run(Alloc::UtilityYear);
    EXPECT_TRUE(a.overlaps.isEmpty());
    const Statement year = ledgerStatement(vb::DateSerial(2026, 1, 1), vb::DateSerial(2026, 11, 30));
    EXPECT_EQ(text(allocationRows(f, QStringLiteral("'S'"))).filter(QStringLiteral("510|601|")),
              QStringList{QStringLiteral("510|601|") + QString::number(at(year, "510|201") / 10000.0, 'f', 2)});
    // Every month of the year to date has its statement now, and the user is told which were built.
    EXPECT_EQ(f.count(QStringLiteral("SELECT DISTINCT MESEC FROM OBOL_KUMULATIVNI")), 11);
    EXPECT_TRUE(a.texts.contains(QStringLiteral(
        "Kumulativni obol še ni bil kreiran za mesece 01.2026, 02.2026, 03.2026, 04.2026, 05.2026, 06.2026, 07.2026, "
        "08.2026, 09.2026, 10.2026: delitev ga je kreirala iz glavne knjige in se računa tudi iz njih.")))
        << a.texts.join(QLatin1Char('\n')).toStdString();
}

namespace windowdays {
// The build's progress on screen; at its first stage `atStage` runs (the user closes the main
// window while the run builds its statement).
class ClosingProgress : public obol::ShellBuildProgress {
public:
    std::function<void()> atStage;
    void stage(const QString &caption, long rows) override
    {
        obol::ShellBuildProgress::stage(caption, rows);
        if (auto f = std::exchange(atStage, nullptr))
            f();
    }
};
} // namespace windowdays

// The program's end asked while a run builds its statement: every window is asked to let go, the
// statement window refuses while its run works. Asked before it, the build's progress window goes
// and the run stops, saying that nothing was changed; asked after it, the run goes on to its end.
// Either way the statement window closes once the run has ended, and then the program ends as the
// user asked.
TEST_F(AllocationWindowDays, TheProgramsEndAskedDuringARunFollowsTheStop)
{
    LedgerFirm f;
    Answers a;
    ui::PrompterGuard guard(a);
    int exits = 0;
    shell::resetExitState();
    shell::hooks().exitProgram = [&] { ++exits; };
    struct Reset {
        ~Reset()
        {
            shell::hooks() = shell::ShellHooks{};
            shell::resetExitState();
        }
    } reset;
    auto main = std::make_unique<shell::AKazalo>();
    main->show();
    DrivenWindow w(true, "01.11.2026", "30.11.2026");
    w.w->show();
    QPointer<QWidget> statementWindow = w.w;
    w.w->setProgressFactory([&] {
        auto p = std::make_unique<ClosingProgress>();
        p->atStage = [&] { main->close(); };
        return p;
    });
    w.run(Alloc::Default);
    const bool stopped = a.texts.contains(QStringLiteral("Delitev je bila prekinjena: nič ni bilo spremenjeno."));
    EXPECT_EQ(f.rows(QStringLiteral("SELECT * FROM obol")).isEmpty(), stopped)
        << a.texts.join(QLatin1Char('\n')).toStdString();
    if (!stopped)
        EXPECT_TRUE(a.texts.last().startsWith(QStringLiteral("Zaprto na režijskih mestih"))) << a.texts.last().toStdString();
    QTRY_COMPARE_WITH_TIMEOUT(exits, 1, 20000);
    EXPECT_TRUE(shell::exitStarted());
    EXPECT_TRUE(!statementWindow || !statementWindow->isVisible());
}

// The sector run of the default entry and the KOMUNALA entry's runs both write origin S: the
// sector run over the days of a KOMUNALA allocation does not take it for its own. It asks, naming
// it as the other entry's; on No nothing is changed, on Yes the KOMUNALA allocation goes whole.
TEST_F(AllocationWindowDays, TheSectorRunAsksAboutTheKomunalaAllocationOfItsOrigin)
{
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer == ui::vbYes ? "Yes" : "No");
        LedgerFirm f;
        Answers a;
        ui::PrompterGuard guard(a);
        allocate({true, true, Alloc::UtilityMonth, "01.11.2026", "30.11.2026"}, a);
        const QStringList before = f.rows(QStringLiteral("SELECT * FROM obol ORDER BY 1, 2, 3, 4"));
        ASSERT_FALSE(before.isEmpty()) << "the KOMUNALA run allocates";
        a.overlap = answer;
        a.overlaps.clear();
        {
            DrivenWindow w(true, "01.11.2026", "30.11.2026");
            w.w->relitevsektorja_Click();
        }
        ASSERT_EQ(a.overlaps.size(), 1) << a.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(a.overlaps.first().contains(
            QStringLiteral("obdobje 01.11.2026 - 30.11.2026 (druga delitev: komunala, izvor S)")))
            << a.overlaps.first().toStdString();
        if (answer == ui::vbNo)
            EXPECT_EQ(f.rows(QStringLiteral("SELECT * FROM obol ORDER BY 1, 2, 3, 4")), before);
        else
            EXPECT_EQ(f.count(QStringLiteral("SELECT * FROM obol WHERE izvor='S' AND Opis NOT LIKE '%SEK.'")), 0);
    }
}

// An earlier correction (origin P) closes nothing: the question about it names it as a correction
// with what it corrected, not as an allocation that closed 0,00.
TEST_F(AllocationWindowDays, TheQuestionAboutAnEarlierCorrectionNamesItAsACorrection)
{
    LedgerFirm f;
    f.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, izvor, DelitevOd, DelitevDo) VALUES"
                     " ('2026-11-30','1010','602',-500,'KUMUL.POP.(R-PR)','P','2026-11-01','2026-11-30'),"
                     " ('2026-11-30','1020','602',800,'KUMUL.POP.(R-PR)','P','2026-11-01','2026-11-30')");
    Answers a;
    a.overlap = ui::vbNo;
    ui::PrompterGuard guard(a);
    allocate({true, true, Alloc::UtilityMonth, "15.11.2026", "30.11.2026"}, a);
    ASSERT_EQ(a.overlaps.size(), 1) << a.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(a.overlaps.first().contains(
        QStringLiteral("obdobje 01.11.2026 - 30.11.2026, kumulativni popravek delitve: prihodki 0,00, stroški 300,00")))
        << a.overlaps.first().toStdString();
    EXPECT_FALSE(a.overlaps.first().contains(QStringLiteral("zaprto 0,00"))) << a.overlaps.first().toStdString();
}

// Generated calendars: random sequences (fixed seeds) of what a user does in the cumulative window
// of both firm entries - builds of one month or several from a part month, statements read for
// other days, the default run, the factor run of the year to date, the KOMUNALA entry's year to
// date, postings booked later - and after each sequence every stored month and every overhead centre
// an allocation closed, compared to the cent with sums over the ledger file's postings.
namespace calendars {

// "strm|kind" -> cents, from SQL run on a file of the firm.
std::map<QString, qint64> sqlSums(const LedgerFirm &f, const char *file, const QString &select)
{
    std::map<QString, qint64> out;
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(f.file(file).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, select.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const qint64 c = std::llround(sqlite3_column_double(st, 1) * 100.0);
        if (c != 0)
            out[QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))] += c;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

QString iso(vb::Date d) { return vb::Format(vb::Variant(d), QStringLiteral("yyyy-mm-dd")); }

// The ledger's statement of the days: revenue 101 (credit less debit of 7600), material 201 and
// wages 401 (debit less credit of 4000 and 4100), straight from PROMET.
std::map<QString, qint64> ledger(const LedgerFirm &f, vb::Date from, vb::Date to)
{
    return sqlSums(f, "GK.MDB",
                   QStringLiteral("SELECT strm || '|' || CASE konto WHEN '7600' THEN '101' WHEN '4000' THEN '201' ELSE "
                                  "'401' END, total(CASE konto WHEN '7600' THEN sitkredit - sitdebet ELSE sitdebet - "
                                  "sitkredit END) FROM PROMET WHERE dur >= '%1' AND dur <= '%2' AND konto IN "
                                  "('7600','4000','4100') GROUP BY 1")
                       .arg(iso(from), iso(to)));
}

// The direct postings (allocations among them) dated in the days, by centre and kind.
std::map<QString, qint64> direct(const LedgerFirm &f, vb::Date from, vb::Date to)
{
    return sqlSums(f, "ZEV.MDB",
                   QStringLiteral("SELECT trim(Strm) || '|' || trim(VS), total(Znesek) FROM obol WHERE "
                                  "substr(Datum, 1, 10) >= '%1' AND substr(Datum, 1, 10) <= '%2' GROUP BY 1")
                       .arg(iso(from), iso(to)));
}

std::map<QString, qint64> plusSums(std::map<QString, qint64> a, const std::map<QString, qint64> &b)
{
    for (const auto &[k, v] : b)
        if ((a[k] += v) == 0)
            a.erase(k);
    return a;
}

QString sumsText(const std::map<QString, qint64> &s)
{
    QStringList out;
    for (const auto &[k, v] : s)
        out << QStringLiteral("%1=%2").arg(k).arg(v / 100.0, 0, 'f', 2);
    return out.join(QLatin1Char(' '));
}

enum class Act { Build, Read, Default, Factors, FactorsMonthly, KomunalaMonth, KomunalaYear, Posting, AfterWorkingYear };
const char *actName(Act a)
{
    switch (a) {
    case Act::Build: return "build";
    case Act::Read: return "read";
    case Act::Default: return "default run";
    case Act::Factors: return "factor run";
    case Act::FactorsMonthly: return "factor run of the month";
    case Act::KomunalaMonth: return "KOMUNALA month";
    case Act::AfterWorkingYear: return "build after the working year";
    case Act::KomunalaYear: return "KOMUNALA year to date";
    case Act::Posting: return "posting";
    }
    return "";
}

struct Action {
    Act act;
    vb::Date od, dd;
};

// A day of 2026 in January to November, the days of a posting (5, 20, 30) and their neighbours.
vb::Date randomDay(std::mt19937 &g, int month)
{
    static const int days[] = {1, 4, 5, 6, 14, 20, 21};
    return vb::DateSerial(2026, month, days[g() % std::size(days)]);
}

std::vector<Action> sequence(unsigned seed, int length)
{
    std::mt19937 g(seed);
    std::vector<Action> out;
    for (int i = 0; i < length; ++i) {
        const Act act = static_cast<Act>(g() % 9);
        const int m1 = 1 + int(g() % 11);
        const int m2 = act == Act::Build || act == Act::Read ? std::min(11, m1 + int(g() % 3)) : m1;
        const vb::Date od = randomDay(g, m1);
        const vb::Date last = vb::DateSerial(2026, m2 + 1, 0);
        const vb::Date dd = g() % 2 ? last : std::max(od, vb::Date{last.serial - double(g() % 10)});
        out.push_back({act, od, dd});
    }
    return out;
}

// Sequences the seeds once found faulty, shrunk to the steps that show the fault.
std::vector<std::vector<Action>> kept()
{
    const auto d = [](int day, int month) { return vb::DateSerial(2026, month, day); };
    return {
        // The month's factor run with method 2 capped its amount at a year to date read from
        // January as stored for the days of its own year-to-date run (less than it had closed)
        // and from February not built: March was left open.
        {{Act::Factors, d(21, 1), d(30, 1)}, {Act::FactorsMonthly, d(4, 3), d(31, 3)}},
    };
}

void perform(LedgerFirm &f, const Action &a)
{
    const QByteArray od = dateText(a.od).toLatin1(), dd = dateText(a.dd).toLatin1();
    switch (a.act) {
    case Act::Build: {
        DrivenWindow w(true, od.constData(), dd.constData());
        w.type(od.constData(), dd.constData());
        w.kreiraj();
        break;
    }
    case Act::Read: {
        DrivenWindow w(true, od.constData(), dd.constData());
        w.type(od.constData(), dd.constData());
        w.zev->Command1->click();
        break;
    }
    case Act::Default: {
        DrivenWindow w(true, od.constData(), dd.constData());
        w.run(Alloc::Default);
        break;
    }
    case Act::Factors:
    case Act::FactorsMonthly: {
        DrivenWindow w(true, od.constData(), dd.constData());
        const bool monthly = a.act == Act::FactorsMonthly;
        alloctest::runFactorDialog(w.zev->delitevVGPsfaktorji, monthly);
        break;
    }
    case Act::KomunalaMonth: {
        DrivenWindow w(true, od.constData(), dd.constData(), true);
        w.run(Alloc::UtilityMonth);
        break;
    }
    case Act::AfterWorkingYear: {
        // The same days a year on: no ledger file holds them, nothing may be stored.
        const QByteArray od2 = dateText(vb::DateSerial(2027, vb::Month(a.od), vb::Day(a.od))).toLatin1();
        const QByteArray dd2 = dateText(vb::DateSerial(2027, vb::Month(a.dd), vb::Day(a.dd))).toLatin1();
        DrivenWindow w(true, od2.constData(), dd2.constData());
        w.type(od2.constData(), dd2.constData());
        w.kreiraj();
        break;
    }
    case Act::KomunalaYear: {
        DrivenWindow w(true, od.constData(), dd.constData(), true);
        w.run(Alloc::UtilityYear);
        break;
    }
    case Act::Posting:
        f.posting(iso(a.od).toLatin1().constData(), "4000", "9100", 123.45, 0);
        f.posting(iso(a.od).toLatin1().constData(), "7600", "1010", 0, 67.89);
        break;
    }
}

// Every stored month built from the ledger as it is now holds the ledger of the days it records and
// the direct postings dated in them; every allocation leaves the overhead centres it closed
// (revenue rows of kind 601) at costs - revenues 0,00 over the days it records.
struct Checked {
    int months = 0, centres = 0;
};
QStringList faults(const LedgerFirm &f, Checked &checked, bool allocations)
{
    QStringList out;
    if (!core::MainTableExists(QStringLiteral("OBOL_KUMULATIVNI")))
        return out; // nothing built yet
    if (const QStringList later = f.rows(QStringLiteral("SELECT DISTINCT MESEC FROM OBOL_KUMULATIVNI WHERE MESEC>'202612'"));
        !later.isEmpty())
        out << QStringLiteral("months after the working year stored: ") + later.join(QLatin1Char(' '));
    if (!core::MainTableExists(QStringLiteral("OBOL_MESECI")))
        return out;
    for (const QString &row : f.rows(QStringLiteral("SELECT MESEC, DATUMOD, DATUMDO, KNJIZB FROM OBOL_MESECI ORDER BY MESEC"))) {
        const QStringList c = row.split(QLatin1Char('|'));
        const vb::Date from = vb::CDate(vb::Variant(c[1])), to = vb::CDate(vb::Variant(c[2]));
        const auto count = sqlSums(f, "GK.MDB",
                                   QStringLiteral("SELECT 'n', count(*) / 100.0 FROM PROMET WHERE dur >= '%1' AND dur <= '%2'")
                                       .arg(iso(from), iso(to)));
        const qint64 now = count.count(QStringLiteral("n")) ? count.at(QStringLiteral("n")) : 0;
        if (now != c[3].toLongLong())
            continue; // built before a posting was booked: its readers build it anew
        ++checked.months;
        const auto expected = plusSums(ledger(f, from, to), direct(f, from, to));
        const auto stored = sqlSums(f, "ZEV.MDB",
                                    QStringLiteral("SELECT trim(STRM) || '|' || trim(SKONTO), total(ZNESEK) FROM "
                                                   "OBOL_KUMULATIVNI WHERE MESEC='%1' GROUP BY 1")
                                        .arg(c[0]));
        if (stored != expected)
            out << QStringLiteral("month %1 (%2 - %3): expected %4; stored %5")
                       .arg(c[0], dateText(from), dateText(to), sumsText(expected), sumsText(stored));
    }
    if (!allocations)
        return out;
    for (const QString &row : f.rows(QStringLiteral("SELECT DISTINCT izvor, DelitevOd, DelitevDo, Strm FROM obol WHERE "
                                                    "izvor IN ('R','S') AND VS='601' AND DelitevOd IS NOT NULL"))) {
        const QStringList c = row.split(QLatin1Char('|'));
        const vb::Date from = vb::CDate(vb::Variant(c[1])), to = vb::CDate(vb::Variant(c[2]));
        const QString centre = c[3].trimmed();
        ++checked.centres;
        const auto all = plusSums(ledger(f, from, to), direct(f, from, to));
        qint64 net = 0;
        for (const auto &[k, v] : all)
            if (k.section(QLatin1Char('|'), 0, 0) == centre)
                net += (k.endsWith(QLatin1String("|101")) || k.endsWith(QLatin1String("|601"))) ? -v : v;
        if (net != 0)
            out << QStringLiteral("allocation %1 %2 - %3: centre %4 left at %5")
                       .arg(c[0], dateText(from), dateText(to), centre)
                       .arg(net / 100.0, 0, 'f', 2);
    }
    return out;
}

} // namespace calendars

TEST_F(AllocationWindowDays, GeneratedCalendarsLeaveEveryMonthAndEveryClosedCentreAsTheLedgerSays)
{
    calendars::Checked checked;
    std::vector<std::pair<std::string, std::vector<calendars::Action>>> all;
    for (const auto &k : calendars::kept())
        all.push_back({"kept", k});
    for (unsigned seed = 11; seed <= 22; ++seed)
        all.push_back({"seed " + std::to_string(seed), calendars::sequence(seed, 8)});
    // Seeds from 23 on walk a ledger whose internal overhead centre 510 has no costs: the KOMUNALA
    // runs then write no rows of the types the other runs clear, and the overlap rule has only the
    // days each run recorded to go by.
    for (unsigned seed = 23; seed <= 28; ++seed)
        all.push_back({"seed " + std::to_string(seed) + ", 510 without costs", calendars::sequence(seed, 8)});
    for (const auto &[name, actions] : all) {
        std::string told = name + ":";
        for (const calendars::Action &a : actions)
            told += std::string(" ") + calendars::actName(a.act) + " " + dateText(a.od).toStdString() + "-" +
                    dateText(a.dd).toStdString() + ";";
        SCOPED_TRACE(told);
        LedgerFirm f(false, name.find("510 without costs") == std::string::npos);
        Answers a;
        ui::PrompterGuard guard(a);
        // The months after every step; the allocations right after a run (a posting booked later
        // leaves them as they were, to be run again).
        for (size_t i = 0; i < actions.size(); ++i) {
            calendars::perform(f, actions[i]);
            const bool run = actions[i].act != calendars::Act::Build && actions[i].act != calendars::Act::Read &&
                             actions[i].act != calendars::Act::Posting && actions[i].act != calendars::Act::AfterWorkingYear;
            EXPECT_EQ(calendars::faults(f, checked, run), QStringList())
                << "after step " << i + 1 << "\n" << a.texts.join(QLatin1Char('\n')).toStdString();
        }
    }
    // The sequences reach what they are to check: stored months and centres closed by a run.
    EXPECT_GT(checked.months, 0);
    EXPECT_GT(checked.centres, 0);
    std::cout << "[calendars] months " << checked.months << ", closed centres " << checked.centres << std::endl;
}
