#pragma once
// A private X display for the tests that need a real one: an Xvfb server on a display it picks
// itself, with a small window manager on it. Everything started is stopped when the session
// ends, and dies with the test program if that ends first. Every wait is bounded.
#include <QString>

#include <sys/types.h>

namespace xdisplay {

class XSession {
public:
    XSession() = default;
    ~XSession() { stop(); }
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Starts the server and the window manager; false (with the reason in error()) when one of
    // them does not come up in time.
    bool start();
    void stop();

    // ":n" of the running server.
    const QString &display() const { return display_; }
    // The window manager's process while it runs.
    pid_t manager() const { return manager_; }
    // The session started last that still runs, or null.
    static const XSession *running();
    const QString &error() const { return error_; }

private:
    pid_t server_ = -1;
    pid_t manager_ = -1;
    QString display_;
    QString error_;
};

} // namespace xdisplay
