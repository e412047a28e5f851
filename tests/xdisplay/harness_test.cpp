// The display itself: a real click moves the focus, a real modal box is answered by a real key,
// and a box nobody expected does not hang the tests.
#include "xdisplay/realinput.h"

#include "platform/ui/prompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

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
