// Every run of the registry, in every window that starts it, over sequences of periods: after
// the last run `obol` holds, centre by centre and kind by kind (every stage), exactly the
// allocations that should be left. What each allocation is comes from the same run done alone
// on a fresh firm; which are left follows from the days each run recomputes: a run replaces the
// allocations of its origins lying within them, asks about one that reaches outside them (and
// replaces it whole on Yes, changes nothing on No), and leaves the others as they are.
#include "allocation/factorrun.h"
#include "allocation/register.h"
#include "utilityfixture.h"

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"

#include <QSet>

#include <map>
#include <optional>
#include <set>

using alloctest::StubHost;
using alloctest::UtilityFirm;
using allocation::Window;

namespace {

// Answers Yes to every question but the one about an earlier allocation reaching outside the
// period, which gets `overlapAnswer`; records every message.
class Answers : public ui::ScriptedPrompter {
public:
    int overlapAnswer = ui::vbYes;
    QStringList texts, overlaps;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        texts << title + QStringLiteral(": ") + text;
        const int buttons = style & 0xF;
        if (buttons != ui::vbYesNo && buttons != ui::vbYesNoCancel)
            return ui::vbOK;
        if (text.contains(QStringLiteral("se prekriva s prejšnjo delitvijo"))) {
            overlaps << text;
            return overlapAnswer;
        }
        return ui::vbYes;
    }
};

// A statement row of the generated months: centre, kind, side, type and the amount of January.
struct Row {
    const char *strm, *kind, *spo, *tip;
    double january;
};
// Every stage has something to close in every month: overhead 9100 (keys 0.7 / 0.3 to 1010 and
// 1020), the sector 1 of the default run, the head 3000 of the sector run (faktor3) and of the
// utility sector 30, the key group 7100, the internal overhead 510, and the statement rows an
// earlier utility run left (which the corrections take back).
const Row kRows[] = {
    {"9100", "201", "S", nullptr, 1000}, {"9100", "101", "P", nullptr, 100},
    {"1010", "401", "S", "P", 300},      {"1010", "101", "P", nullptr, 2000}, {"1010", "201", "S", nullptr, 100},
    {"1020", "401", "S", "P", 100},      {"1020", "101", "P", nullptr, 1000}, {"1020", "201", "S", nullptr, 50},
    {"7100", "201", "S", nullptr, 500},  {"510", "201", "S", nullptr, 1000},  {"510", "101", "P", nullptr, 200},
    {"3000", "201", "S", nullptr, 1200}, {"3000", "401", "S", "P", 50},       {"3000", "101", "P", nullptr, 300},
    {"3010", "201", "S", nullptr, 400},  {"3010", "401", "S", "P", 100},      {"3010", "101", "P", nullptr, 300},
    {"3020", "201", "S", nullptr, 100},  {"3020", "401", "S", "P", 100},      {"3020", "101", "P", nullptr, 100},
    {"4000", "201", "S", nullptr, 300},  {"4000", "101", "P", nullptr, 100},  {"4010", "201", "S", nullptr, 100},
    {"510", "601", "P", nullptr, 70},    {"3000", "603", "P", nullptr, 90},   {"3010", "604", "S", nullptr, 60},
};
// The months of the statement: 2026 and January 2027, each month's amounts a little larger.
const int kFirstYear = 2026, kMonths = 13;

double amountIn(const Row &r, int month) { return r.january * (1.0 + 0.1 * month); }

QString dateText(vb::Date d) { return vb::Format(vb::Variant(d), QStringLiteral("dd.mm.yyyy")); }
vb::Date date(const QString &text) { return vb::CDate(vb::Variant(text)); }
vb::Date monthStart(vb::Date d) { return vb::DateSerial(vb::Year(d), vb::Month(d), 1); }
vb::Date monthEnd(vb::Date d) { return vb::DateSerial(vb::Year(d), vb::Month(d) + 1, 0); }

class FamilyFirm : public UtilityFirm {
public:
    FamilyFirm()
    {
        QString sql = QStringLiteral("INSERT INTO NALOGI (nalog, opis, rezija, faktor) VALUES ('1','SEKTOR 1',0,1);"
                                     "UPDATE NALOGI SET faktor3=1 WHERE nalog='3000';"
                                     "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('9100','1010',0.7,''),"
                                     " ('9100','1020',0.3,'');");
        this->sql("TOLSIF.MDB", sql);
        QString rows;
        for (int m = 0; m < kMonths; ++m) {
            const QString mesec = QString::number(kFirstYear + m / 12) + QString::number(m % 12 + 1).rightJustified(2, '0');
            for (const Row &r : kRows)
                rows += insert(QStringLiteral("OBOL_KUMULATIVNI"), r, amountIn(r, m), mesec);
        }
        this->sql("ZEV.MDB", rows);
    }

    // The period window's table of the period: the rows of every month it touches.
    void periodTableFor(vb::Date od, vb::Date dd)
    {
        const QString name = QStringLiteral("Obol_") + vb::Format(vb::Variant(od), QStringLiteral("ddmmyyyy")) +
                             QLatin1Char('_') + vb::Format(vb::Variant(dd), QStringLiteral("ddmmyyyy"));
        if (hasTable(name))
            return;
        periodTable(name);
        QString rows;
        for (int m = 0; m < kMonths; ++m) {
            const vb::Date first = vb::DateSerial(kFirstYear + m / 12, m % 12 + 1, 1);
            if (monthEnd(first) < od || first > dd)
                continue;
            for (const Row &r : kRows)
                rows += insert(name, r, amountIn(r, m), {});
        }
        sql("ZEV.MDB", rows);
    }

private:
    static QString insert(const QString &table, const Row &r, double amount, const QString &mesec)
    {
        const QString tip = r.tip ? QStringLiteral("'%1'").arg(QString::fromLatin1(r.tip)) : QStringLiteral("''");
        return mesec.isEmpty()
                   ? QStringLiteral("INSERT INTO %1 (ZNESEK, SPO, SKONTO, STRM, TIP) VALUES (%2,'%3','%4','%5',%6);")
                         .arg(table)
                         .arg(amount, 0, 'f', 2)
                         .arg(QString::fromLatin1(r.spo), QString::fromLatin1(r.kind), QString::fromLatin1(r.strm), tip)
                   : QStringLiteral("INSERT INTO %1 (ZNESEK, SPO, SKONTO, STRM, TIP, MESEC) VALUES "
                                    "(%2,'%3','%4','%5',%6,'%7');")
                         .arg(table)
                         .arg(amount, 0, 'f', 2)
                         .arg(QString::fromLatin1(r.spo), QString::fromLatin1(r.kind), QString::fromLatin1(r.strm), tip,
                              mesec);
    }
};

// The allocation rows summed by origin, month of their date, centre and kind.
using Sums = std::map<QString, qint64>;

Sums allocationRows(const FamilyFirm &f)
{
    Sums out;
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("SELECT izvor, Datum, Strm, VS, Znesek FROM obol WHERE izvor IS NOT NULL"),
             core::connections().cnZevShape, db::adOpenStatic, db::adLockReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const QString key = rs->fieldValue(0).toString() + QLatin1Char('|') +
                            vb::Format(rs->fieldValue(1), QStringLiteral("yyyymm")) + QLatin1Char('|') +
                            rs->fieldValue(2).toString() + QLatin1Char('|') + rs->fieldValue(3).toString();
        out[key] += rs->fieldValue(4).toCurrency().raw;
    }
    (void)f;
    return out;
}

QStringList sumsText(const Sums &s)
{
    QStringList out;
    for (const auto &[k, v] : s)
        if (v != 0)
            out << k + QLatin1Char('|') + QString::number(v / 10000.0, 'f', 2);
    return out;
}

// A step of a sequence: the period and whether the run is the window's under test or the other
// window's (the same run when it has both windows, else a run of the period window with the
// same origin).
struct Step {
    const char *od, *dd;
    bool other = false;
};
struct Sequence {
    const char *name;
    std::vector<Step> steps;
};
const std::vector<Sequence> &sequences()
{
    static const std::vector<Sequence> all = {
        {"month then next month", {{"01.10.2026", "31.10.2026"}, {"01.11.2026", "30.11.2026"}}},
        {"the same period twice", {{"01.11.2026", "30.11.2026"}, {"01.11.2026", "30.11.2026"}}},
        {"an earlier end in the same month", {{"01.11.2026", "30.11.2026"}, {"01.11.2026", "29.11.2026"}}},
        {"an overlapping period", {{"01.10.2026", "30.11.2026"}, {"01.11.2026", "31.12.2026"}}},
        {"the year's start then its rest", {{"01.01.2026", "31.05.2026"}, {"01.06.2026", "30.11.2026"}}},
        {"a month then the year to date", {{"01.10.2026", "31.10.2026"}, {"01.01.2026", "30.11.2026"}}},
        {"a half month after the whole", {{"01.11.2026", "30.11.2026"}, {"15.11.2026", "30.11.2026"}}},
        {"a period across the year's end", {{"01.11.2026", "30.11.2026"}, {"01.11.2026", "31.01.2027"}}},
        {"a month across the year's end", {{"01.12.2026", "31.12.2026"}, {"01.01.2027", "31.01.2027"}}},
        {"after the other window's allocation",
         {{"01.01.2026", "30.11.2026", true}, {"01.11.2026", "30.11.2026"}}},
        {"the other window's allocation after",
         {{"01.11.2026", "30.11.2026"}, {"01.11.2026", "31.12.2026", true}}},
        {"the other window's half month after", {{"01.11.2026", "30.11.2026"}, {"15.11.2026", "30.11.2026", true}}},
    };
    return all;
}

// A run of the registry in a window.
struct Kind {
    QString name;
    Window win;
};
QString kindText(const Kind &k)
{
    return k.name + (k.win == Window::Cumulative ? QStringLiteral("/kumulativno") : QStringLiteral("/obdobje"));
}

// The runs a window starts by their names; the factor dialog's run is done as its button does.
void runKind(const Kind &k, StubHost &host)
{
    if (k.name == QLatin1String("delitevVGP")) {
        allocation::delitevVGPRun(host, {QStringLiteral("1"), QStringLiteral("1"), false});
        return;
    }
    const allocation::Run run = allocation::findRun(k.name);
    ASSERT_TRUE(run) << k.name.toStdString();
    run(host);
}

// What a run does with a period, by the days whose statement it recomputes: the period window
// its table; the cumulative window the days of the month it builds, the year-to-date run from
// January to the end date (one year only), the corrections whole months; the runs of one month
// refuse several.
struct Days {
    bool refused = false;
    vb::Date from, to;
};
Days daysOf(const Kind &k, vb::Date od, vb::Date dd)
{
    if (k.win == Window::Period)
        return {false, od, dd};
    const bool sameMonth = vb::Year(od) == vb::Year(dd) && vb::Month(od) == vb::Month(dd);
    if (k.name == QLatin1String("komunalaDELITEV2012"))
        return {vb::Year(od) != vb::Year(dd), vb::DateSerial(vb::Year(dd), 1, 1), dd};
    if (k.name.startsWith(QLatin1String("komunalakumpopravek")))
        return {false, monthStart(od), monthEnd(dd)};
    return {!sameMonth, od, dd};
}

void prepare(FamilyFirm &f, const Kind &k, vb::Date od, vb::Date dd)
{
    if (k.win == Window::Period)
        f.periodTableFor(od, dd);
}

// The firm every run works on: the statement rows stay as they are (the stub host builds
// nothing), so a run's allocation depends on `obol` alone, which each sequence starts empty.
FamilyFirm *theFirm = nullptr;
FamilyFirm &firm() { return *theFirm; }
// What each run allocates alone, by run and period.
std::map<QString, Sums> &aloneDone()
{
    static std::map<QString, Sums> done;
    return done;
}
void clearAllocations() { firm().sql("ZEV.MDB", "DELETE FROM obol"); }

// A run alone on an empty `obol`: its allocation.
const Sums &alone(const Kind &k, vb::Date od, vb::Date dd)
{
    std::map<QString, Sums> &done = aloneDone();
    const QString key = kindText(k) + dateText(od) + dateText(dd);
    const auto it = done.find(key);
    if (it != done.end())
        return it->second;
    FamilyFirm &f = firm();
    clearAllocations();
    prepare(f, k, od, dd);
    StubHost host;
    host.win = k.win;
    host.od = dateText(od);
    host.dd = dateText(dd);
    Answers answers;
    answers.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    {
        ui::PrompterGuard guard(answers);
        runKind(k, host);
    }
    for (const QString &t : answers.texts)
        EXPECT_FALSE(t.startsWith(QLatin1String("Napaka"))) << key.toStdString() << ": " << t.toStdString();
    EXPECT_TRUE(answers.overlaps.isEmpty()) << key.toStdString();
    Sums rows = allocationRows(f);
    clearAllocations();
    return done[key] = std::move(rows);
}

QSet<QString> originsOf(const Sums &s)
{
    QSet<QString> out;
    for (const auto &[k, v] : s)
        out.insert(k.section(QLatin1Char('|'), 0, 0));
    return out;
}

// An allocation expected in `obol`: its rows and its days.
struct Expected {
    Sums rows;
    Days days;
    QString origin;
};

Sums total(const std::vector<Expected> &left)
{
    Sums out;
    for (const Expected &e : left)
        for (const auto &[k, v] : e.rows)
            out[k] += v;
    return out;
}

// The run of the other window with the same origin as `k` (the same run when it has both), of the
// same firm entry: the sector run of the default entry and the KOMUNALA entry's runs share origin S
// but not their allocations (each asks about the other's, see windowdays_test).
std::optional<Kind> otherWindow(const Kind &k, const QString &origin)
{
    const auto komunala = [](const QString &name) { return name.startsWith(QLatin1String("komunala")); };
    const Window other = k.win == Window::Cumulative ? Window::Period : Window::Cumulative;
    for (const allocation::RegisteredRun &r : allocation::registeredRuns())
        if (r.name == k.name && std::find(r.windows.begin(), r.windows.end(), other) != r.windows.end())
            return Kind{k.name, other};
    for (const allocation::RegisteredRun &r : allocation::registeredRuns()) {
        if (std::find(r.windows.begin(), r.windows.end(), other) == r.windows.end())
            continue;
        if (komunala(r.name) != komunala(k.name))
            continue;
        const Kind candidate{r.name, other};
        const QSet<QString> o = originsOf(alone(candidate, date("01.11.2026"), date("30.11.2026")));
        if (o == QSet<QString>{origin})
            return candidate;
    }
    return std::nullopt;
}

// One sequence of one run; the last run's question about an earlier allocation answered
// `lastAnswer`. Returns whether that question was asked.
bool runSequence(const Kind &k, const Sequence &s, int lastAnswer)
{
    const QString origin = *originsOf(alone(k, date("01.11.2026"), date("30.11.2026"))).begin();
    // Each step's run and what it allocates alone, reckoned first on firms of their own.
    struct Planned {
        Kind run;
        vb::Date od, dd;
        Sums own;
    };
    std::vector<Planned> plan;
    for (const Step &step : s.steps) {
        Kind run = k;
        if (step.other) {
            const std::optional<Kind> o = otherWindow(k, origin);
            if (!o)
                return false;
            run = *o;
        }
        const vb::Date od = date(QString::fromLatin1(step.od)), dd = date(QString::fromLatin1(step.dd));
        plan.push_back({run, od, dd, alone(run, od, dd)});
    }
    FamilyFirm &f = firm();
    clearAllocations();
    std::vector<Expected> left;
    bool asked = false;
    for (size_t i = 0; i < plan.size(); ++i) {
        const Kind &run = plan[i].run;
        const vb::Date od = plan[i].od, dd = plan[i].dd;
        const Sums &own = plan[i].own;
        SCOPED_TRACE(kindText(run).toStdString() + " " + dateText(od).toStdString() + "-" + dateText(dd).toStdString());
        const Days days = daysOf(run, od, dd);
        const QString runOrigin = own.empty() ? origin : *originsOf(own).begin();
        EXPECT_EQ(own.empty(), days.refused) << "a run that is refused writes nothing; any other writes its allocation";
        // The earlier allocations of its origins that the run's days touch, and those of them
        // that reach outside the days.
        const bool last = i + 1 == plan.size();
        QStringList reaching;
        std::vector<size_t> touched;
        const QSet<QString> runOrigins = originsOf(own);
        for (size_t j = 0; j < left.size(); ++j) {
            const Expected &e = left[j];
            // Utility runs replace the corrections of their months besides their own origin.
            const bool sameOrigin = runOrigins.contains(e.origin) ||
                                    (e.origin == QLatin1String("P") && runOrigins.contains(QStringLiteral("S")) &&
                                     run.name.startsWith(QLatin1String("komunalaDELITEV")));
            if (days.refused || !sameOrigin || e.days.to < days.from || e.days.from > days.to)
                continue;
            touched.push_back(j);
            if (e.days.from < days.from || e.days.to > days.to)
                reaching << dateText(e.days.from) + QStringLiteral(" - ") + dateText(e.days.to);
        }
        prepare(f, run, od, dd);
        const Sums before = allocationRows(f);
        StubHost host;
        host.win = run.win;
        host.od = dateText(od);
        host.dd = dateText(dd);
        Answers answers;
        answers.overlapAnswer = last ? lastAnswer : ui::vbYes;
        answers.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
        {
            ui::PrompterGuard guard(answers);
            runKind(run, host);
        }
        for (const QString &t : answers.texts)
            EXPECT_FALSE(t.startsWith(QLatin1String("Napaka"))) << t.toStdString();
        // Nothing is lost without a question naming what would be lost.
        if (reaching.isEmpty()) {
            EXPECT_TRUE(answers.overlaps.isEmpty()) << answers.overlaps.join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_EQ(answers.overlaps.size(), 1) << reaching.join(QLatin1Char(',')).toStdString();
            for (const QString &r : reaching)
                EXPECT_TRUE(answers.overlaps.join(QString()).contains(r)) << r.toStdString();
            asked = asked || last;
        }
        if (!reaching.isEmpty() && answers.overlapAnswer != ui::vbYes) {
            EXPECT_EQ(sumsText(allocationRows(f)), sumsText(before)) << "No changes nothing";
            continue;
        }
        if (!days.refused) {
            for (auto j = touched.rbegin(); j != touched.rend(); ++j)
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(*j));
            left.push_back({own, days, runOrigin});
        }
        // Each allocation once, to the cent, for every centre and every stage's kind.
        EXPECT_EQ(sumsText(allocationRows(f)), sumsText(total(left)));
    }
    return asked;
}

std::vector<Kind> registryKinds()
{
    std::vector<Kind> out;
    for (const allocation::RegisteredRun &r : allocation::registeredRuns())
        for (const Window w : r.windows)
            out.push_back({r.name, w});
    return out;
}

} // namespace

TEST(AllocationReplace, EveryRunOfTheRegistryOverSequencesOfPeriods)
{
    const std::vector<Kind> kinds = registryKinds();
    ASSERT_GE(kinds.size(), 13u);
    FamilyFirm f;
    theFirm = &f;
    aloneDone().clear();
    struct Reset {
        ~Reset()
        {
            theFirm = nullptr;
            aloneDone().clear();
        }
    } reset;
    int questions = 0;
    for (const Kind &k : kinds) {
        for (const Sequence &s : sequences()) {
            SCOPED_TRACE(kindText(k).toStdString() + ": " + s.name);
            if (runSequence(k, s, ui::vbYes)) {
                ++questions;
                // The same with No to the question: nothing of the earlier allocation is lost.
                runSequence(k, s, ui::vbNo);
            }
        }
    }
    EXPECT_GT(questions, 0);
}
