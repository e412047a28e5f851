// The whole program on a real display, as a user starts it: an installation of the demo writer
// in a temporary folder, the program started on it, the login, Šifranti › Plan prihodkov in
// odhodkov, Šifrant › Tiskanje › Tiskaj to the PDF printer and Escape in the save dialog. The
// print ends without a word: the print window goes, the plan list is the active window again,
// and the program runs on.
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xatom.h>

extern "C" {
#include <xdo.h>
}

#include <vector>

namespace {

constexpr useconds_t kKeyDelay = 12000;

// The program as a child process, driven through the display with real keys and clicks.
class Program {
public:
    explicit Program(const QString &folder) : folder_(folder)
    {
        x_ = xdo_new(qgetenv("DISPLAY").constData());
    }
    ~Program()
    {
        if (child_.state() != QProcess::NotRunning) {
            child_.kill();
            child_.waitForFinished(5000);
        }
        if (x_)
            xdo_free(x_);
    }

    bool start(QString *why)
    {
        const QString bin = testsupport::buildDir() + QStringLiteral("/bin/");
        const QString home = folder_ + QStringLiteral("/home"), inst = folder_ + QStringLiteral("/zev");
        QDir().mkpath(home);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("ZEV_HOME"), inst);
        // No print server: the list holds the PDF printer alone.
        env.insert(QStringLiteral("CUPS_SERVER"), folder_ + QStringLiteral("/no-cups.sock"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess demo;
        demo.setProcessEnvironment(env);
        demo.start(bin + QStringLiteral("zev-demo"), {inst, QStringLiteral("--postings"), QStringLiteral("300"),
                                                      QStringLiteral("--partners"), QStringLiteral("20")});
        if (!demo.waitForFinished(60000) || demo.exitCode() != 0) {
            *why = QStringLiteral("zev-demo: ") + QString::fromLocal8Bit(demo.readAllStandardError());
            return false;
        }
        child_.setProcessEnvironment(env);
        child_.setProcessChannelMode(QProcess::MergedChannels);
        child_.start(bin + QStringLiteral("zev"), {});
        if (!child_.waitForStarted(10000)) {
            *why = QStringLiteral("zev did not start");
            return false;
        }
        return true;
    }

    bool running() { return child_.state() == QProcess::Running; }
    QString output() { return QString::fromLocal8Bit(child_.readAll()); }

    // The visible windows of the display whose title matches `pattern` (the library's own search
    // frees a list twice when a window goes away during it).
    std::vector<Window> windows(const char *pattern)
    {
        const QRegularExpression re(QString::fromUtf8(pattern));
        std::vector<Window> out;
        XErrorHandler before = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        collect(DefaultRootWindow(x_->xdpy), re, out, 0);
        XSync(x_->xdpy, False);
        XSetErrorHandler(before);
        return out;
    }

    // Waits for a visible window whose title matches `pattern` while the program runs.
    Window waitFor(const char *pattern, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && running()) {
            const auto found = windows(pattern);
            if (!found.empty())
                return found.front();
            QThread::msleep(100);
        }
        return 0;
    }

    void activate(Window w)
    {
        xdo_activate_window(x_, w);
        xdo_wait_for_window_active(x_, w, 1);
    }

    // The active window of the display (0 when none).
    Window activeWindow()
    {
        Window w = 0;
        XErrorHandler before = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        if (xdo_get_active_window(x_, &w) != XDO_SUCCESS)
            w = 0;
        XSetErrorHandler(before);
        return w;
    }

    // Waits until the program has opened a menu (a drop-down or pop-up menu window is mapped).
    bool waitForMenu(int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && running()) {
            if (menuShown())
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // A real click at (`x`, `y`) of the window's inside.
    void click(Window w, int x, int y)
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(x_->xdpy, w, DefaultRootWindow(x_->xdpy), x, y, &rx, &ry, &child);
        xdo_move_mouse(x_, rx, ry, 0);
        XSync(x_->xdpy, False);
        xdo_click_window(x_, CURRENTWINDOW, 1);
        XSync(x_->xdpy, False);
    }
    void keys(const char *sequence)
    {
        xdo_send_keysequence_window(x_, CURRENTWINDOW, sequence, kKeyDelay);
        XSync(x_->xdpy, False);
    }
    void type(const char *text)
    {
        xdo_enter_text_window(x_, CURRENTWINDOW, text, kKeyDelay);
        XSync(x_->xdpy, False);
    }

private:
    bool menuShown()
    {
        Display *d = x_->xdpy;
        const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
        const Atom kinds[] = {XInternAtom(d, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", False),
                              XInternAtom(d, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False)};
        XErrorHandler before = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        bool found = false;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n && !found; ++i) {
                XWindowAttributes a{};
                if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
                    continue;
                Atom got = 0;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char *data = nullptr;
                if (XGetWindowProperty(d, children[i], type, 0, 16, False, XA_ATOM, &got, &format, &items, &after, &data)
                        == Success
                    && data) {
                    const auto *atoms = reinterpret_cast<const Atom *>(data);
                    for (unsigned long k = 0; k < items; ++k)
                        found = found || atoms[k] == kinds[0] || atoms[k] == kinds[1];
                    XFree(data);
                }
            }
            if (children)
                XFree(children);
        }
        XSync(d, False);
        XSetErrorHandler(before);
        return found;
    }
    QString title(Window w)
    {
        Display *d = x_->xdpy;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        QString name;
        if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                               XInternAtom(d, "UTF8_STRING", False), &type, &format, &items, &after, &data)
                == Success
            && data) {
            name = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(items));
            XFree(data);
        }
        return name;
    }
    void collect(Window w, const QRegularExpression &re, std::vector<Window> &out, int depth)
    {
        XWindowAttributes a{};
        if (depth > 0 && (!XGetWindowAttributes(x_->xdpy, w, &a) || a.map_state != IsViewable))
            return;
        if (depth > 0 && re.match(title(w)).hasMatch())
            out.push_back(w);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (depth < 3 && XQueryTree(x_->xdpy, w, &root, &parent, &children, &n)) {
            const std::vector<Window> list(children, children + n);
            if (children)
                XFree(children);
            for (Window c : list)
                collect(c, re, out, depth + 1);
        }
    }

    QString folder_;
    xdo_t *x_ = nullptr;
    QProcess child_;
};

} // namespace

TEST(WholeProgramOnRealDisplay, PlanListPrintCancelledInTheSaveDialog)
{
    QTemporaryDir dir;
    Program zev(dir.path());
    QString why;
    ASSERT_TRUE(zev.start(&why)) << why.toStdString();

    const Window login = zev.waitFor("^Prijava$");
    ASSERT_NE(login, 0u) << zev.output().toStdString();
    zev.activate(login);
    zev.keys("ctrl+a");
    zev.type("DIREKTOR");
    zev.keys("Tab");
    zev.type("direktor");
    zev.keys("Return");

    const Window main = zev.waitFor("ZEV - poslovni informacijski sistem$");
    ASSERT_NE(main, 0u) << zev.output().toStdString();
    zev.activate(main);
    zev.click(main, 87, 10); // Šifranti
    ASSERT_TRUE(zev.waitForMenu()) << zev.output().toStdString();
    zev.keys("p"); // Plan prihodkov in odhodkov
    const Window plan = zev.waitFor("^Letni plan stro");
    ASSERT_NE(plan, 0u) << zev.output().toStdString();
    zev.activate(plan);
    zev.click(plan, 25, 10); // Šifrant
    ASSERT_TRUE(zev.waitForMenu()) << zev.output().toStdString();
    zev.keys("Down"); // Tiskanje
    zev.keys("Return");
    const Window print = zev.waitFor("^Izpis na tiskalnik$");
    ASSERT_NE(print, 0u) << zev.output().toStdString();
    zev.activate(print);
    zev.click(print, 338, 76); // Tiskaj
    const Window save = zev.waitFor("^Shrani izpis v PDF$");
    ASSERT_NE(save, 0u) << zev.output().toStdString();
    zev.activate(save);
    zev.keys("Escape");

    // The print has ended once the print window has gone and the plan list is the active window
    // again (a box of the program would be the active window instead).
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && zev.running()
           && !(zev.windows("^Izpis na tiskalnik$").empty() && zev.activeWindow() == plan)
           && zev.windows("^ZEV$").empty())
        QThread::msleep(50);
    ASSERT_TRUE(zev.running()) << zev.output().toStdString();
    EXPECT_EQ(zev.activeWindow(), plan);
    EXPECT_TRUE(zev.windows("^Izpis na tiskalnik$").empty());
    EXPECT_TRUE(zev.windows("^Shrani izpis v PDF$").empty());
    EXPECT_TRUE(zev.windows("^ZEV$").empty()); // a message box of the program
    EXPECT_FALSE(zev.windows("^Letni plan stro").empty());
}
