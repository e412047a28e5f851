#include "core/longwork.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/writerule.h"
#include "platform/ui/prompter.h"
#include "platform/vb/doevents.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <optional>
#include <vector>

namespace core {

namespace {
std::vector<const LongWork *> &runningWork()
{
    static std::vector<const LongWork *> all;
    return all;
}

QString quotedNames(const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted << QStringLiteral("»%1«").arg(n);
    return quoted.join(QStringLiteral(", "));
}

unsigned long long &lastSerial()
{
    static unsigned long long serial = 0;
    return serial;
}
} // namespace

LongWork::LongWork(QString name)
    : name_(std::move(name)), depth_(vb::doEventsDepth), serial_(WorkSerial{++lastSerial()})
{
    runningWork().push_back(this);
}

LongWork::~LongWork()
{
    auto &all = runningWork();
    std::erase(all, this);
    if (!reads_.empty() && std::ranges::none_of(all, [](const LongWork *w) { return !w->reads_.empty(); }))
        db::setReadTablesWriteCheck({});
}

std::unique_ptr<LongWork> LongWork::start(const QString &name)
{
    return start(name, WorkSerial{0});
}

std::unique_ptr<LongWork> LongWork::start(const QString &name, WorkSerial partOfUpTo)
{
    // A task that holds a database's transaction (a build, an import, a run) is long work too.
    const QStringList held = db::Connection::databasesHeldByTasks();
    if (!held.isEmpty()) {
        ui::prompter().msgBox(db::Connection::heldByTaskRefusal(name, held), ui::vbOKOnly | ui::vbExclamation, name);
        return nullptr;
    }
    if (refuseInsideLongWork(name, PartOfWork{partOfUpTo, {}}))
        return nullptr;
    return std::make_unique<LongWork>(name);
}

void LongWork::reads(const db::Connection &connection, std::vector<ReadTable> tables)
{
    QStringList files{connection.databaseFile()};
    for (const auto &[alias, file] : connection.attachedDatabases())
        files << file;
    for (const QString &f : files) {
        const db::FileIdentity id = db::FileIdentity::of(f);
        if (id.valid())
            for (const ReadTable &t : tables)
                reads_.push_back({t, id.device, id.inode});
    }
    // The database layer asks for as long as some work reads declared tables.
    if (!reads_.empty())
        db::setReadTablesWriteCheck(&readTableWriteRefusal);
}

void LongWork::readsList(const db::Recordset &list, const QString &meaning)
{
    const auto connection = list.ActiveConnection();
    if (!connection)
        return;
    std::vector<ReadTable> tables;
    for (const db::ColumnDef &c : list.columnDefs())
        if (!c.baseTable.isEmpty() && std::ranges::none_of(tables, [&](const ReadTable &t) {
                return t.table.compare(c.baseTable, Qt::CaseInsensitive) == 0;
            }))
            tables.push_back({c.baseTable, meaning});
    reads(*connection, std::move(tables));
}

namespace {
bool tableNamed(const QString &declared, const QString &table)
{
    return declared.endsWith(QLatin1Char('*'))
        ? table.startsWith(QStringView(declared).chopped(1), Qt::CaseInsensitive)
        : declared.compare(table, Qt::CaseInsensitive) == 0;
}
} // namespace

QString readTableWriteRefusal(const QString &file, const QString &table)
{
    // Long work runs on the program's main thread, and so do the user's saves inside its yields.
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return {};
    std::optional<db::FileIdentity> written;
    for (const LongWork *w : runningWork()) {
        if (vb::doEventsDepth <= w->depth_)
            continue; // the work's own writes
        for (const LongWork::ReadIn &read : w->reads_) {
            if (!tableNamed(read.table.table, table))
                continue;
            if (!written)
                written = db::FileIdentity::of(file);
            if (read.device != written->device || read.inode != written->inode)
                continue;
            const QString what = read.table.meaning.isEmpty()
                ? QStringLiteral("tabeli %1").arg(table)
                : QStringLiteral("tabeli %1 (%2)").arg(table, read.table.meaning);
            return QStringLiteral("Sprememba podatkov v %1 ni mogoča, dokler teče opravilo »%2«, ki te podatke "
                                  "bere. Podatki niso shranjeni. Počakajte, da se opravilo konča, in ukaz ponovite.")
                .arg(what, w->name_);
        }
    }
    return {};
}

WorkSerial longWorkSerial()
{
    return WorkSerial{lastSerial()};
}

PartOfWork longWorkOfCaller()
{
    PartOfWork out{longWorkSerial(), {}};
    for (const LongWork *w : runningWork())
        if (vb::doEventsDepth > w->depth_)
            out.notOf.push_back(w->serial_);
    return out;
}

QString insideLongWorkRefusal(const QString &name, const PartOfWork &partOf)
{
    const QStringList around = longWorkAround(partOf);
    if (around.isEmpty())
        return {};
    // Singular, dual and plural, as the names come.
    const QString text = around.size() == 1
        ? QStringLiteral("Opravila »%1« ni mogoče začeti, dokler teče opravilo %2. Počakajte, da se opravilo konča, "
                         "in ukaz ponovite.")
        : around.size() == 2
        ? QStringLiteral("Opravila »%1« ni mogoče začeti, dokler tečeta opravili %2. Počakajte, da se opravili "
                         "končata, in ukaz ponovite.")
        : QStringLiteral("Opravila »%1« ni mogoče začeti, dokler tečejo opravila %2. Počakajte, da se opravila "
                         "končajo, in ukaz ponovite.");
    return text.arg(name, quotedNames(around));
}

bool refuseInsideLongWork(const QString &name, const PartOfWork &partOf)
{
    const QString refusal = insideLongWorkRefusal(name, partOf);
    if (refusal.isEmpty())
        return false;
    ui::prompter().msgBox(refusal, ui::vbOKOnly | ui::vbExclamation, name);
    return true;
}

QStringList longWorkRunning()
{
    QStringList out;
    for (const LongWork *w : runningWork())
        if (!out.contains(w->name_))
            out << w->name_;
    return out;
}

QStringList longWorkAround()
{
    return longWorkAround(PartOfWork{});
}

QStringList longWorkAround(const PartOfWork &partOf)
{
    QStringList out;
    for (const LongWork *w : runningWork())
        if (vb::doEventsDepth > w->depth_ && (w->serial_ > partOf.upTo || std::ranges::count(partOf.notOf, w->serial_) > 0)
            && !out.contains(w->name_))
            out << w->name_;
    return out;
}

QString longWorkRunningText(const QStringList &names)
{
    return names.size() == 1 ? QStringLiteral("Opravilo %1 še teče.").arg(quotedNames(names))
                             : QStringLiteral("Opravila %1 še tečejo.").arg(quotedNames(names));
}

} // namespace core
