// A window whose handler is working keeps its place: a close, a deferred delete or a close of the
// window owning it that comes through the handler's yields waits until the handler is done, and
// is then carried out. Every yield of the program in src/ lets only painting run or goes through
// the one yield the application object watches.
#include "platform/ui/guardedapp.h"
#include "platform/ui/settle.h"

#include "support/testsupport.h"

#include <QCloseEvent>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A window that closes on its own Escape key, as the program's windows do.
class EscWindow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Escape)
            close();
        else
            QWidget::keyPressEvent(e);
    }
};

// Runs `work` as the handler of an event the window's control receives.
class Handler : public QObject {
public:
    explicit Handler(std::function<void()> work) : work_(std::move(work)) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return false;
        work_();
        return true;
    }

private:
    std::function<void()> work_;
};

struct Closer {
    const char *name;
    // Arranged once the handler is working, on the window that works and the one owning it.
    std::function<void(QWidget *window, QWidget *owner)> close;
    // Whether the close deletes the window (else it only hides it).
    bool deletes;
};

} // namespace

TEST(WorkingWindow, ACloseReachingAWorkingWindowWaitsUntilTheWorkEnds)
{
    const Closer closers[] = {
        {"a queued close", [](QWidget *w, QWidget *) { QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection); },
         true},
        {"a timer's close",
         [](QWidget *w, QWidget *) {
             auto *t = new QTimer(w);
             t->setSingleShot(true);
             QObject::connect(t, &QTimer::timeout, w, &QWidget::close);
             t->start(1);
         },
         true},
        {"the window's own Escape key", [](QWidget *w, QWidget *) { QTest::keyClick(w, Qt::Key_Escape); }, true},
        {"a deferred delete",
         [](QWidget *w, QWidget *) { QMetaObject::invokeMethod(w, "deleteLater", Qt::QueuedConnection); }, true},
        {"a close of the window owning it",
         [](QWidget *, QWidget *owner) { QMetaObject::invokeMethod(owner, "close", Qt::QueuedConnection); }, true},
    };
    for (const Closer &c : closers) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> owner = new QWidget;
        owner->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> window = new EscWindow(owner);
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *control = new QWidget(window);
        owner->show();
        window->show();

        int yieldsAlive = 0;
        bool closerRan = false;
        Handler handler([&] {
            c.close(window, owner);
            closerRan = true;
            for (int i = 0; i < 20; ++i) {
                ui::yieldToUser();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (window && window->isVisible() && owner)
                    ++yieldsAlive;
            }
        });
        control->installEventFilter(&handler);
        QEvent start(QEvent::User);
        QCoreApplication::sendEvent(control, &start);

        ASSERT_TRUE(closerRan);
        EXPECT_EQ(yieldsAlive, 20) << "the window went away under its working handler";
        // Once the handler is done, the close is carried out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.deletes ? window.isNull() : !window->isVisible(); }, 5000));
        delete owner;
    }
}

// A handler closing its own window is not held; a window nobody works in closes at once while
// another works.
TEST(WorkingWindow, AHandlerClosesItsOwnWindowAndOtherWindowsCloseAtOnce)
{
    auto *window = new QWidget;
    auto *control = new QWidget(window);
    QWidget other;
    window->show();
    other.show();
    bool ownClosed = false;
    bool otherClosed = false;
    Handler handler([&] {
        QMetaObject::invokeMethod(&other, "close", Qt::QueuedConnection);
        ui::yieldToUser();
        otherClosed = !other.isVisible();
        window->close();
        ownClosed = !window->isVisible();
    });
    control->installEventFilter(&handler);
    QEvent start(QEvent::User);
    QCoreApplication::sendEvent(control, &start);
    EXPECT_TRUE(otherClosed);
    EXPECT_TRUE(ownClosed);
    delete window;
}

// A window that takes its own closes while it works (it stops the work and refuses) gets the close
// during the work; a deferred delete of it still waits.
TEST(WorkingWindow, AWindowGuardingItsOwnWorkGetsTheCloseDuringTheWork)
{
    class OwnGuard : public QWidget {
    public:
        int closesSeen = 0;

    protected:
        void closeEvent(QCloseEvent *e) override
        {
            ++closesSeen;
            e->ignore();
        }
    };
    QPointer<OwnGuard> window = new OwnGuard;
    ui::guardsItsOwnWork(window);
    auto *control = new QWidget(window);
    window->show();
    int seenDuringWork = 0;
    bool aliveAfterDelete = false;
    Handler handler([&] {
        QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
        QMetaObject::invokeMethod(window, "deleteLater", Qt::QueuedConnection);
        for (int i = 0; i < 5; ++i)
            ui::yieldToUser();
        seenDuringWork = window ? window->closesSeen : -1;
        aliveAfterDelete = !window.isNull();
    });
    control->installEventFilter(&handler);
    QEvent start(QEvent::User);
    QCoreApplication::sendEvent(control, &start);
    EXPECT_EQ(seenDuringWork, 1);
    EXPECT_TRUE(aliveAfterDelete);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
}

// The family: every place in the program's sources that lets pending events run in the middle of
// a handler. Each is the painting-only settle(), the watched yieldToUser(), a loop of the
// handler's own standing under a UserYield, or the layout-only delivery of posted layout
// requests; a call of Qt's own anywhere else would let a close past the application object's rule
// unseen.
TEST(WorkingWindow, EveryYieldOfTheProgramIsPaintingOnlyOrWatched)
{
    const QString src = testsupport::sourceDir() + QStringLiteral("/src");
    const QRegularExpression processEvents(QStringLiteral(R"(\bprocessEvents\s*\()"));
    const QRegularExpression sendPosted(QStringLiteral(R"(\bsendPostedEvents\s*\()"));
    const QRegularExpression localLoop(QStringLiteral(R"(\bQEventLoop\s+\w+\s*[;({])"));
    const QRegularExpression loopRun(QStringLiteral(R"(\.exec\s*\(\s*\))"));
    QStringList outside;
    int settles = 0;
    int yields = 0;
    int loops = 0;
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(src.size() + 1);
        if (rel == QStringLiteral("platform/ui/settle.h"))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QString &l = lines[i];
            const QString where = QStringLiteral("%1:%2: %3").arg(rel).arg(i + 1).arg(l.trimmed());
            settles += l.count(QStringLiteral("ui::settle()"));
            yields += l.count(QStringLiteral("ui::yieldToUser()"));
            if (processEvents.match(l).hasMatch())
                outside << where;
            if (sendPosted.match(l).hasMatch() && !l.contains(QStringLiteral("QEvent::LayoutRequest")))
                outside << where;
            if (!localLoop.match(l).hasMatch())
                continue;
            // The loop's run stands under a UserYield declared between the loop and its exec().
            ++loops;
            bool watched = false;
            for (int j = i + 1; j < lines.size(); ++j) {
                if (lines[j].contains(QStringLiteral("ui::UserYield")))
                    watched = true;
                if (loopRun.match(lines[j]).hasMatch())
                    break;
            }
            if (!watched)
                outside << where;
        }
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char('\n')).toStdString();
    // The scan read the program: its handlers yield and wait in many places.
    EXPECT_GT(yields, 0);
    EXPECT_GT(settles, 0);
    EXPECT_GT(loops, 0);
}
