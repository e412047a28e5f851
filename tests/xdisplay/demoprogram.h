#pragma once
// The program as a user starts it, for the tests on a real display: the demo installation copied
// into a folder of the test's own, the main window loaded on it and shown; the end of the program
// only counted. Without a user name the installation's users are taken out (no login, the highest
// level); with one, that user logs in through the login window.
#include "app/allwindows.h"
#include "core/globals.h"
#include "core/tols.h"
#include "platform/db/connection.h"
#include "platform/db/shape.h"
#include "shell/akazalo.h"
#include "shell/frmlogin.h"
#include "shell/hooks.h"
#include "shell/modal.h"
#include "shell/windowregistry.h"
#include "support/demofirm.h"
#include "support/testsupport.h"
#include "xdisplay/realinput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace xdisplay {

class DemoProgram {
public:
    explicit DemoProgram(const QString &user = {}, const QString &password = {})
    {
        // Every time: a test of the main window alone (tests/shell's fixture) stands plain widgets
        // in for the windows and takes them out of the registry when it ends.
        app::registerAllWindows();
        db::registerDataShaping();
        const QDir from(testsupport::sharedDemoFirm(300, 2025));
        for (const QString &f : from.entryList(QDir::Files))
            QFile::copy(from.filePath(f), dir.filePath(f));
        for (const char *v : {"ZEV_HOME", "ZEV_WINDIR"})
            saved_.push_back({v, qgetenv(v)});
        QDir().mkpath(dir.filePath(QStringLiteral("win")));
        qputenv("ZEV_HOME", dir.path().toUtf8());
        qputenv("ZEV_WINDIR", dir.filePath(QStringLiteral("win")).toUtf8());
        if (user.isEmpty()) {
            auto tol = db::Connection::create();
            tol->Open(testsupport::demoJet(file("TOLSIF.MDB")));
            tol->Execute(QStringLiteral("DELETE FROM UPORABNIKI"));
            tol->Close();
        }
        core::resetGlobals();
        shell::resetExitState();
        shell::hooks().exitProgram = [this] { ++exits; };
        if (!user.isEmpty())
            shell::setModalRunner([user, password](QDialog &d) {
                auto *login = dynamic_cast<shell::frmLogin *>(&d);
                if (!login)
                    return int(QDialog::Rejected);
                login->txtUserName->setText(user);
                login->txtPassword->setText(password);
                login->cmdOK->click();
                return login->result();
            });
        main = std::make_unique<shell::AKazalo>();
        loaded = main->Form_Load(QString());
        shell::setModalRunner({});
        // The company's documents are written into the test's folder, not the one it runs in.
        core::settings().delovniImenik = dir.path() + QLatin1Char('/');
        if (user.isEmpty())
            core::user().userLevel = QStringLiteral("00");
        main->show();
        xdisplay::drain();
    }
    ~DemoProgram()
    {
        for (QWidget *w : shell::WindowRegistry::instance().openWindows())
            delete w;
        main.reset();
        xdisplay::drain();
        auto &c = core::connections();
        for (const auto &cn : {c.cnPart, c.cnTol, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape, c.cnGKArh, c.cnGax, c.cnGaxShape})
            core::closeQuietly(cn);
        core::resetGlobals();
        shell::hooks() = shell::ShellHooks{};
        shell::resetExitState();
        for (const auto &[name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    DemoProgram(const DemoProgram &) = delete;
    DemoProgram &operator=(const DemoProgram &) = delete;

    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The file of the own database the program has open.
    QString ownDatabase() const
    {
        const auto &cn = core::connections().cnZev;
        return cn && cn->isOpen() ? QFileInfo(cn->databaseFile()).fileName().toUpper() : QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<shell::AKazalo> main;
    bool loaded = false;
    int exits = 0;

private:
    std::vector<std::pair<const char *, QByteArray>> saved_;
};

} // namespace xdisplay
