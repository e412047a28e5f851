// A cost centre renamed in the code list: one change over every database that holds the code (the
// code list's own row, the allocation keys, the program's own data of every OBOL variant, sales,
// ledger, BL), checked cell by cell over every table of every database; and while another program
// (a real process) holds any one of them, nothing anywhere changes and the user is told so.
#include "codelists/sifnal.h"
#include "codelistsfixture.h"

#include "platform/grid/datagrid.h"
#include "support/actingprompter.h"
#include "support/otherprogram.h"

#include <QDir>
#include <QMap>

#include <sqlite3.h>

namespace {

using codelisttest::Firm;

const char *kOld = "21002";
const char *kNew = "21009";

// The rows that hold the code 21002, one or more in every table that keeps a cost centre.
const char *kCodeLists =
    "INSERT INTO NALOGI (nalog, opis, Poraba) VALUES ('21002','Most',NULL), ('12001','Uprava','21002'),"
    " ('3000','Sektor',NULL);"
    "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('21002','3000',0.5,'ključ'), ('12001','21002',0.5,'ključ');"
    "INSERT INTO KONTI (Konto, Naziv, OBOL) VALUES ('4000','Material','401');";
const char *kOwn =
    "INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, PO, izvor) VALUES ('2011-03-31','21002','602',10,'REŽIJA (12001)','O','R'),"
    " ('2011-03-05','21002','401',5,'PLAČE','O',NULL), ('2011-03-05','3000','401',7,'PLAČE','O',NULL);"
    "INSERT INTO plan (Strm, vsp, znesek, opis, PO) VALUES ('21002','401',1200,'PLAČE','O');"
    "INSERT INTO KAZALNIKI (AOP, IZVOR, OZNAKA, OPIS, STRM, KONTO) VALUES ('001','GK','K1','Stroški','21002','4');"
    "INSERT INTO stroskovniplan (projekt, naziv, aktiven, prihodki) VALUES ('21002','Most',-1,1000);"
    "INSERT INTO porabamateriala (nalog, datum, dp, sifra, naziv) VALUES ('21002','2011-03-01','P','M1','Cement');"
    "INSERT INTO porabastoritev (nalog, datum, dp, sifra, naziv) VALUES ('21002','2011-03-01','P','S1','Prevoz');"
    "INSERT INTO porabadela (nalog, datum, dp, sifra, naziv) VALUES ('21002','2011-03-01','P','D1','Zidar');"
    "INSERT INTO porabamehanizacije (nalog, datum, dp, sifra, naziv) VALUES ('21002','2011-03-01','P','33201','Bager');"
    "INSERT INTO porabaindirektnih (nalog, datum, dp, vrsta, naziv) VALUES ('21002','2011-03-01','P','B5','Režija');"
    "INSERT INTO OBOL_KUMULATIVNI (ZNESEK, SPO, SKONTO, STRM, TIP, MESEC) VALUES (10,'S','401','21002','','201103');"
    "CREATE TABLE Obol_01032011_31032011 (ZNESEK CURRENCY, SPO VARCHAR(1), SKONTO VARCHAR(8), STRM VARCHAR(15),"
    " TIP VARCHAR(1));"
    "INSERT INTO Obol_01032011_31032011 VALUES (10,'S','401','21002',''), (7,'S','401','3000','');";
const char *kSales =
    "INSERT INTO gladok (nalog) VALUES ('21002'); INSERT INTO nargladok (nalog) VALUES ('21002');"
    "INSERT INTO narpromet (nalog) VALUES ('21002'); INSERT INTO promet (nalog) VALUES ('21002');"
    "INSERT INTO racuni (nalog) VALUES ('21002'); INSERT INTO racpost (strm) VALUES ('21002');";
const char *kLedger =
    "INSERT INTO PROMET (dur, konto, strm, sitdebet, sitkredit, temeljnica) VALUES ('2011-03-02','4000','21002',10,0,'T1');"
    "INSERT INTO PROMETS (strm) VALUES ('21002'); INSERT INTO Irac (strm) VALUES ('21002');"
    "INSERT INTO prac (strm) VALUES ('21002');";

// Every database file of the firm: its name as the rename tells it.
const QMap<QString, QString> kDatabases{{"TOLSIF.MDB", "šifranti"},         {"ZEV.MDB", "lastna baza ZEV.MDB"},
                                         {"ZEV1.MDB", "lastna baza ZEV1.MDB"}, {"GAX.MDB", "prodaja in zaloge"},
                                         {"GK.MDB", "glavna knjiga"},        {"BL.MDB", "BL"}};

struct Rename : ::testing::Test {
    Firm firm;
    std::unique_ptr<codelists::sifNAL> w;

    void SetUp() override
    {
        const QDateTime created(QDate(2011, 3, 14), QTime(9, 0));
        for (const char *own : {"ZEV.MDB", "ZEV1.MDB"}) {
            demo::createDatabase(firm.file(own), demo::Schema::Own, created);
            firm.sql(own, kOwn);
        }
        firm.sql("TOLSIF.MDB", kCodeLists);
        firm.sql("GAX.MDB", kSales);
        firm.sql("GK.MDB", kLedger);
        firm.sql("BL.MDB", "CREATE TABLE BPROMET (strm TEXT); INSERT INTO BPROMET VALUES ('21002');");
        auto &s = core::settings();
        s.zevConnStr = codelisttest::jet(firm.file("ZEV.MDB"));
        s.blConnStr = codelisttest::jet(firm.file("BL.MDB"));
        // Another user is waited for one second.
        core::connections().cnTol->setCommandTimeout(1);
    }
    void TearDown() override
    {
        if (w)
            w->Tabela->setDataChanged(false);
        w.reset();
    }
    void open()
    {
        w.reset(new codelists::sifNAL);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
    }
    // Retypes the code of the row standing on `code` and leaves the cell; true when the grid took it.
    bool rename(const char *code, const char *to)
    {
        w->rs->MoveFirst();
        w->rs->Find(QStringLiteral("nalog='%1'").arg(QString::fromLatin1(code)));
        w->Tabela->setCol(0);
        w->Tabela->Columns(0).setText(QString::fromLatin1(to));
        w->Tabela->setCol(1);
        return w->Tabela->Col() == 1;
    }
    // Every cell of every table of every database of the firm, by table ("GK.MDB PROMET"):
    // "row column=value".
    QMap<QString, QStringList> everything() const
    {
        QMap<QString, QStringList> out;
        for (const QString &file : kDatabases.keys()) {
            sqlite3 *db = nullptr;
            if (sqlite3_open_v2(firm.file(file.toLatin1().constData()).toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                                nullptr)
                != SQLITE_OK) {
                out[file] << QStringLiteral("<not opened>");
                continue;
            }
            QStringList tables;
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db,
                               "SELECT name FROM sqlite_master WHERE type='table' AND substr(name,1,1)<>'_'"
                               " AND name NOT LIKE 'sqlite%'",
                               -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
            for (const QString &t : tables) {
                QStringList &cells = out[file + QLatin1Char(' ') + t];
                const QByteArray sql = QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(t).toUtf8();
                sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
                while (sqlite3_step(st) == SQLITE_ROW)
                    for (int c = 1; c < sqlite3_column_count(st); ++c) {
                        const auto *v = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                        cells << QStringLiteral("%1 %2=%3")
                                     .arg(sqlite3_column_int64(st, 0))
                                     .arg(QString::fromUtf8(sqlite3_column_name(st, c)),
                                          v ? QString::fromUtf8(v) : QStringLiteral("<null>"));
                    }
                sqlite3_finalize(st);
            }
            sqlite3_close(db);
        }
        return out;
    }
};

// What every cell must hold after the rename: the old code, wherever it stood, is the new code;
// every other cell is as it was.
QMap<QString, QStringList> renamed(QMap<QString, QStringList> cells)
{
    for (QStringList &table : cells)
        for (QString &cell : table)
            if (cell.endsWith(QLatin1Char('=') + QLatin1String(kOld)))
                cell = cell.left(cell.size() - int(qstrlen(kOld))) + QLatin1String(kNew);
    return cells;
}

TEST_F(Rename, EveryTableOfEveryDatabaseTakesTheNewCodeAtOnce)
{
    const auto before = everything();
    // The fixture holds the code in the program's own tables the rename used to leave behind.
    for (const char *table : {"TOLSIF.MDB NALOGI", "TOLSIF.MDB Delitev", "ZEV.MDB obol", "ZEV.MDB plan",
                              "ZEV.MDB stroskovniplan", "ZEV.MDB Obol_01032011_31032011", "ZEV1.MDB porabadela"})
        ASSERT_TRUE(before.value(table).join(' ').contains(kOld)) << table;
    open();
    ui::TestPrompter prompts;
    prompts.answerYes();
    EXPECT_TRUE(rename(kOld, kNew));
    EXPECT_EQ(prompts.texts(), QStringList{"Ali želite spremeniti stroškovno mesto/DN v vseh tabelah."});
    const auto after = everything();
    const auto expected = renamed(before);
    ASSERT_EQ(after.keys(), expected.keys());
    for (const QString &table : expected.keys())
        EXPECT_EQ(after.value(table), expected.value(table)) << table.toStdString();
    // The grid shows the stored code.
    EXPECT_EQ(w->rs->Fields(QStringLiteral("nalog")).Value().toString(), kNew);
}

TEST_F(Rename, AnotherProgramHoldingAnyDatabaseLeavesEveryOneAsItWas)
{
    open();
    for (auto it = kDatabases.cbegin(); it != kDatabases.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const auto before = everything();
        testsupport::OtherWriter other(firm.file(it.key().toLatin1().constData()));
        ASSERT_TRUE(other.holding()) << other.output().toStdString();
        testsupport::ActingPrompter prompts;
        prompts.cancelAfter = 3;
        prompts.answerYes();
        prompts.answer(ui::vbCancel);
        EXPECT_FALSE(rename(kOld, kNew));
        ASSERT_EQ(prompts.calls().size(), 2u) << prompts.texts().join('\n').toStdString();
        const auto &told = prompts.calls()[1];
        EXPECT_EQ(told.style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_TRUE(told.text.contains("\"" + it.value() + "\"")) << told.text.toStdString();
        EXPECT_TRUE(told.text.contains("ni bila spremenjena nobena baza")) << told.text.toStdString();
        EXPECT_EQ(everything(), before);
        // The typed code stays in the cell until the user leaves it unchanged.
        EXPECT_EQ(w->Tabela->Col(), 0);
        w->Tabela->setDataChanged(false);
        w->rs->CancelUpdate();
    }

    // Asked again while the other program lets go: "Poskusi znova" renames everywhere.
    const auto before = everything();
    testsupport::OtherWriter other(firm.file("TOLSIF.MDB"));
    ASSERT_TRUE(other.holding()) << other.output().toStdString();
    testsupport::ActingPrompter prompts;
    prompts.cancelAfter = 3;
    prompts.onMessage = [&] { other.release(); };
    prompts.answerYes();
    prompts.answer(ui::vbRetry);
    EXPECT_TRUE(rename(kOld, kNew));
    EXPECT_EQ(prompts.calls().size(), 2u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(everything(), renamed(before));
}

} // namespace
