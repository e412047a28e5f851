// Every window of the menu opened at its design size on the demo firm, as a user sees it (the
// program's window font): every caption, label, button text, combo-box text and column head
// fits its control, and the window's frame stays on the screen.
#include "app/allwindows.h"
#include "shell/windowregistry.h"

#include "support/captioncheck.h"
#include "support/demofirm.h"
#include "platform/ui/testprompter.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

const QHash<QString, QString> kOpenedFrom{{QStringLiteral("Dogovori"), QStringLiteral("sifStranke")}};

QString frameOffScreen(QWidget *window)
{
    QScreen *s = window->screen();
    if (!s)
        return {};
    const QRect avail = s->availableGeometry(), frame = window->frameGeometry();
    if (frame.top() < avail.top() || frame.left() < avail.left())
        return QStringLiteral("frame at %1,%2 outside %3,%4")
            .arg(frame.left())
            .arg(frame.top())
            .arg(avail.left())
            .arg(avail.top());
    return {};
}

QString shotPath(const QString &name)
{
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots/windows");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

} // namespace

TEST(WindowCaptions, EveryRegisteredWindowShowsItsTextsWhole)
{
    const QString firm = testsupport::sharedDemoFirm();
    testsupport::openDemoFirm(firm, [&](core::Settings &s) {
        s.partnerConnStr = testsupport::demoJet(QDir(firm).filePath(QStringLiteral("PARTNER.MDB")));
        s.gaxConnStr = testsupport::demoJet(QDir(firm).filePath(QStringLiteral("GAX.MDB")));
    });
    core::connections().cnPart = testsupport::openDemoFile(firm, "PARTNER.MDB", false);
    vb::setClockForTesting(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
    app::registerAllWindows();
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    QStringList prompted;
    prompts.setProblemHandler([&](const ui::ScriptedPrompter::Call &c) { prompted << c.text; });

    auto &registry = shell::WindowRegistry::instance();
    const QStringList names = registry.names();
    ASSERT_GT(names.size(), 30);
    QStringList faults, notOpened;
    for (const QString &name : names) {
        prompted.clear();
        // A window that works on the row of another opens from that one.
        const QString opener = kOpenedFrom.value(name);
        if (!opener.isEmpty())
            registry.show(opener);
        QWidget *w = registry.show(name);
        if (!w) {
            notOpened << name + QStringLiteral(": ") + prompted.join(QLatin1Char(' '));
            continue;
        }
        QApplication::processEvents();
        for (const QString &f : testsupport::clippedTexts(w))
            faults << name + QStringLiteral(" > ") + f;
        const QString off = frameOffScreen(w);
        if (!off.isEmpty())
            faults << name + QStringLiteral(" > ") + off;
        w->grab().save(shotPath(name));
        for (QWidget *open : registry.openWindows())
            open->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(notOpened.isEmpty()) << notOpened.join(QLatin1Char('\n')).toStdString();
    testsupport::closeDemoFirm();
}

// Qt's own file dialog in the program's font: its texts whole too.
TEST(WindowCaptions, TheFileDialogShowsItsTextsWhole)
{
    QFileDialog d(nullptr, QStringLiteral("Shrani kot"), testsupport::buildDir());
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilter(QStringLiteral("Excel (*.xlsx)"));
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(testsupport::clippedTexts(&d), QStringList());
    d.grab().save(shotPath(QStringLiteral("filedialog")));
}
