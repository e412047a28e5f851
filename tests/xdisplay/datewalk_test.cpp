// Every date box and every date column of a grid of every window, found in the live widget tree
// (each page of every tab widget too, as the analytic plan's five), on a real display: a year a
// digit short, a month without its day and seven digits are refused when the field is left with
// Tab, by a message that names the field, and the field keeps the focus; a two-digit year is read
// in this century ("30.6.30" is 30.06.2030, never 1930).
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
#include "platform/ui/scriptedprompter.h"
#include "shell/windowregistry.h"
#include "support/testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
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

#include <iostream>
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
    auto key = [](Qt::Key k) {
        if (QWidget *f = QApplication::focusWidget())
            QTest::keyClick(f, k, Qt::NoModifier);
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
