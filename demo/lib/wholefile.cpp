/*
 * Turns a failed replaceFile into a thrown vb::Error whose text carries the path in native
 * separators and the reason replaceFile gave.
 */
#include "wholefile.h"

#include "platform/files/replacefile.h"
#include "platform/vb/error.h"

#include <QDir>

namespace demo {

void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QString why;
    if (!files::replaceFile(path, bytes, &why))
        throw vb::Error(kWriteFailed, QStringLiteral("zev-demo"),
                        QStringLiteral("Datoteke %1 ni mogoče zapisati: %2.").arg(QDir::toNativeSeparators(path), why));
}

} // namespace demo
