// The cost centres: the factor sums panel, and a changed code carried into the other databases
// (quotes in codes, a duplicate or empty new code refused first, a failure in one database).
#include "codelists/renamecascade.h"
#include "codelists/sifnal.h"
#include "codelistsfixture.h"

#include "platform/db/connection.h"
#include "platform/db/odbcbackend.h"
#include "platform/grid/datagrid.h"
#include "platform/vb/datetime.h"

#include <QFileInfo>
#include <QLabel>
#include <QTest>

namespace {

using codelisttest::Firm;

struct Nal : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;
    std::unique_ptr<codelists::sifNAL> w;
    void SetUp() override
    {
        firm.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis, faktor, faktor2) VALUES ('100','Uprava',0.25,0.5),"
                               " ('200','Prodaja',0.75,0.25), ('O''Neil','Projekt',NULL,NULL);");
        // The tables the rename writes, as small fixtures.
        firm.sql("GAX.MDB", "CREATE TABLE IF NOT EXISTS gladok (nalog TEXT); CREATE TABLE IF NOT EXISTS nargladok (nalog TEXT);"
                            " CREATE TABLE IF NOT EXISTS narpromet (nalog TEXT); CREATE TABLE IF NOT EXISTS promet (nalog TEXT);"
                            " CREATE TABLE IF NOT EXISTS racuni (nalog TEXT); CREATE TABLE IF NOT EXISTS racpost (strm TEXT);"
                            " INSERT INTO gladok (nalog) VALUES ('100'), ('O''Neil'); INSERT INTO racpost (strm) VALUES ('100'), ('O''Neil');");
        firm.sql("GK.MDB", "CREATE TABLE IF NOT EXISTS Irac (strm TEXT); CREATE TABLE IF NOT EXISTS prac (strm TEXT);"
                           " CREATE TABLE IF NOT EXISTS PROMETS (strm TEXT);"
                           " INSERT INTO PROMET (dur, konto, strm, sitdebet, sitkredit, temeljnica) VALUES"
                           " ('2026-01-02','4000','100',10,0,'T1'), ('2026-01-02','4000','O''Neil',5,0,'T1');");
        firm.sql("BL.MDB", "CREATE TABLE BPROMET (strm TEXT); INSERT INTO BPROMET VALUES ('100'), ('O''Neil');");
        auto &s = core::settings();
        s.gaxConnStr = codelisttest::jet(firm.file("GAX.MDB"));
        s.blConnStr = codelisttest::jet(firm.file("BL.MDB"));
    }
    void open()
    {
        w.reset(new codelists::sifNAL);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
    }
    QStringList everywhere(const char *code)
    {
        QStringList out;
        const QString c = QString::fromUtf8(code).replace("'", "''");
        auto count = [&](const char *db, const char *table, const char *col) {
            out << QString::fromLatin1(table) + "=" +
                       firm.column(db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2='%3'")
                                           .arg(QString::fromLatin1(table), QString::fromLatin1(col), c)
                                           .toUtf8().constData()).value(0);
        };
        count("GAX.MDB", "gladok", "nalog");
        count("GAX.MDB", "racpost", "strm");
        count("GK.MDB", "PROMET", "strm");
        count("BL.MDB", "BPROMET", "strm");
        return out;
    }
    // Retypes the code of the row standing on `code`; true when the grid took it.
    bool rename(const char *code, const QString &to)
    {
        w->rs->MoveFirst();
        w->rs->Find(QStringLiteral("nalog='%1'").arg(QString::fromUtf8(code).replace("'", "''")));
        w->Tabela->setCol(0);
        w->Tabela->Columns(0).setText(to);
        w->Tabela->setCol(1);
        return w->Tabela->Col() == 1;
    }
};

const QStringList kAll1 = {"gladok=1", "racpost=1", "PROMET=1", "BPROMET=1"};
const QStringList kNone = {"gladok=0", "racpost=0", "PROMET=0", "BPROMET=0"};

TEST_F(Nal, SumsPanelColoursTheFactorSums)
{
    open();
    EXPECT_EQ(w->F1->text(), "1");
    EXPECT_TRUE(w->F1->styleSheet().contains("0,0,255"));
    EXPECT_EQ(w->F2->text(), "0,75"); // the regional decimal comma
    EXPECT_TRUE(w->F2->styleSheet().contains("255,0,0"));
    EXPECT_TRUE(w->F3->styleSheet().contains("255,0,0")); // Null counts as 0
}

// Factors written by another program whose sum no number holds: the panel shows no figure
// ("INF" before), and one box names the column and the rows; a refill does not repeat it.
TEST_F(Nal, StoredFactorsWhoseSumCannotBeHeldShowNoFigureAndAreNamed)
{
    firm.sql("TOLSIF.MDB", "UPDATE NALOGI SET faktor3 = 1e308 WHERE nalog IN ('100','200')");
    prompts.answer(ui::vbOK);
    open();
    EXPECT_EQ(w->F3->text(), "");
    EXPECT_TRUE(w->F3->styleSheet().contains("255,0,0"));
    EXPECT_EQ(w->F1->text(), "1");
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join(" | ").toStdString();
    EXPECT_EQ(prompts.last().text,
              "Vsota stolpca \"Faktor 3\" je prevelika, program je ne more izračunati (vrstice 100, 200).");
    w->sumsRs->Requery();
    w->nastavibarve();
    EXPECT_EQ(prompts.calls().size(), 1u);
}

// A factor typed into the grid with which the column's factors could no longer be added is
// refused by the column's caption, the cell kept open with the text, and nothing stored; one
// that keeps the sum held is taken.
TEST_F(Nal, ATypedFactorThatWouldMakeTheSumUnheldIsRefusedByName)
{
    firm.sql("TOLSIF.MDB", "UPDATE NALOGI SET faktor3 = 1e308 WHERE nalog = '100'");
    open();
    QApplication::setActiveWindow(w.get());
    w->rs->MoveFirst();
    w->rs->Find(QStringLiteral("nalog='200'"));
    w->Tabela->setFocus();
    w->Tabela->setCol(7);
    QApplication::processEvents();
    prompts.clear();
    prompts.answer(ui::vbOK);
    for (const char c : std::string("1E308"))
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join(" | ").toStdString();
    // The grid's box of a refused cell, in the rule's words, as a box refuses it.
    EXPECT_EQ(prompts.last().text, "Število v polju \"Faktor 3\" je preveliko!");
    EXPECT_EQ(prompts.last().title, "Napaka pri vnosu");
    EXPECT_EQ(w->Tabela->Col(), 7);
    EXPECT_TRUE(w->Tabela->EditActive());
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT ifnull(faktor3,'') FROM NALOGI WHERE nalog='200'").value(0), "");

    // A factor that fits beside the other is stored.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    for (const char c : std::string("2"))
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join(" | ").toStdString();
    w->close();
    w.reset();
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT faktor3 FROM NALOGI WHERE nalog='200'").value(0), "2.0");
}

TEST_F(Nal, YesNoColumnsShowNullAsTheirDefault)
{
    firm.sql("TOLSIF.MDB", "UPDATE NALOGI SET rezija=-1, izpis=0 WHERE nalog='100';"
                           " UPDATE NALOGI SET rezija=0, izpis=-1 WHERE nalog='200';");
    open();
    auto texts = [&](int col) {
        QStringList out;
        for (long i = 1; i <= 3; ++i)
            out << w->Tabela->Columns(col).textAt(i);
        return out;
    };
    EXPECT_EQ(texts(8), QStringList({"DA", "NE", "NE"})); // Režija: Null reads No
    EXPECT_EQ(texts(9), QStringList({"NE", "DA", "DA"})); // Izpis: Null reads Yes
}

TEST_F(Nal, RenameCarriesACodeWithAnApostropheEverywhere)
{
    open();
    prompts.answerYes();
    EXPECT_TRUE(rename("O'Neil", "O'Brien"));
    EXPECT_EQ(everywhere("O'Brien"), kAll1);
    EXPECT_EQ(everywhere("O'Neil"), kNone);
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT count(*) FROM NALOGI WHERE nalog='O''Brien'").value(0), "1");
}

// "Ne" to the rename of the other databases leaves the code as it was: the row returns to its old
// code, so that no posting or document is left with a centre that no longer exists.
TEST_F(Nal, NoLeavesTheCodeAsItWas)
{
    open();
    prompts.answerNo();
    EXPECT_TRUE(rename("100", "101"));
    EXPECT_EQ(prompts.texts(), QStringList{"Ali želite spremeniti stroškovno mesto/DN v vseh tabelah."});
    EXPECT_EQ(everywhere("100"), kAll1);
    EXPECT_EQ(everywhere("101"), kNone);
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT count(*) FROM NALOGI WHERE nalog='100'").value(0), "1");
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT count(*) FROM NALOGI WHERE nalog='101'").value(0), "0");
    EXPECT_EQ(w->Tabela->Columns(0).Text(), "100");
    EXPECT_EQ(w->rs->Fields("nalog").Value().toString(), "100");
}

TEST_F(Nal, DuplicateOrEmptyNewCodeIsRefusedBeforeAnyStep)
{
    open();
    prompts.answer(ui::vbOK);
    EXPECT_FALSE(rename("100", "200"));
    EXPECT_EQ(prompts.texts(), QStringList({"Stroškovno mesto/DN 200 že obstaja!"}));
    w->Tabela->setDataChanged(false);
    prompts.clear();
    prompts.answer(ui::vbOK);
    EXPECT_FALSE(rename("100", ""));
    EXPECT_EQ(prompts.texts(), QStringList({"Nova šifra stroškovnega mesta/DN ne sme biti prazna!"}));
    w->Tabela->setDataChanged(false);
    EXPECT_EQ(everywhere("100"), kAll1);
}

TEST_F(Nal, ARefusalInAnyDatabaseChangesNone)
{
    // The ledger (the middle one) or the BL database (the last one) refuses the update: the
    // databases before it keep the old code as well.
    for (const char *refusing : {"GK.MDB", "BL.MDB"}) {
        SCOPED_TRACE(refusing);
        const char *table = QByteArray(refusing) == "GK.MDB" ? "PROMET" : "BPROMET";
        firm.sql(refusing, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT,'zaklenjeno'); END;")
                               .arg(QString::fromLatin1(table))
                               .toUtf8()
                               .constData());
        const auto r = codelists::runCascade(codelists::cascadeDatabases(codelists::renameTargets(), "100", "101"));
        EXPECT_TRUE(r.changed.isEmpty()) << r.changed.join(", ").toStdString();
        EXPECT_EQ(r.failed, QByteArray(refusing) == "GK.MDB" ? "glavna knjiga" : "BL");
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(everywhere("100"), kAll1);
        EXPECT_EQ(everywhere("101"), kNone);
        firm.sql(refusing, "DROP TRIGGER refuse;");
    }

    // Through the window the user is told that nothing was changed, and nothing is: the code
    // list's own row keeps the old code too, so the postings and the code list still agree.
    firm.sql("GK.MDB", "CREATE TRIGGER refuse BEFORE UPDATE ON PROMET BEGIN SELECT RAISE(ABORT,'zaklenjeno'); END;");
    open();
    prompts.answerYes();
    prompts.answer(ui::vbOK);
    EXPECT_FALSE(rename("100", "102"));
    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_TRUE(prompts.calls()[1].text.contains("glavna knjiga"));
    EXPECT_TRUE(prompts.calls()[1].text.contains("ni bila spremenjena nobena baza")) << prompts.calls()[1].text.toStdString();
    EXPECT_EQ(everywhere("100"), kAll1);
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT count(*) FROM NALOGI WHERE nalog='100'").value(0), "1");
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT count(*) FROM NALOGI WHERE nalog='102'").value(0), "0");
    w->Tabela->setDataChanged(false);
}

TEST_F(Nal, AServerDatabaseRefusingKeepsTheFilesUnchanged)
{
    const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
    if (!QFileInfo::exists(driver))
        GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    db::registerOdbcBackend();
    // The BL database through ODBC: a database of its own transaction, not attached.
    const QString bl = "Driver=" + driver + ";Database=" + firm.file("BL.MDB");
    firm.sql("BL.MDB", "CREATE TRIGGER refuse BEFORE UPDATE ON BPROMET BEGIN SELECT RAISE(ABORT,'zaklenjeno'); END;");
    codelists::RenameTargets targets = codelists::renameTargets();
    targets.bl = bl;
    auto r = codelists::runCascade(codelists::cascadeDatabases(targets, "100", "101"));
    EXPECT_TRUE(r.changed.isEmpty());
    EXPECT_EQ(r.failed, "BL");
    EXPECT_EQ(everywhere("100"), kAll1);
    firm.sql("BL.MDB", "DROP TRIGGER refuse;");
    r = codelists::runCascade(codelists::cascadeDatabases(targets, "100", "101"));
    EXPECT_TRUE(r.failed.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.changed, QStringList({"šifranti", "prodaja in zaloge", "glavna knjiga", "partnerji", "BL"}));
    EXPECT_EQ(everywhere("101"), kAll1);
    db::Connection::setOdbcBackendFactory({});
}

TEST_F(Nal, ACodeRenamedOnlyInLetterCaseIsTakenAndCarried)
{
    open();
    prompts.answerYes(); // the question of the other databases
    EXPECT_TRUE(rename("O'Neil", "o'neil"));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].text, "Ali želite spremeniti stroškovno mesto/DN v vseh tabelah.");
    // The sales tables compare by character code here: the new spelling is there.
    EXPECT_EQ(firm.column("GAX.MDB", "SELECT count(*) FROM gladok WHERE nalog='o''neil'").value(0), "1");
    EXPECT_EQ(firm.column("BL.MDB", "SELECT count(*) FROM BPROMET WHERE strm='o''neil'").value(0), "1");
    // Another code's spelling is still refused.
    w->Tabela->setDataChanged(false);
    prompts.clear();
    prompts.answer(ui::vbOK);
    EXPECT_FALSE(rename("100", "O'NEIL"));
    EXPECT_EQ(prompts.texts(), QStringList({"Stroškovno mesto/DN O'NEIL že obstaja!"}));
}

TEST_F(Nal, StatementsDoubleTheQuotes)
{
    auto cn = db::Connection::create();
    cn->Open(codelisttest::jet(firm.file("GAX.MDB")));
    const QStringList sql = codelists::catalogueStatements(cn, *codelists::catalogueList("NALOGI"),
                                                           codelists::CatalogueDb::Sales, QString(), "O'Neil", "X'Y");
    cn->Close();
    EXPECT_TRUE(sql.contains("update gladok set nalog='X''Y' where nalog='O''Neil' ")) << sql.join('\n').toStdString();
    EXPECT_TRUE(sql.contains("update racpost set strm='X''Y' where strm='O''Neil' ")) << sql.join('\n').toStdString();
    // A blank connection string leaves its database out.
    const auto dbs = codelists::cascadeDatabases({QString(), {}, "a", "b", " "}, "O'Neil", "X'Y");
    ASSERT_EQ(dbs.size(), 2);
    EXPECT_EQ(dbs[0].name, "prodaja in zaloge");
    EXPECT_EQ(dbs[1].name, "glavna knjiga");
}

// A date typed into "Rok" is completed and stored when the cell is left, so closing the window
// right after it keeps it; letters that form no date, a year a digit short and a month without
// its day are refused by the column's name, keep the cell open and store nothing.
TEST_F(Nal, ADateTypedIntoRokIsStoredWhenTheCellIsLeft)
{
    open();
    QApplication::setActiveWindow(w.get());
    w->rs->MoveFirst();
    w->rs->Find(QStringLiteral("nalog='100'"));
    for (const char *wrong : {"xy", "15.11.202", ".06.2026"}) {
        w->Tabela->setFocus();
        w->Tabela->setCol(2);
        QApplication::processEvents();
        prompts.clear();
        prompts.answer(ui::vbOK);
        for (const char c : std::string(wrong))
            QTest::keyClick(QApplication::focusWidget(), c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(w->Tabela->Col(), 2) << wrong;
        EXPECT_TRUE(w->Tabela->EditActive()) << wrong;
        ASSERT_EQ(prompts.calls().size(), 1u) << wrong;
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("\"Rok\""))) << prompts.last().text.toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
    }

    w->Tabela->setFocus();
    QApplication::processEvents();
    for (const char c : std::string("15.03."))
        QTest::keyClick(QApplication::focusWidget(), c); // the first key opens the cell, the rest go into it
    EXPECT_EQ(w->Tabela->Columns(2).Text(), "15.03.");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w->Tabela->Col(), 3);
    w->close();
    w.reset();
    const QString year = QString::number(vb::toQDate(vb::Today()).year());
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT plandatum FROM NALOGI WHERE nalog='100'").value(0).left(10),
              year + "-03-15");
}

TEST_F(Nal, ScreenshotOnTheDemoFirm)
{
    codelisttest::DemoFirm demo;
    open();
    EXPECT_GT(w->rs->RecordCount(), 3);
    EXPECT_TRUE(w->grab().save(testsupport::buildDir() + "/codelists-sifnal.png"));
}

} // namespace
