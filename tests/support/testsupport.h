#pragma once
// Small helpers shared by the tests of every layer.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>

class QLineEdit;
class QWidget;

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

// Sets an environment variable for the life of the object; restores the old value afterwards
// (or unsets the variable when it was not set).
class EnvGuard {
public:
    EnvGuard(const char *name, const QString &value);
    ~EnvGuard();
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    const char *name_;
    QByteArray old_;
    bool had_;
};

// A home of its own for a whole test program, made by the test entry point before anything reads
// the home: HOME and the XDG folders point into a temporary folder (removed at the end), so that
// exports, form memory and settings written under the home never reach the home of whoever runs
// the tests. The documents folder of that real home is kept in ZEV_TEST_USER_DOCUMENTS.
class PrivateHome {
public:
    PrivateHome();
    ~PrivateHome();
    PrivateHome(const PrivateHome &) = delete;
    PrivateHome &operator=(const PrivateHome &) = delete;

private:
    QTemporaryDir dir_;
};

// The documents folder of the home the tests were started from (see PrivateHome).
QString userDocumentsFolder();

// Lays the fields out one below the other in `window`, shows it as the active window and puts
// the focus in the first field.
void showFields(QWidget &window, std::initializer_list<QLineEdit *> fields);

// The build folder (for screenshots and other artefacts kept for review).
QString buildDir();
// The file of a screenshot kept for review: `name` (a subfolder may lead it, "graphs/pie") with
// ".png", under the build folder's "screenshots", its folder made.
QString shotFile(const QString &name);
// The source folder of the repository.
QString sourceDir();

// The report names ("POR_…", "DOK_…") the program's source files (.cpp) below src/`folder`
// write as string literals (below src/ itself when `folder` is empty): the reports its windows
// hand over.
QSet<QString> reportNamesInTheSources(const QString &folder = {});

// The text of a PDF file (pdftotext, layout kept). With a shot name its pages are also saved as
// pictures under the build folder's "screenshots" for review.
QString pdfText(const QString &pdf, const QString &shotName = {});

} // namespace testsupport
