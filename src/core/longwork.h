#pragma once
// Long work: anything of the program that yields to the user before it ends (the statement
// build, an allocation run, an indicator evaluation, the totals of a stock list, a printout run
// over a list, the letters' run, an export, an import), with or without a progress window or a
// transaction. Each such run stands under a LongWork for as long as it lasts, and the commands
// that would pull its ground away ask here:
//  - another long work that the user starts from inside the run's yields is refused in words
//    (LongWork::start), exports included;
//  - the firm switch, the OBOL variant, maintenance and the upgrade are refused in words
//    (refuseWhileTaskHolds), and the program's end follows the run's end (the main window);
//  - what the run walks is its own (a clone of the list, the keys fixed when it starts), so that
//    the user's clicks, filters, sorts and deletes in the window do not move it.
// A run that holds a database's transaction is long work too: db::Connection's own refusal of
// writes stays its guard for saves. So is every progress window while it is open (whatever task
// shows it: a graph's preparation, the balance forms, a build, an import) and every run of the
// report printer (printed, previewed, faxed or exported): they register themselves, so that a
// task added later that shows its progress cannot miss the rule.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db {
class Connection;
class Recordset;
}

namespace core {

// The order in which long work began: each work takes the next serial when it is registered, so
// that a greater serial is work begun later. WorkSerial{0} is before any work.
enum class WorkSerial : unsigned long long {};

// The long work something the user asked for is a part of: the work running when it was asked for
// (up to `upTo`), but for the work whose yields it was asked for inside of (`notOf`): a report
// handed to the report printer by a printout run over a list is a part of that run; one handed
// over from a window the user worked in while the stock totals ran is not a part of the totals.
struct PartOfWork {
    WorkSerial upTo{};
    std::vector<WorkSerial> notOf;
};

class LongWork {
public:
    // Registers the work `name` as the user knows it ("Vrednost zalog", "Izpis vseh dopisov").
    explicit LongWork(QString name);
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    // Starts the work, unless the caller runs inside the yields of another long work, or of a
    // task that holds a database's transaction: then the user is told which work runs and that
    // this one may be started when it has ended, and nullptr is returned.
    static std::unique_ptr<LongWork> start(const QString &name);
    // As start, for work that is a part of the long work begun up to `partOfUpTo` (longWorkSerial()
    // when the run that made its window's pages began): only work begun later refuses it. A preview
    // that a printout run over a list opened inside its waits prints its sheets.
    static std::unique_ptr<LongWork> start(const QString &name, WorkSerial partOfUpTo);

    // A table the work reads as it goes: `meaning` names it as the user knows it ("zaloge
    // artiklov"), or is empty (the table's name is told).
    struct ReadTable {
        QString table;
        QString meaning;
    };
    // Declares what the work reads as it goes, without a transaction that would hold it: the
    // tables of `connection`'s database (or of a database attached to it, where a linked table
    // lives). A write by the user to one of them from inside the work's yields (a save in another
    // window, a delete, an SQL statement of any path) is refused by the database layer before
    // anything is written, in the work's words. What the work writes itself is not refused.
    // A table's name ending in "*" stands for every table whose name begins with the rest.
    void reads(const db::Connection &connection, std::vector<ReadTable> tables);
    // The same for the tables a list's columns come from (its connection's), `meaning` naming
    // them: a list read in windows reads them as it is walked, and a save through the list's own
    // window would change the rows the work reads next. A list of no connection reads nothing.
    void readsList(const db::Recordset &list, const QString &meaning);

    const QString &name() const { return name_; }
    WorkSerial serial() const { return serial_; }
    // The work as the user knows it now (a progress window whose caption follows its stages).
    void rename(QString name) { name_ = std::move(name); }

private:
    QString name_;
    // The tables read (LongWork::reads), each with the file it is read in: device and inode.
    struct ReadIn {
        ReadTable table;
        unsigned long long device = 0, inode = 0;
    };
    std::vector<ReadIn> reads_;
    int depth_ = 0; // how deep in the user's waits the work was started (vb::doEventsDepth)
    WorkSerial serial_{};
    friend QStringList longWorkAround();
    friend QStringList longWorkAround(const PartOfWork &partOf);
    friend PartOfWork longWorkOfCaller();
    friend QStringList longWorkRunning();
    friend QString readTableWriteRefusal(const QString &file, const QString &table);
};

// The serial of the last long work begun (whether or not it still runs).
WorkSerial longWorkSerial();
// What the caller is a part of now (what a window records when it is handed its work): the work
// running, but for the work whose yields the caller runs inside of.
PartOfWork longWorkOfCaller();
// When the caller runs inside the yields of long work that `name` is no part of (work begun after
// `partOf` was taken, or work it was taken inside the yields of), tells the user that `name` may
// be started when that work has ended, and returns true.
bool refuseInsideLongWork(const QString &name, const PartOfWork &partOf);
// The words of that refusal, or an empty text when `name` may start (for a task refused in the
// middle of its handler, which raises them as an error its handler shows).
QString insideLongWorkRefusal(const QString &name, const PartOfWork &partOf);

// The names of the long work running now, each once, oldest first.
QStringList longWorkRunning();
// The names of the long work whose yields the caller runs inside of (what a handler the user
// started meanwhile would work under).
QStringList longWorkAround();
// The same, counting only the work that is no part of `partOf`.
QStringList longWorkAround(const PartOfWork &partOf);

// The refusal of a write to `table` of the database file `file` by the caller, when it runs
// inside the yields of long work that reads that table (LongWork::reads); else an empty text.
// The database layer asks it for every row written (db::setReadTablesWriteCheck).
QString readTableWriteRefusal(const QString &file, const QString &table);

// "Opravilo »Vrednost zalog« še teče." and the like, for a list of names.
QString longWorkRunningText(const QStringList &names);

} // namespace core
