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


#include <gtest/gtest.h>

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
        const QStringList before = oboltest::rowsOfFile(file, "SELECT * FROM OBOL_KUMULATIVNI ORDER BY 1,2,3,4,5,6");
        const QStringList recordBefore = oboltest::rowsOfFile(file, "SELECT * FROM OBOL_MESECI");
        // The limited user as the login leaves them.
        oboltest::logInLimitedUser();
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
        EXPECT_EQ(oboltest::rowsOfFile(file, "SELECT * FROM OBOL_KUMULATIVNI ORDER BY 1,2,3,4,5,6"), before);
        EXPECT_EQ(oboltest::rowsOfFile(file, "SELECT * FROM OBOL_MESECI"), recordBefore);
        oboltest::logOutLimitedUser();
        testsupport::closeDemoFirm();
    }
}
