// A cost centre renamed in a settings file of many firms that share the code list: more database
// files than SQLite attaches to one connection (ten) all take the new code, through the window;
// and a file that refuses is the one the user is told of, with nothing changed anywhere.
#include "codelists/renamecascade.h"
#include "codelists/sifnal.h"
#include "codelistsfixture.h"

#include "platform/grid/datagrid.h"

#include <QFile>

#include <sqlite3.h>

namespace {

using codelisttest::Firm;

constexpr int kFirms = 14;

struct ManyFirms : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;

    QString ledger(int n) const { return QStringLiteral("GK%1.MDB").arg(n); }
    void SetUp() override
    {
        firm.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis) VALUES ('100','Uprava'), ('200','Prodaja');");
        firm.sql("GK.MDB", "INSERT INTO PROMET (dur, konto, strm, sitdebet, sitkredit, temeljnica) VALUES"
                           " ('2026-01-02','4000','100',10,0,'T1');");
        // Every firm of the settings file keeps its cost centres in the firm's code list and has
        // a ledger of its own.
        QByteArray ini;
        for (int n = 1; n <= kFirms; ++n) {
            const QString file = firm.file(ledger(n).toLatin1().constData());
            demo::createDatabase(file, demo::Schema::Ledger, QDateTime(QDate(2011, 3, 14), QTime(9, 0)));
            firm.sql(ledger(n).toLatin1().constData(),
                     "INSERT INTO PROMET (dur, konto, strm, sitdebet, sitkredit, temeljnica) VALUES"
                     " ('2026-01-02','4000','100',10,0,'T1'), ('2026-01-03','4000','200',5,0,'T1');");
            ini += QStringLiteral("[FIRMA%1]\r\ntolsif=%2\r\ngk=%3\r\n")
                       .arg(n)
                       .arg(codelisttest::jet(firm.file("TOLSIF.MDB")), codelisttest::jet(file))
                       .toUtf8();
        }
        const QString iniFile = firm.file("ZEV.ini");
        QFile f(iniFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
        core::settings().iniFile = iniFile;
    }
    QStringList held(const char *code) const
    {
        QStringList out;
        const QString q = QStringLiteral("SELECT count(*) FROM PROMET WHERE strm='%1'").arg(QString::fromLatin1(code));
        out << firm.column("GK.MDB", q.toUtf8().constData()).value(0);
        for (int n = 1; n <= kFirms; ++n)
            out << firm.column(ledger(n).toLatin1().constData(), q.toUtf8().constData()).value(0);
        return out;
    }
};

TEST_F(ManyFirms, EveryFileTakesTheNewCodeBeyondTheLimitOfAttachedFiles)
{
    codelists::sifNAL w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::processEvents();
    prompts.answerYes();
    w.rs->MoveFirst();
    w.rs->Find(QStringLiteral("nalog='100'"));
    ASSERT_FALSE(w.rs->EOF());
    w.Tabela->setCol(0);
    w.Tabela->Columns(0).setText(QStringLiteral("101"));
    w.Tabela->setCol(1);
    EXPECT_EQ(w.Tabela->Col(), 1) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.texts(), QStringList{"Ali želite spremeniti stroškovno mesto/DN v vseh tabelah."});
    EXPECT_EQ(held("100"), QStringList(kFirms + 1, "0"));
    EXPECT_EQ(held("101"), QStringList(kFirms + 1, "1"));
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT nalog FROM NALOGI ORDER BY nalog"), QStringList({"101", "200"}));
    w.Tabela->setDataChanged(false);
}

TEST_F(ManyFirms, TheFileThatRefusesIsNamedAndNoFileChanges)
{
    // The last firm's ledger refuses every change of its postings.
    const QByteArray last = ledger(kFirms).toLatin1();
    firm.sql(last.constData(), "CREATE TRIGGER refuse BEFORE UPDATE ON PROMET BEGIN SELECT RAISE(ABORT,'zaklenjeno'); END;");
    const auto r = codelists::runCascade(codelists::cascadeDatabases(codelists::renameTargets(), "100", "101"));
    EXPECT_TRUE(r.changed.isEmpty()) << r.changed.join(", ").toStdString();
    EXPECT_EQ(r.failed, QStringLiteral("glavna knjiga ") + ledger(kFirms));
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(held("100"), QStringList(kFirms + 1, "1"));
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT nalog FROM NALOGI ORDER BY nalog"), QStringList({"100", "200"}));

    // Without the refusal the same run changes every file.
    firm.sql(last.constData(), "DROP TRIGGER refuse;");
    const auto again = codelists::runCascade(codelists::cascadeDatabases(codelists::renameTargets(), "100", "101"));
    EXPECT_TRUE(again.failed.isEmpty()) << again.failed.toStdString() << ": " << again.error.toStdString();
    EXPECT_EQ(held("101"), QStringList(kFirms + 1, "1"));
}

// A program reading a file of the second connection's batch at the moment of the commit: the
// first batch has committed when the second's commit is refused. The committed files are changed
// back, so that no file keeps the new code, and the refusing ones are named.
TEST_F(ManyFirms, ACommitRefusedAfterAnotherBatchCommittedChangesTheCommittedFilesBack)
{
    // A reader of the last firm's ledger (a file of the second batch), holding its read lock.
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(firm.file(ledger(kFirms).toLatin1().constData())).constData(), &reader),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM PROMET;", nullptr, nullptr, nullptr), SQLITE_OK);

    const auto r = codelists::runCascade(codelists::cascadeDatabases(codelists::renameTargets(), "100", "101"), 1);
    sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    EXPECT_TRUE(r.failed.contains(QStringLiteral("glavna knjiga ") + ledger(kFirms))) << r.failed.toStdString();
    EXPECT_TRUE(r.changed.isEmpty()) << r.changed.join(", ").toStdString();
    EXPECT_FALSE(r.undone.isEmpty());
    EXPECT_EQ(held("101"), QStringList(kFirms + 1, "0"));
    EXPECT_EQ(held("100"), QStringList(kFirms + 1, "1"));
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT nalog FROM NALOGI ORDER BY nalog"), QStringList({"100", "200"}));
}

} // namespace
