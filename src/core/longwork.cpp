#include "core/longwork.h"

#include "platform/db/connection.h"
#include "platform/ui/prompter.h"
#include "platform/vb/doevents.h"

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
} // namespace

LongWork::LongWork(QString name) : name_(std::move(name)), depth_(vb::doEventsDepth)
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
    return start(name, 0);
}

std::unique_ptr<LongWork> LongWork::start(const QString &name, int partOfFrom)
{
    // A task that holds a database's transaction (a build, an import, a run) is long work too.
    const QStringList held = db::Connection::databasesHeldByTasks();
    if (!held.isEmpty()) {
        ui::prompter().msgBox(db::Connection::heldByTaskRefusal(name, held), ui::vbOKOnly | ui::vbExclamation, name);
        return nullptr;
    }
    const QStringList around = longWorkAround(partOfFrom);
    if (!around.isEmpty()) {
        ui::prompter().msgBox(QStringLiteral("Opravila »%1« ni mogoče začeti, dokler teče %2. Počakajte, da se "
                                             "opravilo konča, in ukaz ponovite.")
                                  .arg(name, around.size() == 1 ? QStringLiteral("opravilo ") + quotedNames(around)
                                                                : QStringLiteral("opravila ") + quotedNames(around)),
                              ui::vbOKOnly | ui::vbExclamation, name);
        return nullptr;
    }
    return std::make_unique<LongWork>(name);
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
    return longWorkAround(0);
}

QStringList longWorkAround(int fromDepth)
{
    QStringList out;
    for (const LongWork *w : runningWork())
        if (vb::doEventsDepth > w->depth_ && w->depth_ >= fromDepth && !out.contains(w->name_))
            out << w->name_;
    return out;
}

QString longWorkRunningText(const QStringList &names)
{
    return names.size() == 1 ? QStringLiteral("Opravilo %1 še teče.").arg(quotedNames(names))
                             : QStringLiteral("Opravila %1 še tečejo.").arg(quotedNames(names));
}

} // namespace core
