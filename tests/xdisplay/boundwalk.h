#pragma once
// What a box of a window stores, found from the database itself: the walks of typed dates and
// numbers take a snapshot of every date or number column of every database file below the test's
// folder (read with SQLite, not through the program), let a value be typed into one box and the
// window save it (the box left, its save button, its closing with the save question answered
// "Da"), and take the cells that changed. The column a box writes into is the one whose cell
// took the value typed: no list of bindings is kept by the walk.
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace xdisplay::walk {

class WalkPrompter;

// Which columns a snapshot takes: by their declared type.
enum class ColumnKind { Date, Number };

// A cell of a database file: "file|table|column|rowid".
using CellKey = QString;

struct Snapshot {
    // The cell's value as SQLite quotes it ('2026-06-15' for a date, 1000.5 for a number, NULL).
    QHash<CellKey, QString> cells;
};

// Every cell of the columns of `kind` of every table of every SQLite file below `folder`.
Snapshot snapshotOf(const QString &folder, ColumnKind kind);

// The cells `after` holds with another value than `before` (new rows included).
QHash<CellKey, QString> changedCells(const Snapshot &before, const Snapshot &after);

// A stored cell's value read as a date (text "yyyy-mm-dd…" or a day's serial number), or as a number.
std::optional<QDate> storedDate(const QString &quoted);
std::optional<double> storedNumber(const QString &quoted);

// "table.column" of a cell, for the list of fields; of several cells, each column once.
QString columnOf(const CellKey &key);
QString columnsOf(QStringList keys);

// The place of a box in its window: its object name and which of the widgets of that name it is.
struct BoxPlace {
    QString name;
    int nth = 0;
};
BoxPlace placeOf(QWidget *window, QWidget *box);
// The box at that place in a fresh copy of the window, its tab pages shown so that it is visible.
QWidget *boxAt(QWidget *window, const BoxPlace &place);

// Every box `boxes` finds on each page of the window's tabs, once each.
void forEachBoxOfEveryPage(QWidget *window, const std::function<QList<QLineEdit *>(QWidget *)> &boxes,
                           const std::function<void(QLineEdit *)> &visit);

// The text of the label that names a box (its buddy, else the label before it on its row).
QString labelOf(QWidget *box);

// Saves what was typed into a window as a user saves it: the focus has already left the box;
// its first button that writes or leaves ("Shrani…", "Posodobi", "Potrdi", "Vpiši", "Zapri": the
// period window saves with "Zapri") is pressed, then the window is closed, every question
// answered "Da" (OK) meanwhile. The window is gone afterwards.
void saveAndClose(QPointer<QWidget> window, WalkPrompter &prompts);

// A window of the walk opened afresh: a registered window, or one a list opens for its row.
using Opener = std::function<QWidget *()>;

// The windows a list opens for its current row with F5 (the partner editor from the partners'
// list, with its contract page): no registered windows, reached as a user reaches them.
QList<QWidget *> windowsOpenedByF5(QWidget *w);
// The registered window `name`, or the window of that object name its list opens with F5.
Opener openerOf(const QString &name, const QString &openedByF5 = {});

// The windows of a walk, each as it is opened afresh: every registered window, and every window
// a list opens for its row with F5.
struct WalkedWindow {
    QString name;
    Opener open;
};
QList<WalkedWindow> windowsToWalk(const QSet<QWidget *> &before);

// What one input into a box did: typed into a fresh copy of the window by `type` (the box has the
// focus), the box left with Tab, the window saved and closed (saveAndClose); the cells of `kind`
// that changed, what was said, and what the box held when it was left (the keys its own key rule
// takes: a box of amounts takes no letter).
struct Attempt {
    QHash<CellKey, QString> changed;
    QStringList said, saidOnLeaving; // all, and what the box said when it was left
    QString held;
    bool reached = false;
};
Attempt typeSaveAndClose(const Opener &openWindow, const BoxPlace &place, ColumnKind kind, const QString &folder,
                         WalkPrompter &prompts, const QSet<QWidget *> &before, const std::function<void(QLineEdit *)> &type);

// What the box at `place` shows in a fresh copy of its window.
QString shownIn(const Opener &openWindow, const BoxPlace &place, const QSet<QWidget *> &before);

// One line of the list of every date and number field with the reading it goes through.
struct FieldLine {
    QString window, field, caption, kind, column, reading;
};
// Written as a markdown table into `folder`/fields.md, and onto stdout when ZEV_FIELD_LIST is set
// (its value, when it is a path, also receives the table).
void writeFieldList(const QString &folder, const QString &title, const QList<FieldLine> &lines);

} // namespace xdisplay::walk
