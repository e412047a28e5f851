// Every date box and every date column of a grid of every window, found in the live widget tree
// (each page of every tab widget too, as the analytic plan's five), and of every dialog a button
// or menu entry of a window shows, on a real display: a year a digit short, a month without its
// day and seven digits are refused when the field is left with Tab, by a message that names the
// field, and the field keeps the focus; a two-digit year is read in this century ("30.6.30" is
// 30.06.2030, never 1930); eight digits are the date they spell; a click and a wheel notch change
// nothing; a date pasted with Ctrl+V is taken. A date typed into a grid's row is read back from
// the database once the row is written, and so is a date typed into a box its window stores
// (boundwalk.h: the column is found from the database files, the window saved as a user saves).
// Each walk lists the fields it reached with the reading they go through (ZEV_FIELD_LIST).
#include "xdisplay/boundwalk.h"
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
    // Each field reached with the reading it goes through, for the list of fields.
    QList<FieldLine> lines;
    QString boxKind = QStringLiteral("window box");
};

// The readings a date field goes through, by what the field is.
const QString kBoxReading = QStringLiteral("`vb::readTypedDate` (the masked box's check; the window acts on `typedDate()`)");
const QString kGridReading = QStringLiteral("`vb::readTypedDate` (the grid's `checkTyped`, stored as `typedValue`)");
const QString kOtherGridReading = QStringLiteral("the cell editor of its own grid; the value held read by the window with `vb::readTypedDate`");

// The table and column a data grid's column writes into.
QString boundColumnOf(const DateColumn &d)
{
    auto *g = qobject_cast<grid::DataGrid *>(d.view.data());
    if (!g || !g->Recordset())
        return {};
    try {
        const db::ColumnDef &def = g->Recordset()->fieldDef(g->Columns(d.column).fieldIndex());
        return def.baseTable.isEmpty() ? QString() : def.baseTable + QLatin1Char('.') + def.baseColumn;
    } catch (const vb::Error &) {
        return {};
    }
}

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
            const int reached = out.reached;
            const QString title = w->windowTitle() + QStringLiteral(" (") + name + QLatin1Char(')');
            const QString caption = box->fieldName();
            walkDateBox(box, w, at + box->objectName(), out.faults, out.fields, out.reached, prompts);
            if (out.reached > reached)
                out.lines << FieldLine{title, box->objectName(), caption, out.boxKind, {}, kBoxReading};
        }
        for (const DateColumn &d : dateColumnsOf(w)) {
            if (!w || !d.view || doneColumns.contains({d.view.data(), d.column}))
                continue;
            doneColumns.insert({d.view.data(), d.column});
            const int reached = out.reached;
            const QString title = w->windowTitle() + QStringLiteral(" (") + name + QLatin1Char(')');
            const bool dataGrid = qobject_cast<grid::DataGrid *>(d.view.data()) != nullptr;
            const FieldLine line{title, d.view->objectName() + QLatin1Char(':') + d.caption, d.caption, QStringLiteral("grid column"),
                                 boundColumnOf(d), dataGrid ? kGridReading : kOtherGridReading};
            walkDateColumn(d, w, at + d.view->objectName() + QLatin1Char(':') + d.caption, out.faults, out.fields,
                           out.reached, prompts);
            if (out.reached > reached)
                out.lines << line;
        }
    });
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
    writeFieldList(dir.path(), QStringLiteral("Date fields of the windows"), found.lines);
    EXPECT_GT(found.reached, 10);
    EXPECT_TRUE(found.fields.contains(QStringLiteral("sifStranke › frmVStranke[1]/pdatumpog")))
        << found.fields.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(found.faults.isEmpty()) << found.faults.join(QLatin1Char('\n')).toStdString();
}

namespace {

// One input of the walk of a bound box: typed (or pasted) and left with Tab, and the day it must
// store, none for a text the one reader refuses.
struct DateInput {
    const char *text;
    bool paste;
    std::optional<QDate> day;
    bool emptied = false; // the box emptied: no date stored, or refused in words
};

Attempt typeSaveAndClose(const Opener &openWindow, const BoxPlace &place, const DateInput &in, const QString &folder,
                         WalkPrompter &prompts, const QSet<QWidget *> &before)
{
    return typeSaveAndClose(openWindow, place, ColumnKind::Date, folder, prompts, before, [&](QLineEdit *box) {
        if (in.paste) {
            box->selectAll();
            QApplication::clipboard()->setText(QString::fromLatin1(in.text));
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else if (auto *dateBox = qobject_cast<grid::MaskedDateBox *>(box)) {
            typeInto(dateBox, in.text);
        }
    });
}

QString dayText(const std::optional<QDate> &d)
{
    return d ? d->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("Null");
}

} // namespace

// Every date box of every window (each page of its tabs, the windows a list opens with F5): a
// date typed as eight digits is saved as a user saves it, and the column whose cell took that
// day, read from the database files themselves, is the field the box is bound to. A bound box
// is then given a year a digit short, a month without its day, seven digits, a two-digit year,
// a pasted date and a date typed in full, each saved: a refused text leaves the stored day as it
// was, a taken one stores exactly its day, no year outside the plausible range is stored
// anywhere, and the box shows what is stored when its window opens again.
TEST_F(TypedDateWalk, EveryBoundDateBoxStoresExactlyTheDayItTookAndShowsIt)
{
    ModalCloser closer;
    QStringList faults;
    QList<FieldLine> lines;
    int bound = 0;
    const auto plausible = [](const QDate &d) { return d.year() >= vb::kFirstTypedYear && d.year() <= vb::lastTypedYear(); };
    const auto implausible = [&](const QString &where, const Attempt &a) {
        for (auto it = a.changed.constBegin(); it != a.changed.constEnd(); ++it)
            if (const auto d = storedDate(it.value()); d && !plausible(*d))
                faults << where + QStringLiteral(": stored %1 into %2").arg(dayText(d), columnOf(it.key()));
    };
    for (const WalkedWindow &ww : windowsToWalk(before)) {
        // The date boxes as the window shows them, each page of its tabs.
        QList<std::pair<BoxPlace, QString>> places;
        QString title;
        if (QPointer<QWidget> w = ww.open()) {
            title = w->windowTitle();
            const auto boxes = [](QWidget *window) {
                const QList<grid::MaskedDateBox *> dates = dateBoxesOf(window);
                return QList<QLineEdit *>(dates.begin(), dates.end());
            };
            forEachBoxOfEveryPage(w, boxes, [&](QLineEdit *box) {
                places.push_back({placeOf(w, box), static_cast<grid::MaskedDateBox *>(box)->fieldName()});
            });
        }
        closeAllBut(before);
        for (const auto &[place, caption] : places) {
            const QString where = ww.name + QLatin1Char('/') + place.name;
            FieldLine line{title + QStringLiteral(" (") + ww.name + QLatin1Char(')'), place.name, caption,
                           QStringLiteral("window box"), {}, kBoxReading};
            // A day of next year first; where the window's own rule refuses it in words (a period
            // that would begin after its stored end), a day of this year, of the year before.
            QDate day;
            QStringList keys;
            bool reached = false;
            for (const auto &[text, tried] : {std::pair{"15062026", QDate(2026, 6, 15)}, std::pair{"15062025", QDate(2025, 6, 15)},
                                             std::pair{"15062024", QDate(2024, 6, 15)}}) {
                const Attempt found = typeSaveAndClose(ww.open, place, {text, false, tried}, dir.path(), prompts, before);
                reached = reached || found.reached;
                if (!found.reached)
                    break;
                implausible(where, found);
                for (auto it = found.changed.constBegin(); it != found.changed.constEnd(); ++it)
                    if (storedDate(it.value()) == tried)
                        keys << it.key();
                // A save that wrote other days than the one typed stored the box wrongly.
                if (keys.isEmpty() && !found.changed.isEmpty()) {
                    QStringList cells;
                    for (auto it = found.changed.constBegin(); it != found.changed.constEnd(); ++it)
                        cells << columnOf(it.key()) + QLatin1Char('=') + dayText(storedDate(it.value()));
                    faults << where + QStringLiteral(": \"%1\" stored no %2, but %3").arg(QLatin1String(text), dayText(tried), cells.join(QStringLiteral(", ")));
                }
                day = tried;
                if (!keys.isEmpty() || found.said.isEmpty())
                    break;
            }
            if (!reached)
                continue;
            if (keys.isEmpty()) {
                lines << line; // stores nothing in a database (a report's request, a period shown)
                continue;
            }
            ++bound;
            line.column = columnsOf(keys);
            lines << line;
            std::optional<QDate> stored = day;
            const DateInput inputs[] = {{"15.11.202", false, {}},  {".06.2026", false, {}},
                                        {"1506262", false, {}},    {"30.6.30", false, QDate(2030, 6, 30)},
                                        {"1.7.2026", true, QDate(2026, 7, 1)}, {"", false, {}, true},
                                        {"15.06.2026", false, QDate(2026, 6, 15)}};
            for (const DateInput &in : inputs) {
                const QString what = in.emptied ? QStringLiteral("the box emptied")
                                                : QStringLiteral("%1\"%2\"").arg(in.paste ? QStringLiteral("Ctrl+V of ") : QString(),
                                                                                  QLatin1String(in.text));
                const Attempt a = typeSaveAndClose(ww.open, place, in, dir.path(), prompts, before);
                if (!a.reached) {
                    faults << where + QStringLiteral(": not reached again for ") + what;
                    break;
                }
                implausible(where + QStringLiteral(" ") + what, a);
                const Snapshot now = snapshotOf(dir.path(), ColumnKind::Date);
                for (const CellKey &k : keys) {
                    const std::optional<QDate> held = storedDate(now.cells.value(k));
                    // A refused text stores nothing; a taken one its day, unless the window's own
                    // check refused it in words (an inverted period) and left the stored day.
                    // An emptied box stores no date, or is refused in words.
                    const std::optional<QDate> expected = in.emptied ? std::nullopt : in.day ? in.day : stored;
                    const bool ok = in.day || in.emptied ? (held == expected || (held == stored && !a.said.isEmpty()))
                                                         : held == stored;
                    if (!ok)
                        faults << where + QStringLiteral(": %1 stored %2 in %3, %4 expected (%5)")
                                              .arg(what, dayText(held), columnOf(k), dayText(expected),
                                                   a.said.join(QLatin1String(" | ")));
                }
                stored = storedDate(now.cells.value(keys.first()));
                const QString shown = shownIn(ww.open, place, before);
                if (stored ? shown != dayText(stored) : !vb::readTypedDate(shown).empty())
                    faults << where + QStringLiteral(": after %1 the box shows \"%2\", the database holds %3")
                                          .arg(what, shown, dayText(stored));
            }
        }
    }
    writeFieldList(dir.path(), QStringLiteral("Date boxes of the windows and the columns they store into"), lines);
    std::cout << lines.size() << " date boxes, " << bound << " bound to a column" << std::endl;
    // Every window walked: the period window, the projects and the contract page among them.
    if (walkedWindows().size() == shell::WindowRegistry::instance().names().size())
        EXPECT_GE(bound, 3);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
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
    QTemporaryDir listDir;
    writeFieldList(listDir.path(), QStringLiteral("Date fields of the main window"), found.lines);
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
    found.boxKind = QStringLiteral("dialog box");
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
    forEveryCommand(before, catcher, {}, [&](QWidget *d, const QString &name, const Trigger &trigger, bool) {
        walkIfDates(d, name + QStringLiteral(" › ") + trigger.path);
    });
    QStringList all(reached.begin(), reached.end());
    all.sort();
    std::cout << found.reached << " date fields of " << walkedDialogs.size() << " dialogs walked: "
              << found.fields.join(QLatin1Char(' ')).toStdString() << "\ndialogs reached:\n"
              << all.join(QLatin1Char('\n')).toStdString() << std::endl;
    writeFieldList(dir.path(), QStringLiteral("Date fields of the dialogs the windows show"), found.lines);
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
