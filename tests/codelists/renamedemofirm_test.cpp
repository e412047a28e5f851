// A cost centre renamed on the demo firm as the start-up leaves it: afterwards not one cell of any
// database file in the firm's folder holds the old code. The files are taken from the folder
// (every SQLite file below it), the tables and columns from each file's schema: none of them
// from the program's own list of databases.
#include "codelists/renamecascade.h"
#include "codelists/sifnal.h"
#include "codelistsfixture.h"

#include "support/demofirm.h"
#include "support/sqlitescan.h"
#include "platform/grid/datagrid.h"
#include "platform/ini/inidocument.h"

#include <QFile>
#include <QMap>

#include <sqlite3.h>

namespace {

// Every cell holding `code` (blanks around it ignored) in every table of every SQLite file below
// `folder`: "FILE table.column" -> the number of rows.
QMap<QString, int> cellsHolding(const QString &folder, const QString &code)
{
    QMap<QString, int> out;
    for (const QString &path : testsupport::sqliteFilesBelow(folder)) {
        const testsupport::SqliteReader db(path);
        const QString file = QDir(folder).relativeFilePath(path);
        for (const QString &table : db.tables())
            for (const QString &column : db.columns(table)) {
                const int n = db.rows(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE typeof(\"%2\")='text' AND "
                                                     "trim(\"%2\")='%3'")
                                          .arg(table, column, code))
                                  .value(0)
                                  .toInt();
                if (n > 0)
                    out[file + QLatin1Char(' ') + table + QLatin1Char('.') + column] = n;
            }
    }
    return out;
}

int total(const QMap<QString, int> &cells)
{
    int n = 0;
    for (int v : cells)
        n += v;
    return n;
}

QStringList filesOf(const QMap<QString, int> &cells)
{
    QStringList out;
    for (const QString &k : cells.keys())
        if (!out.contains(k.section(QLatin1Char(' '), 0, 0)))
            out << k.section(QLatin1Char(' '), 0, 0);
    return out;
}

struct RenameOnTheDemoFirm : ::testing::Test {
    testsupport::TempDir dir;
    QString home;
    QString previousCurrent = QDir::currentPath();
    std::unique_ptr<testsupport::EnvGuard> homeGuard;
    std::unique_ptr<codelists::sifNAL> w;

    void SetUp() override
    {
        demo::Options o;
        o.folder = dir.path();
        o.postings = 1500;
        o.year = 2025;
        o.archive = true;
        o.created = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
        demo::generateInstallation(o);
        home = QDir(dir.path()).absolutePath();
    }
    void TearDown() override
    {
        if (w)
            w->Tabela->setDataChanged(false);
        w.reset();
        testsupport::stopDemoInstallation();
        QDir::setCurrent(previousCurrent);
    }
    // The small-inventory database the firm's POTREZ names, holding the code in its movements.
    void smallInventory(const QString &code)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(QDir(home).filePath("REZ.MDB")).constData(), &db), SQLITE_OK);
        const QString sql = QStringLiteral("CREATE TABLE promet (NALOG VARCHAR(15), SIFRA VARCHAR(20), PRIHODEK CURRENCY);"
                                           "INSERT INTO promet VALUES ('%1','DI1',10), ('%1','DI2',5), ('11001','DI3',7);"
                                           )
                                .arg(code);
        ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        QFile f(QDir(home).filePath("ZEV.ini"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ini::Document doc = ini::Document::parse(f.readAll());
        f.close();
        doc.setValue(QStringLiteral("FIRMA1"), QStringLiteral("POTREZ"),
                     QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\\REZ.MDB"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(doc.serialize());
    }
    // The firm loaded as the main window loads it.
    void load()
    {
        homeGuard = std::make_unique<testsupport::EnvGuard>("ZEV_HOME", home);
        testsupport::startDemoInstallation(home);
    }
};

TEST_F(RenameOnTheDemoFirm, NoDatabaseFileOfTheFolderKeepsTheOldCode)
{
    // The centre of the partners' contracts found most often in the firm's databases.
    QString oldCode;
    QMap<QString, int> before;
    oldCode = testsupport::SqliteReader(QDir(home).filePath("PARTNER.MDB"))
                  .rows("SELECT trim(Strm) FROM POGODBE WHERE trim(Strm)<>'' GROUP BY trim(Strm) ORDER BY count(*) DESC, 1")
                  .value(0);
    ASSERT_FALSE(oldCode.isEmpty());
    const QString newCode = QStringLiteral("49999");
    smallInventory(oldCode);
    before = cellsHolding(home, oldCode);
    ASSERT_TRUE(cellsHolding(home, newCode).isEmpty());
    // The code stands in the databases the rename used to leave: the contracts, the archive
    // year's ledger and own database, and the small inventory.
    const QStringList files = filesOf(before);
    for (const char *f : {"PARTNER.MDB", "GKARH.MDB", "ZEVARH.MDB", "REZ.MDB", "TOLSIF.MDB", "GK.MDB", "ZEV.MDB"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(f))) << f << " " << files.join(' ').toStdString();

    load();
    w.reset(new codelists::sifNAL);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QApplication::processEvents();
    ui::TestPrompter prompts;
    prompts.answerYes();
    w->rs->MoveFirst();
    w->rs->Find(QStringLiteral("nalog='%1'").arg(oldCode));
    ASSERT_FALSE(w->rs->EOF());
    w->Tabela->setCol(0);
    w->Tabela->Columns(0).setText(newCode);
    w->Tabela->setCol(1);
    EXPECT_EQ(w->Tabela->Col(), 1) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.texts(), QStringList{"Ali želite spremeniti stroškovno mesto/DN v vseh tabelah."});

    const auto left = cellsHolding(home, oldCode);
    EXPECT_TRUE(left.isEmpty()) << [&] {
        QStringList l;
        for (auto it = left.cbegin(); it != left.cend(); ++it)
            l << it.key() + QStringLiteral(": ") + QString::number(it.value());
        return l.join(QStringLiteral("\n")).toStdString();
    }();
    // Every cell that held the old code holds the new one, and no other cell took it.
    const auto after = cellsHolding(home, newCode);
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_EQ(total(after), total(before));
}

} // namespace
