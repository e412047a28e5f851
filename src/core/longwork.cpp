#include "core/longwork.h"

#include "platform/db/connection.h"
#include "platform/ui/prompter.h"
#include "platform/vb/doevents.h"

#include <algorithm>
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
