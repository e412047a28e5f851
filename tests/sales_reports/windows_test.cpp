// The sales request windows on the demo firm: shared stock database, code ranges, the price
// option, and pictures of each window (build/sales-reports-screens).
#include "sales_reports/izpis_fkn.h"
#include "sales_reports/izpis_izdaje.h"
#include "sales_reports/izpis_izdart.h"
#include "sales_reports/izpis_rekapizd.h"
#include "sales_reports/izpisi_invliste.h"
#include "salesfixture.h"

#include "platform/db/connection.h"
#include "platform/grid/maskeddatebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QTest>

using namespace sales_reports;

namespace {
class WindowsTest : public salestest::SalesTest {
protected:
    void save(QWidget *w, const QString &name)
    {
        w->show();
        QApplication::processEvents();
        const QString out = testsupport::buildDir() + "/sales-reports-screens";
        QDir().mkpath(out);
        EXPECT_TRUE(w->grab().toImage().save(out + "/" + name + ".png"));
    }
};
} // namespace

TEST_F(WindowsTest, ClosingOneWindowLeavesTheOtherItsDatabase)
{
    auto *a = new Izpis_rekapIZD;
    auto *b = new Izpis_izdaje;
    EXPECT_EQ(core::stockConnectionHolds(), 2);
    ASSERT_TRUE(core::connections().cnGaxShape);
    EXPECT_EQ(core::connections().cnGaxShape->State(), 1) << "the shaping connection is held beside it";
    delete b;
    EXPECT_EQ(core::stockConnectionHolds(), 1);
    EXPECT_EQ(core::connections().cnGaxShape->State(), 1);
    a->Skl.box[0]->combo->setEditText("01");
    EXPECT_TRUE(a->Skl.box[0]->combo->validateNow());
    EXPECT_FALSE(a->Skl.box[0]->label->text().isEmpty());
    // The printer keeps its own hold while it shows a sales report.
    a->dodaj_Click();
    EXPECT_EQ(core::stockConnectionHolds(), 2);
    delete a;
    EXPECT_EQ(core::stockConnectionHolds(), 1);
    EXPECT_EQ(core::connections().cnGax->State(), 1);
    report::frmOTISK::instance()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(core::stockConnectionHolds(), 0);
    EXPECT_EQ(core::connections().cnGaxShape->State(), 0);
}

TEST_F(WindowsTest, WarehouseRangeAndPriceType)
{
    sql(gax, "UPDATE sifsklad SET TipCENE='F' WHERE Skl='02'; UPDATE sifsklad SET TipCENE='N' WHERE Skl='01'");
    auto *w = new Izpis_rekapIZD;
    auto *from = w->Skl.box[0]->combo;
    auto *to = w->Skl.box[1]->combo;
    EXPECT_FALSE(to->isEnabled());
    EXPECT_TRUE(w->Optc[1]->isChecked()) << "first warehouse by code sets the option at load";
    from->setEditText("02");
    EXPECT_TRUE(w->Skl.box[0]->combo->validateNow());
    EXPECT_TRUE(w->Optc[2]->isChecked());
    EXPECT_TRUE(to->isEnabled());
    to->setEditText("ZZ");
    EXPECT_FALSE(w->Skl.box[1]->combo->validateNow()) << "an unknown code";
    to->setEditText("01");
    EXPECT_FALSE(w->Skl.box[1]->combo->validateNow()) << "a to-code before the from-code";
    w->Optc[0]->setChecked(true);
    from->setEditText("");
    EXPECT_TRUE(w->Skl.box[0]->combo->validateNow());
    EXPECT_EQ(to->currentText(), "");
    EXPECT_FALSE(to->isEnabled());
    EXPECT_TRUE(w->Skl.box[0]->label->text().isEmpty());
    EXPECT_TRUE(w->Optc[1]->isChecked()) << "a blank warehouse sets the option from the last row found";
    // After a look-up that found nothing there is no row: the option stays as chosen.
    from->setEditText("ZZ");
    EXPECT_FALSE(w->Skl.box[0]->combo->validateNow());
    w->Optc[2]->setChecked(true);
    from->setEditText("");
    EXPECT_TRUE(w->Skl.box[0]->combo->validateNow());
    EXPECT_TRUE(w->Optc[2]->isChecked());
    delete w;
}

TEST_F(WindowsTest, EmptyWarehouseTableLeavesTheOption)
{
    sql(gax, "DELETE FROM sifsklad");
    auto *w = new Izpis_rekapIZD;
    EXPECT_TRUE(w->Optc[0]->isChecked());
    delete w;
}

TEST_F(WindowsTest, Pictures)
{
    auto *a = new Izpis_rekapIZD;
    a->Skl.box[0]->combo->setEditText("01");
    a->Skl.box[0]->combo->validateNow();
    save(a, "Izpis_rekapIZD");
    delete a;
    auto *b = new Izpis_fkn;
    save(b, "Izpis_fkn");
    delete b;
    auto *e = new Izpis_izdart;
    e->Option2->click();
    EXPECT_FALSE(e->Chkstran->isChecked());
    e->dodaj_Click();
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_IZDART");
    EXPECT_TRUE(report::handover().DOKBREZPOSTAVK);
    EXPECT_TRUE(e->Opsort[2]->isChecked()) << "aggregated by article: the order by date becomes by name";
    save(e, "Izpis_izdart");
    delete e;
    auto *d = new Izpis_izdaje;
    d->nalog->combo->setEditText("ZZZ");
    EXPECT_TRUE(d->nalog->combo->validateNow()) << "a cost centre not in the list is a prefix";
    d->Option2->click();
    EXPECT_FALSE(d->Chkstran->isChecked());
    save(d, "Izpis_izdaje");
    delete d;
    auto *c = new Izpisi_invliste;
    c->Artikli.box[0]->combo->setEditText("B001");
    EXPECT_TRUE(c->Artikli.box[0]->combo->validateNow());
    EXPECT_FALSE(c->Artikli.box[0]->label->text().isEmpty());
    save(c, "Izpisi_invliste");
    // The report printer holds one report: what an earlier window handed is closed first.
    if (report::frmOTISK::instance()->isLoaded())
        report::frmOTISK::instance()->close();
    c->dodaj_Click();
    EXPECT_TRUE(report::handover().reportParams[1].toString().contains("katalog.ident='B001'"));
    EXPECT_TRUE(c->isVisible());
    delete c;
}

TEST_F(WindowsTest, RestoredToCodeCountsInItsDisabledBox)
{
    auto *w = new Izpis_rekapIZD;
    w->Skl.box[0]->combo->setEditText("01");
    ASSERT_TRUE(w->Skl.box[0]->combo->validateNow());
    w->Skl.box[1]->combo->setEditText("02");
    ASSERT_TRUE(w->Skl.box[1]->combo->validateNow());
    w->dodaj_Click(); // remembers the entries
    delete w;
    report::frmOTISK::instance()->close();
    QCoreApplication::processEvents();

    auto *again = new Izpis_rekapIZD;
    EXPECT_EQ(again->Skl.box[0]->combo->currentText(), "01");
    EXPECT_EQ(again->Skl.box[1]->combo->currentText(), "02");
    EXPECT_FALSE(again->Skl.box[1]->combo->isEnabled()) << "restored without a check, the box stays as loaded";
    again->dodaj_Click();
    EXPECT_EQ(report::handover().reportParams[4].toString(), "&  and  skl>='01' and  skl<='02' ");
    delete again;
}

TEST_F(WindowsTest, CommaInAFromDateIsAPoint)
{
    auto *w = new Izpis_fkn;
    w->show();
    QApplication::setActiveWindow(w);
    const auto type = [](QWidget *box, const QString &text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &release);
        }
    };
    // The from-dates take a comma for the point; the to-dates refuse it.
    for (auto *box : {w->datumod, w->datumood, w->datumdo, w->Datumodo}) {
        const bool from = box == w->datumod || box == w->datumood;
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box) << box->objectName().toStdString();
        box->setSelStart(0);
        type(box, "5,3,2025");
        if (from) {
            EXPECT_TRUE(box->validateNow()) << box->objectName().toStdString();
            EXPECT_EQ(box->Text(), "05.03.2025") << box->objectName().toStdString();
        } else {
            EXPECT_EQ(box->Text(), "53.20.25  ") << box->objectName().toStdString();
        }
        box->setMaskedText("  .  .    ");
    }
    delete w;
}

// "Vsak zbir na svojo stran" of the issues of material is ticked when the window opens; "Ne"
// under "Postavke" clears it.
TEST_F(WindowsTest, IssuesOpenWithEachGroupOnItsOwnPage)
{
    auto *w = new Izpis_izdaje;
    w->show();
    QApplication::processEvents();
    auto *each = w->findChild<QCheckBox *>("Chkstran");
    ASSERT_TRUE(each);
    EXPECT_TRUE(each->isChecked());
    auto *no = w->findChild<QRadioButton *>("Option2");
    ASSERT_TRUE(no);
    QTest::mouseClick(no, Qt::LeftButton);
    EXPECT_FALSE(each->isChecked());
    delete w;
    QApplication::processEvents();
}

// A document number the window refuses is never used: "V redu" (a click or its access key, the
// box not left first) applies the rule of every document-number box before it hands anything
// over, with a beep and the focus back in the box; the sales by article, the sales recapitulation
// and the invoice book alike.
TEST_F(WindowsTest, VReduAppliesTheDocumentNumberRuleBeforeItActs)
{
    const auto check = [](SalesRequestWindow *w, const char *name) {
        SCOPED_TRACE(name);
        w->show();
        QApplication::setActiveWindow(w);
        for (QLineEdit *box : {w->Stevod, w->Stevdo}) {
            SCOPED_TRACE(box->objectName().toStdString());
            report::resetHandover();
            w->Dodaj->setFocus();
            box->setText("2O");
            w->Dodaj->click();
            EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty()) << "handed over with a refused number";
            EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
            EXPECT_TRUE(box->hasFocus());
            box->clear();
        }
        delete w;
        QApplication::processEvents();
    };
    check(new Izpis_izdart, "Izpis_izdart");
    check(new Izpis_rekapIZD, "Izpis_rekapIZD");
    check(new Izpis_fkn, "Izpis_fkn");
}

// A limited user who types another's cost centre into the issues of material and leaves it is
// refused by name, and the centre's name is not shown beside it; their own centre shows its name.
TEST_F(WindowsTest, IssuesShowNoNameOfAnotherUsersCostCentre)
{
    core::user().costCondition = QStringLiteral("nalog like '4%'");
    auto *d = new Izpis_izdaje;
    prompter.answer(ui::vbOK);
    d->nalog->combo->setEditText("11001");
    EXPECT_FALSE(d->nalog->combo->validateNow());
    EXPECT_TRUE(d->nalog->label->text().isEmpty()) << d->nalog->label->text().toStdString();
    ASSERT_FALSE(prompter.calls().empty());
    EXPECT_TRUE(prompter.calls().back().text.startsWith(QStringLiteral("Stroškovno mesto 11001 ni med")));
    d->nalog->combo->setEditText("41001");
    EXPECT_TRUE(d->nalog->combo->validateNow());
    EXPECT_FALSE(d->nalog->label->text().isEmpty());
    delete d;
    core::user().costCondition.clear();
}
