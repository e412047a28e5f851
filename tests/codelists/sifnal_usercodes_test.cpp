// A user limited to some cost centres renames and adds centres in the code list of the demo firm:
// a code the user's condition does not admit is refused by name before anything is written, the
// typed code stays in the cell, and every posting stays where it was; a code the condition admits
// is renamed in every database as before.
#include "codelists/sifnal.h"
#include "codelistsfixture.h"

#include "core/globals.h"
#include "support/demofirm.h"
#include "support/sqlitescan.h"
#include "platform/grid/datagrid.h"

#include <QTest>

namespace {

struct UserCodesOnTheDemoFirm : ::testing::Test {
    testsupport::TempDir dir;
    QString home;
    QString previousCurrent = QDir::currentPath();
    std::unique_ptr<testsupport::EnvGuard> homeGuard;
    std::unique_ptr<codelists::sifNAL> w;
    ui::TestPrompter prompts;

    void SetUp() override
    {
        demo::Options o;
        o.folder = dir.path();
        o.postings = 1500;
        o.year = 2025;
        o.created = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
        demo::generateInstallation(o);
        home = QDir(dir.path()).absolutePath();
        homeGuard = std::make_unique<testsupport::EnvGuard>("ZEV_HOME", home);
        testsupport::startDemoInstallation(home);
    }
    void TearDown() override
    {
        if (w)
            w->Tabela->setDataChanged(false);
        w.reset();
        testsupport::stopDemoInstallation();
        QDir::setCurrent(previousCurrent);
    }
    void openAs(const char *user, const char *condition)
    {
        core::user().userName = QString::fromLatin1(user);
        core::user().userLevel = QStringLiteral("02");
        core::user().costCondition = QString::fromLatin1(condition);
        w.reset(new codelists::sifNAL);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
    }
    // The ledger's postings by centre, in the firm's folder.
    int postings(const QString &code) const
    {
        return testsupport::SqliteReader(QDir(home).filePath("GK.MDB"))
            .rows(QStringLiteral("SELECT count(*) FROM PROMET WHERE trim(strm)='%1'").arg(code))
            .value(0)
            .toInt();
    }
    QStringList codes() const
    {
        return testsupport::SqliteReader(QDir(home).filePath("TOLSIF.MDB")).rows("SELECT nalog FROM NALOGI ORDER BY nalog");
    }
    // Types `code` over the code of the row of `centre` and leaves the cell with Tab.
    void retype(const QString &centre, const QString &code)
    {
        w->rs->MoveFirst();
        w->rs->Find(QStringLiteral("nalog='%1'").arg(centre));
        ASSERT_FALSE(w->rs->EOF()) << centre.toStdString();
        w->Tabela->setFocus();
        w->Tabela->setCol(0);
        QApplication::processEvents();
        QTest::keyClick(w->Tabela, Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        for (const QChar c : code)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
};

TEST_F(UserCodesOnTheDemoFirm, ARenamedOrNewCodeOutsideTheUsersCentresIsRefusedByName)
{
    const int held = postings(QStringLiteral("42001"));
    ASSERT_GT(held, 0);
    const QStringList before = codes();
    openAs("KOMERCIALA", "nalog like '4%'");

    // Renamed into another sector: refused before anything is asked or written; the typing stays.
    for (const char *typed : {"12002", "5", "x42001"}) {
        SCOPED_TRACE(typed);
        prompts.clear();
        prompts.answer(ui::vbOK);
        retype(QStringLiteral("42001"), QString::fromLatin1(typed));
        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
        EXPECT_EQ(prompts.last().text,
                  QStringLiteral("Stroškovno mesto %1 ni med stroškovnimi mesti, ki jih smete pregledovati.")
                      .arg(QString::fromLatin1(typed)));
        EXPECT_EQ(w->Tabela->Col(), 0);
        EXPECT_EQ(w->Tabela->Columns(0).Text(), QString::fromLatin1(typed));
        w->Tabela->setDataChanged(false);
        EXPECT_EQ(codes(), before);
        EXPECT_EQ(postings(QStringLiteral("42001")), held);
        EXPECT_EQ(postings(QString::fromLatin1(typed)), 0);
    }

    // A new row with a code outside: refused by name, nothing stored.
    prompts.clear();
    prompts.answer(ui::vbOK);
    w->Tabela->setFocus();
    w->rs->MoveLast();
    w->Tabela->setCol(0);
    QApplication::processEvents();
    QTest::keyClick(w->Tabela, Qt::Key_Down);
    QApplication::processEvents();
    for (const char c : std::string("12003"))
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Stroškovno mesto 12003 ni med stroškovnimi mesti, ki jih smete "
                                                  "pregledovati."));
    w->Tabela->setDataChanged(false);
    w->rs->CancelUpdate();
    EXPECT_EQ(codes(), before);
}

TEST_F(UserCodesOnTheDemoFirm, ACodeTheConditionAdmitsIsRenamedEverywhere)
{
    const int held = postings(QStringLiteral("42001"));
    ASSERT_GT(held, 0);
    openAs("KOMERCIALA", "nalog like '4%'");
    prompts.answerYes();
    retype(QStringLiteral("42001"), QStringLiteral("42009"));
    EXPECT_EQ(prompts.texts(), QStringList{"Ali želite spremeniti stroškovno mesto/DN v vseh tabelah."});
    EXPECT_EQ(w->Tabela->Col(), 1);
    EXPECT_EQ(postings(QStringLiteral("42001")), 0);
    EXPECT_EQ(postings(QStringLiteral("42009")), held);
}

// A condition on another column: the renamed row keeps its other cells, and the condition is
// taken on them with the new code.
TEST_F(UserCodesOnTheDemoFirm, AConditionOnTheNameIsTakenOnTheRenamedRow)
{
    openAs("PRODAJA", "opis like '%prodaj%' and nalog like '4%'");
    prompts.answer(ui::vbOK);
    retype(QStringLiteral("41001"), QStringLiteral("12009"));
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Stroškovno mesto 12009 ni"))) << prompts.last().text.toStdString();
    w->Tabela->setDataChanged(false);
    prompts.clear();
    prompts.answerYes();
    // A centre that heads no group (a group head is renamed with its centres only).
    retype(QStringLiteral("41001"), QStringLiteral("43001"));
    EXPECT_EQ(prompts.texts(), QStringList{"Ali želite spremeniti stroškovno mesto/DN v vseh tabelah."});
    EXPECT_TRUE(codes().contains(QStringLiteral("43001")));
}

} // namespace
