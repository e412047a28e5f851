/*
 * Runs a private print scheduler for the tests and reads back what its queues receive. start()
 * makes one attempt per process: setUp() builds a folder with configuration, programs and output
 * files, launches the daemon, waits until its socket answers and then adds the queues. Jobs reach
 * a small shell backend that appends them to one file per queue, which waitForOutput() polls and
 * clearOutput() empties. On success CUPS_SERVER points this process at the private socket;
 * destroying the object stops the daemon and unsets the variable. On failure the reason is kept
 * for the tests to show.
 */
#include "privatecups.h"

#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace printtest {

namespace {

// State shared by the whole process. The flag records that an attempt was made, so a null server
// afterwards means it failed or was stopped.
std::unique_ptr<PrivateCups> server;
QString failure;
bool tried = false;

// Replaces what the file held. Without `perms` the mode is left alone: a new file gets the
// process's default, an existing one keeps its own.
bool writeFile(const QString &path, const QByteArray &text, QFile::Permissions perms = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(text);
    f.close();
    if (perms)
        f.setPermissions(perms);
    return true;
}

// Every folder above `path` can be entered by other users (the scheduler's helpers run as lp).
bool reachableByOthers(const QString &path)
{
    // The folder itself is tested first, then each parent below the root; one that others cannot
    // enter is enough to answer false.
    QDir d(path);
    do {
        if (!(QFileInfo(d.absolutePath()).permissions() & QFileDevice::ExeOther))
            return false;
    } while (d.cdUp() && !d.isRoot());
    return true;
}

// Tries a real connection, since a socket file may exist before anyone listens on it. Each try
// uses a new descriptor and closes it.
bool socketAnswers(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    // The copy is cut to the size of the field and always ends in a zero; setUp() keeps the path
    // under 100 bytes so that nothing is cut.
    qstrncpy(addr.sun_path, p.constData(), sizeof addr.sun_path);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

} // namespace

PrivateCups *PrivateCups::start()
{
    if (tried)
        return server.get();
    // Set before the attempt, so a failed start is not repeated, with its long waits, by each test
    // that asks.
    tried = true;
    auto s = std::make_unique<PrivateCups>();
    QString why;
    if (s->setUp(&why)) {
        server = std::move(s);
        // Set only once the server is up, so after a failure the tests are not pointed at a dead
        // socket.
        qputenv("CUPS_SERVER", server->socket().toLocal8Bit());
    } else {
        failure = why;
    }
    return server.get();
}

void PrivateCups::stop()
{
    // The destructor does the stopping. The flag stays set, so a later start() returns null
    // instead of starting a second server.
    server.reset();
}

QString PrivateCups::reason()
{
    return failure;
}

PrivateCups::~PrivateCups()
{
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate(); // SIGTERM to the scheduler's own process id
        // The scheduler gets ten seconds to end by itself before it is killed; the second wait
        // lets the killed process be collected.
        if (!daemon_.waitForFinished(10000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
    qunsetenv("CUPS_SERVER");
}

QString PrivateCups::outputFile(const QString &queue) const
{
    return folder_ + QStringLiteral("/out/") + queue + QStringLiteral(".bin");
}

// Reads the whole file anew every 50 ms, and at least once even when `msec` is 0. After a timeout
// the result may be shorter than `bytes`, so the caller has to check it.
QByteArray PrivateCups::waitForOutput(const QString &queue, int bytes, int msec) const
{
    QElapsedTimer t;
    t.start();
    QByteArray got;
    do {
        QFile f(outputFile(queue));
        if (f.open(QIODevice::ReadOnly))
            got = f.readAll();
        if (got.size() >= bytes)
            return got;
        QThread::msleep(50);
    } while (t.elapsed() < msec);
    return got;
}

void PrivateCups::clearOutput(const QString &queue) const
{
    // Emptied rather than deleted, so the file keeps the owner lp that setUp() gave it and the
    // backend can go on appending.
    QFile::resize(outputFile(queue), 0);
}

bool PrivateCups::run(const QString &program, const QStringList &args, QString *why)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Passed on explicitly because start() sets the variable for this process only after setUp()
    // has succeeded, and setUp() already needs lpadmin.
    env.insert(QStringLiteral("CUPS_SERVER"), socket());
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(2000);
        *why = program + QStringLiteral(" did not finish");
        return false;
    }
    if (p.exitCode() != 0) {
        *why = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

bool PrivateCups::setUp(QString *why)
{
    const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
    const QString lpadmin = QStringLiteral("/usr/sbin/lpadmin");
    if (!QFileInfo::exists(cupsd) || !QFileInfo::exists(lpadmin)) {
        *why = QStringLiteral("cupsd or lpadmin is not installed");
        return false;
    }
    const passwd *lp = getpwnam("lp");
    const group *lpGroup = getgrnam("lp");
    if (!lp || !lpGroup) {
        *why = QStringLiteral("there is no user or group lp");
        return false;
    }
    // Root is also needed below, where folders and files are handed to lp.
    if (geteuid() != 0) {
        *why = QStringLiteral("the scheduler needs root to start (it runs its helpers as lp)");
        return false;
    }

    // Under the build folder, unless its path is too long for a socket or closed to lp.
    // Each test program has a folder of its own: two of them may run at the same time.
    folder_ = testsupport::buildDir() + QStringLiteral("/print-cups-") + QCoreApplication::applicationName();
    // socket() is derived from folder_, so the first choice must be set before its length can be
    // measured. The temporary folder is static, so it lasts until the program ends.
    if (socket().toLocal8Bit().size() >= 100 || !reachableByOthers(testsupport::buildDir())) {
        static QTemporaryDir tmp(QStringLiteral("/tmp/zev-cups-XXXXXX"));
        folder_ = tmp.path();
    }
    // Clears what an earlier run left, such as old output and links; the empty first entry of the
    // list then makes the folder itself again.
    QDir(folder_).removeRecursively();
    const QStringList dirs = {"", "spool", "spool/tmp", "cache", "log", "state", "run", "out",
                              "bin", "bin/backend", "ppd"};
    for (const QString &d : dirs)
        if (!QDir().mkpath(folder_ + QLatin1Char('/') + d)) {
            *why = QStringLiteral("cannot make ") + folder_ + QLatin1Char('/') + d;
            return false;
        }
    // Others need to enter the folder because the helpers run as lp; a temporary folder starts out
    // open to its owner only.
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                       | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // These are the folders written to while the scheduler runs; the programs and the
    // configuration stay with root.
    for (const char *d : {"spool", "spool/tmp", "cache", "log", "state", "out"}) {
        const QByteArray p = (folder_ + QLatin1Char('/') + QLatin1String(d)).toLocal8Bit();
        if (::chown(p.constData(), lp->pw_uid, lpGroup->gr_gid) != 0) {
            *why = QStringLiteral("cannot give %1 to lp").arg(QLatin1String(d));
            return false;
        }
    }

    // The scheduler's programs: the system's, with a backend that appends to a file.
    for (const QString &entry : QDir(QStringLiteral("/usr/lib/cups")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (entry != QLatin1String("backend"))
            QFile::link(QStringLiteral("/usr/lib/cups/") + entry, folder_ + QStringLiteral("/bin/") + entry);
    // The backend folder is a real one filled with links, so that one more backend can be added
    // without touching the system's.
    for (const QString &entry : QDir(QStringLiteral("/usr/lib/cups/backend")).entryList(QDir::Files))
        QFile::link(QStringLiteral("/usr/lib/cups/backend/") + entry, folder_ + QStringLiteral("/bin/backend/") + entry);
    // Called without arguments, a backend lists its devices. For a job the data is in the file
    // named by the sixth argument, or on standard input without one. The device address
    // capture:/x/out/RAWTEST.bin loses its prefix and leaves the path to append to.
    const QByteArray capture =
        "#!/bin/sh\n"
        "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture to file\"'; exit 0; fi\n"
        "out=\"${DEVICE_URI#capture:}\"\n"
        "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n"
        "exit 0\n";
    // CUPS runs a backend that others may execute as the unprivileged user, here lp, which is why
    // the output files belong to lp.
    const auto exec755 = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                         | QFileDevice::ExeOther;
    writeFile(folder_ + QStringLiteral("/bin/backend/capture"), capture, exec755);

    const QByteArray f = folder_.toLocal8Bit();
    // The only Listen line names the socket in the folder, so no network port is opened. Without
    // authentication lpadmin can add the queues without asking for a password.
    writeFile(folder_ + QStringLiteral("/cupsd.conf"),
              "Listen " + f + "/run/cups.sock\n"
              "LogLevel warn\n"
              "WebInterface No\n"
              "Browsing No\n"
              "DefaultAuthType None\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    writeFile(folder_ + QStringLiteral("/cups-files.conf"),
              "ServerRoot " + f + "\n"
              "RequestRoot " + f + "/spool\n"
              "CacheDir " + f + "/cache\n"
              "StateDir " + f + "/state\n"
              "TempDir " + f + "/spool/tmp\n"
              "ErrorLog " + f + "/log/error_log\n"
              "AccessLog " + f + "/log/access_log\n"
              "PageLog " + f + "/log/page_log\n"
              "ServerBin " + f + "/bin\n"
              "User lp\nGroup lp\nSystemGroup root\n");

    daemon_.setProgram(cupsd);
    // -f keeps the scheduler in the foreground, so the process held by daemon_ is the scheduler
    // itself and terminate() reaches it.
    daemon_.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), folder_ + QStringLiteral("/cupsd.conf"),
                          QStringLiteral("-s"), folder_ + QStringLiteral("/cups-files.conf")});
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    daemon_.start();
    if (!daemon_.waitForStarted(10000)) {
        *why = QStringLiteral("cupsd did not start: ") + daemon_.errorString();
        return false;
    }
    QElapsedTimer t;
    t.start();
    // A started process is not yet a listening one, so the socket is tried every 50 ms for up to
    // 15 seconds. On giving up, the daemon's output and its error log become the reason.
    while (!socketAnswers(socket())) {
        if (daemon_.state() == QProcess::NotRunning || t.elapsed() > 15000) {
            QFile log(folder_ + QStringLiteral("/log/error_log"));
            log.open(QIODevice::ReadOnly);
            *why = QStringLiteral("cupsd did not come up: ") + QString::fromLocal8Bit(daemon_.readAll())
                   + QString::fromLocal8Bit(log.readAll());
            return false;
        }
        QThread::msleep(50);
    }
    for (const QString &queue : {QStringLiteral("RAWTEST"), QStringLiteral("PDFTEST")}) {
        // The file is made before the queue exists, so that it can be given to lp and is there to
        // read before the first job.
        writeFile(outputFile(queue), {});
        const QByteArray p = outputFile(queue).toLocal8Bit();
        if (::chown(p.constData(), lp->pw_uid, lpGroup->gr_gid) != 0) {
            *why = QStringLiteral("cannot give the output file to lp");
            return false;
        }
        // After -p, -E enables the queue and lets it accept jobs; before it, the option would ask
        // for encryption. The raw model passes the data on unfiltered.
        if (!run(lpadmin, {"-p", queue, "-E", "-v", "capture:" + outputFile(queue), "-m", "raw"}, why))
            return false;
    }
    // Makes PDFTEST the default, so a job that names no queue goes there.
    return run(lpadmin, {"-d", "PDFTEST"}, why);
}

} // namespace printtest
