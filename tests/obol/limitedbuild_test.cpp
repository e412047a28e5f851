// A user of level 01 limited to some cost centres in the statement windows, with the session's
// write rule in force as after the login: a build writes the rows of every cost centre, so such a
// user builds nothing and is told so in words (never the database's refusal of a row); what the
// director built opens for them.
#include "builtmonth.h"

#include "core/accountgroups.h"
#include "core/globals.h"
#include "core/userlevel.h"
#include "obol/kreirajtab.h"
#include "obol/obolsql.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"
#include "support/demofirm.h"
#include "support/qstringprint.h"
#include "support/testprompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

struct LimitedLevel01Firm {
    LimitedLevel01Firm()
    {
        QFile::copy(QDir(testsupport::sharedDemoFirm()).filePath("ZEV.MDB"), own.file("ZEV.MDB"));
        // March 2025 not built, whatever other tests built in the shared firm.
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(own.file("ZEV.MDB")).constData(), &db), SQLITE_OK);
        for (const char *sql : {"DELETE FROM OBOL_KUMULATIVNI WHERE MESEC='202503'",
                                "DELETE FROM OBOL_MESECI WHERE MESEC='202503'",
                                "DROP TABLE IF EXISTS Obol_01032025_31032025"})
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        testsupport::openDemoFirm(testsupport::sharedDemoFirm(), own.file("ZEV.MDB"));
        core::user().userName = QStringLiteral("DIREKTOR");
        prompter.allowUnusedAnswers();
        // Every box is read back from the calls; a question left unanswered is answered No.
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    ~LimitedLevel01Firm()
    {
        logOutLimitedUser();
        testsupport::closeDemoFirm();
    }
    // The user SKUPINA (level 01, two groups' centres) as the login leaves them: the write rule on.
    void logInLimited()
    {
        logInLimitedUser();
        prompter.clear();
    }
    QString said() const { return prompter.texts().join(QStringLiteral(" / ")); }

    testsupport::TempDir own;
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
};

std::unique_ptr<obol::RukObol> periodWindow(const QString &od, const QString &dd)
{
    auto w = std::make_unique<obol::RukObol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w->setSleep([](int) {});
    w->prviPrikaz = false;
    w->resize(1200, 700);
    w->show();
    w->datumod->setMaskedText(od);
    w->datumdo->setMaskedText(dd);
    w->Command1_Click();
    return w;
}

const QString kMarchTable = QStringLiteral("Obol_01032025_31032025");
const QString kNotBuiltWords = QStringLiteral("NI KREIRAN");
const QString kWhoBuilds = QStringLiteral("Kreira ga lahko le uporabnik s stopnjo 00 ali 01 brez omejitve stroškovnih mest");

} // namespace

TEST(LimitedLevel01Build, AStatementNotBuiltIsToldInWordsAndNothingIsBuilt)
{
    LimitedLevel01Firm f;
    f.logInLimited();
    {
        obol::ZevObol w;
        buildMonth(w, "01.03.2025", "31.03.2025");
        EXPECT_FALSE(w.kreiraj->isEnabled());
        w.close();
    }
    EXPECT_FALSE(f.said().contains(QStringLiteral("Številka napake"))) << f.said().toStdString();
    EXPECT_TRUE(f.said().contains(kNotBuiltWords)) << f.said().toStdString();
    EXPECT_TRUE(f.said().contains(kWhoBuilds)) << f.said().toStdString();
    EXPECT_TRUE(obol::unbuiltCumulativeMonths(d(1, 3, 2025), d(31, 3, 2025)).contains(QStringLiteral("202503")));

    f.prompter.clear();
    {
        auto w = periodWindow("01.03.2025", "31.03.2025");
        EXPECT_FALSE(w->state().shown.opened);
        w->close();
    }
    EXPECT_FALSE(f.said().contains(QStringLiteral("Številka napake"))) << f.said().toStdString();
    EXPECT_TRUE(f.said().contains(kNotBuiltWords)) << f.said().toStdString();
    EXPECT_TRUE(f.said().contains(kWhoBuilds)) << f.said().toStdString();
    EXPECT_FALSE(core::MainTableExists(kMarchTable));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(LimitedLevel01Build, WhatTheDirectorBuiltOpensAndIsNotBuiltAgain)
{
    LimitedLevel01Firm f;
    {
        obol::ZevObol w;
        buildMonth(w, "01.03.2025", "31.03.2025");
        ASSERT_TRUE(w.state().obolOdprt);
        w.close();
        auto p = periodWindow("01.03.2025", "31.03.2025");
        ASSERT_TRUE(p->state().shown.opened);
        p->close();
    }
    f.logInLimited();
    {
        obol::ZevObol w;
        buildMonth(w, "01.03.2025", "31.03.2025");
        EXPECT_TRUE(w.state().obolOdprt);
        // "Kreiraj obol" is not offered; pressed anyway, it builds nothing.
        EXPECT_FALSE(w.kreiraj->isEnabled());
        w.kreiraj->setEnabled(true);
        w.kreiraj->click();
        EXPECT_TRUE(w.state().obolOdprt);
        w.close();
    }
    {
        auto w = periodWindow("01.03.2025", "31.03.2025");
        EXPECT_TRUE(w->state().shown.opened);
        // The period asked again: no question of replacing it, nothing built.
        w->Command1_Click();
        EXPECT_TRUE(w->state().shown.opened);
        w->close();
    }
    EXPECT_FALSE(f.said().contains(QStringLiteral("Številka napake"))) << f.said().toStdString();
    EXPECT_FALSE(f.said().contains(QStringLiteral("prekriti"))) << f.said().toStdString();
    EXPECT_FALSE(f.said().contains(QStringLiteral("ne sme"))) << f.said().toStdString();
    EXPECT_FALSE(f.said().contains(kNotBuiltWords)) << f.said().toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
