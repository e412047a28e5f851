/*
 * Hands a written file to a replaceable process-wide opener or, while none is installed, to the
 * desktop's application through a local-file URL.
 */
#include "platform/office/opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace office {
namespace {

FileOpener &installed()
{
    static FileOpener opener;
    return opener;
}

} // namespace

bool openWithDesktop(const QString &path)
{
    if (installed())
        return installed()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setFileOpener(FileOpener opener)
{
    installed() = std::move(opener);
}

} // namespace office
