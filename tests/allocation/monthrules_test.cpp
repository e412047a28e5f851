// Which months a statement may be built for, asked the same way by every path: the two statement
// windows and the allocation runs started from them. On a demo firm whose working year is 2025
// and whose ledger archive holds 2024: months of the archive and months after the working year
// are never built from the working year's ledger, and an allowed date period with one side empty
// is open on that side only. Each refusal names the months, and nothing is built or written.
#include "allocation/register.h"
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

#include <QAction>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace monthrules {

// Answers Yes (OK for a message) and keeps every text.
class YesToAll : public ui::ScriptedPrompter {
public:
    QStringList texts;
    int msgBox(const QString &text, int style, const QString &) override
    {
        texts << text;
        const int buttons = style & 0xF;
        return buttons == ui::vbYesNo || buttons == ui::vbYesNoCancel ? ui::vbYes : ui::vbOK;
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
