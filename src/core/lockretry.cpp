#include "core/lockretry.h"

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
