#pragma once
// Folders into which no file can be written, for tests of writes that must fail cleanly: a
// "folder" that is really a file (refused even to root), and a read-only folder when the tests
// do not run as root (root writes into it anyway).
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <unistd.h>

namespace testsupport {

inline QStringList unwritableFolders(const TempDir &dir)
{
    QStringList out;
    out << dir.write(QStringLiteral("datoteka-ne-mapa"), "x");
    if (geteuid() != 0) {
        const QString ro = dir.file(QStringLiteral("zaklenjeno"));
        QDir().mkpath(ro);
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
        out << ro;
    }
    return out;
}

} // namespace testsupport
