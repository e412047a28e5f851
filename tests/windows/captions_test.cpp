// Every window of the menu opened at its design size on the demo firm, as a user sees it (the
// program's window font): every caption, label, button text, combo-box text and column head
// fits its control, and the window's frame stays on the screen.
#include "everywindow.h"
#include "app/allwindows.h"
#include "dialogs/frmtisk.h"
#include "platform/ui/placement.h"
#include "report/frmotisk.h"
#include "report/zaslon.h"
#include "shell/windowregistry.h"

#include "support/captioncheck.h"
#include "support/demofirm.h"
#include "support/testprompter.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QScreen>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QHash<QString, QString> kOpenedFrom{{QStringLiteral("Dogovori"), QStringLiteral("sifStranke")}};

// Every edge of the frame inside the screen's available area; a window larger than the area
// keeps its top-left corner in it.
QString frameOffScreen(QWidget *window)
{
    QScreen *s = window->screen();
    if (!s)
        return {};
    const QRect avail = s->availableGeometry(), frame = window->frameGeometry();
    const bool off = frame.top() < avail.top() || frame.left() < avail.left()
                     || (frame.width() <= avail.width() && frame.right() > avail.right())
                     || (frame.height() <= avail.height() && frame.bottom() > avail.bottom());
    if (off)
        return QStringLiteral("frame %1,%2 %3x%4 outside %5,%6 %7x%8")
            .arg(frame.left())
            .arg(frame.top())
            .arg(frame.width())
            .arg(frame.height())
            .arg(avail.left())
            .arg(avail.top())
            .arg(avail.width())
            .arg(avail.height());
    return {};
}

QString shotPath(const QString &name)
{
    return testsupport::shotFile(QStringLiteral("windows/") + name);
}

} // namespace

TEST(WindowCaptions, EveryRegisteredWindowShowsItsTextsWhole)
{
    windowstest::openFirmWithEveryWindow();
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    QStringList prompted;
    prompts.setProblemHandler([&](const ui::ScriptedPrompter::Call &c) { prompted << c.text; });

    // As the program does at its start.
    ui::keepWindowsOnScreen(*qApp);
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

// The report printer, its preview and the grid printer, placed where a larger screen or the
// window manager put them (past each edge of this screen), open inside it.
TEST(WindowCaptions, PrintWindowsPlacedPastAnEdgeOpenOnTheScreen)
{
    ui::keepWindowsOnScreen(*qApp);
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    auto *printer = report::frmOTISK::instance();
    auto *preview = report::Zaslon::load();
    auto *grid = dialogs::frmTISK::instance();
    const struct {
        const char *name;
        QWidget *window;
        std::function<void()> show;
    } windows[] = {
        {"Izpis na tiskalnik", printer, [&] { printer->Show(); }},
        {"Zaslonski pregled", preview, [&] { preview->show(); }},
        {"Izpis na tiskalnik (tabela)", grid, [&] { grid->show(); }},
    };
    for (const auto &w : windows) {
        const QSize size = w.window->size();
        const QPoint past[] = {{avail.left() + 40, avail.bottom() - size.height() + 16},
                               {avail.right() - size.width() + 16, avail.top() + 40},
                               {avail.left() - 16, avail.top() + 40},
                               {avail.left() + 40, avail.top() - 16}};
        for (const QPoint &at : past) {
            SCOPED_TRACE(w.name);
            w.window->hide();
            w.window->move(at);
            w.show();
            QApplication::processEvents();
            EXPECT_EQ(frameOffScreen(w.window), QString()) << at.x() << "," << at.y();
        }
        w.window->close();
        QApplication::processEvents();
    }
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
