#include "platform/office/placing.h"

#include "platform/files/replacefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace office {

bool reserveBeside(const QString &path, QString *temp, QString *why)
{
    const QFileInfo info(path);
    QByteArray name = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        if (why)
            *why = files::writeRefused(path, errno);
        return false;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    *temp = QFile::decodeName(name);
    return true;
}

bool putInPlace(const QString &temp, const QString &path, QString *why)
{
    // rename() replaces an older file of the same name in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    const int error = errno;
    QFile::remove(temp);
    if (why)
        *why = files::writeRefused(path, error);
    return false;
}

QString workbookRefused(const QString &path, lxw_error e)
{
    // The library writes with the C streams: their error is the cause; without one, the library's
    // own word says what failed.
    const int error = errno;
    if (error != 0)
        return files::writeRefused(path, error);
    return QStringLiteral("knjižnica za delovne zvezke ga ni mogla zapisati (%1)").arg(QString::fromUtf8(lxw_strerror(e)));
}

} // namespace office
