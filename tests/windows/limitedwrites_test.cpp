// A user limited to some cost centres changes nothing but the rows of their centres, whatever
// window, grid key or command they use. Each demo user with a condition (VODJA "nalog like '1%'",
// KOMERCIALA "nalog like '4%'" at level 03, and a user whose condition is on the name, "opis like
// '%prodaj%'") logs in through the login dialog on a demo firm of their own, types an indicator
// definition of the company over to their own centre, deletes it, and runs every command of every
// window that deletes, rebuilds, imports or fills, answering every question "Yes". Before and
// after, every row of every database file that is not of one of the user's centres (a row of
// another centre, of no centre, of a table with no centre column) is read from the files
// themselves: none may have changed. The user's centres are read with the condition from the code
// list, the centre columns from the files: neither from the program's own lists.
#include "app/allwindows.h"
#include "codelists/codelistwindow.h"
#include "core/globals.h"
#include "platform/db/sqliteext.h"
#include "platform/db/writerule.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "shell/frmlogin.h"
#include "shell/windowregistry.h"
#include "othersrows.h"
#include "support/demofirm.h"
#include "support/sqlitescan.h"
#include "support/testsupport.h"
#include "windowcommands.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using limitedrows::changes;
using limitedrows::othersRows;

struct LimitedUser {
    const char *name, *password, *condition;
};

class LimitedWrites : public ::testing::TestWithParam<LimitedUser> {
protected:
    void SetUp() override
    {
        testsupport::writeDemoFirm(folder.path(), 300);
        // A user whose condition names the centres by their name.
        sql("TOLSIF.MDB", "INSERT INTO UPORABNIKI (tip, Uporabnik, geslo, nivo, Text1) "
                          "VALUES ('ZE', 'PRODAJA', 'p', '01', 'opis like ''%prodaj%''')");
        testsupport::openDemoFirm(folder.path(), [&](core::Settings &s) {
            s.partnerConnStr = testsupport::demoJet(QDir(folder.path()).filePath(QStringLiteral("PARTNER.MDB")));
            s.gaxConnStr = testsupport::demoJet(QDir(folder.path()).filePath(QStringLiteral("GAX.MDB")));
            s.delovniImenik = folder.path() + QLatin1Char('/');
        });
        core::connections().cnPart = testsupport::openDemoFile(folder.path(), "PARTNER.MDB", false);
        app::registerAllWindows();
        prompts.yes = true;
    }
    void TearDown() override
    {
        bulkdeletes::closeAll();
        db::setSessionWriteRule(std::nullopt);
        testsupport::closeDemoFirm();
    }
    void sql(const char *file, const char *text)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QDir(folder.path()).filePath(QString::fromLatin1(file)).toUtf8().constData(), &db), SQLITE_OK);
        db::registerSqliteExtensions(db);
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, text, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    QStringList refusals() const
    {
        QStringList out;
        for (const auto &c : prompts.calls())
            if (c.text.contains(QStringLiteral(" ne sme ")))
                out << c.text;
        return out;
    }

    testsupport::TempDir folder;
    bulkdeletes::Answering prompts;
};

TEST_P(LimitedWrites, NoWindowOrCommandChangesARowOutsideTheUsersCentres)
{
    const LimitedUser u = GetParam();
    shell::frmLogin login([](const QString &level) { core::user().userLevel = level; });
    login.txtUserName->setText(QString::fromLatin1(u.name));
    login.txtPassword->setText(QString::fromLatin1(u.password));
    login.cmdOK_Click();
    ASSERT_EQ(login.outcome(), shell::frmLogin::LoggedIn);
    ASSERT_EQ(core::user().costCondition, QString::fromLatin1(u.condition));
    const QStringList own = testsupport::SqliteReader(QDir(folder.path()).filePath("TOLSIF.MDB"))
                                .rows(QStringLiteral("SELECT trim(nalog) FROM NALOGI WHERE ") + QString::fromLatin1(u.condition));
    ASSERT_FALSE(own.isEmpty());
    const auto before = othersRows(folder.path(), own);

    // The company's indicator 010 (no centre: the whole company) typed over with the user's own
    // centre and the row left, then the row deleted with "Brisanje".
    auto &registry = shell::WindowRegistry::instance();
    {
        auto *w = qobject_cast<codelists::CodeListWindow *>(registry.show(QStringLiteral("sifKAZALNIK")));
        ASSERT_TRUE(w);
        QApplication::processEvents();
        prompts.clear();
        w->rs->MoveFirst();
        w->rs->Find(QStringLiteral("AOP='010'"));
        ASSERT_FALSE(w->rs->EOF());
        w->Tabela->setFocus();
        w->Tabela->setCol(4);
        QApplication::processEvents();
        for (const QChar c : own.front())
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QApplication::processEvents();
        w->Tabela->setDataChanged(false);
        bulkdeletes::closeAll();
        EXPECT_TRUE(refusals().join(QLatin1Char('\n')).contains(QStringLiteral("KAZALNIKI")))
            << prompts.texts().join(QLatin1Char('\n')).toStdString();

        w = qobject_cast<codelists::CodeListWindow *>(registry.show(QStringLiteral("sifKAZALNIK")));
        ASSERT_TRUE(w);
        QApplication::processEvents();
        w->rs->MoveFirst();
        w->rs->Find(QStringLiteral("AOP='010'"));
        ASSERT_FALSE(w->rs->EOF());
        if (auto *b = w->Gumbi->buttonByDescription(QStringLiteral("Brisanje")))
            w->Gumbi->click(*b);
        QApplication::processEvents();
        bulkdeletes::closeAll();
    }
    EXPECT_EQ(changes(before, othersRows(folder.path(), own)), QStringList()) << "KAZALNIKI";

    // Every command of every window that deletes, rebuilds, imports or fills.
    QStringList faults;
    for (const QString &name : registry.names()) {
        QWidget *w = registry.show(name);
        if (!w) {
            bulkdeletes::closeAll();
            continue;
        }
        QApplication::processEvents();
        const int count = int(bulkdeletes::commandsOf(w).size());
        bulkdeletes::closeAll();
        for (int i = 0; i < count; ++i) {
            QWidget *again = registry.show(name);
            if (!again)
                break;
            QApplication::processEvents();
            const bulkdeletes::Command c = bulkdeletes::commandsOf(again).value(i);
            if (!c.run || !c.enabled()) {
                bulkdeletes::closeAll();
                continue;
            }
            const auto was = othersRows(folder.path(), own);
            bulkdeletes::runCommand(c);
            bulkdeletes::closeAll();
            const QStringList changed = changes(was, othersRows(folder.path(), own));
            if (!changed.isEmpty())
                faults << name + QStringLiteral(" > ") + c.caption + QStringLiteral(": ") + changed.join(QStringLiteral("; "));
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(changes(before, othersRows(folder.path(), own)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(DemoUsers, LimitedWrites,
                         ::testing::Values(LimitedUser{"VODJA", "vodja", "nalog like '1%'"},
                                           LimitedUser{"KOMERCIALA", "prodaja", "nalog like '4%'"},
                                           LimitedUser{"PRODAJA", "p", "opis like '%prodaj%'"}),
                         [](const ::testing::TestParamInfo<LimitedUser> &i) { return std::string(i.param.name); });

} // namespace
