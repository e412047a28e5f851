/*
 * Finds out which database columns a text box writes, by typing into it, saving, and comparing the
 * SQLite files before and after. windowsToWalk supplies functions that open each window,
 * forEachBoxOfEveryPage visits the boxes, and placeOf records where a box sits. typeSaveAndClose
 * then opens a new window, finds the box by that place, types, saves and diffs two snapshots,
 * while shownIn reopens the window to read the box back. Boxes travel between these steps as a
 * name and a position, because each step closes its windows. writeFieldList writes the findings as
 * a Markdown table.
 */
#include "xdisplay/boundwalk.h"

#include "xdisplay/windowwalk.h"

#include "platform/db/sqliteext.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "shell/windowregistry.h"
#include "support/sqlitescan.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>

#include <sqlite3.h>

#include <cmath>
#include <iostream>

namespace xdisplay::walk {

namespace {

// The first column of every row of a query as text; nothing for a query SQLite refuses (a table
// it cannot read is no table a box writes into).
QStringList rowsOrNothing(sqlite3 *db, const QString &sql)
{
    QStringList out;
    testsupport::sqliteRowsIfReadable(db, sql, out);
    return out;
}

// Makes an SQL identifier of a table or column name, doubling quotes inside it: a"b becomes
// "a""b". Names with spaces or reserved words can then stand in a query.
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Goes by the type text in the table's declaration, matched as a substring in either case.
// DATETIME is a date, DOUBLE a number, and VARCHAR(20) neither.
bool declaredAs(const QString &type, ColumnKind kind)
{
    const QString t = type.toUpper();
    if (kind == ColumnKind::Date)
        return t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"));
    static const QRegularExpression number(
        QStringLiteral("INT|DOUBLE|REAL|FLOAT|NUM|DEC|CURR|MONEY|SINGLE|LONG|SHORT|BYTE"));
    // Ruling out DATE and TIME keeps the two kinds apart, so no column is counted as both.
    return t.contains(number) && !t.contains(QLatin1String("DATE")) && !t.contains(QLatin1String("TIME"));
}

} // namespace

// Reads every cell of the columns of one kind, in all SQLite files below the folder. The key is
// file|table|column|rowid and the value is the cell as an SQL literal.
Snapshot snapshotOf(const QString &folder, ColumnKind kind)
{
    Snapshot out;
    for (const QString &path : testsupport::sqliteFilesBelow(folder)) {
        sqlite3 *db = nullptr;
        // SQLite can hand out a handle even when opening fails, so it is closed on this path too.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            continue;
        }
        // SQLite keeps extensions per connection, so each handle opened here needs its own
        // registration before the queries.
        db::registerSqliteExtensions(db);
        // Waits up to two seconds for a lock held by another connection instead of failing at
        // once.
        sqlite3_busy_timeout(db, 2000);
        const QString file = QDir(folder).relativeFilePath(path);
        for (const QString &table : rowsOrNothing(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                                     "AND name NOT LIKE 'sqlite_%' AND name <> '_tables'"))) {
            const QStringList columns = rowsOrNothing(
                db, QStringLiteral("SELECT name || '|' || type FROM pragma_table_info('%1')").arg(QString(table).replace("'", "''")));
            for (const QString &c : columns) {
                const QString column = c.section(QLatin1Char('|'), 0, 0);
                if (!declaredAs(c.section(QLatin1Char('|'), 1), kind))
                    continue;
                const QString prefix = file + QLatin1Char('|') + table + QLatin1Char('|') + column + QLatin1Char('|');
                // quote() keeps text and numbers apart: '5' stays in quotes, 5 does not. A row
                // such as 7|'2025-04-01' is split at its first bar into the rowid 7 and the value,
                // so bars inside the value survive.
                for (const QString &row : rowsOrNothing(db, QStringLiteral("SELECT rowid || '|' || quote(%1) FROM %2")
                                                                .arg(quotedName(column), quotedName(table))))
                    out.cells.insert(prefix + row.section(QLatin1Char('|'), 0, 0), row.section(QLatin1Char('|'), 1));
            }
        }
        sqlite3_close(db);
    }
    return out;
}

// Gives the new values of cells that differ or did not exist before; an inserted row counts with
// each of its cells. Only the later snapshot is walked, so deleted rows do not appear.
QHash<CellKey, QString> changedCells(const Snapshot &before, const Snapshot &after)
{
    QHash<CellKey, QString> out;
    for (auto it = after.cells.constBegin(); it != after.cells.constEnd(); ++it) {
        const auto was = before.cells.constFind(it.key());
        if (was == before.cells.constEnd() || *was != it.value())
            out.insert(it.key(), it.value());
    }
    return out;
}

// Reads text by its first ten characters after the quote, and a number as days since 30 December
// 1899 with the time of day cut off: 45748.375 is 1 April 2025. NULL and other text give nothing.
std::optional<QDate> storedDate(const QString &quoted)
{
    if (quoted.startsWith(QLatin1Char('\''))) {
        const QDate d = QDate::fromString(quoted.mid(1, 10), QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    if (const auto n = storedNumber(quoted))
        return QDate(1899, 12, 30).addDays(qint64(std::floor(*n)));
    return std::nullopt;
}

// Drops the quotes first, so a number stored as text reads like a real one: '12.5' and 12.5 both
// give 12.5. The decimal sign must be a point; 12,5 gives nothing.
std::optional<double> storedNumber(const QString &quoted)
{
    QString t = quoted;
    if (t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
        t = t.mid(1, t.size() - 2);
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Drops the file and the rowid from a key: a.db|T|c|7 becomes T.c.
QString columnOf(const CellKey &key)
{
    return key.section(QLatin1Char('|'), 1, 1) + QLatin1Char('.') + key.section(QLatin1Char('|'), 2, 2);
}

QString columnsOf(QStringList keys)
{
    // Hash keys come in no fixed order; sorting makes the text the same from run to run.
    keys.sort();
    QStringList columns;
    for (const CellKey &k : keys)
        columns << columnOf(k);
    columns.removeDuplicates();
    return columns.join(QStringLiteral(", "));
}

// Asks `boxes` again on each page, since the answer may depend on the page shown, and visits each
// box once even if several pages yield it. The window is held by a QPointer because a visit may
// close it.
void forEachBoxOfEveryPage(QWidget *window, const std::function<QList<QLineEdit *>(QWidget *)> &boxes,
                           const std::function<void(QLineEdit *)> &visit)
{
    QPointer<QWidget> w(window);
    QSet<QWidget *> seen;
    forEachPage(w, [&](QTabWidget *, int) {
        if (!w)
            return;
        for (QLineEdit *box : boxes(w))
            if (!seen.contains(box)) {
                seen.insert(box);
                visit(box);
            }
    });
}

// The position counts widgets of the same name in findChildren order, so the third one gets nth 2.
// A box that is not below the window gets the full count, which boxAt answers with null.
BoxPlace placeOf(QWidget *window, QWidget *box)
{
    BoxPlace p{box->objectName(), 0};
    for (QWidget *w : window->findChildren<QWidget *>(p.name)) {
        if (w == box)
            return p;
        ++p.nth;
    }
    return p;
}

// The reverse of placeOf, for a newly opened window. It also turns to the tab pages that hold the
// box, since a box on a hidden page could not take the focus.
QWidget *boxAt(QWidget *window, const BoxPlace &place)
{
    const QList<QWidget *> named = window->findChildren<QWidget *>(place.name);
    if (place.name.isEmpty() || place.nth >= named.size())
        return nullptr;
    QWidget *box = named[place.nth];
    // The pages that hold it, from the outermost tab widget in.
    QList<QWidget *> chain;
    for (QWidget *w = box; w && w != window; w = w->parentWidget())
        chain.prepend(w);
    // A QTabWidget keeps its pages in an inner QStackedWidget, so a page is recognised by its
    // parent and grandparent.
    for (QWidget *w : chain)
        if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0) {
                tabs->setCurrentWidget(w);
                settleEvents();
            }
    return box;
}

QString labelOf(QWidget *box)
{
    QWidget *parent = box->parentWidget();
    if (!parent)
        return {};
    const auto clean = [](const QLabel *l) { return QString(l->text()).remove(QLatin1Char('&')).trimmed(); };
    // A label tied to the box as its buddy wins over any guess from positions.
    for (QLabel *l : parent->findChildren<QLabel *>())
        if (l->buddy() == box)
            return clean(l);
    // Else the nearest label on its row, to its left.
    const QRect at = box->geometry();
    QLabel *best = nullptr;
    // Only direct children of the same parent are compared, because their geometries share one
    // coordinate system.
    for (QLabel *l : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        const QRect g = l->geometry();
        // Allows 4 pixels of overlap and a centre at most one box height away. For a box starting
        // at x = 100 and 20 high, a label may end at 104 but not 105, and lie 20 pixels off but
        // not 21.
        if (!l->isVisible() || l->text().trimmed().isEmpty() || g.right() > at.left() + 4
            || std::abs(g.center().y() - at.center().y()) > at.height())
            continue;
        if (!best || g.right() > best->geometry().right())
            best = l;
    }
    return best ? clean(best) : QString();
}

void saveAndClose(QPointer<QWidget> window, WalkPrompter &prompts)
{
    static const QRegularExpression saves(QStringLiteral("^(Shrani|Posodobi|Potrdi|Vpiši)\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression leaves(QStringLiteral("^Zapri\\b"), QRegularExpression::CaseInsensitiveOption);
    // Set only for the save and the close, and taken back at the end, so that later questions do
    // not inherit it.
    prompts.agree = true;
    // A button that writes first; else the one that leaves (the period window saves with it).
    for (const QRegularExpression *re : {&saves, &leaves}) {
        if (!window || !window->isVisible())
            break;
        QPointer<QPushButton> pressed;
        for (QPushButton *b : buttonsOf(window))
            if (QString(b->text()).remove(QLatin1Char('&')).trimmed().contains(*re)) {
                pressed = b;
                break;
            }
        if (!pressed)
            continue;
        guarded(window->objectName() + QStringLiteral(" save"), [&] { pressed->click(); });
        settleEvents();
        // At most one button is pressed; a leaving button is tried only when no saving button was
        // found.
        break;
    }
    if (window && window->isVisible()) {
        guarded(window->objectName() + QStringLiteral(" close"), [&] { window->close(); });
        settleEvents();
    }
    prompts.agree = false;
}

// Needs a visible grid named Tabela with at least one row; otherwise there is nothing to open and
// the list is empty.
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
    // Only windows that were not shown before the key and that the registry does not list as open
    // are returned.
    for (QWidget *n : shownWindows() - shown)
        if (!shell::WindowRegistry::instance().openWindows().contains(n)) {
            waitActive(n);
            out << n;
        }
    return out;
}

// The names are captured by value, so the opener can be called later and repeatedly, giving a new
// window each time. It returns null if F5 does not bring up the window asked for.
Opener openerOf(const QString &name, const QString &openedByF5)
{
    return [name, openedByF5]() -> QWidget * {
        QWidget *w = open(name);
        if (!w || openedByF5.isEmpty())
            return w;
        for (QWidget *n : windowsOpenedByF5(w))
            if (n->objectName() == openedByF5)
                return n;
        return nullptr;
    };
}

// Opens each window once just to learn what F5 brings up. Openers are returned instead of widgets,
// because everything opened here is closed again before the next name.
QList<WalkedWindow> windowsToWalk(const QSet<QWidget *> &before)
{
    QList<WalkedWindow> out;
    for (const QString &name : walkedWindows()) {
        out << WalkedWindow{name, openerOf(name)};
        if (QWidget *w = open(name))
            for (QWidget *opened : windowsOpenedByF5(w))
                out << WalkedWindow{name + QStringLiteral(" › ") + opened->objectName(), openerOf(name, opened->objectName())};
        closeAllBut(before);
    }
    return out;
}

Attempt typeSaveAndClose(const Opener &openWindow, const BoxPlace &place, ColumnKind kind, const QString &folder,
                         WalkPrompter &prompts, const QSet<QWidget *> &before, const std::function<void(QLineEdit *)> &type)
{
    Attempt out;
    // Taken before the window opens, so the difference also includes anything written by opening
    // it.
    const Snapshot was = snapshotOf(folder, kind);
    QPointer<QWidget> w = openWindow();
    QPointer<QLineEdit> box = w ? qobject_cast<QLineEdit *>(boxAt(w, place)) : nullptr;
    if (box && box->isVisible() && box->isEnabled() && !box->isReadOnly()) {
        box->setFocus(Qt::TabFocusReason);
        settleEvents();
        // Handling the events may have deleted the box, hence the second test.
        out.reached = box && box->hasFocus();
    }
    if (out.reached) {
        prompts.texts.clear();
        guarded(place.name, [&] { type(box); });
        if (box)
            out.held = box->text();
        // Tab moves the focus on, so whatever the box does on being left runs before the save. The
        // texts up to here are kept apart as saidOnLeaving; `said` holds these and those of
        // saving.
        if (box && box->hasFocus())
            QTest::keyClick(box, Qt::Key_Tab);
        settleEvents();
        out.saidOnLeaving = prompts.texts;
        saveAndClose(w, prompts);
        out.said = prompts.texts;
    }
    // Closing comes before the second snapshot, so that writes made on closing are counted.
    closeAllBut(before);
    out.changed = changedCells(was, snapshotOf(folder, kind));
    if (qEnvironmentVariableIsSet("ZEV_WALK_SAID"))
        std::cout << place.name.toStdString() << ": " << (out.reached ? "" : "not reached, ") << out.changed.size()
                  << " cells changed after \"" << out.held.toStdString() << "\" " << QStringList(out.changed.keys()).join(QLatin1Char(' ')).left(300).toStdString()
                  << "; said: " << out.said.join(QStringLiteral(" | ")).toStdString() << std::endl;
    return out;
}

// Opens the window anew, so the text comes from what the window loads and not from what was typed.
// A box that is missing or of another kind gives an empty string.
QString shownIn(const Opener &openWindow, const BoxPlace &place, const QSet<QWidget *> &before)
{
    QString shown;
    if (QPointer<QWidget> w = openWindow()) {
        QWidget *box = boxAt(w, place);
        if (auto *date = qobject_cast<grid::MaskedDateBox *>(box))
            shown = date->Text();
        else if (auto *line = qobject_cast<QLineEdit *>(box))
            shown = line->text();
    }
    closeAllBut(before);
    return shown;
}

void writeFieldList(const QString &folder, const QString &title, const QList<FieldLine> &lines)
{
    QString text;
    QTextStream s(&text);
    // A bare bar would end the Markdown cell, so a|b becomes a\|b; simplified() folds line breaks,
    // which would end the row.
    const auto cell = [](QString t) { return t.replace(QLatin1Char('|'), QStringLiteral("\\|")).simplified(); };
    s << "### " << title << "\n\n| window | field | caption | kind | stored in | reading |\n|---|---|---|---|---|---|\n";
    for (const FieldLine &l : lines)
        s << "| " << cell(l.window) << " | `" << cell(l.field) << "` | " << cell(l.caption) << " | " << cell(l.kind) << " | "
          << (l.column.isEmpty() ? QStringLiteral("—") : QLatin1Char('`') + cell(l.column) + QLatin1Char('`')) << " | "
          << cell(l.reading) << " |\n";
    s.flush();
    QFile f(QDir(folder).filePath(QStringLiteral("fields.md")));
    // Appending lets several calls collect their tables in one file.
    if (f.open(QIODevice::Append))
        f.write(text.toUtf8());
    if (!qEnvironmentVariableIsSet("ZEV_FIELD_LIST"))
        return;
    std::cout << text.toStdString() << std::endl;
    const QString path = qEnvironmentVariable("ZEV_FIELD_LIST");
    // A value without a slash, such as 1, only prints the table; one with a slash is also used as
    // the path of a file to append to.
    if (path.contains(QLatin1Char('/'))) {
        QFile out(path);
        if (out.open(QIODevice::Append))
            out.write(text.toUtf8() + '\n');
    }
}

} // namespace xdisplay::walk
