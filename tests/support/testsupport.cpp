#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

namespace testsupport {

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/zevtest-XXXXXX")) {}

QString TempDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString p = file(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return p;
}

QByteArray TempDir::read(const QString &name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString buildDir()
{
    const QString d = qEnvironmentVariable("ZEV_BUILD_DIR");
    return d.isEmpty() ? QDir::currentPath() : d;
}

QString sourceDir()
{
    return qEnvironmentVariable("ZEV_SOURCE_DIR");
}

} // namespace testsupport
