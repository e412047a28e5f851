// The indicators' stored results are the company's: an evaluation for some cost centres only (a
// user limited to some, or a cost centre chosen by the director) is never stored nor shown as
// the company's, also after the definitions close; a limited user's definitions stay within
// their cost centres.
#include "indicators/rukkazalniki.h"
#include "indicators/sifkazalnik.h"

#include "fixture.h"

#include "codelists/dropdowncombo.h"
#include "core/export.h"
#include "core/tols.h"
#include "dialogs/frmtisk.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/vb/datetime.h"
#include "shell/windowregistry.h"
#include "support/testprompter.h"
#include "support/testsupport.h"
#include "support/xlsxcontent.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace indtest;
using indicators::RUKKazalniki;
using indicators::sifKAZALNIK;

namespace {

struct FixedToday {
    explicit FixedToday(QDate d) { vb::setClockForTesting(QDateTime(d, QTime(10, 0))); }
    ~FixedToday() { vb::setClockForTesting(QDateTime()); }
};

// Centre 12 has 300 in May, centre 21 has 100 in April; the company's results of 1.–14. 5. 2012
// (999 in both periods) are stored.
struct StoredIndicators : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;
    void SetUp() override
    {
        prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
        firm.ledger(QStringLiteral("INSERT INTO NALOGI VALUES ('12','Montaža',NULL), ('12001','Montaža hal',NULL),"
                                   " ('21','Servis',NULL);"
                                   "INSERT INTO KONTI VALUES ('4','Stroški'), ('40','Material');")
                    + posting("4000", "12", "2012-05-03", "P", "", "NULL", "1", 300, 0)
                    + posting("4000", "21", "2012-04-03", "P", "", "NULL", "2", 100, 0));
        firm.own(indicator("010", "GK", "MAT", "40", "B", "+", "-1")
                 + "UPDATE KAZALNIKI SET KUMULATIVNO=999, PRIMERJAVA=999, NADAN=0, DATUMOD='2012-05-01',"
                   " DATUMDO='2012-05-14', DATUMODP='2012-04-01', DATUMDOP='2012-04-14', AKTUALEN=-1;");
        indicators::registerWindows();
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("sifKAZALNIK") || w->objectName() == QLatin1String("RUKKazalniki"))
                delete w;
        if (dialogs::frmTISK::isLoaded())
            dialogs::frmTISK::instance()->close();
    }
    vb::Currency storedField(const char *field)
    {
        return core::NzCurrency(firm.indicators()->Fields(QString::fromLatin1(field)));
    }
    static vb::Currency shown(RUKKazalniki &w, const char *field)
    {
        w.rs->MoveFirst();
        return core::NzCurrency(w.rs->Fields(QString::fromLatin1(field)));
    }
};

} // namespace

// VODJA's window (centre 12) opens the definitions and closes them: the grid keeps VODJA's own
// figures, never the company's stored ones, and its printout says whose cost centres they are.
TEST_F(StoredIndicators, ALimitedUserIsNotShownTheStoredResultsWhenTheDefinitionsClose)
{
    FixedToday clock(QDate(2012, 5, 15));
    core::user().userName = QStringLiteral("VODJA");
    core::user().costCondition = QStringLiteral("nalog like '12%'");
    auto *w = new RUKKazalniki;
    w->show();
    ASSERT_EQ(shown(*w, "KUMULATIVNO"), vb::Currency::fromDouble(300));
    w->Definicija();
    QPointer<QWidget> editor = shell::WindowRegistry::instance().openWindow(QStringLiteral("sifKAZALNIK"));
    ASSERT_TRUE(editor);
    delete editor;
    QApplication::processEvents();
    EXPECT_FALSE(w->Tabela->isHidden());
    EXPECT_EQ(shown(*w, "KUMULATIVNO"), vb::Currency::fromDouble(300));
    EXPECT_EQ(shown(*w, "PRIMERJAVA"), vb::Currency::fromDouble(0));
    w->TISKAJ();
    ASSERT_TRUE(dialogs::frmTISK::isLoaded());
    EXPECT_TRUE(dialogs::frmTISK::instance()->naslov().contains(QStringLiteral("Stroškovna mesta uporabnika VODJA")))
        << dialogs::frmTISK::instance()->naslov().toStdString();
    EXPECT_EQ(storedField("KUMULATIVNO"), vb::Currency::fromDouble(999));
    delete w;
}

// The director evaluates centre 21: the figures stay in the window, the stored company's results
// are unchanged, and the next window shows the company's under their own periods (not today's
// defaults) and names no cost centre in its printout. The company's evaluation is stored.
TEST_F(StoredIndicators, AnEvaluationForOneCentreIsNotStoredAsTheCompanys)
{
    FixedToday clock(QDate(2012, 6, 20)); // the defaults (1.–19. 6.) differ from the stored periods
    {
        RUKKazalniki w;
        w.show();
        w.datumod->setMaskedText(QStringLiteral("01.05.2012"));
        w.datumdo->setMaskedText(QStringLiteral("14.05.2012"));
        w.datumodP->setMaskedText(QStringLiteral("01.04.2012"));
        w.datumdop->setMaskedText(QStringLiteral("14.04.2012"));
        w.nalog->setEditText(QStringLiteral("21"));
        w.Check1->setChecked(false); // the stamps match the stored ones: still computed afresh
        ASSERT_TRUE(w.posodobi_kazalnike());
        EXPECT_EQ(shown(w, "KUMULATIVNO"), vb::Currency::fromDouble(0));
        EXPECT_EQ(shown(w, "PRIMERJAVA"), vb::Currency::fromDouble(100));
    }
    EXPECT_EQ(storedField("KUMULATIVNO"), vb::Currency::fromDouble(999));
    EXPECT_EQ(storedField("PRIMERJAVA"), vb::Currency::fromDouble(999));

    RUKKazalniki w;
    w.show();
    EXPECT_EQ(shown(w, "KUMULATIVNO"), vb::Currency::fromDouble(999));
    w.nalog->setEditText(QStringLiteral("21")); // typed, not evaluated
    w.TISKAJ();
    ASSERT_TRUE(dialogs::frmTISK::isLoaded());
    EXPECT_EQ(dialogs::frmTISK::instance()->naslov(),
              indicators::printTitle(w.windowTitle(), "01.05.2012", "14.05.2012", "01.04.2012", "14.04.2012", ""));
    dialogs::frmTISK::instance()->close();

    // The company's evaluation, after one for a centre in the same window, is stored.
    ASSERT_TRUE(w.posodobi_kazalnike());
    w.nalog->setEditText(QString());
    ASSERT_TRUE(w.posodobi_kazalnike());
    EXPECT_EQ(storedField("KUMULATIVNO"), vb::Currency::fromDouble(300));
    EXPECT_EQ(storedField("PRIMERJAVA"), vb::Currency::fromDouble(100));
}

// VODJA (centre 12) in the definitions: another cost centre typed, or a row left with none (the
// whole company), is refused in words and nothing is stored; the look-up offers only theirs.
// The director stores any cost centre.
TEST_F(StoredIndicators, ALimitedUsersDefinitionsStayWithinTheirCentres)
{
    core::user().costCondition = QStringLiteral("nalog like '12%'");
    auto stored = [&] {
        return dbtest::queryText(firm.fx.path("ZEV.MDB"), "SELECT ifnull(STRM,'') FROM KAZALNIKI WHERE AOP='010'");
    };
    {
        sifKAZALNIK e;
        e.setAttribute(Qt::WA_DeleteOnClose, false);
        e.show();
        QApplication::processEvents();
        QStringList offered;
        for (e.nalogiList->MoveFirst(); !e.nalogiList->EOF(); e.nalogiList->MoveNext())
            offered << e.nalogiList->Fields(QStringLiteral("nalog")).Value().toString();
        EXPECT_EQ(offered, QStringList({"12", "12001"}));
        auto type = [&](int col, const QString &text) {
            prompts.clear();
            e.Tabela->setCol(col);
            e.Tabela->Columns(col).setText(text);
            e.Tabela->setCol(col == 0 ? 1 : 0);
            return prompts.texts();
        };
        e.rs->MoveFirst();
        QStringList told = type(4, "21");
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains("21")) << told[0].toStdString();
        e.Tabela->setDataChanged(false);
        // The description changed on the company's row (no cost centre): refused on leaving.
        QApplication::setActiveWindow(&e);
        e.rs->MoveFirst();
        e.Tabela->setFocus();
        e.Tabela->setCol(3);
        QApplication::processEvents();
        prompts.clear();
        QTest::keyClicks(QApplication::focusWidget(), "V"); // opens the cell's editor
        QTest::keyClicks(QApplication::focusWidget(), "ODJA");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QApplication::processEvents();
        ASSERT_FALSE(prompts.texts().isEmpty());
        EXPECT_TRUE(prompts.texts().last().contains(QString::fromUtf8("vsa stroškovna mesta")))
            << prompts.texts().last().toStdString();
        EXPECT_EQ(dbtest::queryText(firm.fx.path("ZEV.MDB"), "SELECT OPIS FROM KAZALNIKI WHERE AOP='010'"),
                  "Kazalnik 010");
        e.Tabela->setDataChanged(false);
        try {
            e.rs->CancelUpdate();
        } catch (...) {
        }
        // Nor is the company's indicator deleted, by the button or by the grid's key.
        QApplication::setActiveWindow(&e);
        e.rs->MoveFirst();
        prompts.clear();
        e.Gumbi->click(*e.Gumbi->buttonByDescription("Brisanje"));
        ASSERT_EQ(prompts.texts().size(), 1);
        EXPECT_TRUE(prompts.texts()[0].contains(QString::fromUtf8("vsa stroškovna mesta")));
        prompts.clear();
        e.Tabela->setFocus();
        e.Tabela->selectRow(0);
        QTest::keyClick(e.Tabela, Qt::Key_Delete);
        QApplication::processEvents();
        EXPECT_EQ(dbtest::queryText(firm.fx.path("ZEV.MDB"), "SELECT count(*) FROM KAZALNIKI"), "1");
    }
    EXPECT_EQ(stored(), "");

    core::user().costCondition.clear();
    sifKAZALNIK e;
    e.setAttribute(Qt::WA_DeleteOnClose, false);
    e.show();
    QApplication::processEvents();
    e.rs->MoveFirst();
    e.Tabela->setCol(4);
    e.Tabela->Columns(4).setText("21");
    e.Tabela->setCol(0);
    e.rs->Update();
    EXPECT_EQ(stored(), "21");
}

// An indicator of accounts that hold postings of no cost centre (the bank) is not summed over a
// limited user's rows alone: its figures are left empty, the user is told in words, and its graph
// is refused in the same words; with one of their cost centres chosen it is that centre's.
TEST_F(StoredIndicators, FiguresOfNoCostCentreAreLeftEmptyForALimitedUser)
{
    FixedToday clock(QDate(2012, 5, 15));
    firm.ledger(QStringLiteral("INSERT INTO NALOGI VALUES ('12','Montaža',NULL), ('21','Servis',NULL);"
                               "INSERT INTO KONTI VALUES ('11','Banka'), ('40','Material');")
                + posting("1100", "", "2012-05-03", "B", "", "NULL", "1", 1000, 0)
                + posting("1100", "12", "2012-05-04", "B", "", "NULL", "2", 0, 300)
                + posting("4000", "12", "2012-05-03", "P", "", "NULL", "3", 300, 0));
    firm.own(indicator("010", "GK", "MAT", "40", "B", "+", "-1") + indicator("080", "GK", "BANKA", "11", "Z", "+", "-1"));
    core::user().costCondition = QStringLiteral("nalog like '12%'");
    prompts.clear();
    RUKKazalniki w;
    w.show();
    QStringList told = prompts.texts();
    ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
    EXPECT_TRUE(told[0].startsWith("Kazalniki 080 ")) << told[0].toStdString();
    auto row = [&](const char *aop) {
        w.rs->Find(QStringLiteral("AOP='%1'").arg(QLatin1String(aop)), 0, 1, 1);
        return w.rs->Fields("KUMULATIVNO").Value();
    };
    EXPECT_EQ(core::NzCurrency(row("010")), vb::Currency::fromDouble(300));
    EXPECT_TRUE(row("080").isNull()); // not -300, the user's part of the bank
    prompts.clear();
    row("080");
    w.Graf();
    ASSERT_EQ(prompts.texts().size(), 1);
    EXPECT_TRUE(prompts.texts()[0].startsWith("Kazalniki 080 "));
    EXPECT_FALSE(shell::WindowRegistry::instance().openWindow(QStringLiteral("FRMGRAF")));

    // Their cost centre chosen: the bank of centre 12, as the director would see it for 12.
    prompts.clear();
    w.nalog->setEditText(QStringLiteral("12"));
    ASSERT_TRUE(w.posodobi_kazalnike());
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join('|').toStdString();
    EXPECT_EQ(core::NzCurrency(row("080")), vb::Currency::fromDouble(-300));
}

// The sheet the Excel button writes, read back: under the captions the periods of its figures, as
// the printout names them; a limited user's says whose cost centres its figures sum on a line
// under them, above the same rows; the director's has no such line.
TEST_F(StoredIndicators, ALimitedUsersSheetSaysWhoseCentresItHolds)
{
    FixedToday clock(QDate(2012, 5, 15));
    const struct {
        const char *user, *condition;
        double figure;   // "V obdobju" of indicator 010
        const char *line; // the line under the captions; none for the director
    } cases[] = {{"VODJA", "nalog like '12%'", 300, "Stroškovna mesta uporabnika VODJA"},
                 {"DIREKTOR", "", 999, nullptr}};
    office::setFileOpener([](const QString &) { return true; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        testsupport::TempDir folder;
        core::setExportFolder(folder.path());
        core::user().userName = QString::fromLatin1(c.user);
        core::user().costCondition = QString::fromLatin1(c.condition);
        RUKKazalniki w;
        w.show();
        w.XGumb->click();
        const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        const auto sheet = testsupport::readXlsx(QDir(folder.path()).filePath(files[0]));
        ASSERT_TRUE(sheet.valid);
        EXPECT_EQ(sheet.cells.value("A1").value, "AOP");
        EXPECT_EQ(sheet.cells.value("B1").value, "Opis");
        // The periods of the figures, as the printout names them, then the user's line.
        EXPECT_EQ(sheet.cells.value("B2").value, "Obdobje od: 01.05.2012 do: 14.05.2012");
        EXPECT_EQ(sheet.cells.value("B3").value, "Primerjalno obdobje od: 01.04.2012 do: 14.04.2012");
        // The indicator's row: under the line when there is one.
        const int row = c.line ? 5 : 4;
        if (c.line) {
            EXPECT_EQ(sheet.cells.value("B4").value, QString::fromUtf8(c.line));
            for (const char *empty : {"A4", "C4", "D4", "E4", "F4"})
                EXPECT_FALSE(sheet.cells.contains(QString::fromLatin1(empty))) << empty;
        }
        EXPECT_EQ(sheet.cells.value(QStringLiteral("A%1").arg(row)).value, "010");
        EXPECT_EQ(sheet.cells.value(QStringLiteral("D%1").arg(row)).value.toDouble(), c.figure);
        EXPECT_FALSE(sheet.cells.contains(QStringLiteral("A%1").arg(row + 1))); // one indicator
        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
            if (!c.line)
                EXPECT_FALSE(it->value.contains(QStringLiteral("Stroškovna mesta"))) << it.key().toStdString();
    }
    office::setFileOpener({});
    core::setExportFolder(QString());
    core::user().costCondition.clear();
    EXPECT_EQ(storedField("KUMULATIVNO"), vb::Currency::fromDouble(999));
}

// The director's figures of one cost centre exported: the sheet names the centre and the periods
// with the printout's own lines, so it is not taken for the company's.
TEST_F(StoredIndicators, TheSheetOfOneCentreNamesItAndThePeriodsAsThePrintoutDoes)
{
    FixedToday clock(QDate(2012, 5, 15));
    office::setFileOpener([](const QString &) { return true; });
    testsupport::TempDir folder;
    core::setExportFolder(folder.path());
    core::user().userName = QStringLiteral("DIREKTOR");
    RUKKazalniki w;
    w.show();
    w.nalog->setEditText(QStringLiteral("12"));
    ASSERT_TRUE(w.posodobi_kazalnike());
    w.XGumb->click();
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const auto sheet = testsupport::readXlsx(QDir(folder.path()).filePath(files[0]));
    ASSERT_TRUE(sheet.valid);
    const QStringList printed =
        indicators::printTitle(w.windowTitle(), "01.05.2012", "14.05.2012", "01.04.2012", "14.04.2012", "12").split(QStringLiteral("\r\n"));
    ASSERT_EQ(printed.size(), 4);
    EXPECT_EQ(printed.back(), "Strm: 12");
    for (int i = 1; i < printed.size(); ++i)
        EXPECT_EQ(sheet.cells.value(QStringLiteral("B%1").arg(i + 1)).value, printed[i]);
    EXPECT_EQ(sheet.cells.value("A5").value, "010");
    EXPECT_EQ(sheet.cells.value("D5").value.toDouble(), 300);
    office::setFileOpener({});
    core::setExportFolder(QString());
}
