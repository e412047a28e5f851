// A cost centre renamed in a settings file of many firms that share the code list: more database
// files than SQLite attaches to one connection (ten) all take the new code, through the window;
// and a file that refuses is the one the user is told of, with nothing changed anywhere.
#include "codelists/renamecascade.h"
#include "codelists/renamejournal.h"
#include "codelists/sifnal.h"
#include "codelistsfixture.h"

#include "platform/grid/datagrid.h"

#include <QFile>
#include <QFileInfo>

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

// A rename broken off after its first commit (the program killed: the journal names every file,
// the first batch's as changed) is finished at the next opening while a program reads a file of
// the last batch: that commit is refused. The finishing run takes back only what it committed
// itself, so every file holds what it held before the run (the first batch's the new code), the
// journal stays as it was, the user is told that nothing was changed, and the opening after it
// finishes the rename.
TEST_F(ManyFirms, AFinishingRunRefusedAtALaterCommitLeavesTheFilesAsItFoundThem)
{
    const auto reached = codelists::reachedDatabases(codelists::renameTargets());
    ASSERT_GT(reached.size(), codelists::kMaxAttachedFiles + 1);
    const auto all = codelists::cascadeDatabases(codelists::renameTargets(), "100", "101");
    // The first run's first commit: the files of the first batch.
    const auto first = all.mid(0, codelists::kMaxAttachedFiles + 1);
    ASSERT_TRUE(codelists::runCascade(first).failed.isEmpty());
    codelists::RenameJournal journal{QStringLiteral("NALOGI"), QStringLiteral("100"), QStringLiteral("101"), {}};
    for (int i = 0; i < reached.size(); ++i)
        journal.databases << codelists::RenameJournal::Database{reached[i].name, reached[i].connStr, reached[i].db,
                                                                reached[i].variant, i < first.size()};
    const QString file = codelists::renameJournalFile(QStringLiteral("NALOGI"));
    ASSERT_FALSE(file.isEmpty());
    codelists::writeRenameJournal(file, journal);
    const QStringList split = held("101");
    ASSERT_GT(split.count("1"), 0) << split.join(",").toStdString();
    ASSERT_GT(split.count("0"), 0) << split.join(",").toStdString();
    ASSERT_EQ(firm.column("TOLSIF.MDB", "SELECT nalog FROM NALOGI ORDER BY nalog"), QStringList({"101", "200"}));

    // A reader of the last firm's ledger, a file of the later batch.
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(firm.file(ledger(kFirms).toLatin1().constData())).constData(), &reader),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM PROMET;", nullptr, nullptr, nullptr), SQLITE_OK);
    core::connections().cnTol->setCommandTimeout(1);
    {
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        EXPECT_FALSE(codelists::finishUnfinishedRenames(QStringLiteral("Preimenovanje")));
        ASSERT_EQ(prompts.texts().size(), 1);
        const QString told = prompts.texts()[0];
        EXPECT_TRUE(told.contains(QStringLiteral("Ta poskus ni spremenil ničesar: šifro 101 imajo še naprej šifranti")))
            << told.toStdString();
        EXPECT_TRUE(told.section(QStringLiteral("šifro 100 pa "), 1).contains(ledger(kFirms))) << told.toStdString();
    }
    sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_EQ(held("101"), split);
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT nalog FROM NALOGI ORDER BY nalog"), QStringList({"101", "200"}));
    const auto kept = codelists::readRenameJournal(file);
    ASSERT_TRUE(kept.has_value());
    for (int i = 0; i < kept->databases.size(); ++i)
        EXPECT_EQ(kept->databases[i].committed, i < first.size()) << kept->databases[i].name.toStdString();

    // The next opening, with nobody reading, finishes it.
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    EXPECT_TRUE(codelists::finishUnfinishedRenames(QStringLiteral("Preimenovanje")));
    EXPECT_EQ(held("101"), QStringList(kFirms + 1, "1"));
    EXPECT_EQ(held("100"), QStringList(kFirms + 1, "0"));
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace
