#pragma once
// A pseudo-terminal for tests of the real port: the control opens the slave (through
// $ZEV_COM<n>), the test plays the modem on the master.
#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

class Pty {
public:
    Pty()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        const char *name = ptsname(master_);
        if (name)
            slave_ = QString::fromLocal8Bit(name);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~Pty()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    bool ok() const { return master_ >= 0 && !slave_.isEmpty(); }
    int master() const { return master_; }
    QString slave() const { return slave_; }

    // What the control sent and the master has not read yet.
    QByteArray readAll()
    {
        QByteArray r;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                break;
            r.append(buf, static_cast<int>(n));
        }
        return r;
    }
    void write(const QByteArray &b)
    {
        qsizetype done = 0;
        while (done < b.size()) {
            const ssize_t n = ::write(master_, b.constData() + done, b.size() - done);
            if (n <= 0)
                break;
            done += n;
        }
    }

private:
    int master_ = -1;
    QString slave_;
};
