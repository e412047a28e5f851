// The demo writer never writes over a file that is there, in any of its modes, unless it is told
// to replace it. Every file a mode writes is put alone into an otherwise empty folder (as it is
// written, in other letters, as a link to a file elsewhere, as a link that points nowhere), the
// real zev-demo is run on the folder, and the folder's bytes are compared before and after. The
// files come from the demo writer's own lists, which are checked against what it writes.
#include "lib/freshdb.h"
#include "lib/generator.h"
#include "lib/reportfiles.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Every entry below the folder (links included, followed or not) with a checksum of its bytes
// and, for a link, where it points.
using Sums = QMap<QString, QByteArray>;

Sums checksums(const QString &folder)
{
    Sums out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray sum;
        if (info.isSymLink())
            sum = "-> " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            sum = "<mapa>";
        else {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            sum = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        }
        out.insert(QDir(folder).relativeFilePath(path), sum);
    }
    return out;
}

QStringList filesBelow(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

QString demoProgram()
{
    return testsupport::buildDir() + QStringLiteral("/bin/zev-demo");
}

struct Outcome {
    int exitCode = -1;
    QString output;
};

Outcome runDemo(const QStringList &args)
{
    QProcess p;
    p.start(demoProgram(), args);
    if (!p.waitForFinished(300000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// How the user's file stands where the demo would write one.
enum class Form { AsWritten, OtherLetters, LinkToAFileElsewhere, LinkToNothing };

const char *formName(Form f)
{
    switch (f) {
    case Form::AsWritten: return "as written";
    case Form::OtherLetters: return "in other letters";
    case Form::LinkToAFileElsewhere: return "a link to a file elsewhere";
    case Form::LinkToNothing: return "a link that points nowhere";
    }
    return "";
}

// Puts the user's own file `name` into `folder` in the form `form`.
void placeUsersFile(const testsupport::TempDir &elsewhere, const QString &folder, const QString &name, Form form)
{
    const QString path = QDir(folder).filePath(form == Form::OtherLetters ? name.toLower() : name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray bytes = "moja datoteka " + name.toUtf8();
    switch (form) {
    case Form::AsWritten:
    case Form::OtherLetters: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        break;
    }
    case Form::LinkToAFileElsewhere:
        ASSERT_TRUE(QFile::link(elsewhere.write(QFileInfo(name).fileName(), bytes), path));
        break;
    case Form::LinkToNothing:
        ASSERT_TRUE(QFile::link(elsewhere.file(QStringLiteral("ni-je")), path));
        break;
    }
}

struct Mode {
    const char *what;
    QStringList args;   // before the folder
    QStringList files;  // what the mode writes into an empty folder
    bool refuses;       // refuses the whole folder (else it adds only what is missing)
};

// The modes as zev-demo is run, each with the files of its own list. The installation is the one
// zev-demo writes with its defaults (ZEV.ini, the archive year, no upgrade file).
std::vector<Mode> modes()
{
    demo::Options installation;
    demo::Options named = installation;
    named.settingsFile = QStringLiteral("MOJA.ini");
    // With a settings name of its own the installation differs only by that file.
    QStringList onlyNamed = demo::installationFileNames(named);
    for (const QString &name : demo::installationFileNames(installation))
        onlyNamed.removeAll(name);
    return {
        {"the demo installation", {}, demo::installationFileNames(installation), true},
        {"the demo installation with its own settings name", {QStringLiteral("--settings"), QStringLiteral("MOJA.ini")},
         onlyNamed, true},
        {"--fresh", {QStringLiteral("--fresh")}, demo::freshInstallationFiles(), true},
        {"--update", {QStringLiteral("--update")}, demo::reportFileNames(), false},
    };
}

TEST(DemoWriterNeverOverwrites, AnyFileItWouldWriteIsKeptInEveryMode)
{
    ASSERT_TRUE(QFileInfo(demoProgram()).isExecutable()) << demoProgram().toStdString();
    int n = 0;
    for (const Mode &mode : modes()) {
        SCOPED_TRACE(mode.what);
        ASSERT_FALSE(mode.files.isEmpty());
        for (const QString &name : mode.files) {
            const Form form = static_cast<Form>(n++ % 4);
            SCOPED_TRACE((name + QStringLiteral(", ") + QString::fromLatin1(formName(form))).toStdString());
            testsupport::TempDir dir, elsewhere;
            placeUsersFile(elsewhere, dir.path(), name, form);
            const Sums before = checksums(dir.path());
            const Sums elsewhereBefore = checksums(elsewhere.path());

            const Outcome o = runDemo(mode.args + QStringList{dir.path(), QStringLiteral("--postings"), QStringLiteral("100")});
            const Sums after = checksums(dir.path());
            if (mode.refuses) {
                EXPECT_EQ(o.exitCode, 3) << o.output.toStdString();
                // It names the file, says how to replace it, and writes nothing at all.
                EXPECT_TRUE(o.output.contains(QFileInfo(name).fileName(), Qt::CaseInsensitive)) << o.output.toStdString();
                EXPECT_TRUE(o.output.contains(QStringLiteral("--replace"))) << o.output.toStdString();
                EXPECT_EQ(after, before);
            } else {
                EXPECT_EQ(o.exitCode, 0) << o.output.toStdString();
                for (auto it = before.begin(); it != before.end(); ++it)
                    EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
                // The other definitions are added beside it.
                EXPECT_EQ(after.size(), before.size() + mode.files.size() - 1);
            }
            EXPECT_EQ(checksums(elsewhere.path()), elsewhereBefore);
        }
    }
}

// --replace is the one way to write over them.
TEST(DemoWriterNeverOverwrites, ReplaceWritesOverWhatIsThere)
{
    for (const Mode &mode : modes()) {
        SCOPED_TRACE(mode.what);
        testsupport::TempDir dir, elsewhere;
        const QString name = mode.files.last();
        placeUsersFile(elsewhere, dir.path(), name, Form::AsWritten);
        const Outcome o = runDemo(mode.args + QStringList{dir.path(), QStringLiteral("--replace"), QStringLiteral("--postings"),
                                                           QStringLiteral("100"), QStringLiteral("--no-archive")});
        EXPECT_EQ(o.exitCode, 0) << o.output.toStdString();
        EXPECT_NE(dir.read(name), QByteArray("moja datoteka ") + name.toUtf8()) << name.toStdString();
    }
}

// The lists are the writer's own: into an empty folder each mode writes exactly the files of its
// list, so the table above leaves none out.
TEST(DemoWriterNeverOverwrites, TheListsAreWhatTheWriterWrites)
{
    {
        testsupport::TempDir dir;
        demo::Options o;
        o.folder = dir.path();
        o.postings = 300;
        o.year = 2025;
        o.upgradeFile = true;
        o.settingsFile = QStringLiteral("MOJA.ini");
        demo::generateInstallation(o);
        QStringList listed = demo::installationFileNames(o);
        listed.sort();
        EXPECT_EQ(filesBelow(dir.path()), listed);
    }
    {
        testsupport::TempDir dir;
        demo::writeFreshInstallation(dir.path(), QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
        QStringList listed = demo::freshInstallationFiles();
        listed.sort();
        EXPECT_EQ(filesBelow(dir.path()), listed);
    }
}

} // namespace
