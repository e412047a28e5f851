// The allowed-period window driven by object names: first opening on a database without the
// table, saving a new period, refusing an inverted one, an empty stored date, and its picture.
#include "core/globals.h"
#include "platform/db/fixture.h"
#include "support/testprompter.h"
#include "platform/vb/datetime.h"
#include "shell/vobdobje.h"
#include "shell/windowregistry.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class VobdobjeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::resetGlobals();
        vb::setClockForTesting(QDateTime(QDate(2025, 5, 12), QTime(9, 0)));
        fx.create("ZEV.MDB", "CREATE TABLE PLAN (VSP VARCHAR(8));");
        core::connections().cnZev = fx.open("ZEV.MDB");
        shell::registerVobdobje();
    }
    void TearDown() override
    {
        for (QWidget *w : shell::WindowRegistry::instance().openWindows())
            delete w;
        shell::WindowRegistry::instance().remove("Vobdobje");
        vb::setClockForTesting(QDateTime());
        core::resetGlobals();
    }

    QWidget *open() { return shell::WindowRegistry::instance().show("Vobdobje"); }
    QString stored(const char *column)
    {
        return dbtest::queryText(fx.path("ZEV.MDB"), QString("SELECT %1 FROM obdobje").arg(column));
    }
    static QDateEdit *picker(QWidget *w, const char *name) { return w->findChild<QDateEdit *>(name); }
    static void click(QWidget *w, const char *name)
    {
        auto *b = w->findChild<QPushButton *>(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }

    dbtest::Fixture fx;
    ui::TestPrompter prompts;
};

TEST_F(VobdobjeTest, FirstOpeningCreatesTheTableAndThisYearsRow)
{
    QWidget *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "OBDOBJE");
    EXPECT_EQ(w->findChild<QLabel *>("Label1")->text(), "Dovoljeno datumsko obdobje od:");
    EXPECT_EQ(w->findChild<QLabel *>("Label2")->text(), "Dovoljeno datumsko obdobje do:");
    EXPECT_EQ(picker(w, "Datumod")->date(), QDate(2025, 1, 1));
    EXPECT_EQ(picker(w, "Datumdo")->date(), QDate(2025, 12, 31));
    EXPECT_EQ(stored("Datumod"), "2025-01-01");
    EXPECT_EQ(stored("Datumdo"), "2025-12-31");
    EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT name FROM sqlite_master WHERE name = 'obdobje'"), "obdobje");

    // The picture of the window, kept for review.
    EXPECT_TRUE(w->grab().save(testsupport::shotFile(QStringLiteral("vobdobje"))));

    picker(w, "Datumod")->setDate(QDate(2025, 3, 1));
    click(w, "Preklici");
    EXPECT_EQ(shell::WindowRegistry::instance().openWindow("Vobdobje"), nullptr);
    EXPECT_EQ(stored("Datumod"), "2025-01-01") << "the row added on load stays, nothing else is written";
    EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT COUNT(*) FROM obdobje"), "1");
}

TEST_F(VobdobjeTest, ZapriSavesTheDatesWithoutATime)
{
    delete open();
    QWidget *w = open();
    ASSERT_NE(w, nullptr);
    picker(w, "Datumod")->setDate(QDate(2025, 2, 1));
    picker(w, "Datumdo")->setDate(QDate(2025, 2, 28));
    click(w, "cmdClose");
    EXPECT_EQ(shell::WindowRegistry::instance().openWindow("Vobdobje"), nullptr);
    EXPECT_EQ(stored("Datumod"), "2025-02-01");
    EXPECT_EQ(stored("Datumdo"), "2025-02-28");
    EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT COUNT(*) FROM obdobje"), "1");

    // Shown again as stored.
    w = open();
    EXPECT_EQ(picker(w, "Datumod")->date(), QDate(2025, 2, 1));
    EXPECT_EQ(picker(w, "Datumdo")->date(), QDate(2025, 2, 28));
}

TEST_F(VobdobjeTest, InvertedPeriodIsRefusedAndTheWindowStays)
{
    QWidget *w = open();
    picker(w, "Datumod")->setDate(QDate(2025, 3, 1));
    picker(w, "Datumdo")->setDate(QDate(2025, 2, 1));
    prompts.answer(ui::vbOK);
    click(w, "cmdClose");
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Začetek obdobja je za koncem!"));
    EXPECT_EQ(shell::WindowRegistry::instance().openWindow("Vobdobje"), w);
    EXPECT_EQ(stored("Datumod"), "2025-01-01");
    // The same day at both ends is a period of one day.
    picker(w, "Datumdo")->setDate(QDate(2025, 3, 1));
    click(w, "cmdClose");
    EXPECT_EQ(stored("Datumdo"), "2025-03-01");
}

TEST_F(VobdobjeTest, EmptyStoredDateShowsThisYearAndIsWrittenOnlyOnZapri)
{
    dbtest::runSql(fx.path("ZEV.MDB"), "CREATE TABLE obdobje (Datumod DATETIME, Datumdo DATETIME);"
                                       "INSERT INTO obdobje VALUES ('2024-06-01', NULL);");
    QWidget *w = open();
    EXPECT_EQ(picker(w, "Datumod")->date(), QDate(2024, 6, 1));
    EXPECT_EQ(picker(w, "Datumdo")->date(), QDate(2025, 12, 31));
    click(w, "Preklici");
    EXPECT_EQ(stored("Datumdo"), "");
    w = open();
    click(w, "cmdClose");
    EXPECT_EQ(stored("Datumdo"), "2025-12-31");
}

TEST_F(VobdobjeTest, DatabaseErrorOfTheLoadIsShownByTheRegistry)
{
    core::connections().cnZev.reset();
    prompts.answer(ui::vbOK);
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().title, "Napaka");
}

} // namespace
