/*
 * Checks how the report variables in report::handover().ReportVars become the texts of the label
 * prompt and how the prompt writes them back. The fixture refills that shared list before each
 * test and resets it afterwards. The first two tests call labelPromptTexts and labelPromptAccept
 * directly. The last two go through the FrmPARnal window, filling its fields and clicking its
 * buttons, then reading the shared list.
 */
#include "report/frmparnal.h"
#include "report/handover.h"
#include "reportfixture.h"

#include "support/testprompter.h"
#include "support/vberror.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

class LabelPromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        report::resetHandover();
        // Slot 0 is the control word and slots 1 to 6 are the prompt's texts in order, with the
        // label count in slot 4. Null, a double and strings are mixed so that each kind is
        // converted.
        report::handover().ReportVars = {QStringLiteral("PARNAL"), QStringLiteral("A-7"), vb::Variant::null(),
                                         QStringLiteral("383001"), 2.0, QStringLiteral("12,5"), QStringLiteral("15,25")};
    }
    void TearDown() override { report::resetHandover(); }
    std::vector<vb::Variant> &vars() { return report::handover().ReportVars; }
};

TEST_F(LabelPromptTest, NullShowsAsEmptyAndTooFewVariablesAreAnError)
{
    const std::vector<QString> t = report::labelPromptTexts(vars());
    // The control word is left out, so text i comes from slot i + 1, and the double 2.0 shows as
    // "2" without decimals.
    EXPECT_EQ(t, (std::vector<QString>{QStringLiteral("A-7"), QString(), QStringLiteral("383001"), QStringLiteral("2"),
                                       QStringLiteral("12,5"), QStringLiteral("15,25")}));
    // Six is one short of the control word plus six texts.
    std::vector<vb::Variant> few(6);
    EXPECT_THROW(report::labelPromptTexts(few), vb::Error);
}

TEST_F(LabelPromptTest, AcceptWritesCountAndPrices)
{
    // `labels` is expected in slot 4 and `stored` in slot 5; "3 kos" counts as 3 because the
    // number ends at the blank.
    struct Case {
        const char *count;
        double labels;
        const char *price;
        const char *stored;
    } cases[] = {
        {"3 kos", 3, "1234,5", "1.234,50"},
        {"kos", 0, "ni cena", "ni cena"},  // not a number: stored as typed
        {" 2,5", 2, "7", "7,00"},           // a comma ends the count
    };
    for (const Case &c : cases) {
        // A copy, so each case starts from the fixture's values and the shared list stays as it
        // was.
        std::vector<vb::Variant> v = vars();
        report::labelPromptAccept(v, {QStringLiteral("B"), QStringLiteral("Naziv"), QStringLiteral("K"),
                                      QString::fromUtf8(c.count), QString::fromUtf8(c.price), QStringLiteral("1")});
        EXPECT_EQ(v[4].toDouble(), c.labels) << c.count;
        EXPECT_EQ(v[5].toString(), QString::fromUtf8(c.stored)) << c.price;
        EXPECT_EQ(v[1].toString(), "B");
        EXPECT_EQ(v[2].toString(), "Naziv");
        EXPECT_EQ(v[3].toString(), "K");
    }
}

TEST_F(LabelPromptTest, ButtonsSetTheControlWord)
{
    {
        report::FrmPARnal w;
        EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("Naziv"))->text(), "");
        EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("Ident"))->text(), "A-7");
        // 9 differs from the stored 2, so the 0 expected below shows that skipping writes its own
        // count.
        w.findChild<QLineEdit *>(QStringLiteral("kolicina"))->setText(QStringLiteral("9"));
        const QString shot = testsupport::shotFile(QStringLiteral("frmPARnal"));
        w.grab().save(shot);
        w.findChild<QPushButton *>(QStringLiteral("Preskoci"))->click();
        EXPECT_EQ(vars()[4].toDouble(), 0.0); // the edit is not taken over
        EXPECT_EQ(vars()[0].toString(), "PARNAL");
    }
    {
        report::FrmPARnal w;
        w.findChild<QLineEdit *>(QStringLiteral("kolicina"))->setText(QStringLiteral("4"));
        w.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        EXPECT_EQ(vars()[4].toDouble(), 4.0);
        // Slot 2 began as null; accepting writes the empty field back as a string.
        EXPECT_TRUE(vars()[2].type() == vb::VarType::String);
    }
    {
        report::FrmPARnal w;
        w.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        EXPECT_EQ(vars()[0].toString(), "VSE");
    }
    {
        // The variables carry over from block to block, so "CANCEL" must replace the "VSE" left by
        // the window before.
        report::FrmPARnal w;
        w.findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        EXPECT_EQ(vars()[0].toString(), "CANCEL");
    }
}

// A count or a price that no number holds is refused by the field's name and the labels are not
// printed with it: the window stays with the focus in the field.
TEST_F(LabelPromptTest, ANumberNoDoubleHoldsIsRefusedByTheFieldsName)
{
    // A double ends near 1.8E308, so 1E400 overflows in either sign.
    for (const char *value : {"1E400", "-1E400", "NaN"}) {
        for (auto [field, name] : {std::pair{"kolicina", "Število nalepk"}, std::pair{"Vpcena", "Vp cena"},
                                   std::pair{"Mpcena", "Mp cena"}}) {
            SCOPED_TRACE(std::string(field) + " = " + value);
            report::FrmPARnal w;
            w.show();
            auto *box = w.findChild<QLineEdit *>(QString::fromLatin1(field));
            box->setText(QString::fromLatin1(value));
            ui::TestPrompter p;
            // The answer is queued before the click, which raises the message.
            p.answer(ui::vbOK);
            ASSERT_NO_THROW(w.findChild<QPushButton *>(QStringLiteral("OKButton"))->click());
            EXPECT_EQ(p.texts(), QStringList{QStringLiteral("Število v polju \"%1\" je preveliko!").arg(QString::fromUtf8(name))});
            EXPECT_EQ(w.result(), 0) << "the window stays";
            EXPECT_EQ(vars()[4].toDouble(), 2.0) << "nothing taken over";
        }
    }
}

} // namespace
