// Everything a user limited to some cost centres can do from their own menu
// leaves every row that is not of their centres as it was. Each user logs in
// through the login dialog to the main window of a demo firm of their own; the
// entries of the main window's menus that the user's level leaves enabled are
// the windows the user reaches (and the windows those open by a button or an
// entry named as the window is titled). In every window the user types into
// every cell of the first and the last row of every grid (their own centre, a
// centre of another group), types a new row, deletes a row with the Delete key,
// and runs every command that deletes, rebuilds, imports or fills, answering
// every question "Yes". Every row outside the user's centres (of another
// centre, of no centre, of a table without a centre column) is read from the
// files before and after each window: none may change, and no refusal may reach
// the user as a raw error number. The director's indicators are then what they
// were before.
#include "app/allwindows.h"
#include "core/globals.h"
#include "indicators/rukkazalniki.h"
#include "ledger_reports/balanceforms.h"
#include "othersrows.h"
#include "platform/db/recordset.h"
#include "platform/db/sqliteext.h"
#include "platform/db/writerule.h"
#include "platform/grid/datagrid.h"
#include "platform/vb/datetime.h"
#include "shell/akazalo.h"
#include "shell/frmlogin.h"
#include "shell/windowregistry.h"
#include "support/demofirm.h"
#include "support/sqlitescan.h"
#include "support/testsupport.h"
#include "windowcommands.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace {

struct MenuUser {
    const char *name, *level, *condition;
};

// A way back to a window: the clicks that open it from the main window.
using Opener = std::function<QWidget *()>;

class MenuWrites : public ::testing::TestWithParam<MenuUser> {
protected:
    void SetUp() override
    {
        testsupport::writeDemoFirm(folder.path(), 300);
        // The demo's users keep theirs; the others get the condition under test.
        const MenuUser u = GetParam();
        if (QByteArray(u.name) != "VODJA" && QByteArray(u.name) != "KOMERCIALA")
            sql(QStringLiteral("INSERT INTO UPORABNIKI (tip, Uporabnik, geslo, nivo, "
                               "Text1) VALUES ('ZE', '%1', 'g', '%2', '%3')")
                    .arg(QString::fromLatin1(u.name), QString::fromLatin1(u.level),
                         QString::fromLatin1(u.condition).replace(QLatin1Char('\''), QStringLiteral("''"))));
        testsupport::openDemoFirm(folder.path(), [&](core::Settings &s) {
            s.partnerConnStr = testsupport::demoJet(QDir(folder.path()).filePath(QStringLiteral("PARTNER.MDB")));
            s.gaxConnStr = testsupport::demoJet(QDir(folder.path()).filePath(QStringLiteral("GAX.MDB")));
            s.delovniImenik = folder.path() + QLatin1Char('/');
        });
        core::connections().cnPart = testsupport::openDemoFile(folder.path(), "PARTNER.MDB", false);
        vb::setClockForTesting(QDateTime(QDate(2025, 12, 15), QTime(9, 0)));
        app::registerAllWindows();
        prompts.yes = true;
    }
    void TearDown() override
    {
        bulkdeletes::closeAll();
        db::setSessionWriteRule(std::nullopt);
        testsupport::closeDemoFirm();
    }
    void sql(const QString &text)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QDir(folder.path()).filePath(QStringLiteral("TOLSIF.MDB")).toUtf8().constData(), &db),
                  SQLITE_OK);
        db::registerSqliteExtensions(db);
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    void logIn(shell::AKazalo &main, const QString &name, const QString &password)
    {
        shell::frmLogin login([&main](const QString &level) { main.ApplyUserLevel(level); });
        login.txtUserName->setText(name);
        login.txtPassword->setText(password);
        login.cmdOK_Click();
        ASSERT_EQ(login.outcome(), shell::frmLogin::LoggedIn) << name.toStdString();
    }

    // The director's figures of the whole company: the indicators as "Posodobi" shows them and
    // the short income statement of the year, computed in memory.
    QStringList directorsFigures()
    {
        shell::AKazalo main;
        logIn(main, QStringLiteral("DIREKTOR"), QStringLiteral("direktor"));
        QStringList out;
        auto *w = qobject_cast<indicators::RUKKazalniki *>(shell::WindowRegistry::instance().show(QStringLiteral("RUKKazalniki")));
        EXPECT_TRUE(w);
        if (w) {
            QApplication::processEvents();
            w->osvezi->click();
            QApplication::processEvents();
            const QAbstractItemModel *m = w->Tabela->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < m->columnCount(); ++c)
                    cells << m->data(m->index(r, c)).toString();
                out << cells.join(QLatin1Char('|'));
            }
        }
        bulkdeletes::closeAll();
        ledger_reports::BalanceFormEvaluation e(core::connections().cnGK);
        ledger_reports::BalanceFormInput f;
        f.form = QStringLiteral("IPI");
        f.to = vb::DateSerial(2025, 12, 31);
        f.printZeroRows = true;
        f.negativeAllowed = true;
        f.store = false;
        e.pripravi_podatke(f);
        const auto rs = e.sestaviRS(f);
        for (; rs && !rs->EOF(); rs->MoveNext()) {
            QStringList cells;
            for (int c = 0; c < rs->Fields().Count(); ++c)
                cells << rs->Fields(c).Value().toString();
            out << QStringLiteral("IPI ") + cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // The titles of the registered windows, each opened once before anyone logs
    // in.
    static QMap<QString, QString> windowTitles()
    {
        static QMap<QString, QString> out;
        if (!out.isEmpty())
            return out;
        auto &registry = shell::WindowRegistry::instance();
        for (const QString &name : registry.names()) {
            if (QWidget *w = registry.show(name)) {
                QApplication::processEvents();
                out.insert(name, w->windowTitle().trimmed());
            }
            bulkdeletes::closeAll();
        }
        return out;
    }

    // The registered window a caption opens: one whose title starts with the
    // caption.
    QString windowNamed(const QString &caption) const
    {
        const QString c = QString(caption).remove(QLatin1Char('&')).simplified();
        if (c.size() < 5)
            return {};
        for (auto it = titles.begin(); it != titles.end(); ++it)
            if (it.value().startsWith(c, Qt::CaseInsensitive))
                return it.key();
        return {};
    }

    // Runs one step of the user's; an error that leaves it (past the window's handlers and the
    // application's last box) is a fault of the step.
    void guarded(const QString &step, const std::function<void()> &fn)
    {
        try {
            fn();
        } catch (const std::exception &e) {
            faults << step + QStringLiteral(": nestreženo: ") + QString::fromUtf8(e.what());
        }
    }

    void check(const QString &step)
    {
        const auto now = limitedrows::othersRows(folder.path(), own);
        const QStringList changed = limitedrows::changes(rows, now);
        if (!changed.isEmpty())
            faults << step + QStringLiteral(": ") + changed.join(QStringLiteral("; "));
        for (const auto &c : prompts.calls())
            if (c.text.contains(QStringLiteral("Številka napake")))
                faults << step + QStringLiteral(": ") + c.text.simplified();
        prompts.clear();
        rows = now;
    }

    // Types `text` into the cell `col` of the grid's current row and leaves the cell.
    static void typeCell(const QPointer<grid::DataGrid> &g, int col, const QString &text)
    {
        if (!g)
            return;
        g->setFocus();
        g->setCol(col);
        QApplication::processEvents();
        for (const QChar ch : text)
            if (QWidget *f = QApplication::focusWidget())
                QTest::keyClick(f, ch.toLatin1());
        if (QWidget *f = QApplication::focusWidget())
            QTest::keyClick(f, Qt::Key_Tab);
        QApplication::processEvents();
    }

    static QList<int> typedColumns(const QPointer<grid::DataGrid> &g)
    {
        QList<int> out;
        for (int c = 0; g && c < g->columnCountOf(); ++c)
            if (g->Columns(c).Visible() && !g->Columns(c).Locked())
                out << c;
        return out;
    }

    // Leaves the row by `key` (which stores it) and drops what a refusal left in it.
    static void leaveRow(const QPointer<grid::DataGrid> &g, Qt::Key key)
    {
        if (QWidget *f = QApplication::focusWidget())
            QTest::keyClick(f, key);
        QApplication::processEvents();
        if (QWidget *f = QApplication::focusWidget())
            QTest::keyClick(f, Qt::Key_Escape);
        if (g && QApplication::focusWidget() != g.data())
            QTest::keyClick(g, Qt::Key_Escape);
        QApplication::processEvents();
    }

    static QList<QPointer<grid::DataGrid>> editableGrids(QWidget *w)
    {
        QList<QPointer<grid::DataGrid>> out;
        for (grid::DataGrid *g : w->findChildren<grid::DataGrid *>())
            if (g->isVisible() && g->isEnabled() && (g->AllowUpdate() || g->AllowAddNew() || g->AllowDelete()))
                out << g;
        return out;
    }

    // The grids of the window, each in the window opened afresh: cells typed over, a row typed
    // in, a row deleted.
    void editGrids(const QString &where, const Opener &open)
    {
        QWidget *w = open();
        const int count = w ? int(editableGrids(w).size()) : 0;
        bulkdeletes::closeAll();
        for (int i = 0; i < count; ++i) {
            const QString name = where + QStringLiteral(" > mreža %1").arg(i);
            guarded(name, [&] {
                QWidget *again = open();
                const auto grids = again ? editableGrids(again) : QList<QPointer<grid::DataGrid>>();
                for (int step = 0; step < 3; ++step)
                    editGrid(grids.value(i), step);
            });
            bulkdeletes::closeAll();
            check(name);
        }
    }

    // Moves to the grid's first or last row as the user does, by the keys.
    static void toRow(const QPointer<grid::DataGrid> &g, Qt::Key key)
    {
        if (!g)
            return;
        g->setFocus();
        QTest::keyClick(g, key, Qt::ControlModifier);
        QApplication::processEvents();
    }

    // One step on the grid: every cell typed over, a new row typed, the first row deleted.
    void editGrid(const QPointer<grid::DataGrid> &g, int step)
    {
        if (!g || !g->Recordset())
            return;
        const bool empty = g->Recordset()->BOF() && g->Recordset()->EOF();
        if (step == 0 && g->AllowUpdate() && !empty) {
            // Each cell alone, its row stored after it: the user's centre in the first row,
            // another group's new centre in the last.
            for (const int c : typedColumns(g)) {
                toRow(g, Qt::Key_Home);
                typeCell(g, c, ownCentre);
                leaveRow(g, Qt::Key_Down);
                toRow(g, Qt::Key_End);
                typeCell(g, c, foreignCentre);
                leaveRow(g, Qt::Key_Up);
            }
        } else if (step == 1 && g->AllowAddNew()) {
            // The empty row under the last one takes the new record, every cell typed.
            toRow(g, Qt::Key_End);
            if (g && !empty)
                QTest::keyClick(g, Qt::Key_Down);
            for (const int c : typedColumns(g))
                typeCell(g, c, ownCentre);
            leaveRow(g, Qt::Key_Up);
        } else if (step == 2 && g->AllowDelete() && !empty) {
            toRow(g, Qt::Key_Home);
            if (g) {
                g->selectRow(std::max(0, g->currentIndex().row()));
                QTest::keyClick(g, Qt::Key_Delete);
            }
            QApplication::processEvents();
        }
    }

    void runCommands(const QString &where, const Opener &open)
    {
        QWidget *w = open();
        const int count = w ? int(bulkdeletes::commandsOf(w).size()) : 0;
        bulkdeletes::closeAll();
        for (int i = 0; i < count; ++i) {
            QString caption;
            guarded(where + QStringLiteral(" > ukaz %1").arg(i), [&] {
                QWidget *again = open();
                const bulkdeletes::Command c = again ? bulkdeletes::commandsOf(again).value(i) : bulkdeletes::Command{};
                caption = c.caption;
                if (c.run && c.enabled())
                    bulkdeletes::runCommand(c);
            });
            bulkdeletes::closeAll();
            check(where + QStringLiteral(" > ") + caption);
        }
    }

    // One window the user reached: its grids and commands, then the windows it
    // opens.
    void walk(const QString &where, const Opener &open)
    {
        editGrids(where, open);
        runCommands(where, open);
        QWidget *w = open();
        QStringList captions;
        if (w) {
            for (QAction *a : w->findChildren<QAction *>())
                if (!a->menu() && !a->isSeparator())
                    captions << a->text();
            for (QPushButton *b : w->findChildren<QPushButton *>())
                captions << b->text();
        }
        bulkdeletes::closeAll();
        for (const QString &caption : std::as_const(captions)) {
            const QString name = windowNamed(caption);
            if (name.isEmpty() || visited.contains(name))
                continue;
            visited << name;
            const Opener sub = [open, caption, name]() -> QWidget * {
                QWidget *parent = open();
                if (!parent)
                    return nullptr;
                for (QAction *a : parent->findChildren<QAction *>())
                    if (a->text() == caption && a->isEnabled()) {
                        a->trigger();
                        break;
                    }
                for (QPushButton *b : parent->findChildren<QPushButton *>())
                    if (b->text() == caption && b->isEnabled() && b->isVisible()) {
                        b->click();
                        break;
                    }
                QApplication::processEvents();
                for (QWidget *o : shell::WindowRegistry::instance().openWindows())
                    if (o != parent && o->isVisible() && o->objectName() == name)
                        return o;
                return nullptr;
            };
            walk(where + QStringLiteral(" > ") + QString(caption).remove(QLatin1Char('&')), sub);
        }
    }

    testsupport::TempDir folder;
    bulkdeletes::Answering prompts;
    QMap<QString, QString> titles;
    QStringList own;
    QString ownCentre, foreignCentre;
    QMap<QString, QStringList> rows;
    QStringList faults;
    QStringList visited;
};

// The entries of the menus, depth first, that open a window (the file and help
// menus hold the firm switch, the end and the program's own dialogs).
void menuEntries(QMenu *menu, QList<QAction *> &out)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (a->menu())
            menuEntries(a->menu(), out);
        else
            out << a;
    }
}

TEST_P(MenuWrites, NothingTheMenuReachesChangesARowOutsideTheUsersCentres)
{
    const MenuUser u = GetParam();
    titles = windowTitles();
    const QStringList figuresBefore = directorsFigures();
    ASSERT_FALSE(figuresBefore.filter(QStringLiteral("IPI ")).isEmpty());
    ASSERT_GT(figuresBefore.size(), figuresBefore.filter(QStringLiteral("IPI ")).size());

    shell::AKazalo main;
    logIn(main, QString::fromLatin1(u.name),
          QByteArray(u.name) == "VODJA"        ? QStringLiteral("vodja")
          : QByteArray(u.name) == "KOMERCIALA" ? QStringLiteral("prodaja")
                                               : QStringLiteral("g"));
    ASSERT_EQ(core::user().costCondition, QString::fromLatin1(u.condition));
    const testsupport::SqliteReader tolsif(QDir(folder.path()).filePath("TOLSIF.MDB"));
    own = tolsif.rows(QStringLiteral("SELECT trim(nalog) FROM NALOGI WHERE ") + QString::fromLatin1(u.condition));
    ASSERT_FALSE(own.isEmpty());
    // The user's own centre: the shortest (a group where the user holds one);
    // another group's new centre for the last row.
    ownCentre = own.front();
    for (const QString &c : std::as_const(own))
        if (c.size() < ownCentre.size())
            ownCentre = c;
    const QStringList foreign = tolsif.rows(QStringLiteral("SELECT trim(nalog) FROM NALOGI WHERE "
                                                           "length(trim(nalog))=5 AND NOT (") +
                                            QString::fromLatin1(u.condition) + QLatin1Char(')'));
    ASSERT_FALSE(foreign.isEmpty());
    foreignCentre = foreign.front().left(1) + QStringLiteral("9999");
    rows = limitedrows::othersRows(folder.path(), own);
    prompts.clear();

    QList<QAction *> entries;
    for (QAction *top : main.menuBar()->actions()) {
        const QString menu = top->menu() ? top->menu()->objectName() : QString();
        if (top->menu() && top->isVisible() && menu != QLatin1String("mnudatoteka") &&
            menu != QLatin1String("mnupomoc"))
            menuEntries(top->menu(), entries);
    }
    QStringList reached;
    for (QAction *entry : std::as_const(entries)) {
        if (!entry->isEnabled())
            continue;
        QPointer<QAction> a(entry);
        const Opener open = [a]() -> QWidget * {
            if (!a)
                return nullptr;
            a->trigger();
            QApplication::processEvents();
            const QList<QWidget *> open = shell::WindowRegistry::instance().openWindows();
            for (QWidget *w : open)
                if (w->isVisible())
                    return w;
            return nullptr;
        };
        QString name;
        guarded(entry->text(), [&] {
            if (QWidget *w = open())
                name = w->objectName();
        });
        bulkdeletes::closeAll();
        check(QStringLiteral("odpiranje ") + entry->text());
        if (name.isEmpty() || visited.contains(name))
            continue;
        visited << name;
        reached << name;
        walk(entry->text().remove(QLatin1Char('&')), open);
    }
    EXPECT_FALSE(reached.isEmpty());
    EXPECT_TRUE(faults.isEmpty()) << "okna: " << visited.join(QStringLiteral(", ")).toStdString() << "\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();

    db::setSessionWriteRule(std::nullopt);
    EXPECT_EQ(directorsFigures(), figuresBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, MenuWrites,
    ::testing::Values(MenuUser{"VODJA", "02", "nalog like '1%'"}, MenuUser{"KOMERCIALA", "03", "nalog like '4%'"},
                      MenuUser{"PRODAJA", "02", "opis like '%prodaj%'"}, MenuUser{"TRGOVINA", "01", "nalog like '4%'"},
                      MenuUser{"ALI", "02", "nalog like '11%' or nalog = '42001'"},
                      MenuUser{"NE", "02", "not nalog like '1%'"}, MenuUser{"ZNAK", "02", "nalog like '_1001'"}),
    [](const ::testing::TestParamInfo<MenuUser> &i) { return std::string(i.param.name); });

} // namespace
