// Dates and amounts as a user gives them on a real display, in the program started on the demo
// firm: windows opened from the menus with real clicks, dates typed with real keys, and what the
// database holds read back afterwards. The allowed period (Šifranti › Datumsko obdobje) changes
// neither under a click nor under the mouse wheel and takes a date typed with its points; a new
// direct posting (OBOL › Obol › Direktne knjižbe) stores the date and the amount typed into it.
#include "xdisplay/answeredboxes.h"
#include "xdisplay/demoprogram.h"
#include "xdisplay/realinput.h"

#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "shell/windowregistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <gtest/gtest.h>

#include <sqlite3.h>

extern "C" {
#include <xdo.h>
}

namespace {

// The rows of `sql` on the database file, each one text with "|" between the columns.
QStringList rowsOf(const QString &file, const char *sql)
{
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file.toStdString();
        return out;
    }
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        QStringList cols;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const unsigned char *t = sqlite3_column_text(st, i);
            cols << (t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QStringLiteral("<null>"));
        }
        out << cols.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

void runSql(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    char *err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

QString ownFile() { return QFileInfo(core::connections().cnZev->databaseFile()).filePath(); }

QString plain(QString caption) { return caption.remove(QLatin1Char('&')).trimmed(); }

xdo_t *xdoHere()
{
    static xdo_t *x = xdo_new(qgetenv("DISPLAY").constData());
    return x;
}

// A real click of the left button on the entry of an open menu (a menu is no framed window).
void clickEntry(QMenu *menu, QAction *entry)
{
    const QPoint at = menu->mapToGlobal(menu->actionGeometry(entry).center());
    xdo_move_mouse(xdoHere(), at.x(), at.y(), 0);
    xdisplay::drain();
    xdo_click_window(xdoHere(), CURRENTWINDOW, 1);
    xdisplay::drain();
}

// Opens a menu bar's entry and then the entries below it with real clicks, as a user does.
void throughMenus(QMenuBar *bar, const QStringList &path)
{
    ASSERT_NE(bar, nullptr);
    QAction *top = nullptr;
    for (QAction *a : bar->actions())
        if (plain(a->text()) == path.front())
            top = a;
    ASSERT_NE(top, nullptr) << path.front().toStdString();
    xdisplay::click(bar, bar->actionGeometry(top).center());
    QMenu *menu = top->menu();
    ASSERT_TRUE(xdisplay::waitUntil([menu] { return menu->isVisible(); })) << path.front().toStdString();
    for (qsizetype i = 1; i < path.size(); ++i) {
        QAction *entry = nullptr;
        for (QAction *a : menu->actions())
            if (plain(a->text()) == path[i])
                entry = a;
        ASSERT_NE(entry, nullptr) << path[i].toStdString();
        ASSERT_TRUE(entry->isEnabled()) << path[i].toStdString();
        clickEntry(menu, entry);
        if (QMenu *below = entry->menu()) {
            ASSERT_TRUE(xdisplay::waitUntil([below] { return below->isVisible(); })) << path[i].toStdString();
            menu = below;
        }
    }
    ASSERT_TRUE(xdisplay::waitUntil([menu] { return !menu->isVisible(); }));
}

// The open window of the program by its name, once it is shown.
QWidget *shownWindow(const char *name)
{
    QWidget *found = nullptr;
    xdisplay::waitUntil([&] {
        for (QWidget *w : shell::WindowRegistry::instance().openWindows())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                found = w;
        return found != nullptr;
    });
    return found;
}

// One notch of the mouse wheel over the middle of `w` (4 up, 5 down), through the X server.
void wheel(QWidget *w, int button)
{
    xdo_t *x = xdoHere();
    ASSERT_NE(x, nullptr);
    const QPoint at = w->mapToGlobal(w->rect().center());
    xdo_move_mouse(x, at.x(), at.y(), 0);
    xdisplay::drain();
    xdo_click_window(x, CURRENTWINDOW, button);
    xdisplay::drain();
}

QWidget *toolButton(QWidget *w, const char *description)
{
    auto *bar = w->findChild<grid::Toolbar *>(QStringLiteral("Gumbi"));
    grid::ToolbarButton *b = bar ? bar->buttonByDescription(QString::fromLatin1(description)) : nullptr;
    return b ? bar->widgetForAction(b->action()) : nullptr;
}

} // namespace

// Šifranti › Datumsko obdobje with 01.01.2026–31.12.2026 stored: clicks into both dates and a
// wheel notch over each change nothing that "Zapri" stores; "15.06.2026" typed with its points
// into "Dovoljeno datumsko obdobje od" is stored as 15 June 2026.
// Opens the statement window from the main menu. The demo firm's working year is 2025 and the window
// proposes this year's months, which no ledger file holds: their statement is refused in a box,
// answered as a user answers it.
static QWidget *openStatementWindow(xdisplay::DemoProgram &p)
{
    xdisplay::AnsweredBoxes boxes({"Return"});
    throughMenus(p.main->menuBar(), {QStringLiteral("Poslovanje"), QStringLiteral("Obol")});
    QWidget *obol = nullptr;
    const bool shown = xdisplay::waitUntil([&] {
        for (QWidget *w : shell::WindowRegistry::instance().openWindows())
            if (w->isVisible() && w->findChild<QMenuBar *>(QStringLiteral("menuBar")))
                obol = w;
        return obol != nullptr && !boxes.texts.isEmpty() && !QApplication::activeModalWidget();
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(boxes.texts.join(' ').contains(QStringLiteral("za delovnim letom 2025"))) << boxes.texts.join('/').toStdString();
    return shown ? obol : nullptr;
}

TEST(TypedDatesOnRealDisplay, TheAllowedPeriodChangesOnlyByWhatIsTyped)
{
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    xdisplay::ModalWatchdog watchdog;
    runSql(ownFile(), "DELETE FROM obdobje; INSERT INTO obdobje VALUES ('2026-01-01', '2026-12-31');");
    const char *stored = "SELECT date(Datumod) || ' ' || date(Datumdo) FROM obdobje";
    ASSERT_TRUE(xdisplay::activate(p.main.get()));

    throughMenus(p.main->menuBar(), {QStringLiteral("Šifranti"), QStringLiteral("Datumsko obdobje")});
    QPointer<QWidget> w = shownWindow("Vobdobje");
    ASSERT_TRUE(w);
    ASSERT_TRUE(xdisplay::activate(w));
    QWidget *from = w->findChild<QWidget *>(QStringLiteral("Datumod"));
    QWidget *to = w->findChild<QWidget *>(QStringLiteral("Datumdo"));
    ASSERT_TRUE(from && to);
    // In the middle of each box and at its right end, where a spin box has its arrows.
    for (QWidget *box : {from, to, from, to}) {
        for (const QPoint at : {box->rect().center(), QPoint(box->width() - 4, box->height() / 4),
                                QPoint(box->width() - 4, box->height() * 3 / 4)})
            xdisplay::click(box, at);
    }
    wheel(from, 4);
    wheel(from, 5);
    wheel(to, 4);
    xdisplay::click(w->findChild<QAbstractButton *>(QStringLiteral("cmdClose")));
    ASSERT_TRUE(xdisplay::waitUntil([&] { return !w || !w->isVisible(); }));
    EXPECT_EQ(rowsOf(ownFile(), stored), QStringList{"2026-01-01 2026-12-31"});

    throughMenus(p.main->menuBar(), {QStringLiteral("Šifranti"), QStringLiteral("Datumsko obdobje")});
    w = shownWindow("Vobdobje");
    ASSERT_TRUE(w);
    ASSERT_TRUE(xdisplay::activate(w));
    from = w->findChild<QWidget *>(QStringLiteral("Datumod"));
    xdisplay::click(from);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return from->hasFocus() || from->isAncestorOf(QApplication::focusWidget()); }));
    xdisplay::keys("ctrl+a");
    xdisplay::type(QStringLiteral("15.06.2026"));
    xdisplay::keys("Tab");
    xdisplay::click(w->findChild<QAbstractButton *>(QStringLiteral("cmdClose")));
    ASSERT_TRUE(xdisplay::waitUntil([&] { return !w || !w->isVisible(); }));
    EXPECT_EQ(rowsOf(ownFile(), stored), QStringList{"2026-06-15 2026-12-31"});
}

// Šifranti › Datumsko obdobje opened from the menu and typed into at once, without a click: the
// box that has the focus takes the keys, and "Zapri" stores the date typed.
TEST(TypedDatesOnRealDisplay, TheAllowedPeriodTakesWhatIsTypedRightAfterItOpens)
{
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    xdisplay::ModalWatchdog watchdog;
    runSql(ownFile(), "DELETE FROM obdobje; INSERT INTO obdobje VALUES ('2026-01-01', '2026-12-31');");
    const char *stored = "SELECT date(Datumod) || ' ' || date(Datumdo) FROM obdobje";
    ASSERT_TRUE(xdisplay::activate(p.main.get()));
    throughMenus(p.main->menuBar(), {QStringLiteral("Šifranti"), QStringLiteral("Datumsko obdobje")});
    QPointer<QWidget> w = shownWindow("Vobdobje");
    ASSERT_TRUE(w);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return w->isActiveWindow() && w->isAncestorOf(QApplication::focusWidget()); }));
    xdisplay::type(QStringLiteral("15.06.2026"));
    xdisplay::keys("Tab");
    xdisplay::type(QStringLiteral("30.11.2026"));
    xdisplay::keys("Tab");
    xdisplay::click(w->findChild<QAbstractButton *>(QStringLiteral("cmdClose")));
    ASSERT_TRUE(xdisplay::waitUntil([&] { return !w || !w->isVisible(); }));
    EXPECT_EQ(rowsOf(ownFile(), stored), QStringList{"2026-06-15 2026-11-30"});
}

// OBOL › Obol › Direktne knjižbe opened afresh: a new row started with "Novi", its Datum
// "15.11.2026" (the first key is kept), STRM 11001, kind 201 and Znesek 1000 typed with real keys
// and Tab, the row left upwards: the posting is stored with 15 November 2026 and 1000.
TEST(TypedDatesOnRealDisplay, ANewDirectPostingStoresTheDateAndAmountTyped)
{
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    xdisplay::ModalWatchdog watchdog;
    const QString own = ownFile();
    const QString before = rowsOf(own, "SELECT ifnull(max(rowid), 0) FROM obol").value(0);
    // The statement of the proposed period may be built.
    runSql(own, "DELETE FROM obdobje; INSERT INTO obdobje VALUES ('2020-01-01', '2030-12-31');");
    ASSERT_TRUE(xdisplay::activate(p.main.get()));

    QWidget *obol = openStatementWindow(p);
    ASSERT_NE(obol, nullptr);
    ASSERT_TRUE(xdisplay::activate(obol));
    throughMenus(obol->findChild<QMenuBar *>(QStringLiteral("menuBar")),
                 {QStringLiteral("Obol"), QStringLiteral("Direktne knjižbe")});
    QWidget *w = shownWindow("sifobol");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(xdisplay::activate(w));
    auto *grid = w->findChild<grid::DataGrid *>(QStringLiteral("Tabela"));
    ASSERT_NE(grid, nullptr);

    QWidget *novi = toolButton(w, "Novi");
    ASSERT_NE(novi, nullptr);
    xdisplay::click(novi);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return grid->Col() == 0 && grid->isAncestorOf(QApplication::focusWidget()); }));
    xdisplay::type(QStringLiteral("15.11.2026"));
    xdisplay::keys("Tab");
    xdisplay::type(QStringLiteral("11001"));
    xdisplay::keys("Tab");
    xdisplay::type(QStringLiteral("201"));
    xdisplay::keys("Tab");
    xdisplay::type(QStringLiteral("1000"));
    xdisplay::keys("Tab");
    xdisplay::keys("Up");
    xdisplay::drain();

    const QString newRows = QStringLiteral("SELECT date(Datum) || ' ' || Strm || ' ' || VS || ' ' || printf('%.2f', Znesek)"
                                           " FROM obol WHERE rowid > %1")
                                .arg(before);
    EXPECT_EQ(rowsOf(own, newRows.toUtf8().constData()), QStringList{"2026-11-15 11001 201 1000.00"});
    grid->setDataChanged(false);
    // The list and the statement window go with the program, before its connections.
    delete w;
    delete obol;
    xdisplay::drain();
}

// OBOL › Obol › Direktne knjižbe, a new row typed from its STRM cell (Novi, Tab past the Datum):
// leaving the row asks for the date by name and stores nothing. In the Datum cell "15.11.202" is
// refused by the column's name; "15.11.2026" pasted with Ctrl+V onto the cell, selected but not
// being edited, is taken, and the row is stored with it.
TEST(TypedDatesOnRealDisplay, ADirectPostingNeedsItsDateAndTakesOnePastedOntoItsCell)
{
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    xdisplay::ModalWatchdog watchdog;
    const QString own = ownFile();
    const QString before = rowsOf(own, "SELECT ifnull(max(rowid), 0) FROM obol").value(0);
    runSql(own, "DELETE FROM obdobje; INSERT INTO obdobje VALUES ('2020-01-01', '2030-12-31');");
    ASSERT_TRUE(xdisplay::activate(p.main.get()));

    QWidget *obol = openStatementWindow(p);
    ASSERT_NE(obol, nullptr);
    ASSERT_TRUE(xdisplay::activate(obol));
    throughMenus(obol->findChild<QMenuBar *>(QStringLiteral("menuBar")),
                 {QStringLiteral("Obol"), QStringLiteral("Direktne knjižbe")});
    QWidget *w = shownWindow("sifobol");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(xdisplay::activate(w));
    auto *grid = w->findChild<grid::DataGrid *>(QStringLiteral("Tabela"));
    ASSERT_NE(grid, nullptr);
    const QString newRows = QStringLiteral("SELECT ifnull(date(Datum), '<null>') || ' ' || Strm || ' ' || VS || ' ' || "
                                           "printf('%.2f', Znesek) FROM obol WHERE rowid > %1")
                                .arg(before);

    xdisplay::click(toolButton(w, "Novi"));
    ASSERT_TRUE(xdisplay::waitUntil([&] { return grid->Col() == 0 && grid->isAncestorOf(QApplication::focusWidget()); }));
    xdisplay::keys("Tab");
    ASSERT_TRUE(xdisplay::waitUntil([&] { return grid->Col() == 1; }));
    for (const char *typed : {"11001", "201", "1000"}) {
        xdisplay::type(QString::fromLatin1(typed));
        xdisplay::keys("Tab");
    }
    {
        xdisplay::ModalAnswer ok("Return", {});
        xdisplay::keys("Up");
        ASSERT_TRUE(ok.waitAnswered());
        EXPECT_TRUE(ok.text.contains(QStringLiteral("datuma"))) << ok.text.toStdString();
    }
    xdisplay::drain();
    EXPECT_TRUE(rowsOf(own, newRows.toUtf8().constData()).isEmpty());

    // Back to the Datum cell of the row with Shift+Tab.
    for (int i = 0; i < 6 && grid->Col() != 0; ++i) {
        xdisplay::keys("shift+Tab");
        xdisplay::drain();
    }
    ASSERT_EQ(grid->Col(), 0);
    xdisplay::type(QStringLiteral("15.11.202"));
    {
        xdisplay::ModalAnswer ok("Return", {});
        xdisplay::keys("Tab");
        ASSERT_TRUE(ok.waitAnswered());
        EXPECT_TRUE(ok.text.contains(QStringLiteral("Datum"))) << ok.text.toStdString();
    }
    xdisplay::drain();
    EXPECT_EQ(grid->Col(), 0);
    xdisplay::keys("Escape");
    xdisplay::drain();
    ASSERT_FALSE(grid->EditActive());

    QGuiApplication::clipboard()->setText(QStringLiteral("15.11.2026"));
    xdisplay::keys("ctrl+v");
    xdisplay::keys("Tab");
    xdisplay::keys("Up");
    xdisplay::drain();
    EXPECT_EQ(rowsOf(own, newRows.toUtf8().constData()), QStringList{"2026-11-15 11001 201 1000.00"});
    grid->setDataChanged(false);
    delete w;
    delete obol;
    xdisplay::drain();
}
