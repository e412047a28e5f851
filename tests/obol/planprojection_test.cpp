// The plan comparison of each limited user of the demo (and of one whose condition on the
// description admits the groups 41 and 42 but not the shop 42001) against the user's projection: a
// copy of the firm from which every row of every other cost centre is deleted. Both statement
// windows with "Plan" ticked, at every level, "Samo aktivni" and "Primerjava" in both states, for
// every cost centre of the list: the user on the real firm, opening the statements the director
// built, is shown exactly what the director is shown on the projection.
#include "builtmonth.h"

#include "core/globals.h"
#include "core/inifile.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "shell/frmlogin.h"
#include "shell/shellfixture.h"
#include "support/demofirm.h"
#include "support/sqlitescan.h"
#include "support/testprompter.h"
#include "support/testsupport.h"
#include "support/projection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QMap>
#include <QRadioButton>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <iostream>

using namespace oboltest;

namespace {

// The comparison grids a window shows, one line per grid row, each under the state that showed it
// ("window level aktivni primerjava centre").
struct PlanGrids {
    // By "window level aktivni primerjava", the cost centres of the list; by that and the
    // centre, the grid's rows.
    QMap<QString, QStringList> lists;
    QMap<QString, QStringList> grids;
    int rows = 0;
    int planFigures = 0; // figures other than 0 in the plan column
};

void recordGrid(obol::StatementWindow &w, const QString &state, const QString &centre, PlanGrids &out)
{
    const grid::FlexGrid &g = *w.Gridpod;
    const int planColumn = g.Cols() - 2;
    EXPECT_EQ(g.TextMatrix(0, planColumn), "Plan") << state.toStdString();
    out.lists[state] << centre;
    QStringList &rows = out.grids[state + QLatin1Char(' ') + centre];
    for (int r = 0; r < g.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.Cols(); ++c)
            cells << g.TextMatrix(r, c).trimmed();
        rows << cells.join(QLatin1Char('|'));
        ++out.rows;
        if (r > 0 && w.Mccur(g.TextMatrix(r, planColumn)) != vb::Currency{})
            ++out.planFigures;
    }
}

// Every cost centre of the list at every level, with "Plan" ticked, as the window shows it.
void walkPlan(obol::StatementWindow &w, const QString &window, PlanGrids &out)
{
    w.datumodP->setMaskedText(QStringLiteral("01.03.2025")); // a built month: one not built is refused
    w.datumdop->setMaskedText(QStringLiteral("31.03.2025"));
    w.ChKPLAN->click();
    for (const bool primerjava : {false, true}) {
        if (primerjava) {
            w.Check3->click();
            EXPECT_TRUE(w.Check3->isChecked());
        }
        for (const bool active : {true, false}) {
            w.Chaktivni->setChecked(active);
            const struct {
                QRadioButton *option;
                const char *name, *places;
            } levels[] = {{w.Option3, "Enomestno", nullptr}, {w.Option2, "Zbirno 2", "2"}, {w.Option1, "Analitično", nullptr}};
            for (const auto &l : levels) {
                if (l.places)
                    w.nzbir->setEditText(QString::fromLatin1(l.places));
                l.option->setChecked(true);
                if (l.option == w.Option1)
                    w.Option1_Click();
                else if (l.option == w.Option2)
                    w.Option2_Click();
                else
                    w.Option3_Click();
                QApplication::processEvents();
                const QString state = QStringLiteral("%1 %2 %3 %4")
                                          .arg(window, QString::fromUtf8(l.name),
                                               active ? QStringLiteral("aktivni") : QStringLiteral("vsi"),
                                               primerjava ? QStringLiteral("primerjava") : QStringLiteral("-"));
                out.lists[state]; // an empty list is a list too
                const auto list = w.DATA2->Recordset();
                const int count = list && list->State() == db::adStateOpen ? int(list->RecordCount()) : 0;
                for (int i = 0; i < count; ++i) {
                    list->MoveFirst();
                    for (int k = 0; k < i; ++k)
                        list->MoveNext();
                    const QString centre = list->Fields(QStringLiteral("nalog")).Value().toString();
                    w.tdbgrids2_RowColChange();
                    QApplication::processEvents();
                    recordGrid(w, state, centre, out);
                }
            }
        }
        if (primerjava)
            w.Check3->click();
    }
}

// Both statement windows of March 2025 on the open firm: the month built (or, for a user who
// may not build, the stored one opened), walked into `out` when given.
void openBothWindows(PlanGrids *out)
{
    {
        obol::ZevObol w;
        buildMonth(w, "01.03.2025", "31.03.2025");
        EXPECT_TRUE(w.state().obolOdprt);
        if (out)
            walkPlan(w, QStringLiteral("kumulativno"), *out);
        w.close();
    }
    {
        obol::RukObol w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
        w.setSleep([](int) {});
        w.prviPrikaz = false;
        w.resize(1200, 700);
        w.show();
        w.datumod->setMaskedText(QStringLiteral("01.03.2025"));
        w.datumdo->setMaskedText(QStringLiteral("31.03.2025"));
        w.Command1_Click();
        EXPECT_TRUE(w.state().shown.opened);
        if (out)
            walkPlan(w, QStringLiteral("obdobje"), *out);
        w.close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The firm in `folder` as the user of `condition` and `level` is shown the plan comparison of
// March 2025 in both statement windows. A limited user opens the statements the director built
// before; the director (no condition) builds them.
PlanGrids planComparisonOf(const QString &folder, const QString &user, const QString &condition, const QString &level)
{
    PlanGrids out;
    testsupport::openDemoFirm(folder);
    ui::TestPrompter prompter;
    prompter.allowUnusedAnswers();
    if (!condition.isEmpty()) {
        core::user().userName = QStringLiteral("DIREKTOR");
        openBothWindows(nullptr);
    }
    core::user().userName = user;
    core::user().costCondition = condition;
    core::user().userLevel = level;
    openBothWindows(&out);
    core::user().costCondition.clear();
    testsupport::closeDemoFirm();
    return out;
}

// The projection of the shared demo firm to the centres `condition` admits, in a folder of its own.
struct Projection {
    QTemporaryDir dir;
    QStringList own;
    explicit Projection(const QString &condition)
    {
        testsupport::copyFolder(testsupport::sharedDemoFirm(), dir.path());
        const testsupport::SqliteReader codes(QDir(dir.path()).filePath("TOLSIF.MDB"));
        own = codes.rows(QStringLiteral("SELECT trim(nalog) FROM NALOGI WHERE %1 ORDER BY 1").arg(condition));
        testsupport::deleteOtherCentres(dir.path(), own);
    }
};

// Every grid of the user's walk against the director's on the projection, row by row; the
// user's lists hold only centres of the director's.
int expectSameGrids(const PlanGrids &user, const PlanGrids &director, const char *when)
{
    SCOPED_TRACE(when);
    EXPECT_EQ(user.lists.keys(), director.lists.keys());
    for (auto it = user.lists.cbegin(); it != user.lists.cend(); ++it)
        for (const QString &c : *it)
            EXPECT_TRUE(director.lists.value(it.key()).contains(c)) << it.key().toStdString() << ": " << c.toStdString();
    int compared = 0;
    for (auto it = user.grids.cbegin(); it != user.grids.cend(); ++it) {
        EXPECT_EQ(*it, director.grids.value(it.key())) << it.key().toStdString();
        compared += int(it->size());
    }
    return compared;
}

} // namespace

// The same walk through the main window of the installation: the director logs in and builds the
// statements, the limited user walks them, the main window switches to a firm whose DNFILTER
// admits none or only some of the user's centres (the same databases) and back, and the user
// walks again. The switch keeps the user's condition and the firm's filter restricts nobody:
// both walks show what the director is shown on the user's projection.
TEST(PlanProjection, AFirmSwitchToAFilteredFirmAndBackKeepsTheUsersProjection)
{
    const struct {
        const char *user, *condition, *firmFilter;
    } users[] = {{"KOMERCIALA", "nalog like '4%'", "nalog like '1%'"},
                 {"PRODAJA", "opis like '%prodaj%'", "nalog like '41%'"}};
    for (const auto &u : users) {
        SCOPED_TRACE(u.user);
        const QString condition = QString::fromLatin1(u.condition);
        const QString firmFilter = QString::fromLatin1(u.firmFilter);
        const Projection projection(condition);
        ASSERT_FALSE(projection.own.isEmpty());
        PlanGrids director;
        {
            testsupport::TempDir windir;
            testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
            director = planComparisonOf(projection.dir.path(), QStringLiteral("DIREKTOR"), QString(), QStringLiteral("00"));
        }

        PlanGrids before, after;
        {
            shelltest::Shell s;
            testsupport::copyFolder(testsupport::sharedDemoFirm(), s.dir.path());
            shell::setModalRunner([](QDialog &d) {
                auto &login = static_cast<shell::frmLogin &>(d);
                login.txtUserName->setText(QStringLiteral("direktor"));
                login.txtPassword->setText(QStringLiteral("DIREKTOR"));
                login.cmdOK->click();
                return login.result();
            });
            ASSERT_TRUE(s.load());
            ASSERT_EQ(core::settings().firmSection, QStringLiteral("FIRMA1"));
            ui::TestPrompter prompter;
            prompter.allowUnusedAnswers();
            openBothWindows(nullptr); // the director builds the month
            // The user from here on: the switch itself must keep what the login gave.
            core::user().userName = QString::fromLatin1(u.user);
            core::user().costCondition = condition;
            core::user().userLevel = QStringLiteral("03");
            openBothWindows(&before);

            core::WriteIniString(QStringLiteral("FIRMA3"), QStringLiteral("DNFILTER"), core::settings().iniFile, firmFilter);
            ASSERT_TRUE(s.main->mnufirma_Click(3));
            ASSERT_EQ(core::settings().firmSection, QStringLiteral("FIRMA3"));
            EXPECT_EQ(core::settings().dnFilter, firmFilter);
            EXPECT_EQ(core::user().costCondition, condition);
            ASSERT_TRUE(s.main->mnufirma_Click(1));
            ASSERT_EQ(core::settings().firmSection, QStringLiteral("FIRMA1"));
            EXPECT_TRUE(core::settings().dnFilter.isEmpty());
            EXPECT_EQ(core::user().costCondition, condition);
            openBothWindows(&after);
            core::user().costCondition.clear();
        }
        EXPECT_GT(before.planFigures, 0);
        const int first = expectSameGrids(before, director, "before the switch");
        const int second = expectSameGrids(after, director, "after the switch and back");
        EXPECT_GT(second, 0);
        std::cout << u.user << ": rows compared " << first << " before the switch, " << second << " after it\n";
    }
}

TEST(PlanProjection, ALimitedUsersPlanComparisonEqualsTheDirectorsOnTheirProjection)
{
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    const struct {
        const char *user, *condition, *level;
    } users[] = {{"VODJA", "nalog like '1%'", "02"},
                 {"KOMERCIALA", "nalog like '4%'", "03"},
                 {"PRODAJA", "opis like '%prodaj%'", "03"},
                 {"ALI", "nalog like '11%' or nalog = '42001'", "02"},
                 {"ZNAK", "nalog like '_1001'", "02"}};
    for (const auto &u : users) {
        SCOPED_TRACE(u.user);
        QTemporaryDir real, projection;
        testsupport::copyFolder(testsupport::sharedDemoFirm(), real.path());
        testsupport::copyFolder(testsupport::sharedDemoFirm(), projection.path());
        // The user's cost centres, read with SQLite itself.
        const testsupport::SqliteReader codes(QDir(real.path()).filePath("TOLSIF.MDB"));
        const QStringList own =
            codes.rows(QStringLiteral("SELECT trim(nalog) FROM NALOGI WHERE %1 ORDER BY 1").arg(QString::fromLatin1(u.condition)));
        ASSERT_FALSE(own.isEmpty());
        testsupport::deleteOtherCentres(projection.path(), own);

        const PlanGrids user = planComparisonOf(real.path(), QString::fromLatin1(u.user), QString::fromLatin1(u.condition),
                                                QString::fromLatin1(u.level));
        const PlanGrids director = planComparisonOf(projection.path(), QStringLiteral("DIREKTOR"), QString(), QStringLiteral("00"));
        EXPECT_GT(user.planFigures, 0);
        // The lists: the user's cost centres are the director's on the projection. The director's
        // list of one character holds the groups of what is left ("4" of 41001) also where the
        // user's condition does not admit the group itself: those are told, not compared.
        ASSERT_EQ(user.lists.keys(), director.lists.keys());
        for (auto it = user.lists.cbegin(); it != user.lists.cend(); ++it) {
            QStringList extra;
            for (const QString &c : director.lists.value(it.key()))
                if (!it->contains(c))
                    extra << c;
            for (const QString &c : *it)
                EXPECT_TRUE(director.lists.value(it.key()).contains(c)) << it.key().toStdString() << ": " << c.toStdString();
            for (const QString &c : extra)
                EXPECT_FALSE(own.contains(c)) << it.key().toStdString() << ": " << c.toStdString();
            if (!extra.isEmpty())
                std::cout << u.user << " " << it.key().toStdString() << ": not the user's, only the director's "
                          << extra.join(QLatin1Char(',')).toStdString() << "\n";
        }
        // Every grid of a cost centre of the user's list, row by row.
        int compared = 0;
        for (auto it = user.grids.cbegin(); it != user.grids.cend(); ++it) {
            EXPECT_EQ(*it, director.grids.value(it.key())) << it.key().toStdString();
            compared += int(it->size());
        }
        std::cout << u.user << ": grids " << user.grids.size() << ", rows compared " << compared << ", plan figures "
                  << user.planFigures << "\n";
    }
}
