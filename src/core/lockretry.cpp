#include "core/lockretry.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

namespace core {

bool isLockedError(long number)
{
    return number == db::dberr::Locked;
}

bool askRetryLocked(const QString &description, const QString &title, LockedWrite what)
{
    // A task of this program holds the database and waits for the user's events: this question
    // runs inside that wait, so the task cannot end while it is asked and a retry could only be
    // refused again. The user is told that the write waits for the task's end; the typing stays.
    const QStringList held = db::Connection::databasesHeldByTasks();
    if (!held.isEmpty()) {
        const QString why = description.contains(QLatin1String("drugo opravilo programa"))
            ? description
            : db::HeldByAnotherTask(held.join(QStringLiteral(", "))).description();
        const QString wait = what == LockedWrite::Delete
            ? QStringLiteral("Zapis ni izbrisan. Izbrisati ga je mogoče, ko se opravilo konča.")
            : QStringLiteral("Shranjevanje mora počakati, da se opravilo konča. Vneseni podatki ostanejo v oknu; "
                             "shranite jih, ko bo opravilo končano.");
        ui::prompter().msgBox(why.section(QStringLiteral(" Poskusite znova"), 0, 0) + QStringLiteral("\r\n") + wait,
                              ui::vbOKOnly | ui::vbExclamation, title);
        return false;
    }
    const QString left = what == LockedWrite::Delete
        ? QStringLiteral("Zapis ni izbrisan. Poskusim znova izbrisati?")
        : QStringLiteral("Vneseni podatki ostanejo v oknu. Poskusim znova shraniti?");
    return ui::prompter().msgBox(description + QStringLiteral("\r\n") + left, ui::vbRetryCancel | ui::vbExclamation,
                                 title)
        == ui::vbRetry;
}

bool retryWhileLocked(const std::function<void()> &write, const QString &title, LockedWrite what)
{
    for (;;) {
        try {
            write();
            return true;
        } catch (const vb::Error &e) {
            if (!isLockedError(e.number()))
                throw;
            if (!askRetryLocked(e.description(), title, what))
                return false;
        }
    }
}

bool deleteOrTell(const std::function<void()> &remove, const QString &title, const QString &refused)
{
    try {
        return deleteWhileLocked(remove, title);
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(refused + QStringLiteral("\r\n") + e.description(), ui::vbOKOnly | ui::vbExclamation,
                              title);
        return false;
    }
}

} // namespace core
