// The masked date box: its text with the untyped places, typing with separators and the comma,
// setting a text that must fit the mask, and the validation on leaving the box.
#include "platform/grid/maskeddatebox.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using grid::MaskedDateBox;

namespace {

TEST(MaskedDateBox, TypingKeepsThePlacesNotTypedAsBlanks)
{
    struct Case {
        const char *keys;
        const char *text;
        const char *clip;
    } cases[] = {
        {"", "  .  .    ", ""},
        {"12", "12.  .    ", "12"},
        {"1205", "12.05.    ", "1205"},
        {"12052025", "12.05.2025", "12052025"},
        {"12,05,2025", "12.05.2025", "12052025"}, // a comma after an auto-skipped separator
        {"12.05.2025", "12.05.2025", "12052025"},
        {"1,2,2025", "1 .2 .2025", "122025"},     // a separator moves on to the next part
        {"1..", "1 .  .    ", "1"},
        {"ab12", "12.  .    ", "12"},             // letters are not taken
    };
    for (const auto &c : cases) {
        QWidget w;
        auto *box = new MaskedDateBox(&w);
        testsupport::showFields(w, {box});
        box->setCursorPosition(0);
        QTest::keyClicks(box, QString::fromUtf8(c.keys));
        EXPECT_EQ(box->Text(), QString::fromUtf8(c.text)) << c.keys;
        EXPECT_EQ(box->ClipText(), QString::fromUtf8(c.clip)) << c.keys;
    }
}

TEST(MaskedDateBox, SetTextMustFitTheMask)
{
    MaskedDateBox box;
    struct Case {
        const char *text;
        bool taken;
        const char *shown;
    } cases[] = {
        {"01.02.2012", true, "01.02.2012"},
        {"12.  .    ", true, "12.  .    "},
        {"", true, "  .  .    "},
        {"1.2.2012", false, "  .  .    "},    // not the mask's length
        {"01/02/2012", false, "  .  .    "},  // literals out of place
        {"ab.cd.efgh", false, "  .  .    "},
        {"01.02.20121", false, "  .  .    "},
    };
    for (const auto &c : cases) {
        box.clear();
        EXPECT_EQ(box.setMaskedText(QString::fromUtf8(c.text)), c.taken) << c.text;
        EXPECT_EQ(box.Text(), QString::fromUtf8(c.shown)) << c.text;
    }
}

TEST(MaskedDateBox, FormattedTextAndPromptChar)
{
    MaskedDateBox box;
    box.setFormat("dd/mm/yyyy");
    ASSERT_TRUE(box.setMaskedText("01.02.2012"));
    EXPECT_EQ(box.FormattedText(), "01.02.2012");
    ASSERT_TRUE(box.setMaskedText("31.02.2012")); // not a date: as it is
    EXPECT_EQ(box.FormattedText(), "31.02.2012");
    ASSERT_TRUE(box.setMaskedText("12.  .    "));
    EXPECT_EQ(box.FormattedText(), "12.  .    ");
    // Only a date the box's own check takes is formatted: a year outside the firm's range stays
    // as it was typed, as it stays in the box.
    box.setFormat("d.m.yyyy");
    ASSERT_TRUE(box.setMaskedText("01.02.2012"));
    EXPECT_EQ(box.FormattedText(), "1.2.2012");
    for (const char *refused : {"01.01.1950", "01.01.1989", "15.06.2099"}) {
        ASSERT_TRUE(box.setMaskedText(refused));
        EXPECT_EQ(box.FormattedText(), refused);
    }
    box.setFormat("dd/mm/yyyy");
    ASSERT_TRUE(box.setMaskedText("12.  .    "));

    box.setPromptChar('_');
    EXPECT_EQ(box.Text(), "12.__.____");
    EXPECT_EQ(box.ClipText(), "12");
    EXPECT_TRUE(box.setMaskedText("__.03.____"));
    EXPECT_EQ(box.Text(), "__.03.____");
}

TEST(MaskedDateBox, SelStartAndSelLength)
{
    MaskedDateBox box;
    box.setMaskedText("01.02.2012");
    box.setSelStart(3);
    box.setSelLength(2);
    EXPECT_EQ(box.SelStart(), 3);
    EXPECT_EQ(box.SelLength(), 2);
    EXPECT_EQ(box.selectedText(), "02");
    box.setSelLength(0);
    EXPECT_EQ(box.SelLength(), 0);
    EXPECT_EQ(box.SelStart(), 3);
}

class Validation : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        box = new MaskedDateBox(&window);
        other = new QLineEdit(&window);
        zapri = new QPushButton("&Zapri", &window);
        preklici = new QPushButton("&Prekliči", &window);
        preklici->setProperty("CausesValidation", false);
        for (QWidget *wd : {static_cast<QWidget *>(box), static_cast<QWidget *>(other),
                            static_cast<QWidget *>(zapri), static_cast<QWidget *>(preklici)})
            layout->addWidget(wd);
        QObject::connect(zapri, &QPushButton::clicked, [this] { ++zapriClicks; });
        QObject::connect(preklici, &QPushButton::clicked, [this] { ++prekliciClicks; });
        box->setValidation([this] {
            ++calls;
            return !box->Text().startsWith("11");
        });
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
    }
    void type(const char *text)
    {
        box->setCursorPosition(0);
        QTest::keyClicks(box, text);
    }

    QWidget window;
    MaskedDateBox *box = nullptr;
    QLineEdit *other = nullptr;
    QPushButton *zapri = nullptr, *preklici = nullptr;
    int calls = 0, zapriClicks = 0, prekliciClicks = 0;
};

TEST_F(Validation, RefusedTextKeepsTheFocusAgainstTabAndClick)
{
    type("11");
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(calls, 1);

    QTest::mouseClick(zapri, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(zapriClicks, 0);

    QTest::keyClick(&window, Qt::Key_Z, Qt::AltModifier);
    // An access key presses the button for a moment before it clicks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !zapri->isDown(); }, 10000));
    QApplication::processEvents();
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(zapriClicks, 0);
}

TEST_F(Validation, ControlThatDoesNotCauseValidationIsNotHeldUp)
{
    type("11");
    QTest::mouseClick(preklici, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(prekliciClicks, 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(Validation, AcceptedTextLetsTheFocusGo)
{
    type("12");
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(calls, 1);

    box->setFocus();
    QTest::mouseClick(zapri, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(zapriClicks, 1);
    EXPECT_EQ(calls, 2);

    box->setFocus();
    QTest::keyClick(&window, Qt::Key_Z, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return zapriClicks == 2; }, 10000));
    EXPECT_EQ(calls, 3);
}

} // namespace

// Two boxes that both hold a refused date (put there by the program, as a form's remembered
// entries are): leaving the first for the second keeps the focus in the first, once, and the
// second's own check runs when the second is left; the boxes never take the focus from each other
// without end.
TEST_F(Validation, TwoRefusedBoxesDoNotTakeTheFocusFromEachOther)
{
    auto *second = new MaskedDateBox(&window);
    window.layout()->addWidget(second);
    QWidget::setTabOrder(box, second);
    int secondCalls = 0;
    second->setValidation([&] {
        ++secondCalls;
        return !second->Text().startsWith("11");
    });
    second->show();
    second->setCursorPosition(0);
    QTest::keyClicks(second, "11");
    ASSERT_EQ(second->Text(), "11.  .    ");
    type("11");
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(secondCalls, 0);

    type("12");
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(secondCalls, 1);
}

// A double click into an empty date box, wherever it lands, leaves the typing at the first place:
// the date typed after it reads as typed.
TEST(MaskedDateBox, ADoubleClickIntoAnEmptyBoxTypesFromTheFirstPlace)
{
    for (const double at : {0.1, 0.3, 0.5, 0.9}) {
        SCOPED_TRACE(at);
        QWidget window;
        auto *box = new MaskedDateBox(&window);
        box->setMask(QStringLiteral("##.##.####"));
        box->resize(160, 24);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        const QPoint p(int(box->width() * at), box->height() / 2);
        QTest::mouseClick(box, Qt::LeftButton, {}, p);
        QTest::mouseDClick(box, Qt::LeftButton, {}, p);
        QTest::keyClicks(box, "01022025");
        EXPECT_EQ(box->Text(), "01.02.2025");
    }
}
