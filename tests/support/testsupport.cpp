#include "support/testsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidget>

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

PrivateHome::PrivateHome() : dir_(QDir::tempPath() + QStringLiteral("/zevhome-XXXXXX"))
{
    // A test program started by another keeps the first one's word on the user's documents.
    if (qEnvironmentVariableIsEmpty("ZEV_TEST_USER_DOCUMENTS"))
        qputenv("ZEV_TEST_USER_DOCUMENTS",
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toLocal8Bit());
    const QString home = dir_.path();
    const struct {
        const char *name;
        const char *folder;
    } folders[] = {{"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"}, {"XDG_DATA_HOME", "/.local/share"},
                   {"XDG_CACHE_HOME", "/.cache"}, {"XDG_STATE_HOME", "/.local/state"}};
    for (const auto &f : folders) {
        const QString path = home + QString::fromLatin1(f.folder);
        QDir().mkpath(path);
        qputenv(f.name, path.toLocal8Bit());
    }
    // The program folder too: what a window keeps beside the program (the envelope's measures,
    // the settings it writes on closing) lands here, not beside the test program in the build.
    // A test that installs a firm names its own; a program started by a test keeps that one.
    if (qEnvironmentVariableIsEmpty("ZEV_HOME")) {
        const QString program = home + QStringLiteral("/program");
        QDir().mkpath(program);
        qputenv("ZEV_HOME", program.toLocal8Bit());
    }
}

PrivateHome::~PrivateHome() = default;

QString userDocumentsFolder()
{
    // Without a home of its own the program's documents are the user's.
    const QString kept = qEnvironmentVariable("ZEV_TEST_USER_DOCUMENTS");
    return kept.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : kept;
}

EnvGuard::EnvGuard(const char *name, const QString &value)
    : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value.toLocal8Bit());
}

EnvGuard::~EnvGuard()
{
    if (had_)
        qputenv(name_, old_);
    else
        qunsetenv(name_);
}

void showFields(QWidget &window, std::initializer_list<QLineEdit *> fields)
{
    auto *layout = new QVBoxLayout(&window);
    for (QLineEdit *f : fields)
        layout->addWidget(f);
    window.show();
    QApplication::setActiveWindow(&window);
    if (fields.size() > 0)
        (*fields.begin())->setFocus();
    QApplication::processEvents();
}

QString buildDir()
{
    // ctest sets the build folder; a test run by hand keeps its artefacts beside its own
    // executable's folder (build/tests/..), never in whatever folder it was started from.
    const QString d = qEnvironmentVariable("ZEV_BUILD_DIR");
    return d.isEmpty() ? QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath() : d;
}

QString sourceDir()
{
    // ctest names the source folder; a test program started by hand falls back on the folder it
    // was built from.
    const QString d = qEnvironmentVariable("ZEV_SOURCE_DIR");
    return d.isEmpty() ? QStringLiteral(ZEV_TEST_SOURCE_DIR) : d;
}

QString shotFile(const QString &name)
{
    const QString file = buildDir() + QStringLiteral("/screenshots/") + name + QStringLiteral(".png");
    QDir().mkpath(QFileInfo(file).path());
    return file;
}

QString pdfText(const QString &pdf, const QString &shotName)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    if (!shotName.isEmpty()) {
        // pdftoppm names each page's picture from the prefix: "<shot>-1.png", …
        const QString prefix = shotFile(shotName).chopped(4);
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf, prefix});
    }
    return text;
}

QSet<QString> reportNamesInTheSources(const QString &folder)
{
    QSet<QString> names;
    const QRegularExpression literal(QStringLiteral("\"((?:POR|DOK)_[A-Za-z0-9_]+)\""));
    QDirIterator it(sourceDir() + QStringLiteral("/src/") + folder, {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = literal.globalMatch(text); m.hasNext();)
            names << m.next().captured(1);
    }
    return names;
}

} // namespace testsupport
