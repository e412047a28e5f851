// A period table the user asked to replace ("Posodobi", "Želiš prekriti stare podatke?" Da) that
// cannot be dropped (a read-only or a full disk): the refusal is told with the database's reason,
// nothing changes, and the old table is not shown as the statement just built.
#include "obolfixture.h"

#include "obol/rukobol.h"
#include "platform/grid/maskeddatebox.h"
#include "support/smalldisk.h"

#include <QFile>

using namespace oboltest;

namespace {

const QString kTable = QStringLiteral("Obol_01012024_31032024");

QStringList rowsOf(const QString &file, const QString &table)
{
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, QStringLiteral("SELECT ZNESEK, STRM FROM %1").arg(table).toUtf8().constData(), -1, &st,
                               nullptr)
            == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) + QLatin1Char(' ')
                           + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

} // namespace

TEST(ReplacedPeriodTable, ATableThatCannotBeDroppedIsToldAndNothingChanges)
{
    const struct {
        const char *name;
        bool readOnly;
        const char *reason;
    } cases[] = {{"read-only disk", true, "samo za branje"}, {"full disk", false, "ni dovolj prostora"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::SmallDisk disk(4096);
        if (!disk.mounted())
            GTEST_SKIP() << "a small disk of its own needs a test run as root";
        vb::setClockForTesting(QDateTime(QDate(2024, 4, 15), QTime(10, 0)));
        testsupport::TempDir windir;
        testsupport::EnvGuard windirEnv("ZEV_WINDIR", windir.path());
        Firm f;
        f.sql("ZEV.MDB", "DELETE FROM obdobje");
        f.posting("2024-02-10", "7600", "1100", 0, 30);
        // The own database on the small disk, with the period's table built before.
        auto &cn = core::connections();
        core::closeQuietly(cn.cnZev);
        core::closeQuietly(cn.cnZevShape);
        const QString own = disk.file(QStringLiteral("ZEV.MDB"));
        ASSERT_TRUE(QFile::copy(f.file("ZEV.MDB"), own));
        auto &s = core::settings();
        s.zevConnStr = jet(own);
        s.zevShapeConnStr = shape(own);
        f.openConnections();
        cn.cnZev->Execute(QStringLiteral("CREATE TABLE ") + kTable
                          + QStringLiteral(" (ZNESEK CURRENCY, SPO VARCHAR(1), SKONTO VARCHAR(8), STRM VARCHAR(15), TIP VARCHAR(1))"));
        cn.cnZev->Execute(QStringLiteral("INSERT INTO ") + kTable + QStringLiteral(" (ZNESEK, SPO, SKONTO, STRM) VALUES (5,'P','101','1100')"));
        if (c.readOnly) {
            // A disk that cannot be written (for the superuser too): the database opens read-only.
            core::closeQuietly(cn.cnZev);
            core::closeQuietly(cn.cnZevShape);
            ASSERT_TRUE(disk.makeReadOnly());
            f.openConnections();
        } else {
            disk.fill();
        }

        ui::TestPrompter prompter;
        auto w = std::make_unique<obol::RukObol>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
        w->setSleep([](int) {});
        w->datumod->setMaskedText(QStringLiteral("01.01.2024"));
        w->datumdo->setMaskedText(QStringLiteral("31.03.2024"));

        prompter.answerYes();        // "Želiš prekriti stare podatke?"
        prompter.answer(ui::vbOK);   // the refusal
        w->Command1_Click();
        ASSERT_EQ(prompter.calls().size(), 2u) << prompter.texts().join('\n').toStdString();
        const auto &told = prompter.calls()[1];
        EXPECT_EQ(told.title, "Napaka");
        EXPECT_TRUE(told.text.contains(kTable + QStringLiteral(" ni mogoče nadomestiti"))) << told.text.toStdString();
        EXPECT_TRUE(told.text.contains(QString::fromUtf8(c.reason))) << told.text.toStdString();
        EXPECT_TRUE(told.text.contains(QStringLiteral("ostali nespremenjeni"))) << told.text.toStdString();
        EXPECT_FALSE(told.text.contains(QStringLiteral("Številka napake"))) << told.text.toStdString();
        // The old table is neither shown as the new statement nor changed.
        EXPECT_EQ(w->fillCount(), 0);
        EXPECT_EQ(rowsOf(own, kTable), QStringList{"5 1100"});
        w.reset();
        core::closeQuietly(cn.cnZev);
        core::closeQuietly(cn.cnZevShape);
        vb::setClockForTesting(QDateTime());
    }
}
