/*
 * Runs the test executable again as separate processes, so that a test can meet a second program
 * holding a database, another account or another computer. The two start functions return a child
 * that is started but not waited for; waitForWord then follows its merged output. OtherWriter ties
 * the pieces together: the child test at the end takes the lock and prints "holding", the
 * constructor waits for that word, and release() sends a line that makes the child roll back and
 * end.
 */
#include "support/otherprogram.h"

#include "support/childprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <algorithm>

#include <sqlite3.h>

#include <cstdio>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

bool accountsAvailable()
{
    return ::geteuid() == 0;
}

std::unique_ptr<QProcess> startChildTestAs(uid_t uid, const QString &filter, const std::map<QString, QString> &env)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const auto &[k, v] : env)
        e.insert(k, v);
    // Set after the caller's variables, so these values win over the same names in `env`.
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    e.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p->setProcessEnvironment(e);
    p->setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child between fork and exec, so the test process itself keeps its root rights.
    p->setChildProcessModifier([uid] {
        const gid_t shared[] = {kSharedGroup};
        // The user id goes last: once root is given up, the groups could no longer be changed.
        if (::setgroups(1, shared) != 0 || ::setgid(static_cast<gid_t>(uid)) != 0 || ::setuid(uid) != 0)
            ::_exit(97);
        ::umask(022);
    });
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=") + filter, QStringLiteral("--gtest_also_run_disabled_tests")});
    return p;
}

std::unique_ptr<QProcess> startChildTestOnAnotherComputer(const QString &filter, const std::map<QString, QString> &env)
{
    // Another computer, as far as a process can tell: its own host name, machine identity and
    // boot identity (what lock files that name their holder compare), in a mount namespace of
    // its own so that nothing outside the child sees them.
    static const QByteArray identity = [] {
        // Written once per test process; its children of this kind therefore all show the same
        // identity.
        const QByteArray path = QFile::encodeName(QDir::tempPath()) + "/zevtest-other-computer-id";
        QFile f(QString::fromLocal8Bit(path));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write("0123456789abcdef0123456789abcdef\n");
        return path;
    }();
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const auto &[k, v] : env)
        e.insert(k, v);
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(e);
    p->setProcessChannelMode(QProcess::MergedChannels);
    const QByteArray id = identity;
    p->setChildProcessModifier([id] {
        static const char name[] = "drugi-racunalnik";
        // The order matters: the namespaces come first, then the mounts are made private, since a
        // bind on a shared mount would spread to the parent's namespace.
        if (::unshare(CLONE_NEWUTS | CLONE_NEWNS) != 0 || ::sethostname(name, sizeof name - 1) != 0
            || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(id.constData(), "/proc/sys/kernel/random/boot_id", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(97);
        // A bind mount needs an existing target, so a path this system lacks is passed over.
        for (const char *machineId : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
            if (::access(machineId, F_OK) == 0)
                ::mount(id.constData(), machineId, nullptr, MS_BIND, nullptr);
    });
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=") + filter, QStringLiteral("--gtest_also_run_disabled_tests")});
    return p;
}

bool waitForWord(QProcess &p, const QByteArray &word, QByteArray &out, int ms)
{
    QDeadlineTimer deadline(ms);
    // Searches everything gathered so far, so a word split between two reads is still found, and
    // one already in `out` returns at once.
    while (!out.contains(word)) {
        if (p.state() == QProcess::NotRunning || deadline.hasExpired()) {
            out += p.readAll();
            return out.contains(word);
        }
        // Waits in slices of at most a second: with 2500 ms left, 1000, 1000 and then about 500.
        p.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
        out += p.readAll();
    }
    return true;
}

OtherWriter::OtherWriter(const QString &file, const QString &how)
    : p_(startChildTest(QStringLiteral("OtherProgram.DISABLED_HoldsADatabase"),
                        {{QStringLiteral("ZEV_TEST_HOLD_FILE"), file}, {QStringLiteral("ZEV_TEST_HOLD_HOW"), how}}))
{
    // Stays false when the child ends early or the wait runs out; nothing is thrown, so a test has
    // to ask holding().
    holding_ = waitForWord(*p_, "holding", out_);
}

void OtherWriter::release()
{
    // A second call does nothing, which lets the destructor follow an explicit release().
    if (!p_)
        return;
    if (p_->state() != QProcess::NotRunning) {
        p_->write("go\n");
        p_->closeWriteChannel();
        if (!p_->waitForFinished(30000)) {
            p_->kill();
            p_->waitForFinished(5000);
        }
    }
    // Must come before the reset, which destroys the process and its unread output.
    out_ += p_->readAll();
    p_.reset();
    holding_ = false;
}

OtherWriter::~OtherWriter()
{
    release();
}

} // namespace testsupport

// The other program itself: takes the write lock of the file in its task, says "holding" and
// keeps it until a line arrives on its input (or its input closes).
TEST(OtherProgram, DISABLED_HoldsADatabase)
{
    const QByteArray file = qgetenv("ZEV_TEST_HOLD_FILE");
    const QByteArray how = qgetenv("ZEV_TEST_HOLD_HOW");
    ASSERT_FALSE(file.isEmpty());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Shorter than the 30 seconds the parent waits by default, so a lock that cannot be had is
    // reported by the child first.
    sqlite3_busy_timeout(db, 10000);
    // An exclusive transaction that has written nothing still keeps readers out.
    const char *begin = how == "exclusive" ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE";
    ASSERT_EQ(sqlite3_exec(db, begin, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::printf("holding\n");
    // Output to a pipe is buffered; unflushed, the word would stay here while fgets blocks.
    std::fflush(stdout);
    char line[16];
    (void)std::fgets(line, sizeof line, stdin);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
