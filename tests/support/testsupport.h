#pragma once
// Small helpers shared by the tests of every layer.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh temporary folder for one test; removed when the object dies.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }
    // Writes raw bytes to a file in the folder and returns its full path.
    QString write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir dir_;
};

// The build folder (for screenshots and other artefacts kept for review).
QString buildDir();
// The source folder of the repository.
QString sourceDir();

} // namespace testsupport
