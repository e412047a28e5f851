// The plan import's memory: the import of a workbook of 762,000 amounts runs in a child of its
// own (this program again, on its one disabled test), which writes its peak resident size from
// /proc when it is done. The import writes as it reads, so that size stays within a bound that
// does not grow with the workbook (README: "Uvoz plana").
#include "bigworkbook.h"
#include "oboledit/planimport.h"
#include "platform/db/connection.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

constexpr const char *kChildFolder = "ZEV_PLAN_IMPORT_CHILD";

// The bound the import keeps, with the program's own libraries loaded (a whole sheet of the
// format took 40 MB).
constexpr qint64 kBoundBytes = qint64(100) << 20;

// Under the address sanitizer its shadow and its quarantine of freed blocks count in the
// resident size too: there the rows of smaller workbooks are checked, not the bound.
#if defined(ZEV_ADDRESS_SANITIZER)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The peak resident size of this process, from /proc (VmHWM), in bytes.
qint64 peakResident()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB")).match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : -1;
}

void makeOwnDatabase(const QString &path)
{
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    const char *sql = "CREATE TABLE plan (Strm VARCHAR(15), vsp VARCHAR(15), znesek CURRENCY, opis VARCHAR(50), PO VARCHAR(1));"
                      "CREATE INDEX plan__Strm ON plan (vsp, Strm);"
                      "INSERT INTO plan VALUES ('1100', '4100', 5, 'stari', 'O');";
    char *msg = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(h);
}

} // namespace

// The child: imports PLAN.XLS of the folder it is given into ZEV.MDB there, then tells the rows
// written and its peak resident size.
TEST(PlanImportMemory, DISABLED_TheImportInAChildOfItsOwn)
{
    const QString folder = qEnvironmentVariable(kChildFolder);
    ASSERT_FALSE(folder.isEmpty());
    auto cn = db::Connection::create();
    cn->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + folder + QStringLiteral("/ZEV.MDB"));
    const oboledit::PlanImport done = oboledit::importPlanWorkbook(folder + QStringLiteral("/PLAN.XLS"), cn, false);
    cn->Close();
    ASSERT_TRUE(done.ok) << done.error.toStdString();
    std::printf("ROWS %lld\nPEAK %lld\n", done.rows, peakResident());
    std::fflush(stdout);
}

// A sheet of 3,000 rows by 254 cost centres (762,000 amounts; the program held some 300 bytes
// for each before it wrote as it read), and one of 2,000 rows whose cells come out of the order of
// rows (held whole, just below the bound of what is held): the whole plan is written, within the
// bound. The rows of the first may be set with ZEV_PLAN_MEMORY_ROWS (65535 for a whole sheet of
// the format).
TEST(PlanImportMemory, ThreeQuartersOfAMillionAmountsAreImportedWithinTheBound)
{
    const int rows = qEnvironmentVariableIsSet("ZEV_PLAN_MEMORY_ROWS") ? qEnvironmentVariableIntValue("ZEV_PLAN_MEMORY_ROWS")
                                                                      : kSanitized ? 300 : 3000;
    const struct {
        int rows;
        bool reversed;
    } cases[] = {{rows, false}, {kSanitized ? 200 : 2000, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reversed ? "out of the order of rows" : "in the order of rows");
        testsupport::TempDir dir;
        dir.write(QStringLiteral("PLAN.XLS"), bigworkbook::workbook({{c.rows}}, c.reversed));
        makeOwnDatabase(dir.file(QStringLiteral("ZEV.MDB")));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildFolder), dir.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=PlanImportMemory.DISABLED_TheImportInAChildOfItsOwn")});
        ASSERT_TRUE(child.waitForFinished(-1));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
        const QRegularExpressionMatch written = QRegularExpression(QStringLiteral("ROWS (\\d+)")).match(out);
        const QRegularExpressionMatch peak = QRegularExpression(QStringLiteral("PEAK (\\d+)")).match(out);
        ASSERT_TRUE(written.hasMatch() && peak.hasMatch()) << out.toStdString();
        EXPECT_EQ(written.captured(1).toLongLong(), qint64(c.rows) * 254);
        std::printf("peak resident size of the import: %lld MB\n", peak.captured(1).toLongLong() >> 20);
        if (!kSanitized) {
            EXPECT_LT(peak.captured(1).toLongLong(), kBoundBytes);
        }

        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file(QStringLiteral("ZEV.MDB")).toUtf8().constData(), &h), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT COUNT(*), SUM(znesek) FROM plan", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int64(st, 0), qint64(c.rows) * 254);
        long long sum = 0;
        for (int r = 1; r <= c.rows; ++r)
            for (int k = 0; k < 254; ++k)
                sum += bigworkbook::amountOf(0, r, k);
        EXPECT_EQ(sqlite3_column_int64(st, 1), sum);
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
}
