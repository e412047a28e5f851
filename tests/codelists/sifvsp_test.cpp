// The kinds of revenue and expense: the checks with their messages, the variant's table, and the
// rebuild of the kinds from the chart (variants, digit counts, and a failure that leaves the
// kinds and the chart as they were).
#include "codelists/kindsrebuild.h"
#include "codelists/sifvsp.h"
#include "codelistsfixture.h"

#include "core/globals.h"

#include "platform/grid/datagrid.h"
#include "platform/vb/error.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

using codelisttest::Firm;

struct Vsp : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;
    // The check boxes are OK-only: every test compares their texts.
    const bool quiet = (prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {}), true);
    std::unique_ptr<codelists::sifVSP> w;
    void SetUp() override
    {
        firm.sql("GK.MDB", "INSERT INTO OBOLVSP (vsp, Opis, PO) VALUES ('101','Prihodki','P'), ('201','Material','O');"
                           "INSERT INTO OBOLVSP2 (vsp, Opis, PO) VALUES ('K2','Kupci','P');");
    }
    void open()
    {
        w.reset(new codelists::sifVSP);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
    }
    QStringList type(int col, const QString &text)
    {
        prompts.clear();
        w->Tabela->setCol(col);
        w->Tabela->Columns(col).setText(text);
        w->Tabela->setCol(col == 0 ? 1 : 0);
        return prompts.texts();
    }
};

TEST_F(Vsp, ChecksAndMessages)
{
    open();
    EXPECT_EQ(w->Tabela->Columns(2).Caption(), " P/O");
    const struct {
        int col;
        const char *value;
        QStringList boxes;
    } cases[] = {
        {0, "301", {}},
        {0, "201", {"Šifra že obstaja v šifrantu!"}},
        {0, "12345678", {"Dolžina polja presega maksimalno dolžino! (7) "}},
        {2, "P", {}}, {2, "", {}},
        {2, "X", {"Vnesi P-prihodek, O - odhodek"}},
        {1, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", {"Dolžina polja presega maksimalno dolžino! (50) "}},
    };
    for (const auto &c : cases) {
        w->rs->MoveFirst();
        EXPECT_EQ(type(c.col, QString::fromUtf8(c.value)), c.boxes) << c.col << " " << c.value;
        w->Tabela->setDataChanged(false);
    }
    // A new row: the description before the code.
    w->Novi();
    const QStringList boxes = type(1, "opis");
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.first(), "Šifra ne sme biti prazna!");
    w->Tabela->setDataChanged(false);
}

// A code retyped in another letter case only (zz1 -> ZZ1) is the same row, not a duplicate: it is
// taken and stored, as the cost-centre list takes it.
TEST_F(Vsp, ACodeRenamedOnlyInLetterCaseIsTaken)
{
    firm.sql("GK.MDB", "INSERT INTO OBOLVSP (vsp, Opis, PO) VALUES ('zz1','Mala','O');");
    open();
    w->rs->MoveFirst();
    w->rs->Find(QStringLiteral("vsp='zz1'"));
    EXPECT_EQ(type(0, "ZZ1"), QStringList{});
    EXPECT_EQ(w->Tabela->Col(), 1);
    w->Tabela->setRow(w->Tabela->Row() == 0 ? 1 : 0); // leaving the row stores it
    EXPECT_EQ(firm.column("GK.MDB", "SELECT vsp FROM OBOLVSP WHERE Opis='Mala'"), QStringList{"ZZ1"});
}

// A kind of two characters heads the kinds that begin with it: the cumulative statement sums them
// under its line. Renamed or deleted, it would leave them without their group line, so both are
// refused naming the group; a kind of two characters that heads none is renamed.
TEST_F(Vsp, AKindHeadingAGroupIsNeitherRenamedNorDeleted)
{
    firm.sql("GK.MDB", "INSERT INTO OBOLVSP (vsp, Opis, PO, TIP) VALUES ('20','Stroški materiala','O','V'), "
                       "('202','Energija','O',NULL), ('30','Storitve','O','V');");
    open();
    w->rs->MoveFirst();
    w->rs->Find(QStringLiteral("vsp='20'"));
    const QString refused = QStringLiteral("Šifre 20 ni mogoče %1, ker je v uporabi:\r\nskupina vrst 20: 201, 202 (vrstic: 2)");
    EXPECT_EQ(type(0, "29"), QStringList{refused.arg("spremeniti")});
    EXPECT_EQ(w->Tabela->Col(), 0);
    w->Tabela->setDataChanged(false);
    w->rs->CancelUpdate();
    prompts.clear();
    w->deleteMovingOn();
    EXPECT_EQ(prompts.texts(), QStringList{refused.arg("brisati")});
    EXPECT_EQ(firm.column("GK.MDB", "SELECT vsp FROM OBOLVSP ORDER BY vsp"),
              QStringList({"101", "20", "201", "202", "30"}));

    w->rs->MoveFirst();
    w->rs->Find(QStringLiteral("vsp='30'"));
    EXPECT_EQ(type(0, "39"), QStringList{});
    w->Tabela->setRow(w->Tabela->Row() == 0 ? 1 : 0); // leaving the row stores it
    EXPECT_EQ(firm.column("GK.MDB", "SELECT vsp FROM OBOLVSP WHERE Opis='Storitve'"), QStringList{"39"});
}

// A code change refused because the code is in use is told once: the user who then leaves the row
// (Down, a click on another row) is not told again, and the row keeps its stored code.
TEST_F(Vsp, ACodeChangeRefusedAsInUseIsToldOnceAndTheRowKeepsItsCode)
{
    firm.sql("GK.MDB", "INSERT INTO OBOLVSP (vsp, Opis, PO, TIP) VALUES ('20','Stroški materiala','O','V');");
    const QString refused = QStringLiteral("Šifre 20 ni mogoče spremeniti, ker je v uporabi:\r\nskupina vrst 20: 201 (vrstic: 1)");
    const struct {
        const char *name;
        std::function<void(codelists::sifVSP &)> leave;
    } ways[] = {
        {"Down", [](codelists::sifVSP &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); }},
        {"Up", [](codelists::sifVSP &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); }},
        {"a click on another row", [](codelists::sifVSP &v) { v.Tabela->setRow(v.Tabela->Row() == 0 ? 1 : 0); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        open();
        QApplication::setActiveWindow(w.get());
        w->rs->MoveFirst();
        w->rs->Find(QStringLiteral("vsp='20'"));
        w->Tabela->setFocus();
        w->Tabela->setCol(0);
        QApplication::processEvents();
        prompts.clear();
        for (const char c : std::string("29"))
            QTest::keyClick(QApplication::focusWidget(), c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(prompts.texts(), QStringList{refused});
        way.leave(*w);
        QApplication::processEvents();
        EXPECT_EQ(prompts.texts(), QStringList{refused});
        EXPECT_EQ(firm.column("GK.MDB", "SELECT vsp FROM OBOLVSP ORDER BY vsp"), QStringList({"101", "20", "201"}));
        w->close();
        QApplication::processEvents();
        EXPECT_EQ(prompts.texts(), QStringList{refused}); // nor at the close
        EXPECT_EQ(firm.column("GK.MDB", "SELECT vsp FROM OBOLVSP ORDER BY vsp"), QStringList({"101", "20", "201"}));
        w.reset();
    }
}

// Insert pressed in the grid begins a new row.
TEST_F(Vsp, InsertInTheGridBeginsANewRow)
{
    open();
    QApplication::setActiveWindow(w.get());
    w->Tabela->setFocus();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    w->Tabela->setDataChanged(false);
}

TEST_F(Vsp, EditsTheSelectedVariantsTable)
{
    core::settings().obolIzbrani = "2";
    core::settings().obolVspTable = "OBOLVSP2";
    open();
    EXPECT_EQ(w->rs->RecordCount(), 1);
    EXPECT_EQ(w->rs->Fields("vsp").Value().toString(), "K2");
    EXPECT_EQ(type(0, "K2"), QStringList({"Šifra že obstaja v šifrantu!"}));
    w->Tabela->setDataChanged(false);
}

TEST_F(Vsp, RebuildEntryClosesTheWindowAndLeavesTheDialog)
{
    open();
    w->mnukreirajVSP->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    QWidget *d = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->objectName() == "frmPolnistroskeprihodke" && t->isVisible())
            d = t;
    ASSERT_NE(d, nullptr);
    auto *dlg = static_cast<codelists::frmPolnistroskeprihodke *>(d);
    EXPECT_EQ(dlg->cMest->currentText(), "1");
    EXPECT_TRUE(dlg->grab().save(testsupport::buildDir() + "/codelists-polnenje.png"));
    // Cancel in the question: nothing changes, " Konec!!" all the same.
    prompts.answer(ui::vbCancel);
    prompts.answer(ui::vbOK);
    dlg->Potrdi_Click();
    EXPECT_EQ(prompts.texts().last(), " Konec!!");
    EXPECT_EQ(firm.column("GK.MDB", "SELECT vsp FROM OBOLVSP ORDER BY vsp"), QStringList({"101", "201"}));
}

struct Rebuild : ::testing::Test {
    Firm firm;
    void SetUp() override
    {
        firm.sql("TOLSIF.MDB",
                 "INSERT INTO KONTI (Konto, Naziv, OBOL, OBOL1) VALUES ('4','Stroški',NULL,NULL), ('7','Prihodki',NULL,NULL),"
                 " ('40','Material',NULL,NULL), ('400','Stroški materiala',NULL,NULL), ('4000','Material A','X','Y'),"
                 " ('40000','Material B',NULL,NULL), ('750','Odhodki financiranja',NULL,NULL),"
                 " ('760','Prihodki od prodaje proizvodov in storitev na domačem trgu do konca',NULL,NULL),"
                 " ('5000','Drugo','Z','Z1');");
        firm.sql("GK.MDB", "INSERT INTO OBOLVSP (vsp, Opis, PO) VALUES ('101','Stari','P');"
                           "INSERT INTO OBOLVSP1 (vsp, Opis, PO) VALUES ('S1','Stari 1','P');");
    }
    codelists::KindsRebuild in(const QString &variant = {})
    {
        codelists::KindsRebuild r;
        r.ledger = core::connections().cnGK;
        r.chart = core::connections().cnTol;
        r.kindsTable = "OBOLVSP" + variant;
        r.variant = variant;
        return r;
    }
    QStringList kinds(const char *table = "OBOLVSP")
    {
        return firm.column("GK.MDB", QStringLiteral("SELECT vsp || '|' || coalesce(Opis,'') || '|' || PO FROM %1 ORDER BY vsp")
                                         .arg(QString::fromLatin1(table)).toUtf8().constData());
    }
    QStringList chart(const char *column = "OBOL")
    {
        return firm.column("TOLSIF.MDB", QStringLiteral("SELECT Konto || '=' || coalesce(%1,'<null>') FROM KONTI ORDER BY Konto")
                                             .arg(QString::fromLatin1(column)).toUtf8().constData());
    }
};

TEST_F(Rebuild, ThreeDigits)
{
    codelists::rebuildKinds(in(), "3");
    const QString name760 = QString("Prihodki od prodaje proizvodov in storitev na domačem trgu do konca").left(50);
    EXPECT_EQ(kinds(), QStringList({"400|Stroški materiala|O", "750|Odhodki financiranja|O", "760|" + name760 + "|P"}));
    EXPECT_EQ(chart(), QStringList({"4=<null>", "40=<null>", "400=<null>", "4000=400", "40000=400", "5000=Z",
                                    "7=<null>", "750=<null>", "760=<null>"}));
}

TEST_F(Rebuild, OneDigitOnVariantOneLeavesTheBaseVariant)
{
    codelists::rebuildKinds(in("1"), "1");
    EXPECT_EQ(kinds("OBOLVSP1"), QStringList({"4|Stroški|O", "7|Prihodki|P"}));
    EXPECT_EQ(chart("OBOL1"), QStringList({"4=<null>", "40=<null>", "400=<null>", "4000=4", "40000=4", "5000=Z1",
                                           "7=<null>", "750=<null>", "760=<null>"}));
    EXPECT_EQ(kinds(), QStringList({"101|Stari|P"}));
    EXPECT_EQ(chart("OBOL"), QStringList({"4=<null>", "40=<null>", "400=<null>", "4000=X", "40000=<null>", "5000=Z",
                                          "7=<null>", "750=<null>", "760=<null>"}));
}

// A digit count other than 1, 2 or 3 deletes nothing: the rebuild refuses it by the box's name
// before it touches the kinds or the chart.
TEST_F(Rebuild, ADigitCountOtherThanOneTwoOrThreeDeletesNothing)
{
    const QStringList before = chart();
    for (const char *typed : {"x", "abc", "", " ", "0", "4", "2,5", "-1", "1E400", "12"}) {
        SCOPED_TRACE(typed);
        try {
            codelists::rebuildKinds(in(), QString::fromLatin1(typed));
            ADD_FAILURE() << "not refused";
        } catch (const vb::Error &e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("Število mest kontov (1,2,3)")))
                << e.description().toStdString();
        }
        EXPECT_EQ(kinds(), QStringList({"101|Stari|P"}));
        EXPECT_EQ(chart(), before);
    }
}

// The dialog: "abc" is refused by name before the question, and the dialog stays for another
// try; a user below the highest level finds the menu entry disabled and the dialog refuses him.
TEST_F(Rebuild, TheDialogAsksOnlyForAValidCountAndOnlyTheHighestLevel)
{
    ui::TestPrompter prompts;
    const QStringList before = chart();
    {
        codelists::frmPolnistroskeprihodke d;
        d.show();
        d.cMest->setCurrentText("abc");
        prompts.answer(ui::vbOK);
        QTest::mouseClick(d.Potrdi, Qt::LeftButton);
        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("\"Število mest kontov (1,2,3)\"")))
            << prompts.last().text.toStdString();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(kinds(), QStringList({"101|Stari|P"}));
        EXPECT_EQ(chart(), before);
    }
    for (const char *level : {"01", "02", "03", "99"}) {
        SCOPED_TRACE(level);
        core::user().userLevel = QString::fromLatin1(level);
        prompts.clear();
        {
            codelists::sifVSP list;
            list.setAttribute(Qt::WA_DeleteOnClose, false);
            EXPECT_FALSE(list.mnukreirajVSP->isEnabled());
        }
        codelists::frmPolnistroskeprihodke d;
        d.show();
        d.cMest->setCurrentText("3");
        prompts.answer(ui::vbOK);
        d.Potrdi_Click();
        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("/").toStdString();
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("nivoja 00"))) << prompts.last().text.toStdString();
        EXPECT_EQ(kinds(), QStringList({"101|Stari|P"}));
    }
    core::user().userLevel = QStringLiteral("00");
    {
        codelists::sifVSP list;
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(list.mnukreirajVSP->isEnabled());
    }
    prompts.clear();
    codelists::frmPolnistroskeprihodke d;
    d.cMest->setCurrentText("3");
    prompts.answer(ui::vbOK);
    prompts.answer(ui::vbOK);
    d.Potrdi_Click();
    EXPECT_TRUE(prompts.calls().front().text.startsWith(QStringLiteral("Izvedeno bo avtomatsko kreiranje")));
    EXPECT_EQ(kinds().size(), 3);
}

// A count typed as every number is typed, with a decimal comma, in hexadecimal or with an
// exponent: the rebuild uses the count its check read ("3,0" is 3, never 0, which would delete
// every kind and make none).
TEST_F(Rebuild, TheCountTypedIsReadAsTheCheckReadIt)
{
    ui::TestPrompter prompts;
    const QString name760 = QString("Prihodki od prodaje proizvodov in storitev na domačem trgu do konca").left(50);
    const QStringList threeDigits{"400|Stroški materiala|O", "750|Odhodki financiranja|O", "760|" + name760 + "|P"};
    const struct {
        const char *typed;
        QStringList kinds;
    } cases[] = {{"3,0", threeDigits}, {"&H3", threeDigits}, {"0,3e1", threeDigits}, {"2,0", {"40|Material|O"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        codelists::frmPolnistroskeprihodke d;
        d.show();
        ASSERT_TRUE(d.cMest->isEditable());
        d.cMest->lineEdit()->selectAll();
        QTest::keyClicks(d.cMest->lineEdit(), QString::fromLatin1(c.typed));
        prompts.clear();
        prompts.answer(ui::vbOK);
        prompts.answer(ui::vbOK);
        QTest::mouseClick(d.Potrdi, Qt::LeftButton);
        EXPECT_EQ(kinds(), c.kinds);
    }
}

TEST_F(Rebuild, AFailureLeavesKindsAndChartIntact)
{
    firm.sql("GK.MDB", "CREATE TRIGGER refuse760 BEFORE INSERT ON OBOLVSP WHEN NEW.vsp='760'"
                       " BEGIN SELECT RAISE(ABORT,'zavrnjeno'); END;");
    const QStringList before = chart();
    EXPECT_THROW(codelists::rebuildKinds(in(), "3"), vb::Error);
    EXPECT_EQ(kinds(), QStringList({"101|Stari|P"}));
    EXPECT_EQ(chart(), before);
}

TEST_F(Rebuild, DialogReportsTheFailure)
{
    ui::TestPrompter prompts;
    firm.sql("GK.MDB", "DROP TABLE OBOLVSP;");
    codelists::frmPolnistroskeprihodke d;
    d.cMest->setCurrentText("3");
    prompts.answer(ui::vbOK);
    prompts.answer(ui::vbOK);
    d.Potrdi_Click();
    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_TRUE(prompts.calls()[1].text.startsWith("Vrste stroškov/prihodkov niso bile kreirane"));
    EXPECT_EQ(chart().filter("4000=").first(), "4000=X");
}

TEST_F(Vsp, ScreenshotOnTheDemoFirm)
{
    codelisttest::DemoFirm demo;
    core::settings().obolVspTable = "OBOLVSP";
    open();
    EXPECT_GT(w->rs->RecordCount(), 3);
    EXPECT_TRUE(w->grab().save(testsupport::buildDir() + "/codelists-sifvsp.png"));
}

} // namespace
