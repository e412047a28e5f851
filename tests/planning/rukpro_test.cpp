// The project overview by its object names: the panel and gauges of the current project, the
// list options, and the plan values edited in place and written to the cost centres.
#include "planning/rukpro.h"

#include "core/globals.h"
#include "core/tols.h"
#include "demofirm.h"
#include "planning/gauges.h"
#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/gauge.h"
#include "platform/vb/datetime.h"
#include "support/otherprogram.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using planning::RUKpro;

namespace {

const QColor kBlue(0, 0, 128);
const QColor kRed(128, 0, 0);

class RukproTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2026, 6, 16), QTime(10, 0)));
        auto &tol = *core::connections().cnTol;
        // 80001 far from its revenue plan, 80002 past it; 80002 opened 1.6. and due 1.7.
        tol.Execute(QStringLiteral("UPDATE nalogi SET pprihodki = 900000000 WHERE nalog = '80001'"));
        tol.Execute(QStringLiteral("UPDATE nalogi SET pprihodki = 1, odprt = #6/1/2026#, plandatum = #7/1/2026# "
                                   "WHERE nalog = '80002'"));
        // 80002 costs far more than it earns.
        core::connections().cnGK->Execute(QStringLiteral(
            "INSERT INTO PROMET (konto, strm, dur, temeljnica, sitdebet, sitkredit) "
            "VALUES ('4000', '80002', #6/10/2026#, 'T1', 900000000, 0)"));
        w = new RUKpro;
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete w.data();
        vb::setClockForTesting(QDateTime());
    }
    void go(const QString &nalog)
    {
        w->rs->MoveFirst();
        w->rs->Find(QStringLiteral("nalog='") + nalog + QStringLiteral("' "));
        ASSERT_FALSE(w->rs->EOF()) << nalog.toStdString();
    }
    QString nalogi(const QString &column, const QString &nalog)
    {
        auto r = core::connections().cnTol->ExecuteRecordset(QStringLiteral("SELECT ") + column
                                                             + QStringLiteral(" FROM nalogi WHERE nalog='") + nalog
                                                             + QStringLiteral("'"));
        return core::NzString(r->Fields(0).Value());
    }
    // Types into a plan field and leaves it for the list.
    void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        QTest::keyClicks(box, text);
        w->Tabela->setFocus();
        QApplication::processEvents();
    }

    plantest::DemoFirm firm;
    ui::TestPrompter prompts;
    QPointer<RUKpro> w;
};

} // namespace

TEST_F(RukproTest, ThePanelAndTheGaugesFollowTheCurrentProject)
{
    EXPECT_EQ(w->windowTitle(), "PROJEKTI");
    EXPECT_TRUE(w->Option1->isChecked());
    go("80001");
    EXPECT_EQ(w->Fpprihodki->text(), "900.000.000,00");
    EXPECT_FALSE(w->Fprihodki->text().isEmpty());
    EXPECT_EQ(w->Gauge3->ForeColor(), kBlue);
    const auto expected = planning::amountGauge(w->rs->Fields("prihodki").Value(), vb::Variant(900000000));
    EXPECT_EQ(w->Gauge3->Value(), expected.value);

    go("80002");
    EXPECT_EQ(w->Gauge1->ForeColor(), kRed);
    EXPECT_EQ(w->Gauge1->Value(), 100);
    EXPECT_EQ(w->Gauge3->ForeColor(), kRed);
    EXPECT_EQ(w->Gauge3->Value(), 100);
    EXPECT_EQ(w->FdatumO->text(), "01.06.2026");
    EXPECT_EQ(w->fplandatum->Text(), "01.07.2026");
    EXPECT_EQ(w->Gauge2->ForeColor(), kBlue);
    EXPECT_EQ(w->Gauge2->Value(), 50); // 15 of 30 days

    // A cost centre without dates: the bare mask, the time gauge blue at 0.
    go("11001");
    EXPECT_EQ(w->fplandatum->Text(), "  .  .    ");
    EXPECT_EQ(w->Gauge2->ForeColor(), kBlue);
    EXPECT_EQ(w->Gauge2->Value(), 0);
}

TEST_F(RukproTest, TheOptionsFilterTheListAndTheCriticalPassMarksIt)
{
    const long all = w->rs->RecordCount();
    w->Option2->click();
    const long planned = w->rs->RecordCount();
    EXPECT_LT(planned, all);
    EXPECT_GE(planned, 2);
    w->Option3->click();
    EXPECT_TRUE(w->Option3->isChecked());
    // 80002 costs more than planned: critical.
    EXPECT_EQ(nalogi("izbran", "80002"), "+");
    ASSERT_GT(w->rs->RecordCount(), 0);
    for (w->rs->MoveFirst(); !w->rs->EOF(); w->rs->MoveNext())
        EXPECT_EQ(core::NzString(w->rs->Fields("izbran").Value()), "+");
    // Only the plan-data view was walked: other rows keep their marks.
    EXPECT_EQ(nalogi("izbran", "41001"), "1+");
    w->Option1->click();
    EXPECT_EQ(w->rs->RecordCount(), all);
}

TEST_F(RukproTest, PlanEditsAreWrittenAtOnceAndABadAmountIsRefusedByName)
{
    go("80001");
    struct Case {
        QLineEdit *box;
        const char *text;
        bool typed; // typed key by key, else pasted
        const char *shown;
        const char *stored;  // nullptr: the stored value stays
        const char *message; // the refusal, empty when taken
    } cases[] = {
        {w->Fpstroski, "1.234,50", false, "1.234,50", "1234,5", ""},
        // Letters: named, the focus kept in the box with the text as typed, nothing stored.
        {w->Fpstroski, "abc", true, "abc", nullptr, "Polje \"Plan stroškov\" mora vsebovati število!"},
        // More than an amount column holds: refused whole, never cut.
        {w->Fpstroski, "9999999999999999", true, "9999999999999999", nullptr,
         "Število v polju \"Plan stroškov\" je preveliko!"},
        {w->Fpstroski, "1000.50", true, "1.000,50", "1000,5", ""}, // "." typed is the decimal comma
        {w->Fpprihodki, "12a", true, "12a", nullptr, "Polje \"Plan prihodkov\" mora vsebovati število!"},
        {w->Fpprihodki, "500", true, "500,00", "500", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        prompts.clear();
        const QString column = c.box == w->Fpstroski ? QStringLiteral("pstroski") : QStringLiteral("pprihodki");
        const QString before = nalogi(column, "80001");
        const QString message = QString::fromUtf8(c.message);
        if (!message.isEmpty())
            prompts.answer(ui::vbOK);
        if (c.typed) {
            typeInto(c.box, QString::fromUtf8(c.text));
        } else {
            c.box->setFocus();
            c.box->setText(QString::fromUtf8(c.text));
            w->Tabela->setFocus();
            QApplication::processEvents();
        }
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(nalogi(column, "80001"), c.stored ? QString::fromUtf8(c.stored) : before);
        if (message.isEmpty()) {
            EXPECT_TRUE(prompts.calls().empty());
        } else {
            EXPECT_EQ(prompts.texts(), QStringList{message});
            EXPECT_EQ(QApplication::focusWidget(), c.box);
        }
    }
    w->Fpprihodki->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(w->Fpprihodki, "1000.5");
    EXPECT_EQ(w->Fpprihodki->text().right(6), "1000,5");

    // The end date: a valid date is written; an emptied box clears the stored one.
    w->fplandatum->setFocus();
    QApplication::processEvents();
    w->fplandatum->setMaskedText("15.09.2026");
    w->Tabela->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(nalogi("format(plandatum, 'dd.mm.yyyy')", "80001"), "15.09.2026");
    w->fplandatum->setFocus();
    QApplication::processEvents();
    w->fplandatum->setMaskedText("");
    w->Tabela->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->fplandatum->Text(), "  .  .    ");
    EXPECT_EQ(nalogi("format(plandatum, 'dd.mm.yyyy')", "80001"), "");
    w->fplandatum->setFocus();
    QApplication::processEvents();
    w->fplandatum->setMaskedText("15.09.2026");
    w->Tabela->setFocus();
    QApplication::processEvents();
    // A date that is no date cannot be left, and is named.
    w->fplandatum->setFocus();
    QApplication::processEvents();
    prompts.clear();
    prompts.answer(ui::vbOK);
    w->fplandatum->setMaskedText("31.02.2026");
    w->Tabela->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(w->fplandatum->hasFocus());
    EXPECT_EQ(prompts.texts(),
              QStringList{"Datum v polju \"Planski datum zaključka projekta\" ni pravilen: \"31.02.2026\"."});
    EXPECT_EQ(nalogi("format(plandatum, 'dd.mm.yyyy')", "80001"), "15.09.2026");
}

// A plan amount left while another program holds the code lists longer than the lock wait: the
// user is asked "Poskusi znova" / "Prekliči"; on "Prekliči" nothing is stored and the amount typed
// stays in its box, on "Poskusi znova" after the other program let go it is stored.
TEST_F(RukproTest, APlanAmountLeftWhileTheDatabaseIsLockedIsAskedAgainAndKept)
{
    struct Acting : ui::TestPrompter {
        std::function<void()> onMessage;
        int msgBox(const QString &text, int style, const QString &title) override
        {
            if (onMessage)
                onMessage();
            return ui::TestPrompter::msgBox(text, style, title);
        }
    };
    go("80001");
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "Poskusi znova" : "Prekliči");
        const QString before = nalogi(QStringLiteral("pstroski"), "80001");
        core::connections().cnTol->setCommandTimeout(1);
        Acting asked;
        auto other = std::make_unique<testsupport::OtherWriter>(firm.file(QStringLiteral("TOLSIF.MDB")));
        ASSERT_TRUE(other->holding()) << other->output().toStdString();
        if (retry)
            asked.onMessage = [&] { other->release(); };
        asked.answer(retry ? ui::vbRetry : ui::vbCancel);
        typeInto(w->Fpstroski, QStringLiteral("4321"));
        ASSERT_EQ(asked.calls().size(), 1u) << asked.texts().join("\n").toStdString();
        EXPECT_EQ(asked.last().style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_TRUE(asked.last().text.contains(QStringLiteral("zaklenjena"))) << asked.last().text.toStdString();
        other.reset();
        if (retry) {
            EXPECT_EQ(nalogi(QStringLiteral("pstroski"), "80001"), QStringLiteral("4321"));
            EXPECT_EQ(w->Fpstroski->text(), QStringLiteral("4.321,00"));
        } else {
            EXPECT_EQ(nalogi(QStringLiteral("pstroski"), "80001"), before);
            EXPECT_EQ(w->Fpstroski->text(), QStringLiteral("4321"));
        }
    }
}

// A plan amount or end date left over a database that refuses the write for another reason
// than a lock: the reason is told, nothing is stored, and what was typed stays in its box.
TEST_F(RukproTest, APlanEditTheDatabaseRefusesIsToldAndKept)
{
    go("80001");
    const QString amountBefore = nalogi(QStringLiteral("pstroski"), "80001");
    const QString dateBefore = nalogi(QStringLiteral("format(plandatum, 'dd.mm.yyyy')"), "80001");
    dbtest::runSql(firm.file(QStringLiteral("TOLSIF.MDB")),
                   "CREATE TRIGGER zavrni BEFORE UPDATE ON nalogi BEGIN SELECT RAISE(ABORT, 'disk je poln'); END;");
    prompts.answer(ui::vbOK);
    typeInto(w->Fpstroski, QStringLiteral("4321"));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("ni bil shranjen"))) << prompts.last().text.toStdString();
    EXPECT_EQ(w->Fpstroski->text(), QStringLiteral("4321"));
    EXPECT_EQ(nalogi(QStringLiteral("pstroski"), "80001"), amountBefore);

    prompts.clear();
    prompts.answer(ui::vbOK);
    w->fplandatum->setFocus();
    QApplication::processEvents();
    w->fplandatum->setMaskedText("15.09.2026");
    w->Tabela->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("ni bil shranjen"))) << prompts.last().text.toStdString();
    EXPECT_EQ(w->fplandatum->Text(), QStringLiteral("15.09.2026"));
    EXPECT_EQ(nalogi(QStringLiteral("format(plandatum, 'dd.mm.yyyy')"), "80001"), dateBefore);

    // Once the database takes writes again, leaving the box stores what it holds.
    dbtest::runSql(firm.file(QStringLiteral("TOLSIF.MDB")), "DROP TRIGGER zavrni;");
    prompts.clear();
    typeInto(w->Fpstroski, QStringLiteral("4322"));
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join("\n").toStdString();
    EXPECT_EQ(nalogi(QStringLiteral("pstroski"), "80001"), QStringLiteral("4322"));
}

TEST_F(RukproTest, Screenshot)
{
    go("80002");
    const QString dir = testsupport::buildDir() + QStringLiteral("/planning-screens");
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/rukpro.png")));
}

// A plan amount with which the cost centres' stored amounts could no longer all be added is
// refused by the field's name like one the column cannot hold; one that keeps them summable
// is stored.
TEST_F(RukproTest, APlanAmountThatWouldMakeTheCentresUnsummableIsRefusedByName)
{
    core::connections().cnTol->Execute(QStringLiteral("UPDATE nalogi SET pprihodki = 900000000000000 WHERE nalog = '80002'"));
    go("80001");
    const struct {
        const char *text, *stored, *message;
    } cases[] = {
        {"900000000000000", nullptr, "Število v polju \"Plan prihodkov\" je preveliko!"},
        {"22337203685477", "22337203685477", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        prompts.clear();
        const QString before = nalogi(QStringLiteral("pprihodki"), "80001");
        if (*c.message)
            prompts.answer(ui::vbOK);
        typeInto(w->Fpprihodki, QString::fromLatin1(c.text));
        EXPECT_EQ(nalogi(QStringLiteral("pprihodki"), "80001"), c.stored ? QString::fromLatin1(c.stored) : before);
        EXPECT_EQ(prompts.texts(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        if (*c.message)
            EXPECT_EQ(QApplication::focusWidget(), w->Fpprihodki);
    }
}
