#include "core/lockretry.h"

#include "platform/db/dberror.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

namespace core {

bool isLockedError(long number)
{
    return number == db::dberr::Locked;
}

bool retryWhileLocked(const std::function<void()> &write, const QString &title)
{
    for (;;) {
        try {
            write();
            return true;
        } catch (const vb::Error &e) {
            if (!isLockedError(e.number()))
                throw;
            const QString text = e.description() + QStringLiteral("\r\n")
                + QStringLiteral("Vneseni podatki ostanejo v oknu. Poskusim znova shraniti?");
            if (ui::prompter().msgBox(text, ui::vbRetryCancel | ui::vbExclamation, title) != ui::vbRetry)
                return false;
        }
    }
}

} // namespace core
