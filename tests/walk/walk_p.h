#pragma once
// Inside the walk: the installation a sequence runs on, the session that drives its windows, and
// the invariants, each with the state it keeps between steps.
#include "walk.h"

#include <QDate>
#include <QMap>
#include <QTemporaryDir>

#include <memory>
#include <set>

struct sqlite3;

namespace walk {

// The users a walk logs in as: the demo's, and users whose conditions have other shapes.
struct WalkUser {
    const char *name, *password, *level, *condition; // condition nullptr: none
};
const std::vector<WalkUser> &walkUsers();

// The working year of the walk's installation and the day the clock stands on.
inline constexpr int kWalkYear = 2025;
QDate walkToday();

// Which installation the walk copies for a sequence: "" the demo firm, "small-inventory" the demo
// firm with a small inventory, "earlier-version" the demo firm with an own database of the
// earlier version (ZEV_WALK_INSTALLATION sets it for a run).
void setInstallationKind(const QString &kind);

// A copy of the walk's demo installation (written once per program by the demo writer, small)
// in a folder of its own, with the walk's users added; the session loads it as the start-up
// loads the firm of its settings file.
class Installation {
public:
    Installation();
    // An installation the walk made already (a user's projection), used where it is.
    explicit Installation(const QString &folder);
    ~Installation();
    Installation(const Installation &) = delete;
    Installation &operator=(const Installation &) = delete;
    const QString &folder() const { return folder_; }
    QString file(const char *name) const;

private:
    QTemporaryDir dir_;
    QString folder_;
};

// Plain SQL on a file of the installation, with SQLite alone (no extension of the program).
class Sql {
public:
    explicit Sql(const QString &path, bool write = false);
    ~Sql();
    Sql(const Sql &) = delete;
    Sql &operator=(const Sql &) = delete;
    void attach(const QString &path, const char *alias);
    // Every row, columns joined by "|" (Null as "NULL"); a refused query gives no rows, sets
    // error() and fails the running test.
    QStringList rows(const QString &sql) const;
    bool exec(const QString &sql);
    QString error() const { return error_; }
    QStringList tables() const;
    QStringList columns(const QString &table) const;

private:
    sqlite3 *db_ = nullptr;
    mutable QString error_;
};

// A code list the walk edits through its window: the window, the file, table, code column and
// description column of its rows.
struct CodeList {
    const char *window, *file, *table, *key, *text;
    // The places ("file|table|column") of other lists of the same codes' shape: the kinds of the
    // other statement variants have lists, charts' columns and own databases of their own, and
    // the archive year's ledger keeps its own copy of the kinds; an equal value there is another
    // list's code, not a reference to this one.
    const char *otherLists = nullptr;
};
const std::vector<CodeList> &codeLists();
const CodeList *codeList(const QString &window);
// The list's codes in their order, read with plain SQL.
QStringList codesOf(const QString &folder, const CodeList &list);
// The codes no other code begins with (a centre or kind a posting may name, not a group head).
QStringList leafCodesOf(const QString &folder, const CodeList &list);
// The code of a step's row (wrapping), "" for an empty list.
QString codeAt(const QString &folder, const CodeList &list, int row);
// The description stored for a code.
QString textOf(const QString &folder, const CodeList &list, const QString &code);
// The code a rename types: the code of its nearest group head, then the step's text.
QString renamedCode(const QString &folder, const CodeList &list, const QString &code, const QString &suffix);
// Every cell of every database file below `folder` and every key of its settings files that
// holds `code` as its value (the list's own code column aside), by its place
// ("file|table|column|rowid", "file|[section]|key|"), with that value.
std::map<QString, QString> cellsHolding(const QString &folder, const CodeList &list, const QString &code);
// The value a place of cellsHolding holds now.
QString valueAt(const QString &folder, const QString &place);

// The statement grid the director is shown for od..dd in the cumulative (or period) window of the
// installation in `folder`, by a child process of this program that loads it as the start-up
// does, logs in and asks for the statement as the walk does; nothing (and `why`) when it shows
// none.
std::optional<QStringList> directorsGrid(const QString &folder, bool cumulative, const QDate &od, const QDate &dd,
                                         QString *why);

// A parsed typed date: what a user's text means when read as the program's conventions say (a
// day, a month and a four-digit year; "," typed as "."), or nothing.
std::optional<QDate> readTyped(const QString &text);
QString dmy(const QDate &d); // "dd.mm.yyyy"

// An editor of rows without a code of their own (the plan, Definicija kazalnikov): its window,
// file and table, the columns of a row's image (SQL expressions, joined by "|"), the grid column
// and image field a change types into, and what a new row types, cell by cell from the first.
struct RowEditor {
    const char *window, *file, *table;
    QStringList image;
    int changeColumn, changeField;
};
const std::vector<RowEditor> &rowEditors();
const RowEditor *rowEditor(const QString &window);
// Every row of the editor's table as its image, sorted.
QStringList rowImages(const QString &folder, const RowEditor &e);
// The cells a new row types (a seeded choice of the installation's codes and the step's text),
// and the image fields they fill, in the same order.
struct NewRow {
    QStringList cells;
    QList<int> fields;
};
NewRow newRowOf(const QString &folder, const RowEditor &e, const Step &step);

// What the invariants know of the steps so far: the days the user asked each stored month to be
// built for, the statements the windows showed, the typed texts of the last step.
struct Model {
    std::map<QString, std::pair<QDate, QDate>> monthDays; // "yyyymm" -> the days asked for
    struct Shown {
        bool cumulative;
        QDate od, dd;
        // The statement grid as the window showed it, one row a line, cells joined by "\t"; its
        // columns are cost centres (Analitično) or the leading places of their codes (the other
        // levels), as `exactColumns` says.
        QStringList grid;
        bool exactColumns = false;
        // The words over an emptied grid ("Obol ni prikazan. …"): the window shows no statement
        // of these days ("" when it shows one).
        QString emptied;
        // The spreadsheet the step transferred the statement into ("" none), and whether the
        // step asked for one.
        QString exported;
        bool exportAsked = false;
        // The text of the sheet the step printed to PDF ("" none), and whether it asked.
        QString printed;
        bool printAsked = false;
        // The statement the window filled at its first showing, of the days it proposes itself
        // (the step's own request filled none).
        bool proposed = false;
    };
    std::optional<Shown> shown;          // what a statement window showed after the step
    QString user;                        // who is logged in ("" before the first login)
    QString condition;                   // the user's condition on NALOGI ("" none)
    bool limitedFromStart = false;
    std::set<QString> tablesBefore;      // the period tables before the step
    std::set<QDate> allowedDays;         // days a step's typing may store (typed or kept)
    bool typedSlip = false;              // the step typed a date without a valid reading
    QStringList messages;                // what the program said during the step
    qint64 stoppedAfterMs = 0;           // the step's build was stopped by the walk's user after so long
    // The code list row an Edit or Delete step found in its window ("" when the user's list does
    // not hold it), and what it typed.
    QString editedCode, typed;
    // A Post step: the row typed ("yyyy-mm-dd|centre|kind|cents", the date "" when it has no
    // reading), and whether it was confirmed (left by Down) or dropped.
    QString posted;
    bool postConfirmed = false;
    // An Import step: the plan rows of the workbook it wrote ("strm|vsp|cents", sorted), and
    // whether it asked for the import at all (a limited user finds the command disabled).
    QStringList importRows;
    bool importAsked = false;
    // A Graph step: the chart's values (series, point, value, one a line) and the value axis'
    // title (none for a pie), and its data table as shown (one row a line, cells joined by a tab); empty when the
    // step drew none.
    QStringList graphPoints, graphTable;
    QString graphAxis;
    // An Indicators step: the figures the window shows after it ("AOP|Začetno stanje|V obdobju|
    // Primerjava", as the grid writes them), and the text of the page printed ("" none).
    QStringList indicatorRows;
    QString indicatorsPrinted;
    // A Forms step: the form's amounts above 0 as stored by its computation ("aop|1.234,56"),
    // and the text of the page printed ("" none).
    QStringList formAmounts;
    QString formPrinted;
    // A Row step: whether it reached a row (the editor opened on rows), what it typed, and
    // whether the typing was confirmed (not dropped with Esc).
    bool rowReached = false, rowConfirmed = false;
    bool rowAsked = false; // "Brisanje" asked a question
    NewRow rowTyped;
};

// The rows of the plan's workbook an Import step writes (seeded; "strm|vsp|cents" sorted): cost
// centres of the installation's list, kinds of four digits, amounts above 0 with cents.
QStringList planWorkbookRows(const QString &folder, int seed);
// Whether the import reads a centre's column of the plan's workbook: a code of at least four
// characters, all digits (a sheet's centre must be numeric).
bool planSheetCentre(const QString &code);
// The plan as stored, with plain SQL, in the same shape.
QStringList planRows(const QString &folder);

// Every invariant: `before` runs before a step (snapshots), `after` checks after it.
class Invariants {
public:
    explicit Invariants(const Installation &in);
    ~Invariants();
    void before(const Step &step, Model &model);
    // The first broken invariant, or nothing; counts the checks made.
    std::optional<Failure> after(const Step &step, Model &model, long &checks);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The program's windows driven as a user drives them.
class Session {
public:
    explicit Session(const Installation &in);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    void perform(const Step &step, Model &model);

private:
    struct State;
    static void perform(State &st, const Step &step, Model &model);
    std::unique_ptr<State> s_;
};

} // namespace walk
