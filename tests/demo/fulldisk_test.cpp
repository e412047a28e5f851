// The demo writer on a disk that fills up (a file-size limit on the writer, as a full disk refuses
// the bytes past it): every file it writes is whole or not there, it says what failed and ends
// with an error, and a demo firm that could not be written whole is not left for the next start
// to take for the user's installation.
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString output;
};

// zev-demo with `args`; with `maxFileBytes` above 0 no file it writes may grow past that size.
Outcome runDemo(const QStringList &args, rlim_t maxFileBytes = 0)
{
    QProcess p;
    if (maxFileBytes > 0)
        p.setChildProcessModifier([maxFileBytes] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{maxFileBytes, maxFileBytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    p.start(testsupport::buildDir() + QStringLiteral("/bin/zev-demo"), args);
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Every file below `folder`, by its path relative to it, with its bytes.
QMap<QString, QByteArray> filesIn(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        out.insert(QDir(folder).relativeFilePath(f.fileName()), f.readAll());
    }
    return out;
}

} // namespace

// --update adds the report definitions: on a disk that fills up half-way, the ones written are
// whole, none is empty or cut, nothing else is left, and the writer says which file failed and
// why, and ends with an error, not "dodano" and success.
TEST(DemoWriterOnAFullDisk, UpdateWritesEachDefinitionWholeOrNotAndSaysWhatFailed)
{
    testsupport::TempDir reference;
    ASSERT_EQ(runDemo({QStringLiteral("--update"), reference.path()}).exitCode, 0);
    const QMap<QString, QByteArray> whole = filesIn(reference.path());
    ASSERT_GT(whole.size(), 10);
    qint64 largest = 0;
    for (const QByteArray &b : whole)
        largest = std::max<qint64>(largest, b.size());

    // A limit a few definitions pass and others do not.
    for (const rlim_t limit : {rlim_t(1), rlim_t(2048), rlim_t(largest - 1)}) {
        SCOPED_TRACE(limit);
        testsupport::TempDir dir;
        const Outcome o = runDemo({QStringLiteral("--update"), dir.path()}, limit);
        EXPECT_NE(o.exitCode, 0) << o.output.toStdString();
        EXPECT_FALSE(o.output.contains(QStringLiteral("dodano"))) << o.output.toStdString();
        EXPECT_TRUE(o.output.contains(QStringLiteral("ni mogoče zapisati"))) << o.output.toStdString();
        EXPECT_TRUE(o.output.contains(QStringLiteral("prostora"))) << o.output.toStdString();
        const QMap<QString, QByteArray> written = filesIn(dir.path());
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            ASSERT_TRUE(whole.contains(it.key())) << "left behind: " << it.key().toStdString();
            EXPECT_EQ(it.value(), whole.value(it.key())) << "not whole: " << it.key().toStdString();
        }
        EXPECT_LT(written.size(), whole.size());
    }
}

// The demo firm written on a disk that fills up half-way: the writer says so and ends with an
// error, the files it wrote are taken away, and the next run writes the firm anew instead of
// refusing the folder as the user's installation.
TEST(DemoWriterOnAFullDisk, AFirmNotWrittenWholeIsNotLeftBehind)
{
    testsupport::TempDir dir;
    const QStringList args{dir.path(), QStringLiteral("--postings"), QStringLiteral("100"), QStringLiteral("--no-archive")};
    const Outcome failed = runDemo(args, 256 * 1024);
    EXPECT_NE(failed.exitCode, 0) << failed.output.toStdString();
    EXPECT_NE(failed.exitCode, 3) << "a failure is no refusal";
    EXPECT_TRUE(failed.output.contains(QStringLiteral("ni zapisano"))) << failed.output.toStdString();
    EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << QStringList(filesIn(dir.path()).keys()).join(QLatin1Char(' ')).toStdString();

    const Outcome again = runDemo(args);
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("GK.MDB"))).isFile());
}

// The fresh installation (--fresh) on a disk that fills up: the writer says what failed and that
// nothing is left, ends with an error, and the folder is as before (no cut database, no empty
// folders); the next run writes it whole.
TEST(DemoWriterOnAFullDisk, AFreshInstallationNotWrittenWholeIsNotLeftBehind)
{
    testsupport::TempDir dir;
    const Outcome failed = runDemo({QStringLiteral("--fresh"), dir.path()}, 64 * 1024);
    EXPECT_NE(failed.exitCode, 0) << failed.output.toStdString();
    EXPECT_NE(failed.exitCode, 3) << "a failure is no refusal";
    EXPECT_TRUE(failed.output.contains(QStringLiteral("Sveža namestitev ni zapisana; datoteke, ki jih je zapisal, so odstranjene.")))
        << failed.output.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(QLatin1Char(' ')).toStdString();

    const Outcome again = runDemo({QStringLiteral("--fresh"), dir.path()});
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("GKMDB/GK.MDB"))).isFile());
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("GKUPG/TOLSIF.UPG"))).isFile());
}
