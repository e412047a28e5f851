// Keys and clicks that reach a print window while it prints: Escape pressed right after Tiskaj,
// before the save dialog of the PDF printer is up. The print window must not be destroyed under
// its own print, and the program goes on.
#include "xdisplay/realinput.h"

#include "core/globals.h"
#include "dialogs/frmtisk.h"
#include "oboledit/sifplan.h"
#include "platform/print/printers.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

extern "C" {
#include <xdo.h>
}

#include <memory>

namespace {

xdo_t *display()
{
    static xdo_t *x = xdo_new(qgetenv("DISPLAY").constData());
    return x;
}

} // namespace

TEST(PrintWindowBusyOnRealDisplay, EscapeRightAfterTiskajOnThePlanList)
{
    QTemporaryDir dir;
    testsupport::writeDemoFirm(dir.path(), 300);
    testsupport::openDemoFirm(dir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    ASSERT_TRUE(print::setCurrentPrinter(print::pdfPrinterName()));
    ASSERT_TRUE(display());

    // Every modal window that comes up (the save dialog, a box) is answered with Escape; the
    // boxes' texts are kept.
    QStringList boxes;
    QPointer<QWidget> last;
    QTimer answer;
    answer.setInterval(30);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || !m->isVisible() || QApplication::activeWindow() != m || m == last)
            return;
        last = m;
        if (auto *box = qobject_cast<QMessageBox *>(m))
            boxes << box->text();
        xdisplay::keys("Escape");
    });
    answer.start();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto plan = std::make_unique<oboledit::sifPLAN>();
        plan->setAttribute(Qt::WA_DeleteOnClose, false);
        plan->show();
        ASSERT_TRUE(xdisplay::activate(plan.get()));
        plan->mnutiskaj->trigger();
        QPointer<dialogs::frmTISK> t = dialogs::frmTISK::instance();
        ASSERT_TRUE(xdisplay::activate(t));
        // The click on Tiskaj and the Escape after it are both with the server before the program
        // reads either: the Escape arrives while the print runs.
        const QPoint at = t->Commandtisk->mapToGlobal(t->Commandtisk->rect().center());
        xdo_move_mouse(display(), at.x(), at.y(), 0);
        XSync(display()->xdpy, False);
        xdisplay::drain();
        xdo_click_window(display(), CURRENTWINDOW, 1);
        xdo_send_keysequence_window(display(), CURRENTWINDOW, "Escape", 0);
        XSync(display()->xdpy, False);
        ASSERT_TRUE(xdisplay::waitUntil([&] { return !t && QApplication::activeModalWidget() == nullptr; }));
        xdisplay::drain();
        EXPECT_EQ(boxes, QStringList());
        EXPECT_TRUE(plan->isVisible());
        boxes.clear();
        plan.reset();
        xdisplay::drain();
    }
    testsupport::closeDemoFirm();
}
