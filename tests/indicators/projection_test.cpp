// The projection of each limited user of the demo (and of one whose condition on the description
// admits the group 42 but not its member 42001): a copy of the firm without every posting that
// is not of their cost centres. After the director has evaluated and stored the company's
// indicators, the user's indicators window on the real firm, with "Obračunaj vedno" in both
// states, shows what the director's shows on the copy.
#include "indicators/rukkazalniki.h"

#include "demofirm.h"

#include "core/globals.h"
#include "core/tols.h"
#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"
#include "shell/windowregistry.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

void execOn(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

QStringList codesOf(const QString &tolsif, const QString &condition)
{
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open(tolsif.toUtf8().constData(), &db) != SQLITE_OK)
        return out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT nalog FROM NALOGI WHERE " + condition).toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// A copy of the demo firm's databases in `folder`, opened as the program's connections.
void openCopy(const QString &folder)
{
    for (const char *f : {"GK.MDB", "GKARH.MDB", "TOLSIF.MDB", "ZEV.MDB", "PARTNER.MDB"}) {
        const QString to = QDir(folder).filePath(QString::fromLatin1(f));
        if (!QFile::exists(to)) {
            ASSERT_TRUE(QFile::copy(QDir(indtest::demoFolder()).filePath(QString::fromLatin1(f)), to));
            QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    db::registerDataShaping();
    core::resetGlobals();
    core::settings().workingYear = 2025;
    core::settings().eurSit = true;
    auto &c = core::connections();
    c.cnGKShape = testsupport::openDemoFile(folder, "GK.MDB", true);
    c.cnGK = testsupport::openDemoFile(folder, "GK.MDB", false);
    c.cnGKArh = testsupport::openDemoFile(folder, "GKARH.MDB", true);
    c.cnTol = testsupport::openDemoFile(folder, "TOLSIF.MDB", false);
    c.cnZev = testsupport::openDemoFile(folder, "ZEV.MDB", false);
}

// The indicators the window shows: AOP -> opening value / in the period / comparison; with
// `definitions`, after the definitions have been opened and closed.
QMap<QString, QString> shownIndicators(bool recompute, bool definitions = false)
{
    QMap<QString, QString> out;
    indicators::RUKKazalniki w;
    w.show();
    w.Check1->setChecked(recompute);
    EXPECT_TRUE(w.posodobi_kazalnike());
    if (definitions) {
        w.Definicija();
        QPointer<QWidget> editor = shell::WindowRegistry::instance().openWindow(QStringLiteral("sifKAZALNIK"));
        EXPECT_TRUE(editor);
        delete editor;
        // The window's own evaluation, if it makes one, ends before the rows are read.
        QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.busy(); }));
    }
    for (w.rs->MoveFirst(); !w.rs->EOF(); w.rs->MoveNext())
        out[core::NzString(w.rs->Fields("AOP"))] = core::NzString(w.rs->Fields("NADAN")) + " / "
                                                   + core::NzString(w.rs->Fields("KUMULATIVNO")) + " / "
                                                   + core::NzString(w.rs->Fields("PRIMERJAVA"));
    return out;
}

} // namespace

TEST(IndicatorsProjection, ALimitedUsersIndicatorsEqualTheDirectorsOnTheirProjection)
{
    vb::setClockForTesting(QDateTime(QDate(2025, 4, 1), QTime(10, 0))); // March, against February
    ui::TestPrompter prompts;
    QStringList told;
    prompts.setProblemHandler([&](const ui::ScriptedPrompter::Call &c) { told << c.text; });
    indicators::registerWindows();
    const struct {
        const char *condition;
    } users[] = {{"nalog like '1%'"}, {"nalog like '4%'"}, {"opis like '%PRODAJ%'"},
                 {"nalog like '11%' or nalog = '42001'"}, {"not nalog like '1%'"}, {"nalog like '_1001'"}};
    testsupport::TempDir real;
    openCopy(real.path());
    const QMap<QString, QString> company = shownIndicators(true); // stored by the director first
    ASSERT_GE(company.size(), 10);
    for (const auto &u : users) {
        SCOPED_TRACE(u.condition);
        const QString condition = QString::fromLatin1(u.condition);
        openCopy(real.path());
        core::user().costCondition = condition;
        core::settings().dnFilter = QStringLiteral("nalog like '9%'"); // the firm's filter restricts nobody
        std::vector<QMap<QString, QString>> mine;
        for (const bool recompute : {false, true})
            mine.push_back(shownIndicators(recompute));
        mine.push_back(shownIndicators(true, true));
        core::user().costCondition.clear();

        testsupport::TempDir projection;
        openCopy(projection.path());
        core::resetGlobals();
        QStringList quoted;
        for (const QString &c : codesOf(QDir(projection.path()).filePath("TOLSIF.MDB"), condition))
            quoted << "'" + c + "'";
        ASSERT_FALSE(quoted.isEmpty());
        for (const char *f : {"GK.MDB", "GKARH.MDB"})
            execOn(QDir(projection.path()).filePath(QString::fromLatin1(f)),
                   "DELETE FROM PROMET WHERE strm IS NULL OR strm NOT IN (" + quoted.join(',') + ")");
        openCopy(projection.path());
        const QMap<QString, QString> director = shownIndicators(true);
        EXPECT_NE(director, company);
        // Indicators that sum postings of no cost centre (receivables, payables, bank) are left
        // empty for the user and said so in words; every other one equals the director's on the copy.
        QStringList refused;
        for (auto it = mine.back().begin(); it != mine.back().end(); ++it)
            if (it.value() == " /  / ")
                refused << it.key().trimmed();
        EXPECT_TRUE(refused.contains("080")) << refused.join(',').toStdString(); // the bank
        ASSERT_FALSE(told.isEmpty());
        EXPECT_TRUE(told.last().contains(refused.join(", "))) << told.last().toStdString();
        told.clear();
        for (auto m : mine) {
            for (const QString &aop : refused) {
                EXPECT_EQ(m.value(aop), " /  / ") << aop.toStdString();
                m.remove(aop);
            }
            QMap<QString, QString> d = director;
            for (const QString &aop : refused)
                d.remove(aop);
            EXPECT_EQ(m, d);
        }
        std::printf("%s: refused %s\n", u.condition, refused.join(',').toUtf8().constData());
        for (auto it = director.begin(); it != director.end(); ++it)
            std::printf("%s, indicator %s: %s\n", u.condition, it.key().toUtf8().constData(), it.value().toUtf8().constData());
        core::resetGlobals();
    }
    vb::setClockForTesting(QDateTime());
}
