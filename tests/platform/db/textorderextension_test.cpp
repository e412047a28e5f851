// The text order of the database files given to other SQLite programs: the sqlite3 shell loads it
// with ".load" and Python with load_extension, and then reads an index of a text column and
// compares texts as the program does (the Slovenian alphabet, case ignored), where plain SQLite
// refuses the file's order ("no such collation sequence").
#include "fixture.h"

#include "support/testsupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

QString textOrderModule()
{
    return testsupport::buildDir() + QStringLiteral("/bin/libzevtextorder");
}

// Runs `program` with `args` and `input`; its output, or the error output when it failed.
QString runTool(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return QStringLiteral("not started");
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return p.exitCode() == 0 && err.isEmpty() ? out : out + QStringLiteral(" / ") + err;
}

const char *kSlovenianNames = "CREATE TABLE t (s VARCHAR(20) COLLATE SLNOCASE); CREATE INDEX ts ON t (s);"
                     "INSERT INTO t VALUES ('čebela'); INSERT INTO t VALUES ('Cesta'); INSERT INTO t VALUES ('dom');"
                     "INSERT INTO t VALUES ('Šola'); INSERT INTO t VALUES ('sova'); INSERT INTO t VALUES ('žaga');"
                     "INSERT INTO t VALUES ('zima');";

} // namespace

TEST(TextOrderExtension, TheSqliteShellAndPythonLoadItAndReadTheFilesOrder)
{
#ifdef ZEV_ADDRESS_SANITIZER
    // Built with the sanitizers, the module needs their runtime, which the system's sqlite3 and
    // Python do not load: the normal build's run of this test is the one that counts.
    GTEST_SKIP() << "the sanitized module loads only into a process with the sanitizers' runtime";
#endif
    ASSERT_TRUE(QFileInfo::exists(textOrderModule() + QStringLiteral(".so"))) << "built beside the program";
    dbtest::Fixture f;
    const QString file = f.create("ZEV.MDB", kSlovenianNames);
    const QString expected = QStringLiteral("Cesta,čebela,dom,sova,Šola,zima,žaga|1");
    const QByteArray query = "SELECT group_concat(s) FROM (SELECT s FROM t ORDER BY s);"
                             "SELECT 'ŠOLA' = 'šola' COLLATE SLNOCASE;";
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (!shell.isEmpty()) {
        EXPECT_TRUE(runTool(shell, {file}, query).contains(QStringLiteral("no such collation sequence")));
        EXPECT_EQ(runTool(shell, {file}, ".load " + textOrderModule().toUtf8() + "\n" + query).replace(QLatin1Char('\n'), QLatin1Char('|')),
                  expected);
    }
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    const QString script = QStringLiteral(
                               "import sqlite3, sys\n"
                               "c = sqlite3.connect(sys.argv[1])\n"
                               "if not hasattr(c, 'enable_load_extension'):\n"
                               "    print('no extensions'); sys.exit(0)\n"
                               "c.enable_load_extension(True)\n"
                               "c.load_extension(sys.argv[2])\n"
                               "a = c.execute('SELECT group_concat(s) FROM (SELECT s FROM t ORDER BY s)').fetchone()[0]\n"
                               "b = c.execute(\"SELECT 'ŠOLA' = 'šola' COLLATE SLNOCASE\").fetchone()[0]\n"
                               "print(a + '|' + str(b))\n");
    const QString fromPython = runTool(python, {QStringLiteral("-c"), script, file, textOrderModule()});
    if (fromPython != QLatin1String("no extensions"))
        EXPECT_EQ(fromPython, expected);
}
