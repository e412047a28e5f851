#pragma once
// The walk: random sequences of a user's ordinary actions through the program's own windows on a
// copy of a demo installation, checked after every step against what must always hold, each
// check computed afresh from the files on disk (plain SQL over the ledger, a snapshot of what a
// limited user may not change), never by the code the windows run. A failing sequence is shrunk
// to the shortest that still fails and kept as a case file that a test replays.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace walk {

// What a step does.
enum class Act {
    Login,     // a new session: every window closed, the login window answered as `user`
    Build,     // a statement window opened, its dates typed, the statement asked for
    Allocate,  // a statement window opened on its dates, an allocation kind run, its questions answered
    Open,      // a window of the menu opened and left again
    Entry,     // the firm entry switched as the firm menu does: the base entry or KOMUNALA on the same databases
    Edit,      // a cell of a code list typed key by key (a code renamed, a description) and left
    Delete,    // a row of a code list deleted with "Brisanje", its questions answered
    Post,      // a direct posting typed into a new row of "Direktne knjižbe" and saved or dropped
    Import,    // the plan's "Uvozi iz excela" from a workbook the walk writes, its question answered
    Row,       // a row of an editor (the plan, Definicija kazalnikov) changed, added or deleted
    Graph,     // a graph of the graphs window drawn for typed days, then its data table opened
    Indicators, // the indicators evaluated ("Posodobi") for typed days and printed to a PDF file
    Forms,     // a balance form ("Izpis bilančnih obrazcev") computed for typed days and printed to PDF
};

// What a Row step does to its editor's row.
enum class RowOp { Change, Add, Remove };

// How a typed cell is left: Enter (the row written when the window is left), Down (the row
// written at once), Esc twice (the cell and the row's changes dropped), or the window closed
// with the cell still open.
enum class CellLeave { Enter, Down, Escape, Open };

// What the user does while a build or run works: nothing, a click into the statement grid, the
// request asked for once more, the window closed, another window opened.
enum class During { None, Click, Again, Close, Other };

// How a window is left.
enum class Leave { Zapri, Close, Escape, Kept };

// How a list is arranged before its row is looked for: as it opens, sorted by a column
// ("Sortiranje"), or filtered by the value its row holds in a column ("Filtriranje").
enum class Arrange { None, Sort, Filter };

struct Step {
    Act act = Act::Open;
    QString user;               // Login
    bool cumulative = true;     // Build, Allocate: the cumulative window, else the period window
    QString od, dd;             // Build, Allocate: the texts typed into the date boxes
    int kind = 0;               // Allocate: 0 default, 1 key table, 2 factors, 3 KOMUNALA year to date;
                                // Graph: 0 by months, 1 by centres, 2 by accounts, 3 by kinds
                                // (and `column`: 0 costs, 1 revenues, 2 both)
    bool yes = true;            // every question of the step answered Da (else Ne)
    QString window;             // Open: the registered window's name; Edit, Delete: the code list's
    Leave leave = Leave::Close; // how the step's window is left
    bool komunala = false;      // Entry
    int row = 0;                // Edit, Delete: the row of the list (by its code's order, wrapping);
                                // Import: the seed of the workbook's rows
    int column = 0;             // Edit: 0 the code (renamed within its group), 1 the description
    QString text;               // Edit: what is typed (after the group head's code, for a code)
    CellLeave cell = CellLeave::Enter; // Edit
    bool exported = false;      // Build: the statement shown is transferred to a spreadsheet
    bool printed = false;       // Build: the statement shown is printed ("Tiskaj") to a PDF file
    During during = During::None; // Build, Allocate
    RowOp op = RowOp::Change;   // Row: the field typed over (`text`), a new row, or "Brisanje"
    Arrange arrange = Arrange::None; // Edit, Delete, Row: how the list is arranged first, by the
    int arrangeColumn = 0;      // grid column (wrapping) of `arrange`
    int kindRow = 0;            // Post: the kind (a leaf of the kinds' list, by order, wrapping);
                                // its centre is `row` of the centres' leaves, its date `od`, its
                                // amount `text`; saved (Down) or dropped (Escape) by `cell`

    // The step in words, one line (the case file's line; decode reads it back).
    QString encode() const;
    static std::optional<Step> decode(const QString &line);
};

// A seeded sequence of `count` steps; the same seed gives the same steps.
std::vector<Step> generate(std::uint32_t seed, int count);

// A broken invariant: its name, what the independent computation gives, what is stored.
struct Failure {
    QString invariant, where, expected, actual;
    QString text() const;
};

// A fault planted by a test into the installation right after a step of the sequence (SQL on the
// files, or a switch the walk honours), to show that an invariant sees its kind.
struct Plant {
    int afterStep = -1;
    // Runs with the folder of the installation.
    std::function<void(const QString &folder)> apply;
    // Changes the statement grid the step's window showed, as a faulty window would show it.
    std::function<void(QStringList &grid)> shown;
    // Changes the data table a Graph step read, as a faulty table would show it.
    std::function<void(QStringList &table)> graphTable = {};
    // Changes the text of the page an Indicators or Forms step printed.
    std::function<void(QString &page)> printedPage = {};
};

struct Outcome {
    int steps = 0;                   // steps performed
    long checks = 0;                 // invariant checks made
    std::optional<Failure> failure;  // the first broken invariant
    int failedStep = -1;             // the step after which it broke
};

// Performs the steps on a fresh copy of the walk's demo installation, checking every invariant
// after every step; stops at the first failure.
Outcome run(const std::vector<Step> &steps, const Plant &plant = {});

// The shortest subsequence (by removal of steps) that still breaks the same invariant.
std::vector<Step> shrink(const std::vector<Step> &steps, const Failure &failure, const Plant &plant = {});

// A case file: the seed, the steps in words, the invariant and both values.
struct Case {
    std::uint32_t seed = 0;
    std::vector<Step> steps;
    Failure failure;
};
QString caseText(const Case &c);
std::optional<Case> readCase(const QString &path);
// Writes the case into `folder` under a name made of the seed and the invariant; returns its path.
QString writeCase(const QString &folder, const Case &c);

// The names of the invariants the walk checks.
QStringList invariantNames();

} // namespace walk
