// Text, date and check boxes bound to the fields of a recordset's current row.
#include "gridfixture.h"

#include "platform/db/ado.h"
#include "platform/grid/boundfield.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/convert.h"
#include "support/testprompter.h"

#include <QCheckBox>
#include <QLineEdit>

using gridtest::GridTest;

namespace {

class BoundFieldsTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        naziv = new QLineEdit(&window);
        znesek = new QLineEdit(&window);
        datum = new grid::MaskedDateBox(&window);
        datum->setMask(QStringLiteral("##.##.####"));
        aktiven = new QCheckBox(&window);
        other = new QLineEdit(&window);
        for (QWidget *w : {static_cast<QWidget *>(naziv), static_cast<QWidget *>(znesek),
                           static_cast<QWidget *>(datum), static_cast<QWidget *>(aktiven),
                           static_cast<QWidget *>(other)})
            window.layout()->addWidget(w);
        rs = open();
        fields = new grid::BoundFields(&window);
        fields->bindText(naziv, QStringLiteral("NAZIV"));
        fields->bindText(znesek, QStringLiteral("znesek"), QStringLiteral("##,##0.00"));
        fields->bindDate(datum, QStringLiteral("DATUM"));
        fields->bindCheck(aktiven, QStringLiteral("AKTIVEN"));
        fields->setRecordset(rs);
        show();
    }
    // The window goes after the test body: callbacks that point into the body's locals
    // must not hear the focus news of its closing.
    void TearDown() override
    {
        fields->onLeft = nullptr;
        fields->onWriteFailed = nullptr;
        GridTest::TearDown();
    }
    // Types into a box the way a user does and leaves it for another control.
    void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        other->setFocus();
        QApplication::processEvents();
    }

    QLineEdit *naziv = nullptr, *znesek = nullptr, *other = nullptr;
    grid::MaskedDateBox *datum = nullptr;
    QCheckBox *aktiven = nullptr;
    grid::BoundFields *fields = nullptr;
    std::shared_ptr<db::Recordset> rs;
};

TEST_F(BoundFieldsTest, ControlsShowTheCurrentRowOnEveryMoveAndAreEmptyWithoutOne)
{
    EXPECT_EQ(naziv->text(), "Alfa");
    EXPECT_EQ(znesek->text(), "10,00");
    EXPECT_EQ(datum->Text(), "05.01.2012");
    EXPECT_TRUE(aktiven->isChecked());
    rs->MoveNext();
    EXPECT_EQ(naziv->text(), "Beta");
    EXPECT_EQ(znesek->text(), "25,50");
    EXPECT_EQ(datum->Text(), "  .  .    "); // a Null date shows the bare mask
    EXPECT_FALSE(aktiven->isChecked());
    rs->MoveLast();
    EXPECT_EQ(naziv->text(), "");
    EXPECT_EQ(znesek->text(), "-1,00");
    rs->MoveNext(); // past the last row
    EXPECT_EQ(naziv->text(), "");
    EXPECT_EQ(znesek->text(), "");
    EXPECT_FALSE(fields->anyChanged());
}

TEST_F(BoundFieldsTest, ATypedValueReachesTheRowWhenTheBoxIsLeftAndUpdateWritesIt)
{
    std::vector<QWidget *> left;
    fields->onLeft = [&](QWidget *box) { left.push_back(box); };
    naziv->setFocus();
    QTest::keyClicks(naziv, "x");
    EXPECT_TRUE(fields->DataChanged(naziv));
    EXPECT_TRUE(fields->pendingChange());
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Alfa"); // not yet: the box has the focus
    other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], naziv);
    EXPECT_FALSE(fields->DataChanged(naziv));
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Alfax");
    EXPECT_TRUE(fields->pendingChange()); // the row is edited, not written

    typeInto(znesek, "1.234,5");
    EXPECT_EQ(znesek->text(), "1.234,50"); // shown again with its pattern
    aktiven->click();
    datum->setFocus();
    datum->setMaskedText("01.02.2013");
    EXPECT_TRUE(fields->Update());
    EXPECT_FALSE(fields->pendingChange());
    EXPECT_EQ(stored("SELECT NAZIV || '|' || ZNESEK || '|' || AKTIVEN || '|' || DATUM FROM PARTNER WHERE SIFRA='100'"),
              "Alfax|1234.5|0|2013-02-01");
}

TEST_F(BoundFieldsTest, ValuesAreConvertedOrRefusedByTheFieldsName)
{
    // An integer column, named by its caption; the amount and the date by their field names.
    auto *posta = new QLineEdit(&window);
    window.layout()->addWidget(posta);
    fields->bindText(posta, QStringLiteral("POSTA"), {}, QStringLiteral("Pošta"));
    ui::TestPrompter prompts;
    prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {}); // the refusals are read below
    struct Case {
        const char *box;
        const char *typed;
        const char *message;  // the refusal, empty when taken
        const char *stored;   // the row after Update
    } cases[] = {
        {"znesek", "12,5", "", "12.5|3000|2012-01-05"},
        {"znesek", "", "", "|3000|2012-01-05"}, // empty writes Null
        {"znesek", "abc", "Polje \"znesek\" mora vsebovati število!", "10|3000|2012-01-05"},
        {"znesek", "1,2,3", "Polje \"znesek\" mora vsebovati število!", "10|3000|2012-01-05"},
        {"posta", "12x", "Polje \"Pošta\" mora vsebovati število!", "10|3000|2012-01-05"},
        {"posta", "1234", "", "10|1234|2012-01-05"},
        // Refused whole, never cut to the digits that would fit.
        {"posta", "99999999999", "Število v polju \"Pošta\" mora biti med -2147483648 in 2147483647!",
         "10|3000|2012-01-05"},
        {"datum", "32.13.2026", "Datum v polju \"DATUM\" ni pravilen: \"32.13.2026\".", "10|3000|2012-01-05"},
        {"datum", "01.02.2013", "", "10|3000|2013-02-01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        rs->Requery();
        fields->refresh();
        prompts.clear();
        const QString typed = QString::fromUtf8(c.typed);
        const QString message = QString::fromUtf8(c.message);
        QWidget *box = nullptr;
        if (QByteArray(c.box) == "datum") {
            box = datum;
            datum->setFocus();
            QApplication::processEvents();
            datum->setMaskedText(typed);
            other->setFocus();
            QApplication::processEvents();
        } else {
            auto *edit = QByteArray(c.box) == "posta" ? posta : znesek;
            box = edit;
            if (typed.isEmpty()) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                other->setFocus();
                QApplication::processEvents();
            } else {
                typeInto(edit, typed);
            }
        }
        if (message.isEmpty()) {
            EXPECT_TRUE(prompts.calls().empty());
            EXPECT_TRUE(fields->Update());
        } else {
            // Named, the focus back in the box with the text as typed, nothing written.
            ASSERT_EQ(prompts.texts(), QStringList{message});
            EXPECT_EQ(prompts.last().title, "NAPAKA!");
            EXPECT_EQ(QApplication::focusWidget(), box);
            if (box == datum)
                EXPECT_EQ(datum->Text(), typed);
            else
                EXPECT_EQ(static_cast<QLineEdit *>(box)->text(), typed);
            EXPECT_TRUE(fields->DataChanged(box));
            // Saving refuses it again and writes no row.
            prompts.clear();
            EXPECT_FALSE(fields->Update());
            EXPECT_EQ(prompts.texts(), QStringList{message});
        }
        EXPECT_EQ(stored("SELECT IFNULL(ZNESEK, '') || '|' || POSTA || '|' || DATUM FROM PARTNER WHERE SIFRA='100'"),
                  c.stored);
        dbtest::runSql(path, "UPDATE PARTNER SET ZNESEK = 10, POSTA = 3000, DATUM = '2012-01-05' WHERE SIFRA='100'");
    }
    fields->unbind(posta);
}

// The window's own rule (a sum the value goes into cannot be held) refuses a value that fits
// its field as too large, by the caption, the same way: focus back, nothing written, Update()
// refused too; a value the rule takes is written.
TEST_F(BoundFieldsTest, AValueTheWindowsRuleRefusesIsNamedAndNotWritten)
{
    fields->bindText(znesek, QStringLiteral("znesek"), QStringLiteral("##,##0.00"), QStringLiteral("Znesek"));
    fields->holds = [this](QWidget *box, const vb::Variant &value) {
        return box != znesek || vb::CDbl(value) < 1000;
    };
    ui::TestPrompter prompts;
    prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    typeInto(znesek, QStringLiteral("5000"));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Število v polju \"Znesek\" je preveliko!")});
    EXPECT_EQ(QApplication::focusWidget(), znesek);
    EXPECT_EQ(znesek->text(), QStringLiteral("5000"));
    prompts.clear();
    EXPECT_FALSE(fields->Update());
    EXPECT_EQ(prompts.texts().size(), 1);
    EXPECT_EQ(stored("SELECT ZNESEK FROM PARTNER WHERE SIFRA='100'"), "10");

    prompts.clear();
    typeInto(znesek, QStringLiteral("500"));
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_TRUE(fields->Update());
    EXPECT_EQ(stored("SELECT ZNESEK FROM PARTNER WHERE SIFRA='100'"), "500");
    fields->holds = nullptr;
}

TEST_F(BoundFieldsTest, AClearedMarkWritesNothingAndTheSameValueLeavesNoPendingChange)
{
    naziv->setText("Omega");
    fields->setDataChanged(naziv, false);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(fields->pendingChange());
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Alfa");
    fields->refresh(naziv);
    EXPECT_EQ(naziv->text(), "Alfa");

    typeInto(znesek, "10"); // the stored value again
    EXPECT_FALSE(fields->pendingChange());

    // clearChanged() drops every mark; a move then shows the stored row, nothing written.
    naziv->setText("Zeta");
    fields->clearChanged();
    rs->MoveNext();
    rs->MoveFirst();
    EXPECT_EQ(naziv->text(), "Alfa");
    EXPECT_EQ(stored("SELECT NAZIV FROM PARTNER WHERE SIFRA='100'"), "Alfa");
}

TEST_F(BoundFieldsTest, AMarkedBoxIsWrittenBeforeTheRecordsetMoves)
{
    naziv->setText("Omega"); // set by code: marked as well
    EXPECT_TRUE(fields->DataChanged(naziv));
    rs->MoveNext(); // the edit of the first row is written as the cursor leaves it
    EXPECT_EQ(naziv->text(), "Beta");
    EXPECT_EQ(stored("SELECT NAZIV FROM PARTNER WHERE SIFRA='100'"), "Omega");
}

TEST_F(BoundFieldsTest, FieldsSetByCodeAndCancelledEditsAreShown)
{
    rs->Fields("ZNESEK").setValue(vb::Variant(vb::Currency::fromDouble(7.125)));
    EXPECT_EQ(znesek->text(), "7,13");
    EXPECT_FALSE(fields->DataChanged(znesek));
    EXPECT_TRUE(fields->pendingChange());
    rs->CancelUpdate();
    EXPECT_EQ(znesek->text(), "10,00");
    EXPECT_FALSE(fields->pendingChange());
    // Binding again shows the field now bound; a box no longer bound keeps its text.
    fields->bindText(znesek, QStringLiteral("POSTA"));
    EXPECT_EQ(znesek->text(), "3000");
    fields->unbind(znesek);
    rs->MoveNext();
    EXPECT_EQ(znesek->text(), "3000");
    EXPECT_FALSE(fields->isBound(znesek));
}

} // namespace

namespace {

// Two bound boxes that both hold a refused value (the second typed while the first kept the
// focus): leaving the first for the second refuses the first once and keeps the focus there; the
// boxes never take the focus from each other without end, and the second is checked when it is
// left.
TEST_F(BoundFieldsTest, TwoBoxesHoldingRefusedValuesDoNotTakeTheFocusFromEachOther)
{
    auto *posta = new QLineEdit(&window);
    window.layout()->addWidget(posta);
    fields->bindText(posta, QStringLiteral("POSTA"), {}, QStringLiteral("Pošta"));
    posta->show();
    ui::TestPrompter prompts;
    prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {}); // the refusals are counted below
    znesek->setFocus();
    QTest::keyClicks(znesek, "abc");
    naziv->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(znesek->hasFocus());
    ASSERT_EQ(prompts.calls().size(), 1u);
    // Typed into the second box while the first keeps the focus, then the first is left for it.
    QTest::keyClicks(posta, "12x");
    posta->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(znesek->hasFocus());
    EXPECT_EQ(prompts.calls().size(), 2u);
    EXPECT_EQ(rs->Fields("znesek").Value().toDouble(), 10.0);
    // The row's own values back before the window closes.
    rs->Requery();
    fields->refresh();
    other->setFocus();
    QApplication::processEvents();
}

} // namespace
