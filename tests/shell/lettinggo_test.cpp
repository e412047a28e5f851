// The program's end and the firm and variant switches ask every open window to let go first: a
// window that refuses keeps the program, its firm and its variant as they are.
#include "shellfixture.h"

#include "core/inifile.h"

#include <QCloseEvent>

using shelltest::Firm;
using shelltest::Shell;

namespace {

// A window that refuses to close while `refuse` holds, counting how often it was asked.
struct Refusing : QWidget {
    bool refuse = true;
    int asked = 0;
    void closeEvent(QCloseEvent *e) override
    {
        ++asked;
        if (refuse)
            e->ignore();
        else
            QWidget::closeEvent(e);
    }
};

void loadTwoFirmsWithVariants(Shell &s)
{
    s.sql(QStringLiteral("ZEV1.MDB"), "CREATE TABLE obol (VSP VARCHAR(10));");
    s.ini(QStringLiteral("ZEV.ini"), QStringLiteral("[PROGRAM]\nfirma=Glavna firma\n\n") +
                                         Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")) +
                                         Firm::firmSection(QStringLiteral("FIRMA2"), QStringLiteral("Druga")));
    s.ini(QStringLiteral("OBOL.ini"), QStringLiteral("[OBOL]\nIZBRANI=0\nOBOL0=Osnovni\nOBOL1=Prvi\n"));
    ASSERT_TRUE(s.load());
    s.main->show();
}

} // namespace

TEST(LettingGo, ARefusingWindowKeepsTheProgramItsFirmAndItsVariant)
{
    Shell s;
    loadTwoFirmsWithVariants(s);
    Refusing *w = nullptr;
    shell::registerWindow(QStringLiteral("sifNAL"), [&] { return w = new Refusing; });
    s.action("strm")->trigger();
    ASSERT_TRUE(w && w->isVisible());
    const auto zev = core::connections().cnZev;
    const QString title = s.main->windowTitle();

    // Datoteka › Konec and the main window's own close.
    s.action("konec")->trigger();
    EXPECT_FALSE(s.main->close());
    EXPECT_EQ(w->asked, 2);
    EXPECT_EQ(s.exits, 0);
    EXPECT_FALSE(shell::exitStarted());
    EXPECT_TRUE(s.main->isVisible());
    EXPECT_TRUE(zev->isOpen());

    // The firm and the variant switch, from their menu entries: the checks stay as they were.
    s.main->mnufirma[2]->trigger();
    EXPECT_EQ(w->asked, 3);
    EXPECT_TRUE(s.main->mnufirma[0]->isChecked());
    EXPECT_FALSE(s.main->mnufirma[2]->isChecked());
    EXPECT_EQ(s.main->windowTitle(), title);
    s.main->mobol[1]->trigger();
    EXPECT_EQ(w->asked, 4);
    EXPECT_TRUE(s.main->mobol[0]->isChecked());
    EXPECT_FALSE(s.main->mobol[1]->isChecked());
    EXPECT_TRUE(core::settings().obolIzbrani.isEmpty());
    EXPECT_EQ(core::connections().cnZev, zev);
    EXPECT_TRUE(zev->isOpen());
    EXPECT_TRUE(w->isVisible());

    // Once it lets go, the switch goes on, and the window is opened anew afterwards.
    w->refuse = false;
    Refusing *first = w;
    EXPECT_TRUE(s.main->mobol_Click(1));
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(core::connections().cnZev->databaseFile().endsWith(QStringLiteral("ZEV1.MDB")));
    s.action("strm")->trigger();
    EXPECT_NE(w, first);
    EXPECT_TRUE(w->isVisible());
    w->refuse = false;
    s.action("konec")->trigger();
    EXPECT_EQ(s.exits, 1);
}
