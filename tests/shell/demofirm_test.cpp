/*
 * Builds a full demo installation in the fixture's program folder and runs the shell's start-up on
 * it with a scripted login. The order is fixed: makeDemo writes databases and settings, loginAs
 * installs the runner that answers the login dialog, and then load() starts the shell. The tests
 * then read the outcome from the shared core state (connections, user, settings) and from the main
 * window's actions. One login has the whole menu checked as enabled, the other is a sales user
 * limited to cost centres beginning with 4.
 */
#include "shellfixture.h"

#include "lib/generator.h"
#include "platform/db/recordset.h"
#include "support/testprompter.h"
#include "shell/frmlogin.h"
#include "shell/tasksgrid.h"

#include "core/inifile.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

using shelltest::Shell;

namespace {

// The demo installation in the fixture's program folder, small.
void makeDemo(Shell &s)
{
    demo::Options o;
    o.folder = s.dir.path();
    o.postings = 300;
    // In place of the fixture's own databases.
    o.replace = true;
    demo::generateInstallation(o);
}

void loginAs(const QString &user, const QString &password)
{
    // The runner is called later, from inside load(), when the caller's temporary strings are
    // gone; capturing by value keeps copies of them.
    shell::setModalRunner([=](QDialog &d) {
        // The cast is unchecked, so the login must be the one dialog that load() shows while this
        // runner is installed.
        auto &login = static_cast<shell::frmLogin &>(d);
        login.txtUserName->setText(user);
        login.txtPassword->setText(password);
        login.cmdOK->click();
        return login.result();
    });
}

} // namespace

TEST(DemoFirm, DirectorStartsWithEverythingAndTheOpenTasks)
{
    Shell s;
    makeDemo(s);
    loginAs(QStringLiteral("direktor"), QStringLiteral("DIREKTOR"));
    ASSERT_TRUE(s.load());
    const auto &c = core::connections();
    EXPECT_EQ(core::user().userLevel, QStringLiteral("00"));
    EXPECT_EQ(core::user().userName, QStringLiteral("direktor"));
    for (const auto &cn : {c.cnPart, c.cnTol, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape, c.cnGKArh})
        EXPECT_TRUE(cn && cn->isOpen());
    EXPECT_NE(c.cnGKArh, c.cnGKShape); // the demo has an archive year
    EXPECT_TRUE(core::settings().eurSit);
    // The window has not been shown yet, so isVisible() would be false here; isVisibleTo() asks
    // whether the grid would appear together with its window.
    EXPECT_TRUE(s.main->Tabela->isVisibleTo(s.main.get()));
    EXPECT_EQ(s.main->Tabela->tasks()->taskCount(), 4);
    for (const char *name : {"vzdrževanje", "mnuUporabniki", "mnuvdatum", "stroskovniplan", "mnukazalniki", "mnugrafi"})
        EXPECT_TRUE(s.action(name)->isEnabled()) << name;

    s.main->resize(1100, 620);
    s.main->show();
    // Lets the pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(s.main->grab().save(testsupport::buildDir() + QStringLiteral("/shell-main-window-demo.png")));

    // The File menu with the demo's firms and OBOL variants.
    auto *file = s.main->findChild<QMenu *>(QStringLiteral("mnudatoteka"));
    ASSERT_TRUE(file);
    EXPECT_TRUE(s.main->crta1->isVisible());
    EXPECT_TRUE(s.main->mnuomenu->menuAction()->isVisible());
    int firms = 0;
    for (QAction *a : s.main->mnufirma)
        if (a->isVisible()) {
            ++firms;
            EXPECT_FALSE(a->text().isEmpty());
        }
    EXPECT_GE(firms, 2);
    // popup() returns at once, where exec() would wait for a choice and hold up the test.
    file->popup(s.main->mapToGlobal(QPoint(0, 0)));
    QApplication::processEvents();
    EXPECT_TRUE(file->grab().save(testsupport::buildDir() + QStringLiteral("/shell-file-menu-demo.png")));
    s.main->mnuomenu->popup(file->mapToGlobal(QPoint(file->width(), 0)));
    QApplication::processEvents();
    EXPECT_TRUE(s.main->mnuomenu->grab().save(testsupport::buildDir() + QStringLiteral("/shell-obol-menu-demo.png")));
    s.main->mnuomenu->hide();
    file->hide();
}

TEST(DemoFirm, SalesUserGetsLevel03AndItsCostCentreFilter)
{
    Shell s;
    makeDemo(s);
    loginAs(QStringLiteral("KOMERCIALA"), QStringLiteral("prodaja"));
    ASSERT_TRUE(s.load());
    EXPECT_EQ(core::user().userLevel, QStringLiteral("03"));
    auto users = std::make_shared<db::Recordset>();
    users->setCursorLocation(db::adUseClient);
    users->Open(QStringLiteral("select text1 from uporabniki where uporabnik='KOMERCIALA' and tip='ZE'"),
                core::connections().cnTol, db::adOpenStatic, db::adLockReadOnly);
    // Stops here when the row is missing, since the next line reads a field of the current row.
    ASSERT_FALSE(users->EOF());
    const QString filter = users->Fields(QStringLiteral("text1")).Value().toString();
    // Without this check, two empty strings would satisfy the comparison below and prove nothing
    // about the filter.
    EXPECT_FALSE(filter.isEmpty());
    EXPECT_EQ(core::user().costCondition, filter);
    EXPECT_FALSE(s.action("mnugrafi")->isEnabled());
    EXPECT_FALSE(s.main->Command2->isEnabled());
    EXPECT_TRUE(s.action("mnuvsp")->isEnabled());
}

TEST(DemoFirm, AFirmSwitchNeverWidensTheSalesUsersCostCentres)
{
    Shell s;
    makeDemo(s);
    loginAs(QStringLiteral("KOMERCIALA"), QStringLiteral("prodaja"));
    ASSERT_TRUE(s.load());
    // all_of is true for an empty list, so the list before the switch is also checked for content;
    // the later list is covered by its equality with that one.
    auto onlyCentre4 = [](const QStringList &codes) {
        return std::all_of(codes.begin(), codes.end(), [](const QString &c) { return c.startsWith('4'); });
    };
    const QStringList before = core::userCostCentres();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(onlyCentre4(before)) << before.join(',').toStdString();

    // The utility firm (the same databases) filters by status; the first firm has no filter. Only
    // the projects (80001, 80002) have a status: there the user may see fewer centres, never those.
    core::WriteIniString(QStringLiteral("FIRMA3"), QStringLiteral("DNFILTER"), core::settings().iniFile,
                         QStringLiteral("status<>'Z'"));
    // The filter has to be in the settings file before the switch, because the switch is what
    // loads it into dnFilter.
    s.main->mnufirma_Click(3);
    ASSERT_EQ(core::settings().firmSection, QStringLiteral("FIRMA3"));
    EXPECT_EQ(core::settings().dnFilter, QStringLiteral("status<>'Z'"));
    const QStringList filtered = core::userCostCentres();
    EXPECT_TRUE(onlyCentre4(filtered)) << filtered.join(',').toStdString();
    // The firm's filter narrows the statement windows' lists only; the user's centres stay theirs.
    EXPECT_TRUE(core::statementListCondition().contains(QStringLiteral("status<>'Z'")));
    EXPECT_EQ(filtered, before);

    s.main->mnufirma_Click(1);
    ASSERT_EQ(core::settings().firmSection, QStringLiteral("FIRMA1"));
    EXPECT_EQ(core::settings().dnFilter, QString()); // the other firm's filter is gone with it
    EXPECT_EQ(core::userCostCentres(), before);
    // The statement rows of the realization and the drill-down are limited by these codes.
    const QString restriction = core::costCentreRestriction(QStringLiteral("strm"));
    // The quote in the pattern ties the digit to the start of a code: '41001' matches, while a 4
    // further inside a code does not. The '8 below stands for the projects 80001 and 80002.
    EXPECT_TRUE(restriction.contains(QStringLiteral("'4")));
    EXPECT_FALSE(restriction.contains(QStringLiteral("'1")));
    EXPECT_FALSE(restriction.contains(QStringLiteral("'8")));
}
