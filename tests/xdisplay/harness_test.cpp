// The display itself: a real click moves the focus, a real modal box is answered by a real key,
// and a box nobody expected does not hang the tests.
#include "xdisplay/realinput.h"
#include "xdisplay/xsession.h"

#include "platform/ui/prompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

TEST(RealDisplay, ClicksMoveTheFocusAndKeysAnswerAModalBox)
{
    QWidget w;
    auto *a = new QLineEdit(&w);
    auto *b = new QLineEdit(&w);
    auto *lay = new QVBoxLayout(&w);
    lay->addWidget(a);
    lay->addWidget(b);
    w.resize(300, 120);
    ASSERT_TRUE(xdisplay::activate(&w));
    xdisplay::click(b);
    EXPECT_TRUE(xdisplay::waitUntil([b] { return b->hasFocus(); }));
    xdisplay::type(QStringLiteral("80001"));
    EXPECT_TRUE(xdisplay::waitUntil([b] { return b->text() == QLatin1String("80001"); })) << b->text().toStdString();

    int answer = 0;
    {
        xdisplay::ModalAnswer no("", QStringLiteral("Ne"));
        answer = ui::prompter().msgBox(QStringLiteral("Nov plan?"), ui::vbYesNo | ui::vbQuestion, QStringLiteral("Projekt"));
        EXPECT_TRUE(no.waitAnswered());
        EXPECT_EQ(no.text, QStringLiteral("Nov plan?"));
        EXPECT_EQ(no.title, QStringLiteral("Projekt"));
    }
    EXPECT_EQ(answer, ui::vbNo);
    {
        xdisplay::ModalAnswer ok("Return", {});
        answer = ui::prompter().msgBox(QStringLiteral("Trenuten zapis"), ui::vbOKOnly, QStringLiteral("Opozorilo!"));
        EXPECT_TRUE(ok.waitAnswered());
    }
    EXPECT_EQ(answer, ui::vbOK);
    EXPECT_TRUE(xdisplay::waitUntil([&w] { return w.isActiveWindow(); }));
}

namespace {

// The window manager held up as on a busy machine: stopped now, and continued once the test's
// own loop has run for a while or when this ends.
class HeldManager {
public:
    explicit HeldManager(int ms) : pid_(xdisplay::XSession::running() ? xdisplay::XSession::running()->manager() : -1)
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGSTOP);
        go_.setSingleShot(true);
        QObject::connect(&go_, &QTimer::timeout, [this] { resume(); });
        go_.start(ms);
    }
    ~HeldManager() { resume(); }
    bool held() const { return pid_ > 0; }

private:
    void resume()
    {
        if (pid_ > 0)
            kill(pid_, SIGCONT);
        pid_ = -1;
    }
    pid_t pid_;
    QTimer go_;
};

// Sees the window system's closes of one window.
class WindowCloses : public QObject {
public:
    explicit WindowCloses(QWindow *window) : window_(window) { qApp->installEventFilter(this); }
    ~WindowCloses() override { qApp->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == window_ && e->type() == QEvent::Close)
            seen = true;
        return false;
    }

private:
    QPointer<QWindow> window_;
};

} // namespace

// A click or a key the window manager acts on: the input functions return once it has acted and
// the program has seen it, however late the window manager comes to it.
TEST(RealDisplay, InputReturnsOnceTheWindowManagerHasActedOnIt)
{
    QWidget first, second;
    first.setWindowTitle(QStringLiteral("Prvo"));
    second.setWindowTitle(QStringLiteral("Drugo"));
    first.setGeometry(60, 80, 300, 200);
    second.setGeometry(600, 80, 300, 200);
    ASSERT_TRUE(xdisplay::activate(&first));
    ASSERT_TRUE(xdisplay::activate(&second));
    WindowCloses closes(first.windowHandle());
    struct Case {
        const char *what;
        std::function<void()> input;
        std::function<bool()> acted;
    };
    const Case cases[] = {
        {"a click into a window that is not active makes it active", [&] { xdisplay::click(&first); },
         [&] { return first.isActiveWindow(); }},
        {"alt+F4 sends the active window a close", [] { xdisplay::keys("alt+F4"); }, [&] { return closes.seen; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.acted());
        {
            HeldManager held(400);
            ASSERT_TRUE(held.held());
            c.input();
            EXPECT_TRUE(c.acted());
        }
        EXPECT_TRUE(xdisplay::waitUntil(c.acted));
    }
}
