// Every date box and every date column of a grid of every window, found in the live widget tree
// (each page of every tab widget too, as the analytic plan's five), and of every dialog a button
// or menu entry of a window shows, on a real display: a year a digit short, a month without its
// day and seven digits are refused when the field is left with Tab, by a message that names the
// field, and the field keeps the focus; a two-digit year is read in this century ("30.6.30" is
// 30.06.2030, never 1930); eight digits are the date they spell; a click and a wheel notch change
// nothing; a date pasted with Ctrl+V is taken. A date typed into a grid's row is read back from
// the database once the row is written.
#include "xdisplay/demoprogram.h"
#include "xdisplay/demowindows.h"
#include "xdisplay/realinput.h"
#include "xdisplay/windowwalk.h"

#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"
#include "platform/vb/typeddate.h"
#include "platform/ui/scriptedprompter.h"
#include "shell/windowregistry.h"
#include "support/testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QWheelEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPair>
#include <QHeaderView>
#include <QTableView>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string_view>

namespace {

using namespace xdisplay::walk;

// The date boxes a user can type into, as the window shows them now.
QList<grid::MaskedDateBox *> dateBoxesOf(QWidget *w)
{
    QList<grid::MaskedDateBox *> out;
    for (auto *b : w->findChildren<grid::MaskedDateBox *>())
        if (b->isDateBox() && b->isVisible() && b->isEnabled() && !b->isReadOnly())
            out << b;
    return out;
}

// One notch of the mouse wheel over the middle of a widget.
void wheelOver(QWidget *w)
{
    const QPointF at = QRectF(w->rect()).center();
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
}

void typeInto(grid::MaskedDateBox *box, const char *text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    box->setCursorPosition(0);
    QTest::keyClicks(box, QString::fromLatin1(text));
}

// One date box as a user meets it: reached with Tab, given a year a digit short, a month without
// its day and seven digits, each left with Tab (refused by a message naming the field, the focus
// kept), then a two-digit year, read in this century.
void walkDateBox(QPointer<grid::MaskedDateBox> box, QPointer<QWidget> w, const QString &where, QStringList &faults,
                 QStringList &walked, int &reached, WalkPrompter &prompts)
{
    box->setFocus(Qt::TabFocusReason);
    settleEvents();
    if (!box || !box->hasFocus())
        return;
    ++reached;
    walked << where;
    for (const char *wrong : {"15.11.202", ".06.2026", "1506262"}) {
        typeInto(box, wrong);
        prompts.texts.clear();
        QTest::keyClick(box, Qt::Key_Tab);
        settleEvents();
        if (!box || !w)
            return;
        const QString said = prompts.texts.join(QLatin1String(" | "));
        if (!box->hasFocus())
            faults << where + QStringLiteral(": \"%1\" taken as \"%2\"").arg(QLatin1String(wrong), box->Text());
        else if (!said.contains(box->fieldName()) || box->fieldName().isEmpty())
            faults << where + QStringLiteral(": \"%1\" refused without the field's name: %2").arg(QLatin1String(wrong), said);
        box->setFocus();
        settleEvents();
    }
    if (!box || !w)
        return;
    typeInto(box, "30.6.30");
    QTest::keyClick(box, Qt::Key_Tab);
    settleEvents();
    if (box && !box->hasFocus() && box->Text() != QLatin1String("30.06.2030"))
        faults << where + QStringLiteral(": \"30.6.30\" read as \"%1\"").arg(box->Text());
    // Eight digits, then a click, a wheel notch and a paste over the date taken: each left with Tab.
    const auto leave = [&](const char *what, const char *expected) {
        if (!box || !w)
            return false;
        QTest::keyClick(box, Qt::Key_Tab);
        settleEvents();
        if (!box || !w)
            return false;
        if (box->hasFocus() || box->Text() != QLatin1String(expected)) {
            faults << where + QStringLiteral(": %1 gave \"%2\"%3 (%4)")
                                  .arg(QLatin1String(what), box->Text(),
                                       box->hasFocus() ? QStringLiteral(", refused") : QString(),
                                       prompts.texts.join(QLatin1String(" | ")));
            return false;
        }
        return true;
    };
    if (!box || !w)
        return;
    box->setFocus();
    settleEvents();
    prompts.texts.clear();
    typeInto(box, "15062026");
    if (!leave("\"15062026\"", "15.06.2026"))
        return;
    box->setFocus();
    settleEvents();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    settleEvents();
    if (!leave("a click", "15.06.2026"))
        return;
    box->setFocus();
    settleEvents();
    wheelOver(box);
    settleEvents();
    if (!leave("a wheel notch", "15.06.2026"))
        return;
    box->setFocus();
    settleEvents();
    box->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("1.7.2026"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    settleEvents();
    leave("Ctrl+V of \"1.7.2026\"", "01.07.2026");
}

// The date columns of the grids a user can type into, as the window shows them now: a column of
// a data grid bound to a field of dates, a column of another grid headed "Datum".
struct DateColumn {
    QPointer<QAbstractItemView> view;
    int column;
    QString caption;
};

QList<DateColumn> dateColumnsOf(QWidget *w)
{
    QList<DateColumn> out;
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
        // A data grid opens its cell's editor itself, on the first key typed into it.
        auto *dataGrid = qobject_cast<grid::DataGrid *>(v);
        if (!v->isVisible() || !v->isEnabled() || !v->model() || v->model()->rowCount() == 0
            || qobject_cast<QHeaderView *>(v) || qobject_cast<QComboBox *>(v->parentWidget())
            || (dataGrid ? !dataGrid->AllowUpdate() : v->editTriggers() == QAbstractItemView::NoEditTriggers))
            continue;
        auto *table = qobject_cast<QTableView *>(v);
        for (int c = 0; c < v->model()->columnCount(); ++c) {
            if ((table && table->isColumnHidden(c)) || !(v->model()->flags(v->model()->index(0, c)) & Qt::ItemIsEditable))
                continue;
            const QString header = v->model()->headerData(c, Qt::Horizontal).toString().trimmed();
            bool date = header.startsWith(QLatin1String("Datum"), Qt::CaseInsensitive);
            if (auto *g = dataGrid; g && c < g->columnCountOf() && g->Recordset()) {
                try {
                    const int type = g->Recordset()->Fields(g->Columns(c).DataField()).Type();
                    date = type == db::adDate || type == db::adDBDate || type == db::adDBTimeStamp;
                } catch (const vb::Error &) {
                    date = false;
                }
            }
            if (date)
                out << DateColumn{v, c, header};
        }
    }
    return out;
}

// One date column as a user meets it: its cell in the first row opened, a year a digit short, a
// month without its day and seven digits typed, each left with Tab (refused by a message naming
// the column, the cell kept), then a two-digit year, read in this century. The row is given up
// with Esc: nothing is stored.
void walkDateColumn(const DateColumn &d, QPointer<QWidget> w, const QString &where, QStringList &faults,
                    QStringList &walked, int &reached, WalkPrompter &prompts)
{
    QPointer<QAbstractItemView> view = d.view;
    const QModelIndex index = view->model()->index(0, d.column);
    const bool dataGrid = qobject_cast<grid::DataGrid *>(view.data()) != nullptr;
    // Each key to the widget that has the focus, as the keyboard sends it.
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        if (QWidget *f = QApplication::focusWidget())
            QTest::keyClick(f, k, m);
    };
    auto typeInCell = [&](const char *text) -> bool {
        view->setFocus();
        view->setCurrentIndex(index);
        settleEvents();
        if (!dataGrid) {
            view->edit(index);
            settleEvents();
            if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
                editor->selectAll();
                QTest::keyClick(editor, Qt::Key_Delete);
            }
        }
        if (!view || (!view->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != view))
            return false;
        for (const QChar c : QString::fromLatin1(text))
            if (QWidget *f = QApplication::focusWidget())
                QTest::keyClicks(f, QString(c));
        // A column that takes no typing (locked, or read only by the window) is not a field.
        if (auto *g = qobject_cast<grid::DataGrid *>(view.data()); g && !g->EditActive())
            return false;
        prompts.texts.clear();
        key(Qt::Key_Tab);
        settleEvents();
        return view && w;
    };
    if (!view->isVisible())
        return;
    for (const char *wrong : {"15.11.202", ".06.2026", "1506262"}) {
        if (!typeInCell(wrong))
            return;
        if (wrong == std::string_view("15.11.202")) {
            ++reached;
            walked << where;
        }
        const QString said = prompts.texts.join(QLatin1String(" | "));
        if (view->currentIndex().column() != d.column)
            faults << where + QStringLiteral(": \"%1\" taken").arg(QLatin1String(wrong));
        else if (d.caption.isEmpty() || !said.contains(d.caption))
            faults << where + QStringLiteral(": \"%1\" refused without the column's name: %2").arg(QLatin1String(wrong), said);
        if (QWidget *f = QApplication::focusWidget(); f && view && view->isAncestorOf(f))
            QTest::keyClick(f, Qt::Key_Escape);
        settleEvents();
    }
    if (typeInCell("30.6.30")) {
        // What the grid holds for the cell: the bound field's value, else what the model keeps.
        vb::Variant held(view->model()->data(index, Qt::EditRole).toString());
        if (auto *g = qobject_cast<grid::DataGrid *>(view.data())) {
            try {
                held = g->Recordset()->Fields(g->Columns(d.column).DataField()).Value();
            } catch (const vb::Error &) {
            }
        }
        const bool in2030 = held.type() == vb::VarType::Date ? vb::Year(held.dateValue()) == 2030
                                                               : !held.isNull() && held.toString().contains(QLatin1String("2030"));
        if (!in2030)
            faults << where + QStringLiteral(": \"30.6.30\" read as \"%1\"").arg(held.isNull() ? QStringLiteral("Null") : vb::CStr(held));
    }
    for (int i = 0; i < 2 && view; ++i) {
        if (QWidget *f = QApplication::focusWidget(); f && view->isAncestorOf(f))
            QTest::keyClick(f, Qt::Key_Escape);
        settleEvents();
    }
    if (auto *g = qobject_cast<grid::DataGrid *>(view.data())) {
        g->setDataChanged(false);
        try {
            if (g->Recordset() && g->Recordset()->EditMode() != 0)
                g->Recordset()->CancelUpdate();
        } catch (const vb::Error &) {
        }
    }
    // A date typed as eight digits, and one pasted with Ctrl+V onto the cell selected and not being
    // typed into, each written with its row and read back from the database.
    auto *g = qobject_cast<grid::DataGrid *>(view.data());
    if (!g && view && w) {
        // Another grid keeps what its cell took in its model: eight digits are the date they spell.
        if (!typeInCell("15062026"))
            return;
        const vb::TypedDate held = vb::readTypedDate(view->model()->data(index, Qt::EditRole).toString());
        if (!prompts.texts.isEmpty() || !held.ok() || vb::toQDate(held.date) != QDate(2026, 6, 15))
            faults << where + QStringLiteral(": \"15062026\" held as \"%1\" (%2)")
                                  .arg(view->model()->data(index, Qt::EditRole).toString(), prompts.texts.join(QLatin1String(" | ")));
        for (int i = 0; i < 2 && view; ++i) {
            if (QWidget *f = QApplication::focusWidget(); f && view->isAncestorOf(f))
                QTest::keyClick(f, Qt::Key_Escape);
            settleEvents();
        }
        return;
    }
    if (!g || !g->Recordset() || !w)
        return;
    const auto storedOnce = [&](const QDate &date) -> std::optional<long> {
        const auto &rs = g->Recordset();
        try {
            const db::ColumnDef &def = rs->fieldDef(g->Columns(d.column).fieldIndex());
            if (def.baseTable.isEmpty() || def.baseColumn.isEmpty() || !rs->ActiveConnection())
                return std::nullopt;
            const auto r = rs->ActiveConnection()->ExecuteRecordset(
                QStringLiteral("SELECT count(*) FROM [%1] WHERE [%2] = #%3#")
                    .arg(def.baseTable, def.baseColumn, date.toString(QStringLiteral("M/d/yyyy"))));
            return vb::CLng(r->Fields(0).Value());
        } catch (const vb::Error &) {
            return std::nullopt;
        }
    };
    const auto written = [&](const char *what, const QDate &date, const std::optional<long> &before) {
        prompts.texts.clear();
        const bool wrote = g->commitEdit();
        settleEvents();
        if (!wrote || !w || !view) {
            g->setDataChanged(false);
            return; // the window's own check of the row refused it: nothing stored, nothing to read
        }
        const std::optional<long> after = storedOnce(date);
        if (before && after && *after <= *before)
            faults << where + QStringLiteral(": %1 not read back as %2 from the database (%3)")
                                  .arg(QLatin1String(what), date.toString(QStringLiteral("dd.MM.yyyy")),
                                       prompts.texts.join(QLatin1String(" | ")));
    };
    {
        const QDate date(2026, 6, 15);
        const auto before = storedOnce(date);
        if (!typeInCell("15062026"))
            return;
        if (!prompts.texts.isEmpty()) {
            faults << where + QStringLiteral(": \"15062026\" refused: ") + prompts.texts.join(QLatin1String(" | "));
            g->setDataChanged(false);
            return;
        }
        vb::Variant held;
        try {
            held = g->Recordset()->Fields(g->Columns(d.column).DataField()).Value();
        } catch (const vb::Error &) {
        }
        if (held.type() != vb::VarType::Date || vb::toQDate(held.dateValue()) != date) {
            faults << where + QStringLiteral(": \"15062026\" read as \"%1\"").arg(held.isNull() ? QStringLiteral("Null") : vb::CStr(held));
            g->setDataChanged(false);
            return;
        }
        written("\"15062026\"", date, before);
    }
    if (!w || !view)
        return;
    {
        const QDate date(2026, 7, 1);
        const auto before = storedOnce(date);
        view->setFocus();
        view->setCurrentIndex(index);
        settleEvents();
        QApplication::clipboard()->setText(QStringLiteral("1.7.2026"));
        prompts.texts.clear();
        key(Qt::Key_V, Qt::ControlModifier);
        settleEvents();
        if (!w || !view)
            return;
        const bool took = g->EditActive() || g->DataChanged();
        if (!took) {
            faults << where + QStringLiteral(": Ctrl+V of \"1.7.2026\" onto the cell took nothing (%1)")
                                  .arg(prompts.texts.join(QLatin1String(" | ")));
            return;
        }
        key(Qt::Key_Tab);
        settleEvents();
        if (!w || !view)
            return;
        written("Ctrl+V of \"1.7.2026\"", date, before);
    }
}

// What the walk found: the faults, the fields walked by their place.
struct Walked {
    QStringList faults, fields;
    int reached = 0;
};

// Every date box and date column of a window, on every page of its tabs.
void walkDateFields(QPointer<QWidget> w, const QString &name, Walked &out, WalkPrompter &prompts)
{
    QSet<QObject *> done;
    QSet<QPair<QObject *, int>> doneColumns;
    forEachPage(w, [&](QTabWidget *tabs, int page) {
        const QString at = name + (tabs ? QStringLiteral("[%1]").arg(page) : QString()) + QLatin1Char('/');
        for (QPointer<grid::MaskedDateBox> box : dateBoxesOf(w)) {
            if (done.contains(box))
                continue;
            done.insert(box);
            if (!w)
                return;
            walkDateBox(box, w, at + box->objectName(), out.faults, out.fields, out.reached, prompts);
        }
        for (const DateColumn &d : dateColumnsOf(w)) {
            if (!w || !d.view || doneColumns.contains({d.view.data(), d.column}))
                continue;
            doneColumns.insert({d.view.data(), d.column});
            walkDateColumn(d, w, at + d.view->objectName() + QLatin1Char(':') + d.caption, out.faults, out.fields,
                           out.reached, prompts);
        }
    });
}

// The windows a list opens for its current row with F5 (the partner editor from the partners'
// list, with its contract page): no registered windows, reached as a user reaches them.
QList<QWidget *> windowsOpenedByF5(QWidget *w)
{
    auto *g = w->findChild<grid::DataGrid *>(QStringLiteral("Tabela"));
    if (!g || !g->isVisible() || g->recordRows() == 0)
        return {};
    const QSet<QWidget *> shown = shownWindows();
    g->setFocus();
    settleEvents();
    guarded(w->objectName() + QStringLiteral(" F5"), [&] { QTest::keyClick(g, Qt::Key_F5); });
    settleEvents();
    QList<QWidget *> out;
    for (QWidget *n : shownWindows() - shown)
        if (!shell::WindowRegistry::instance().openWindows().contains(n)) {
            waitActive(n);
            out << n;
        }
    return out;
}

class TypedDateWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdisplay::openDemoWindows(dir.path());
        before = shownWindows();
    }
    void TearDown() override
    {
        closeAllBut(before);
        xdisplay::closeDemoWindows();
    }

    QTemporaryDir dir;
    testsupport::EnvGuard windir{"ZEV_WINDIR", dir.path()};
    testsupport::EnvGuard home{"HOME", dir.path()};
    testsupport::EnvGuard programFolder{"ZEV_HOME", dir.path()};
    WalkPrompter prompts;
    ui::PrompterGuard guard{prompts};
    QSet<QWidget *> before;
};

} // namespace

TEST_F(TypedDateWalk, EveryDateBoxRefusesAWrongYearOrAMissingDayByNameAndReadsTwoDigitYearsInThisCentury)
{
    // A modal window a box's check may show (none should) is closed at once.
    ModalCloser closer;
    Walked found;
    for (const QString &name : walkedWindows()) {
        QPointer<QWidget> w = open(name);
        if (!w || !w->isVisible()) {
            closeAllBut(before);
            continue;
        }
        walkDateFields(w, name, found, prompts);
        closeAllBut(before);
        // The windows the list opens for its row.
        w = open(name);
        if (!w)
            continue;
        for (QPointer<QWidget> opened : windowsOpenedByF5(w))
            if (opened)
                walkDateFields(opened, name + QStringLiteral(" › ") + opened->objectName(), found, prompts);
        closeAllBut(before);
    }
    std::cout << found.reached << " date fields walked: " << found.fields.join(QLatin1Char(' ')).toStdString() << std::endl;
    EXPECT_GT(found.reached, 10);
    EXPECT_TRUE(found.fields.contains(QStringLiteral("sifStranke › frmVStranke[1]/pdatumpog")))
        << found.fields.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(found.faults.isEmpty()) << found.faults.join(QLatin1Char('\n')).toStdString();
}

// The main window as the program shows it, with its tasks grid: the same walk over its live tree.
TEST(TypedDateWalkOfTheMainWindow, TheTasksGridsDateColumnRefusesByName)
{
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    WalkPrompter prompts;
    ui::PrompterGuard guard{prompts};
    ModalCloser closer;
    ASSERT_TRUE(xdisplay::activate(p.main.get()));
    Walked found;
    walkDateFields(p.main.get(), QStringLiteral("AKazalo"), found, prompts);
    std::cout << found.reached << " date fields walked: " << found.fields.join(QLatin1Char(' ')).toStdString() << std::endl;
    EXPECT_GE(found.reached, 1);
    EXPECT_TRUE(found.faults.isEmpty()) << found.faults.join(QLatin1Char('\n')).toStdString();
}

// The dialogs the windows' toolbar buttons, menu entries and push buttons show (the statements'
// mass print and report dialogs, the report requests): each command of every window is set off
// once, and every date field of each dialog it shows is walked as a window's are.
TEST_F(TypedDateWalk, EveryDateFieldOfTheDialogsTheWindowsShow)
{
    DialogCatcher catcher;
    Walked found;
    QSet<QString> reached, walkedDialogs;
    const auto walkIfDates = [&](QWidget *d, const QString &where) {
        const QString key = dialogKey(d);
        reached.insert(key);
        // Date boxes on a page not shown yet count too: the walk shows every page.
        const auto boxes = d->findChildren<grid::MaskedDateBox *>();
        const bool dates = std::any_of(boxes.begin(), boxes.end(), [](grid::MaskedDateBox *b) { return b->isDateBox(); })
                        || !dateColumnsOf(d).isEmpty();
        if (walkedDialogs.contains(key) || !dates)
            return;
        walkedDialogs.insert(key);
        // A dialog shown modeless is taken up as the user takes it up: activated.
        if (!d->isModal())
            waitActive(d);
        walkDateFields(d, where + QStringLiteral(" › ") + d->objectName(), found, prompts);
    };
    for (const QString &name : walkedWindows()) {
        QPointer<QWidget> w = open(name);
        if (!w)
            continue;
        const auto triggers = triggersOf(w);
        closeAllBut(before);
        for (const auto &[trigger, unused] : triggers) {
            w = open(name);
            if (!w)
                break;
            const std::function<void()> fire = fireOf(w, trigger);
            if (!fire) {
                closeAllBut(before);
                continue;
            }
            const QSet<QWidget *> shown = shownWindows();
            const QString where = name + QStringLiteral(" › ") + trigger.path;
            catcher.modal = [&](QWidget *m) { walkIfDates(m, where); };
            guarded(where, fire);
            settleEvents();
            catcher.modal = nullptr;
            for (QPointer<QWidget> d : newDialogs(shown, w))
                if (d)
                    walkIfDates(d, where);
            closeAllBut(before);
        }
    }
    QStringList all(reached.begin(), reached.end());
    all.sort();
    std::cout << found.reached << " date fields of " << walkedDialogs.size() << " dialogs walked: "
              << found.fields.join(QLatin1Char(' ')).toStdString() << "\ndialogs reached:\n"
              << all.join(QLatin1Char('\n')).toStdString() << std::endl;
    // The statement's report dialog and mass print, where the statement window is walked.
    if (walkedWindows().contains(QStringLiteral("ZevObol"))) {
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const QString &k) { return k.contains(QLatin1String("Masovni izpis OBOLA")); }))
            << all.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(std::any_of(found.fields.begin(), found.fields.end(), [](const QString &f) { return f.endsWith(QLatin1String("/datumod")); }))
            << found.fields.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_TRUE(escaped().isEmpty()) << escaped().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found.faults.isEmpty()) << found.faults.join(QLatin1Char('\n')).toStdString();
}
