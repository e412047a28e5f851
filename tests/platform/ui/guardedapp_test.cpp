// The application object of the program and of the tests: an error of the program's own that
// leaves an event handler is shown in the "Napaka" box and the program goes on.
#include "platform/ui/guardedapp.h"
#include "platform/vb/error.h"

#include "support/testprompter.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A box whose key handler fails the way a number reader does on "1E400".
class FailingBox : public QLineEdit {
protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return)
            throw vb::Error(vb::err::Overflow, QStringLiteral("ZEV"), QStringLiteral("Prekoračitev"));
        if (e->key() == Qt::Key_Escape)
            throw std::runtime_error("bad state");
        QLineEdit::keyPressEvent(e);
    }
};

} // namespace

TEST(GuardedApplication, IsTheApplicationOfTheTests)
{
    EXPECT_NE(dynamic_cast<ui::GuardedApplication *>(QCoreApplication::instance()), nullptr);
}

// An error leaving a key handler or a timer: each is shown once through the
// prompter, and the box, the event loop and the later events go on as if nothing had happened.
TEST(GuardedApplication, AnErrorLeavingAHandlerIsShownAndTheProgramGoesOn)
{
    ui::TestPrompter prompter;
    prompter.answer(ui::vbOK);
    prompter.answer(ui::vbOK);
    prompter.answer(ui::vbOK);
    FailingBox box;
    box.show();
    QTest::keyClicks(&box, QStringLiteral("12"));
    ASSERT_NO_THROW(QTest::keyClick(&box, Qt::Key_Return));
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.calls()[0].title, QStringLiteral("Napaka"));
    EXPECT_EQ(prompter.calls()[0].text, QStringLiteral("Številka napake: 6\rZEV\rPrekoračitev"));
    QTest::keyClicks(&box, QStringLiteral("3"));
    EXPECT_EQ(box.text(), QStringLiteral("123"));

    ASSERT_NO_THROW(QTest::keyClick(&box, Qt::Key_Escape));
    ASSERT_EQ(prompter.calls().size(), 2u);
    EXPECT_EQ(prompter.calls()[1].title, QStringLiteral("Napaka"));
    EXPECT_TRUE(prompter.calls()[1].text.contains(QStringLiteral("nepričakovane napake")));

    // In the event loop: a failing timer, then a later timer that still runs.
    QEventLoop loop;
    bool later = false;
    QTimer::singleShot(0, &box, [] { throw vb::Error(13, QStringLiteral("ZEV"), QStringLiteral("Neujemanje tipov")); });
    QTimer::singleShot(0, &box, [&] { later = true; loop.quit(); });
    ASSERT_NO_THROW(loop.exec());
    EXPECT_TRUE(later);
    ASSERT_EQ(prompter.calls().size(), 3u);
    EXPECT_EQ(prompter.calls()[2].text, QStringLiteral("Številka napake: 13\rZEV\rNeujemanje tipov"));
}
