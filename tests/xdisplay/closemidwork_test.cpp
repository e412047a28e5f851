// Windows closed with Alt+F4 through the window manager while their own handler works (an export
// walking the list, a report's output, a build): the close reaches the window inside one of the
// work's yields. The window stays while the work goes on, the work ends whole, and then the window
// closes; the program goes on (the sanitized build finds nothing freed under the work).
#include "xdisplay/realinput.h"

#include "codelists/codelistwindow.h"
#include "codelists/sifvsp.h"
#include "core/export.h"
#include "core/globals.h"
#include "obol/rukobol.h"
#include "partners/sifstranke.h"
#include "platform/db/recordset.h"
#include "platform/grid/toolbar.h"
#include "platform/office/opener.h"
#include "platform/ui/settle.h"
#include "support/demofirm.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What a close in the middle of a work came to.
struct MidWork {
    // The work yielded and Alt+F4 was pressed inside it.
    bool pressed = false;
    // The window manager's close reached the window before the work went on.
    bool closeArrived = false;
    // The window was still there and shown once the close had arrived, and after the next yields.
    bool stayed = false;
    // The window closed after the work.
    bool closedAfter = false;
};

// Sees the window system's close of one window.
class CloseWatch : public QObject {
public:
    explicit CloseWatch(QWindow *window) : window_(window) { qApp->installEventFilter(this); }
    ~CloseWatch() override { qApp->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Close && o == window_)
            seen = true;
        return false;
    }

private:
    QPointer<QWindow> window_;
};

// Starts a work of `window` with `start` (real input). Once the work yields to the user and
// `underway` holds, the window is brought to the front and Alt+F4 is pressed; the test waits
// inside that yield until the window manager's close has reached the window, then lets the work
// go on and waits for the window to close.
MidWork closeMidWork(QWidget *window, const std::function<void()> &start, const std::function<bool()> &underway)
{
    MidWork r;
    QPointer<QWidget> w(window);
    CloseWatch watch(window->windowHandle());
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (r.pressed || ui::detail::yieldDepth == 0 || !underway())
            return;
        r.pressed = true;
        // The work's own progress window may stand in front: Alt+F4 is for the window itself.
        if (!xdisplay::activate(w))
            return;
        xdisplay::keys("alt+F4");
        r.closeArrived = xdisplay::waitUntil([&] { return watch.seen; });
        // What the close left to be done (posted, or sent back through the server) is done.
        xdisplay::drain();
        r.stayed = w && w->isVisible();
    });
    poll.start();
    start();
    xdisplay::waitUntil([&] { return r.pressed && (!w || !w->isVisible()); });
    poll.stop();
    r.closedAfter = !w || !w->isVisible();
    return r;
}

void expectClosedAfterTheWork(const MidWork &r)
{
    ASSERT_TRUE(r.pressed) << "the work never yielded";
    EXPECT_TRUE(r.closeArrived);
    EXPECT_TRUE(r.stayed) << "the window went away under its own work";
    EXPECT_TRUE(r.closedAfter);
}

class CloseMidWorkOnRealDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::writeDemoFirm(dir.path(), 300);
        testsupport::openDemoFirm(dir.path());
        core::setExportFolder(dir.path() + QStringLiteral("/izvoz"));
        office::setFileOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        office::setFileOpener({});
        core::setExportFolder({});
        xdisplay::drain();
        testsupport::closeDemoFirm();
        core::connections().cnPart.reset();
    }

    // A code list's "Prenos v word" clicked, the window closed in the middle of it; the whole
    // document is written.
    void wordExportOf(codelists::CodeListWindow *list)
    {
        QPointer<codelists::CodeListWindow> w(list);
        ASSERT_TRUE(xdisplay::activate(w));
        const std::shared_ptr<db::Recordset> rs = w->rs;
        ASSERT_TRUE(rs);
        ASSERT_GT(rs->RecordCount(), 2);
        grid::Toolbar *bar = w->Gumbi;
        QWidget *button = bar->widgetForAction(bar->buttonByDescription(QStringLiteral("Word"))->action());
        const MidWork r = closeMidWork(
            w, [&] { xdisplay::click(button); }, [&] { return core::exportRecordset() == rs && !rs->EOF(); });
        expectClosedAfterTheWork(r);
        EXPECT_TRUE(xdisplay::waitUntil([&] { return w.isNull(); })) << "the window was not let go";
        ASSERT_EQ(opened.size(), 1);
        QFile f(opened[0]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray doc = f.readAll();
        EXPECT_TRUE(doc.trimmed().endsWith('}')) << "the document is not whole";
    }

    QTemporaryDir dir;
    QStringList opened;
};

} // namespace

TEST_F(CloseMidWorkOnRealDisplay, PartnersPrenosVWord)
{
    core::connections().cnPart = testsupport::openDemoFile(dir.path(), "PARTNER.MDB", false);
    wordExportOf(new partners::sifStranke);
}

TEST_F(CloseMidWorkOnRealDisplay, VrstePrihodkovInOdhodkovPrenosVWord)
{
    wordExportOf(new codelists::sifVSP);
}

// The period OBOL's "Posodobi": the statement built anew (the old one replaced) and filled, the
// window closed in the middle of it.
TEST_F(CloseMidWorkOnRealDisplay, ObolPosodobi)
{
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    QPointer<obol::RukObol> w = new obol::RukObol;
    w->setSleep([](int) {});
    w->resize(1200, 800);
    ASSERT_TRUE(xdisplay::activate(w));
    ASSERT_TRUE(xdisplay::waitUntil([&] { return w->fillCount() > 0; }));
    xdisplay::drain();
    ui::TestPrompter prompter;
    prompter.answer(ui::vbYes); // "Želiš prekriti stare podatke?"
    auto *posodobi = w->findChild<QPushButton *>(QStringLiteral("Command1"));
    ASSERT_TRUE(posodobi);
    const MidWork r = closeMidWork(w, [&] { xdisplay::click(posodobi); }, [] { return true; });
    expectClosedAfterTheWork(r);
    EXPECT_TRUE(xdisplay::waitUntil([&] { return w.isNull(); })) << "the window was not let go";
    EXPECT_EQ(prompter.calls().size(), 1u);
}
