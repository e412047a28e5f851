// Another program writing the firm's files (the sqlite3 shell, without the program's text order):
// after each of its writes the program's look-ups, ranges, LIKE prefixes and sorts find exactly
// the rows a scan of the table finds, or the other program's write was refused and the file is
// as it was. The files are the program's own (made through its DDL) and ones written before the
// text order had a name of its own.
#include "fixture.h"
#include "support/otherprogram.h"

#include "platform/vb/strings.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Row = std::pair<QString, QString>; // SIFRA, NAZIV

const std::vector<Row> kRows = {
    {"100", "Čebelarstvo Novak"}, {"1200", "čebelnjak"}, {"120:", "Cvetličarna"}, {"12000", "cvet"},
    {"Abc", "Šola"},              {"abd", "sova"},       {"Cvet", "Žaba"},        {"Čebula", "zebra"},
    {"čaj", "Ajda"},              {"Dren", "a-b"},       {"Šola", "A.B"},         {"sova", "a b"},
    {"Žaba", "100"},              {"zebra", "12"},       {"a-b", "Dren"},         {"a b", "ŽABA"},
    {"A.B", "šola"},              {"Zz", "č"},
};

// The texts looked up, besides every stored one.
const QStringList kProbes = {"c", "C", "č", "Č", "ČAJ", "ČEBULA", "šola", "ŠOLA", "ž", "Ž", "s", "Š", "z",
                             "1",  "12", "120", "1200", "120:", "a", "A", "a-", "a ", "ab", "zz", "Ze"};

const std::vector<std::pair<QString, QString>> kRanges = {
    {"c", "d"}, {"č", "d"}, {"12", "13"}, {"120", "1201"}, {"s", "t"}, {"š", "t"}, {"z", "ž"}, {"a", "b"}, {"0", "9"}};

QString quoted(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// The table as its rows are stored, read past every index.
std::vector<Row> scan(const QString &file)
{
    std::vector<Row> out;
    sqlite3 *h = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(h, "SELECT SIFRA, NAZIV FROM P NOT INDEXED", -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(h);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))),
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))));
    sqlite3_finalize(st);
    sqlite3_close(h);
    std::sort(out.begin(), out.end());
    return out;
}

QStringList column(const std::shared_ptr<db::Connection> &cn, const QString &sql, const char *field)
{
    QStringList out;
    auto rs = dbtest::openQuery(cn, sql);
    while (!rs->EOF()) {
        out << rs->Fields(QString::fromLatin1(field)).Value().toString();
        rs->MoveNext();
    }
    return out;
}

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// A declaration of SQLite's own NOCASE, the name also quoted.
const QRegularExpression &sqlitesNocase()
{
    static const QRegularExpression re(QStringLiteral(R"(\bCOLLATE\s+["'`\[]?NOCASE\b)"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool startsWith(const QString &text, const QString &prefix)
{
    return vb::textCompare(text.left(prefix.size()), prefix) == 0;
}

// The program's answers against the scan's, for both indexed columns.
void expectReadsMatchScan(const std::shared_ptr<db::Connection> &cn, const std::vector<Row> &rows, const char *what)
{
    SCOPED_TRACE(what);
    QStringList probes = kProbes;
    for (const Row &r : rows)
        probes << r.first << r.second;
    for (const char *field : {"SIFRA", "NAZIV"}) {
        auto value = [&](const Row &r) { return QLatin1String(field) == QLatin1String("SIFRA") ? r.first : r.second; };
        for (const QString &p : probes) {
            QStringList equal, prefixed;
            for (const Row &r : rows) {
                if (vb::textCompare(value(r), p) == 0)
                    equal << value(r);
                if (startsWith(value(r), p))
                    prefixed << value(r);
            }
            const QString where = QStringLiteral("SELECT %1 FROM P WHERE %1 ").arg(QLatin1String(field));
            EXPECT_EQ(sorted(column(cn, where + "= " + quoted(p), field)), sorted(equal)) << field << " = " << p.toStdString();
            if (!p.contains(QRegularExpression(QStringLiteral("[*?#\\[]")))) {
                EXPECT_EQ(sorted(column(cn, where + "LIKE " + quoted(p + "*"), field)), sorted(prefixed))
                    << field << " LIKE " << p.toStdString() << "*";
            }
        }
        for (const auto &[from, to] : kRanges) {
            QStringList inside;
            for (const Row &r : rows)
                if (vb::textCompare(value(r), from) >= 0 && vb::textCompare(value(r), to) < 0)
                    inside << value(r);
            EXPECT_EQ(sorted(column(cn,
                                    QStringLiteral("SELECT %1 FROM P WHERE %1 >= %2 AND %1 < %3")
                                        .arg(QLatin1String(field), quoted(from), quoted(to)),
                                    field)),
                      sorted(inside))
                << field << " in [" << from.toStdString() << ", " << to.toStdString() << ")";
        }
        QStringList order;
        for (const Row &r : rows)
            order << value(r);
        std::stable_sort(order.begin(), order.end(), [](const QString &a, const QString &b) { return vb::textCompare(a, b) < 0; });
        QStringList got = column(cn, QStringLiteral("SELECT %1 FROM P ORDER BY %1").arg(QLatin1String(field)), field);
        // Texts the order counts as equal may come in either order.
        ASSERT_EQ(got.size(), order.size()) << field;
        for (int i = 0; i < got.size(); ++i)
            EXPECT_EQ(vb::textCompare(got[i], order[i]), 0) << field << " ORDER BY, place " << i << ": "
                                                            << got[i].toStdString() << " / " << order[i].toStdString();
    }
}

struct OtherWrite {
    const char *name;
    const char *sql;
};

// Statements of another program, by the rows' places (rowid), so that only its index updates meet the order.
const OtherWrite kWrites[] = {
    {"insert", "INSERT INTO P (SIFRA, NAZIV) VALUES ('čokolada', 'Čokolada'), ('Č1', 'č1'), ('ŠKOLJKA', 'žele'),"
               " ('12:', '1200'), ('ab', 'ABC');"},
    {"update of a key", "UPDATE P SET SIFRA = 'Čaša', NAZIV = 'čaša' WHERE rowid = 1;"
                        " UPDATE P SET SIFRA = 'ž9' WHERE rowid = 4;"},
    {"update of a name", "UPDATE P SET NAZIV = 'Žele' WHERE rowid = 3;"},
    {"delete", "DELETE FROM P WHERE rowid IN (2, 5, 9, 11);"},
    {"vacuum", "VACUUM;"},
    {"reindex", "REINDEX;"},
    {"insert after delete", "DELETE FROM P WHERE rowid = 7; INSERT INTO P (SIFRA, NAZIV) VALUES ('CVET', 'šŠ');"},
};

// Runs SQL in the sqlite3 shell: another program, without anything of this one.
struct ShellRun {
    bool ok = false;
    QString error;
};

ShellRun runShell(const QString &file, const char *sql)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    EXPECT_FALSE(shell.isEmpty()) << "the sqlite3 shell is not installed (scripts/install-deps installs it)";
    QProcess p;
    p.start(shell, {QStringLiteral("-bail"), file, QString::fromUtf8(sql)});
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
            QString::fromUtf8(p.readAllStandardError())};
}

// A file of an earlier version: NOCASE columns, indexes in the program's order.
QString makeEarlierFile(const QString &file)
{
    sqlite3 *h = nullptr;
    EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &h), SQLITE_OK);
    db::registerFormerTextOrder(h);
    QByteArray sql = "CREATE TABLE P (SIFRA VARCHAR(10) COLLATE NOCASE PRIMARY KEY, NAZIV VARCHAR(40) COLLATE NOCASE);"
                     "CREATE INDEX NAZIV ON P (NAZIV);";
    for (const Row &r : kRows)
        sql += ("INSERT INTO P VALUES (" + quoted(r.first) + ", " + quoted(r.second) + ");").toUtf8();
    EXPECT_EQ(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
    return file;
}

QString schemaText(const QString &file)
{
    return dbtest::queryText(file, QStringLiteral("SELECT group_concat(sql, ' | ') FROM sqlite_master"));
}

enum class Made { ByProgram, BeforeOwnName, ByProgramHeldOpen };

class OtherClientWrites : public ::testing::TestWithParam<std::tuple<Made, int>> {
protected:
    QString makeFile()
    {
        const QString file = fx.path("P.MDB");
        if (std::get<0>(GetParam()) == Made::BeforeOwnName)
            return makeEarlierFile(file);
        dbtest::makeDatabase(file, QString());
        auto cn = dbtest::openJet(file);
        cn->Execute(QStringLiteral("CREATE TABLE P (SIFRA VARCHAR(10) CONSTRAINT PK PRIMARY KEY, NAZIV VARCHAR(40))"));
        cn->Execute(QStringLiteral("CREATE INDEX NAZIV ON P (NAZIV)"));
        for (const Row &r : kRows)
            cn->Execute("INSERT INTO P (SIFRA, NAZIV) VALUES (" + quoted(r.first) + ", " + quoted(r.second) + ")");
        cn->Close();
        return file;
    }

    dbtest::Fixture fx;
};

TEST_P(OtherClientWrites, TheProgramReadsWhatAScanFindsOrTheWriteIsRefused)
{
    const auto [made, index] = GetParam();
    const OtherWrite &w = kWrites[index];
    const QString file = makeFile();
    std::shared_ptr<db::Connection> held;
    if (made == Made::ByProgramHeldOpen) {
        held = dbtest::openJet(file);
        expectReadsMatchScan(held, scan(file), "before");
    }
    const std::vector<Row> before = scan(file);
    const ShellRun run = runShell(file, w.sql);
    const std::vector<Row> after = scan(file);
    if (made != Made::BeforeOwnName) {
        // Refused loudly, by SQLite itself, and nothing of it stored.
        EXPECT_FALSE(run.ok) << w.name << ": the other program's write was taken";
        EXPECT_TRUE(run.error.contains(QLatin1String("no such collation sequence"))) << run.error.toStdString();
        EXPECT_EQ(after, before);
    }
    // A file of an earlier version is open to it until the program first uses it: what it wrote
    // there (or left half done, refused) is read right from the first use on.
    auto cn = held ? held : dbtest::openJet(file);
    expectReadsMatchScan(cn, after, w.name);
    // Once the program has used the file, no other program's write reaches its indexes.
    const ShellRun again = runShell(file, "INSERT INTO P (SIFRA, NAZIV) VALUES ('Čz', 'čz');");
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.error.contains(QLatin1String("no such collation sequence"))) << again.error.toStdString();
    expectReadsMatchScan(cn, scan(file), "after a second write");
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Made, int>> &info)
{
    static const char *made[] = {"ByProgram", "BeforeOwnName", "ByProgramHeldOpen"};
    QString name = QString::fromLatin1(kWrites[std::get<1>(info.param)].name);
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return std::string(made[int(std::get<0>(info.param))]) + "_" + name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Writes, OtherClientWrites,
                         ::testing::Combine(::testing::Values(Made::ByProgram, Made::BeforeOwnName, Made::ByProgramHeldOpen),
                                            ::testing::Range(0, int(std::size(kWrites)))),
                         caseName);

// A file of an earlier version is converted on its first use: its texts name the program's order,
// its other entries (views, data) stay as they were, and it stays a sound database.
TEST(TextOrderConversion, AnEarlierFileIsConvertedOnFirstUseAttachedAsWell)
{
    dbtest::Fixture fx;
    for (const char *name : {"A.MDB", "B.MDB"}) {
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(fx.path(name).toUtf8().constData(), &h), SQLITE_OK);
        db::registerFormerTextOrder(h);
        ASSERT_EQ(sqlite3_exec(h,
                               "CREATE TABLE T (K VARCHAR(8) collate nocase PRIMARY KEY, N LONGTEXT COLLATE \"NOCASE\");"
                               "CREATE INDEX TN ON T (N COLLATE NOCASE);"
                               "CREATE VIEW V AS SELECT K FROM T WHERE N = 'č' COLLATE NOCASE;"
                               "INSERT INTO T VALUES ('čaj', 'Č'), ('cvet', 'c'), ('dren', 'č');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    auto cn = dbtest::openJet(fx.path("A.MDB"));
    cn->Execute(QStringLiteral("SELECT count(*) FROM T"));
    cn->AttachDatabase(QStringLiteral("b"), fx.path("B.MDB"));
    for (const char *name : {"A.MDB", "B.MDB"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(schemaText(fx.path(name)).contains(sqlitesNocase()));
        EXPECT_EQ(dbtest::queryText(fx.path(name), "SELECT group_concat(sql, ' | ') FROM sqlite_master WHERE name = 'T'"),
                  "CREATE TABLE T (K VARCHAR(8) collate SLNOCASE PRIMARY KEY, N LONGTEXT COLLATE \"SLNOCASE\")");
        EXPECT_EQ(dbtest::queryText(fx.path(name), "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(dbtest::queryText(fx.path(name), "SELECT group_concat(K, ',') FROM (SELECT K FROM V ORDER BY K)"), "čaj,dren");
    }
    EXPECT_EQ(column(cn, QStringLiteral("SELECT K FROM b.T WHERE N = 'Č' ORDER BY K"), "K"), QStringList({"čaj", "dren"}));
}

// A file of an earlier version that another user's write holds when the program first uses it is
// read in the order it was written; the next opening after the write converts it.
TEST(TextOrderConversion, AnEarlierFileHeldByAnotherWriterIsReadAsWrittenAndConvertedLater)
{
    dbtest::Fixture fx;
    const QString file = makeEarlierFile(fx.path("P.MDB"));
    {
        testsupport::OtherWriter other(file);
        ASSERT_TRUE(other.holding());
        auto cn = dbtest::openJet(file);
        expectReadsMatchScan(cn, scan(file), "held");
        EXPECT_TRUE(schemaText(file).contains(sqlitesNocase()));
        cn->Close();
    }
    auto cn = dbtest::openJet(file);
    expectReadsMatchScan(cn, scan(file), "converted");
    EXPECT_FALSE(schemaText(file).contains(sqlitesNocase())) << schemaText(file).toStdString();
    EXPECT_TRUE(schemaText(file).contains(QLatin1String("SIFRA VARCHAR(10) COLLATE SLNOCASE PRIMARY KEY")));
}

// Nothing the program writes (its code, its schemas, the demo writer, the benches' files) declares
// SQLite's own NOCASE: every place found by reading the files, not from a list.
TEST(TextOrderConversion, NoSourceDeclaresSqlitesOwnNocase)
{
    int files = 0;
    for (const char *folder : {"src", "demo", "data", "bench", "tools"}) {
        QDirIterator it(testsupport::sourceDir() + QLatin1Char('/') + QLatin1String(folder), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("sqliteext_textorder.cpp")))
                continue; // the conversion of earlier files names what it converts
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            ++files;
            const QString text = QString::fromUtf8(f.readAll());
            EXPECT_FALSE(text.contains(sqlitesNocase())) << path.toStdString();
        }
    }
    EXPECT_GT(files, 100);
}

} // namespace
