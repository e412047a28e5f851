// The allowed-period window driven by object names: first opening on a database without the
// table, saving a new period typed with real keys, refusing an inverted one and a text that is no
// date, a click and the wheel that change nothing, an empty stored date kept as no limit, and its
// picture.
#include "core/dates.h"
#include "core/globals.h"
#include "platform/db/fixture.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"
#include "platform/vb/datetime.h"
#include "shell/vobdobje.h"
#include "shell/windowregistry.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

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
    static grid::MaskedDateBox *picker(QWidget *w, const char *name)
    {
        return w->findChild<grid::MaskedDateBox *>(name);
    }
    // Real keys into a box: the whole text selected and typed over.
    static void typeInto(QWidget *w, const char *name, const QString &text)
    {
        grid::MaskedDateBox *box = picker(w, name);
        ASSERT_NE(box, nullptr) << name;
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        QTest::keyClicks(box, text);
        QApplication::processEvents();
    }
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

// Opening the window only to look writes nothing: without the table (or its row) the period is
// open on both sides and both boxes are empty; "Zapri" with the boxes as shown and "Prekliči"
// leave the database as it was. Dates typed and saved make the table and its row.
TEST_F(VobdobjeTest, OpeningWritesNothingUntilDatesAreSaved)
{
    const auto hasTable = [&] {
        return dbtest::queryText(fx.path("ZEV.MDB"), "SELECT count(*) FROM sqlite_master WHERE name = 'obdobje'");
    };
    QWidget *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "OBDOBJE");
    EXPECT_EQ(w->findChild<QLabel *>("Label1")->text(), "Dovoljeno datumsko obdobje od:");
    EXPECT_EQ(w->findChild<QLabel *>("Label2")->text(), "Dovoljeno datumsko obdobje do:");
    EXPECT_EQ(picker(w, "Datumod")->Text(), "  .  .    ");
    EXPECT_EQ(picker(w, "Datumdo")->Text(), "  .  .    ");
    EXPECT_EQ(hasTable(), "0");

    // The picture of the window, kept for review.
    EXPECT_TRUE(w->grab().save(testsupport::shotFile(QStringLiteral("vobdobje"))));

    typeInto(w, "Datumod", "01.03.2025");
    click(w, "Preklici");
    EXPECT_EQ(shell::WindowRegistry::instance().openWindow("Vobdobje"), nullptr);
    EXPECT_EQ(hasTable(), "0");

    w = open();
    click(w, "cmdClose");
    EXPECT_EQ(shell::WindowRegistry::instance().openWindow("Vobdobje"), nullptr);
    EXPECT_EQ(hasTable(), "0") << "nothing changed, nothing written";

    // An empty table: the same.
    dbtest::runSql(fx.path("ZEV.MDB"), "CREATE TABLE obdobje (Datumod DATETIME, Datumdo DATETIME);");
    w = open();
    click(w, "cmdClose");
    EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT COUNT(*) FROM obdobje"), "0");

    w = open();
    typeInto(w, "Datumod", "01.03.2025");
    click(w, "cmdClose");
    EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT COUNT(*) FROM obdobje"), "1");
    EXPECT_EQ(stored("Datumod"), "2025-03-01");
    EXPECT_EQ(stored("coalesce(Datumdo, '<null>')"), "<null>");
}

TEST_F(VobdobjeTest, ZapriSavesTheDatesWithoutATime)
{
    QWidget *w = open();
    ASSERT_NE(w, nullptr);
    typeInto(w, "Datumod", "1.2.2025");
    typeInto(w, "Datumdo", "28022025");
    click(w, "cmdClose");
    EXPECT_EQ(shell::WindowRegistry::instance().openWindow("Vobdobje"), nullptr);
    EXPECT_EQ(stored("Datumod"), "2025-02-01");
    EXPECT_EQ(stored("Datumdo"), "2025-02-28");
    EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT COUNT(*) FROM obdobje"), "1");

    // Shown again as stored.
    w = open();
    EXPECT_EQ(picker(w, "Datumod")->Text(), "01.02.2025");
    EXPECT_EQ(picker(w, "Datumdo")->Text(), "28.02.2025");
}

TEST_F(VobdobjeTest, InvertedPeriodIsRefusedAndTheWindowStays)
{
    dbtest::runSql(fx.path("ZEV.MDB"), "CREATE TABLE obdobje (Datumod DATETIME, Datumdo DATETIME);"
                                       "INSERT INTO obdobje VALUES ('2025-01-01', '2025-12-31');");
    QWidget *w = open();
    typeInto(w, "Datumod", "01.03.2025");
    typeInto(w, "Datumdo", "01.02.2025");
    prompts.answer(ui::vbOK);
    click(w, "cmdClose");
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().text, QString::fromUtf8("Začetek obdobja je za koncem!"));
    EXPECT_EQ(shell::WindowRegistry::instance().openWindow("Vobdobje"), w);
    EXPECT_EQ(stored("Datumod"), "2025-01-01");
    // The same day at both ends is a period of one day.
    typeInto(w, "Datumdo", "01.03.2025");
    click(w, "cmdClose");
    EXPECT_EQ(stored("Datumdo"), "2025-03-01");
}

// A stored "no end" is an empty box and stays no end through "Zapri"; an emptied box is stored
// as no limit on its side.
TEST_F(VobdobjeTest, AnEmptyDateIsNoLimitAndStaysSo)
{
    dbtest::runSql(fx.path("ZEV.MDB"), "CREATE TABLE obdobje (Datumod DATETIME, Datumdo DATETIME);"
                                       "INSERT INTO obdobje VALUES ('2024-06-01', NULL);");
    QWidget *w = open();
    EXPECT_EQ(picker(w, "Datumod")->Text(), "01.06.2024");
    EXPECT_EQ(picker(w, "Datumdo")->Text(), "  .  .    ");
    click(w, "cmdClose");
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join("/").toStdString();
    EXPECT_EQ(stored("Datumod"), "2024-06-01");
    EXPECT_EQ(stored("coalesce(Datumdo, '<null>')"), "<null>");

    w = open();
    picker(w, "Datumod")->setFocus();
    picker(w, "Datumod")->selectAll();
    QTest::keyClick(picker(w, "Datumod"), Qt::Key_Delete);
    click(w, "cmdClose");
    EXPECT_EQ(stored("coalesce(Datumod, '<null>')"), "<null>");
    EXPECT_TRUE(core::IsDateInAllowedPeriod(vb::DateSerial(1990, 1, 1)));
}

// Each way a user gives a date to either box, then "Zapri": what the table holds afterwards. A
// click and a wheel notch over a box change nothing; a date that does not exist is refused by
// the field's name and the window stays with nothing stored.
TEST_F(VobdobjeTest, EveryWayOfGivingADateStoresWhatWasTyped)
{
    struct Case {
        const char *box, *column;
        const char *typed; // nullptr: a click and a wheel notch instead of typing
        const char *stored;
        const char *refusal; // the words of the refusal, when refused
    };
    const Case cases[] = {
        {"Datumod", "Datumod", "15.06.2026", "2026-06-15", nullptr},
        {"Datumod", "Datumod", "15062026", "2026-06-15", nullptr},
        {"Datumdo", "Datumdo", "15.06.2026", "2026-06-15", nullptr},
        {"Datumdo", "Datumdo", "15062026", "2026-06-15", nullptr},
        {"Datumod", "Datumod", nullptr, "2026-01-01", nullptr},
        {"Datumdo", "Datumdo", nullptr, "2026-12-31", nullptr},
        {"Datumod", "Datumod", "31.02.2026", "2026-01-01", "Dovoljeno datumsko obdobje od"},
        {"Datumdo", "Datumdo", "31.02.2026", "2026-12-31", "Dovoljeno datumsko obdobje do"},
        {"Datumod", "Datumod", "15.06.", "2025-06-15", nullptr}, // the year completed from today
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + (c.typed ? c.typed : "click+wheel"));
        dbtest::runSql(fx.path("ZEV.MDB"), "DROP TABLE IF EXISTS obdobje;"
                                           "CREATE TABLE obdobje (Datumod DATETIME, Datumdo DATETIME);"
                                           "INSERT INTO obdobje VALUES ('2026-01-01', '2026-12-31');");
        prompts.clear();
        if (c.refusal)
            prompts.answer(ui::vbOK);
        QWidget *w = open();
        ASSERT_NE(w, nullptr);
        grid::MaskedDateBox *box = picker(w, c.box);
        ASSERT_NE(box, nullptr);
        if (c.typed) {
            typeInto(w, c.box, QString::fromUtf8(c.typed));
        } else {
            const QString before = box->Text();
            for (int i = 0; i < 3; ++i) {
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 4, box->height() / 2));
                QApplication::processEvents();
            }
            const QPoint at(box->width() / 2, box->height() / 2);
            for (int delta : {120, -120, 120}) {
                QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(box, &wheel);
            }
            QApplication::processEvents();
            EXPECT_EQ(box->Text(), before);
        }
        click(w, "cmdClose");
        if (c.refusal) {
            ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
            EXPECT_TRUE(prompts.last().text.contains(QString::fromUtf8(c.refusal))) << prompts.last().text.toStdString();
            EXPECT_TRUE(prompts.last().text.contains(QString::fromUtf8(c.typed))) << prompts.last().text.toStdString();
            EXPECT_EQ(shell::WindowRegistry::instance().openWindow("Vobdobje"), w) << "the window stays";
            EXPECT_TRUE(box->hasFocus());
        } else {
            EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join("/").toStdString();
            EXPECT_EQ(shell::WindowRegistry::instance().openWindow("Vobdobje"), nullptr);
        }
        EXPECT_EQ(stored(c.column), c.stored);
        for (QWidget *open : shell::WindowRegistry::instance().openWindows())
            delete open;
    }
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
