// A user of level 01 with a condition on cost centres opens KUMULATIVNI OBOL from the main window's
// menu after the director built March (whole, or its first half; the director's window left on
// other days): the window opens on the days built last and shows them as stored, building nothing,
// saying nothing and asking nothing of the database's write rule.
#include "allocation/register.h"
#include "obol/builtmonth.h"
#include "obol/obolfixture.h"

#include "core/accountgroups.h"
#include "core/globals.h"
#include "core/userlevel.h"
#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"
#include "shell/akazalo.h"
#include "support/demofirm.h"
#include "support/testprompter.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

QStringList ownRows(const QString &file, const char *sql)
{
    QStringList out;
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList c;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                c << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
            out << c.join(QLatin1Char('|'));
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

} // namespace

TEST(LimitedUserOpening, TheDirectorsMarchOpensFromTheMenuWithoutABuild)
{
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant == 0 ? "as built" : variant == 1 ? "saved fields of a part of March" : "a part of March built");
        testsupport::TempDir own, windir, gk;
        testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
        QFile::copy(QDir(testsupport::sharedDemoFirm()).filePath("ZEV.MDB"), own.file("ZEV.MDB"));
        ui::TestPrompter prompter;
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
        ui::PrompterGuard guard{prompter};
        testsupport::openDemoFirm(testsupport::sharedDemoFirm(), own.file("ZEV.MDB"));
        obol::registerWindows();
        allocation::registerWindows();
        core::user().userName = QStringLiteral("DIREKTOR");
        {
            obol::ZevObol w;
            oboltest::buildMonth(w, "01.03.2025", variant == 2 ? "15.03.2025" : "31.03.2025");
            ASSERT_TRUE(w.state().obolOdprt);
            if (variant == 1) {
                w.datumod->setMaskedText(QStringLiteral("01.03.2025"));
                w.datumdo->setMaskedText(QStringLiteral("15.03.2025"));
            }
            w.close();
        }
        const QString file = own.file("ZEV.MDB");
        const QStringList before = ownRows(file, "SELECT * FROM OBOL_KUMULATIVNI ORDER BY 1,2,3,4,5,6");
        const QStringList recordBefore = ownRows(file, "SELECT * FROM OBOL_MESECI");
        // The limited user as the login leaves them.
        core::user().userName = QStringLiteral("SKUPINA");
        core::user().userLevel = QStringLiteral("01");
        core::user().costCondition = QStringLiteral("nalog like '11%' or nalog = '42001'");
        core::setWriteRuleTables({{QStringLiteral("OBOL_KUMULATIVNI"), {QStringLiteral("STRM")}},
                                  {QStringLiteral("Obol_*"), {QStringLiteral("STRM")}}});
        core::applySessionWriteRule();
        prompter.clear();
        {
            shell::AKazalo main;
            main.show();
            QAction *entry = main.action(QStringLiteral("mnukumobol"));
            ASSERT_NE(entry, nullptr);
            entry->trigger();
            QCoreApplication::processEvents();
            int shown = 0;
            for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *z = dynamic_cast<obol::ZevObol *>(t); z && z->isVisible()) {
                    ++shown;
                    // On the days the director built, shown as stored.
                    EXPECT_EQ(z->datumod->Text() + QLatin1Char('-') + z->datumdo->Text(),
                              variant == 2 ? QStringLiteral("01.03.2025-15.03.2025") : QStringLiteral("01.03.2025-31.03.2025"));
                    EXPECT_TRUE(z->state().obolOdprt);
                    z->close();
                }
            EXPECT_EQ(shown, 1);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(prompter.texts(), QStringList()) << "nothing asked or told on opening";
        EXPECT_EQ(ownRows(file, "SELECT * FROM OBOL_KUMULATIVNI ORDER BY 1,2,3,4,5,6"), before);
        EXPECT_EQ(ownRows(file, "SELECT * FROM OBOL_MESECI"), recordBefore);
        core::user().costCondition.clear();
        core::applySessionWriteRule();
        core::setWriteRuleTables({});
        testsupport::closeDemoFirm();
    }
}
