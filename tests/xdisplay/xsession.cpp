#include "xdisplay/xsession.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace xdisplay {
namespace {

// Bounds that only stop a start that hangs, long enough for a busy machine.
constexpr int kServerStartMs = 30000;
constexpr int kManagerStartMs = 30000;
constexpr int kStopMs = 3000;

// Starts `argv` with DISPLAY set to `display` (when given), its output discarded, `keepFd` left
// open in the child. The child is killed when this program dies.
pid_t spawn(const std::vector<std::string> &argv, const std::string &display, int keepFd = -1)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd)
            close(fd);
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// True when the child has ended (it is then reaped and forgotten).
bool exited(pid_t &pid)
{
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return true;
    }
    return false;
}

void stopChild(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    QElapsedTimer t;
    t.start();
    while (!exited(pid) && t.elapsed() < kStopMs)
        QThread::msleep(20);
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

// The display number Xvfb writes on `fd` once it listens.
QString readDisplayNumber(int fd, pid_t &server)
{
    std::string got;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kServerStartMs) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, 100);
        if (r > 0) {
            char buf[32];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, static_cast<size_t>(n));
            if (got.find('\n') != std::string::npos)
                return QString::fromStdString(got).trimmed();
        } else if (r < 0 && errno != EINTR) {
            break;
        }
        if (exited(server))
            break;
    }
    return {};
}

// Whether the window manager has come to its event loop: it owns the screen's manager selection
// and has answered a request for the frame's extents of a window that is never mapped. A window
// the program maps while the window manager is still starting may be left unmapped for good.
class ManagerProbe {
public:
    explicit ManagerProbe(const QByteArray &display) : d_(XOpenDisplay(display.constData()))
    {
        if (!d_)
            return;
        window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d_, window_, PropertyChangeMask);
        const QByteArray selection = "WM_S" + QByteArray::number(DefaultScreen(d_));
        selection_ = XInternAtom(d_, selection.constData(), False);
        request_ = XInternAtom(d_, "_NET_REQUEST_FRAME_EXTENTS", False);
        extents_ = XInternAtom(d_, "_NET_FRAME_EXTENTS", False);
    }
    ~ManagerProbe()
    {
        if (d_)
            XCloseDisplay(d_);
    }
    ManagerProbe(const ManagerProbe &) = delete;
    ManagerProbe &operator=(const ManagerProbe &) = delete;

    // True once the window manager has answered; otherwise asks again (a request that reaches it
    // while it starts may go unanswered).
    bool answered()
    {
        if (!d_)
            return false;
        XEvent e;
        while (XCheckTypedWindowEvent(d_, window_, PropertyNotify, &e))
            if (e.xproperty.atom == extents_)
                return true;
        if (XGetSelectionOwner(d_, selection_) != None) {
            XEvent m{};
            m.xclient.type = ClientMessage;
            m.xclient.window = window_;
            m.xclient.message_type = request_;
            m.xclient.format = 32;
            XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask, &m);
        }
        XSync(d_, False);
        return false;
    }

private:
    Display *d_;
    Window window_ = 0;
    Atom selection_ = 0, request_ = 0, extents_ = 0;
};

const XSession *runningSession = nullptr;

} // namespace

const XSession *XSession::running() { return runningSession; }

bool XSession::start()
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error_ = QStringLiteral("no pipe");
        return false;
    }
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp", "-noreset", "-ac"},
                    {}, pipeFds[1]);
    close(pipeFds[1]);
    const QString number = server_ > 0 ? readDisplayNumber(pipeFds[0], server_) : QString();
    close(pipeFds[0]);
    if (number.isEmpty()) {
        error_ = QStringLiteral("Xvfb did not start (is the package xvfb installed?)");
        stop();
        return false;
    }
    display_ = QLatin1Char(':') + number;
    manager_ = spawn({"openbox", "--sm-disable"}, display_.toStdString());
    ManagerProbe probe(display_.toLocal8Bit());
    QElapsedTimer t;
    t.start();
    while (!probe.answered()) {
        if (t.elapsed() > kManagerStartMs || exited(manager_)) {
            error_ = QStringLiteral("the window manager did not start on %1 (is the package openbox installed?)").arg(display_);
            stop();
            return false;
        }
        QThread::msleep(50);
    }
    runningSession = this;
    return true;
}

void XSession::stop()
{
    if (runningSession == this)
        runningSession = nullptr;
    stopChild(manager_);
    stopChild(server_);
}

} // namespace xdisplay
