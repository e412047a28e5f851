// The one-month factor allocation and its dialog.
#include "allocation/factordialog.h"
#include "allocfixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using alloctest::Firm;
using alloctest::StubHost;

namespace {

// Overhead centre 9100: costs 1800 and revenues 1000 in January, costs 1200 in March (an
// earlier closing row of the month is gone before the sums). Productive 1010 and 1020.
void year(Firm &f)
{
    f.centre(QStringLiteral("9100"), "1");
    f.centre(QStringLiteral("1010"), "0");
    f.centre(QStringLiteral("1020"), "NULL");
    f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 1800, QStringLiteral("201101"));
    f.month(QStringLiteral("9100"), QStringLiteral("101"), "P", "1", 1000, QStringLiteral("201101"));
    f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 1200);
    f.month(QStringLiteral("9100"), QStringLiteral("601"), "P", "R", 500);  // an earlier run of March
    f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 7, QStringLiteral("201004")); // last year
    f.month(QStringLiteral("1010"), QStringLiteral("401"), "S", "P", 300);
    f.month(QStringLiteral("1010"), QStringLiteral("101"), "P", "1", 800);
    f.month(QStringLiteral("1010"), QStringLiteral("201"), "S", "2", 200);
    f.month(QStringLiteral("1020"), QStringLiteral("401"), "S", "P", 100);
    f.month(QStringLiteral("1020"), QStringLiteral("101"), "P", "1", 200);
    f.month(QStringLiteral("1020"), QStringLiteral("201"), "S", "2", 250);
}

} // namespace

TEST(FactorAllocation, AmountOfAnOverheadCentreByOptionFactorAndMethod)
{
    struct Case {
        bool kumulativni;
        const char *faktor, *nacin;
        const char *amount; // nullptr: no closing row
    };
    const Case cases[] = {
        {true, "1", "1", "2000.00"},   {true, "0,8", "1", "1400.00"}, {false, "0,8", "1", "960.00"},
        {true, "1,2", "2", "2000.00"}, {true, "1,2", "1", "2600.00"}, {true, "1,2", "02", "2600.00"},
        {false, "0,8", "3", "2000.00"}, {true, "0,3", "3", "2000.00"}, {true, "0,3", "1", nullptr},
        {true, "13", "2", "2000.00"},
    };
    Firm f;
    year(f);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.faktor) + " " + c.nacin + (c.kumulativni ? " kum" : " mes"));
        StubHost host;
        // A run of one month after one of the year to date (or the other way round) replaces it
        // whole after a question.
        alloctest::OverlapYes p;
        allocation::delitevVGPRun(host, {QString::fromLatin1(c.faktor), QString::fromLatin1(c.nacin), c.kumulativni});
        const QStringList closing = f.obol(QStringLiteral("VS='601'"));
        if (c.amount)
            EXPECT_EQ(closing, QStringList{QStringLiteral("31.03.2011|9100|601|%1|REŽIJSKI PRIHODKI|R|NULL|NULL")
                                               .arg(QString::fromLatin1(c.amount))});
        else
            EXPECT_TRUE(closing.isEmpty());
        // The month's statement is built inside the run; the window opens it when the dialog closes.
        EXPECT_EQ(host.calls, QStringList{"rebuild(01.03.2011-31.03.2011)"});
    }
}

TEST(FactorAllocation, SharesByWagesRevenuesAndPositiveValueAddedTwice)
{
    Firm f;
    year(f);
    // Month only: 9100's amount is 1000 with factor 1 ("Mesečni" on the month's 1200 less 200).
    f.month(QStringLiteral("9100"), QStringLiteral("101"), "P", "1", 200);
    f.month(QStringLiteral("7777"), QStringLiteral("101"), "P", "1", 5000); // not a cost centre
    f.obolRow("2011-03-15", QStringLiteral("1010"), QStringLiteral("201"), 5, nullptr);
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        StubHost host;
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::delitevVGPRun(host, {QStringLiteral("1"), QStringLiteral("1"), false});
        EXPECT_EQ(p.texts(), QStringList{"Nalog 7777 ni definiran!"});
        // A: 225 + 160 + 500; B (value added -50): 75 + 40.
        EXPECT_EQ(f.obol(), (QStringList{
                                "15.03.2011|1010|201|5.00|ročno|NULL|NULL|NULL",
                                "31.03.2011|9100|601|1000.00|REŽIJSKI PRIHODKI|R|NULL|NULL",
                                "31.03.2011|1010|602|885.00|STROŠKI REŽIJE|R|NULL|NULL",
                                "31.03.2011|1020|602|115.00|STROŠKI REŽIJE|R|NULL|NULL",
                            }));
    }
    // No productive centre with value added above zero: the overhead could not be shared, so the
    // run is refused and the earlier allocation stays.
    f.sql("ZEV.MDB", "DELETE FROM OBOL_KUMULATIVNI WHERE STRM='1010' AND SKONTO='101'");
    f.sql("ZEV.MDB", "UPDATE OBOL_KUMULATIVNI SET ZNESEK=10 WHERE STRM='1020' AND SKONTO='101'");
    const QStringList earlier = f.obol(QStringLiteral("izvor='R'"));
    StubHost host;
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    allocation::delitevVGPRun(host, {QStringLiteral("1"), QStringLiteral("1"), false});
    ASSERT_EQ(p.calls().size(), 1u);
    EXPECT_TRUE(p.calls()[0].text.startsWith(QStringLiteral("Delitev s faktorji ni izvedena: dodana vrednost je 0")))
        << p.calls()[0].text.toStdString();
    EXPECT_EQ(f.obol(QStringLiteral("izvor='R'")), earlier);
}

TEST(FactorAllocation, RefusalsChangeNothing)
{
    Firm f;
    year(f);
    struct Case {
        const char *level, *od, *faktor, *message;
    };
    const Case cases[] = {
        {"02", "01.03.2011", "1", "Akcija ni dovoljena. Potreben nivo uporabnika 01"},
        {"01", "01.03.2010", "1", "Izbrano je obdobje večih mesecev. Delitev je možna samo za 1 mesec!"},
        {"00", "01.03.2011", ",", "VNESI SMISELN FAKTOR !"},
        {"00", "01.03.2011", "-", "VNESI SMISELN FAKTOR !"},
        {"00", "01.03.2011", "", "VNESI SMISELN FAKTOR !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        core::user().userLevel = QString::fromLatin1(c.level);
        StubHost host;
        host.od = QString::fromLatin1(c.od);
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::delitevVGPRun(host, {QString::fromLatin1(c.faktor), QStringLiteral("2"), true});
        EXPECT_EQ(p.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(f.obol().isEmpty());
        EXPECT_EQ(f.count(QStringLiteral("SELECT * FROM OBOL_KUMULATIVNI WHERE TIP='R'")), 1);
    }
}

TEST(FactorAllocationDialog, FieldsKeysChecksAndTheRunByObjectNames)
{
    Firm f;
    year(f);
    StubHost host;
    allocation::DelitevVGP dlg(host);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    auto *faktor = dlg.findChild<QLineEdit *>(QStringLiteral("delitvenifaktor"));
    auto *nacin = dlg.findChild<QLineEdit *>(QStringLiteral("nacindelitve"));
    auto *ok = dlg.findChild<QPushButton *>(QStringLiteral("VGPdelitev_NOVA"));
    ASSERT_TRUE(faktor && nacin && ok);
    EXPECT_EQ(faktor->text(), QStringLiteral("1"));
    EXPECT_EQ(nacin->text(), QStringLiteral("2"));
    EXPECT_TRUE(dlg.findChild<QRadioButton *>(QStringLiteral("Option1"))->isChecked());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("DELITEV REŽIJSKIH STROŠKOV"));
    EXPECT_TRUE(dlg.grab().save(testsupport::shotFile(QStringLiteral("delitevVGP"))));

    // Typing: "." becomes ",", letters are dropped.
    faktor->setFocus();
    faktor->clear();
    QTest::keyClicks(faktor, QStringLiteral("0.5x"));
    EXPECT_EQ(faktor->text(), QStringLiteral("0,5"));
    // Leaving with 13 warns and keeps the text; leaving the method with 4 warns too.
    faktor->setText(QStringLiteral("13"));
    {
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        nacin->setFocus();
        EXPECT_EQ(p.texts(), QStringList{"VNESI SMISELN FAKTOR !"});
        EXPECT_EQ(p.last().title, QStringLiteral("NAPAKA PRI VNOSU"));
    }
    nacin->setText(QStringLiteral("4"));
    {
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        faktor->setFocus();
        EXPECT_EQ(p.texts(), QStringList{"VNESI NAČIN DELITVE 1 , 2 ali 3 !"});
    }
    EXPECT_EQ(faktor->text(), QStringLiteral("13"));
    // The run takes what the fields hold: 13 with method 2 is capped at the balance.
    nacin->setText(QStringLiteral("2"));
    {
        ui::TestPrompter p;
        p.answer(ui::vbOK); // the factor's check as the focus leaves for the button
        ok->setFocus();
        ok->click();
        EXPECT_EQ(f.obol(QStringLiteral("VS='601'")),
                  QStringList{"31.03.2011|9100|601|2000.00|REŽIJSKI PRIHODKI|R|NULL|NULL"});
    }
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(host.calls, QStringList{"rebuild(01.03.2011-31.03.2011)"});
}

TEST(FactorAllocationDialog, TheWindowOpensTheMonthWhenTheDialogCloses)
{
    Firm f;
    StubHost host;
    // The dialog is cancelled as soon as it shows.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("delitevVGP") && w->isVisible())
                w->findChild<QPushButton *>(QStringLiteral("Preklici"))->click();
    });
    allocation::delitevVGPsfaktorji(host);
    EXPECT_EQ(host.calls, (QStringList{"kreirajTAB(0)", "polni_tab"}));
    host.calls.clear();
    host.odprt = false;
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("delitevVGP") && w->isVisible())
                w->findChild<QPushButton *>(QStringLiteral("Preklici"))->click();
    });
    allocation::delitevVGPsfaktorji(host);
    EXPECT_EQ(host.calls, QStringList{"kreirajTAB(0)"});
}

TEST(FactorAllocation, CodeWithAQuoteIsFoundInTheYearToDate)
{
    Firm f;
    f.centre(QStringLiteral("9''1"), "1");
    f.centre(QStringLiteral("1010"), "0");
    f.month(QStringLiteral("9''1"), QStringLiteral("201"), "S", "2", 300, QStringLiteral("201102"));
    f.month(QStringLiteral("9''1"), QStringLiteral("201"), "S", "2", 100);
    f.month(QStringLiteral("1010"), QStringLiteral("401"), "S", "P", 10);
    f.month(QStringLiteral("1010"), QStringLiteral("101"), "P", "1", 10);
    StubHost host;
    ui::TestPrompter p;
    allocation::delitevVGPRun(host, {QStringLiteral("1"), QStringLiteral("1"), true});
    EXPECT_EQ(f.obol(), (QStringList{"31.03.2011|9'1|601|400.00|REŽIJSKI PRIHODKI|R|NULL|NULL",
                                     "31.03.2011|1010|602|400.00|STROŠKI REŽIJE|R|NULL|NULL"}));
}

// A month whose overhead could not be shared (no kind marked "+"/"-", no wages or no revenue of
// the productive centres) is refused with the reason and the amount; nothing is written.
TEST(FactorAllocation, AnOverheadThatCannotBeSharedIsRefused)
{
    struct Case {
        const char *name, *change, *reason;
    };
    const Case cases[] = {
        {"no marks", "UPDATE OBOLVSP SET izbran=NULL", "dodana vrednost je 0 (nobena vrsta ni označena s \"+\" ali \"-\")"},
        {"no wages", "DELETE FROM OBOL_KUMULATIVNI WHERE SKONTO='401'", "mesec nima plač"},
        {"no revenue", "DELETE FROM OBOL_KUMULATIVNI WHERE SKONTO='101' AND STRM<>'9100'",
         "mesec nima prihodkov, dodana vrednost je 0 (nobena vrsta ni označena s \"+\" ali \"-\")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Firm f;
        year(f);
        f.sql(QByteArray(c.name) == "no marks" ? "GK.MDB" : "ZEV.MDB", c.change);
        const QStringList before = f.snapshot();
        StubHost host;
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::delitevVGPRun(host, {QStringLiteral("1"), QStringLiteral("1"), false});
        EXPECT_EQ(p.texts(), QStringList{QStringLiteral("Delitev s faktorji ni izvedena: ") + QString::fromUtf8(c.reason) +
                                         QStringLiteral(". Režijskih stroškov 1.200,00 ne bi bilo mogoče razdeliti. "
                                                        "Nič ni bilo spremenjeno.")});
        EXPECT_EQ(f.snapshot(), before);
        EXPECT_TRUE(host.calls.isEmpty());
    }
}

// A factor or a method that no number holds is refused by the field's name when the field is left
// (the focus back in it), and "V redu" runs nothing with it.
TEST(FactorAllocationDialog, ANumberNoDoubleHoldsIsRefusedByTheFieldsName)
{
    Firm f;
    year(f);
    StubHost host;
    allocation::DelitevVGP dlg(host);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    auto *faktor = dlg.findChild<QLineEdit *>(QStringLiteral("delitvenifaktor"));
    auto *nacin = dlg.findChild<QLineEdit *>(QStringLiteral("nacindelitve"));
    for (const char *value : {"1E400", "-1E400", "NaN"}) {
        SCOPED_TRACE(value);
        for (auto [field, name] : {std::pair{faktor, "Faktor"}, std::pair{nacin, "Način delitve"}}) {
            field->setFocus();
            field->setText(QString::fromLatin1(value));
            ui::TestPrompter p;
            p.answer(ui::vbOK);
            QLineEdit *other = field == faktor ? nacin : faktor;
            ASSERT_NO_THROW(other->setFocus());
            EXPECT_EQ(p.texts(), QStringList{QStringLiteral("Število v polju \"%1\" je preveliko!").arg(QString::fromUtf8(name))});
            EXPECT_TRUE(field->hasFocus());
            field->setText(field == faktor ? QStringLiteral("1") : QStringLiteral("2"));
        }
    }
    EXPECT_TRUE(f.obol().isEmpty());
    EXPECT_TRUE(host.calls.isEmpty());
}
