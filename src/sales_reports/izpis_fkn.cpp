/*
 * Lays out the request window of the invoice book and turns the user's entries into a report
 * request. The constructor creates the widgets, sets the defaults and the tab order, and then
 * fills the partner and cost centre lists that the code fields were given by address. After that,
 * dodaj_Click drives the work: it reads the widgets through input(), passes the result to
 * buildFkn, hands the request over and saves the form entries.
 */
#include "sales_reports/izpis_fkn.h"

#include "core/formmemory.h"
#include "ledger_reports/lookups.h"
#include "platform/grid/maskeddatebox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace sales_reports {

Izpis_fkn::Izpis_fkn()
    : SalesRequestWindow(QStringLiteral("Izpis_fkn"), QStringLiteral("IZPIS FAKTURNE KNJIGE"), 7875, 5880)
{
    nicdatum = vb::Date{0};
    auto *fOdprema = addFrame(QStringLiteral("Datumi Odpreme:"), 120, 120, 3615, 660);
    addLabel(fOdprema, QStringLiteral("Od:"), 120, 300, 350);
    datumood = addDate(fOdprema, QStringLiteral("datumood"), 480, 270, true);
    addLabel(fOdprema, QStringLiteral("Do:"), 1860, 300, 350);
    Datumodo = addDate(fOdprema, QStringLiteral("Datumodo"), 2220, 270);
    auto *fSt = addFrame(QStringLiteral("Številke dokumentov:"), 120, 840, 3615, 660);
    addLabel(fSt, QStringLiteral("Od:"), 120, 300, 350);
    Stevod = addText(fSt, QStringLiteral("Stevod"), 480, 270, 1200);
    addLabel(fSt, QStringLiteral("Do:"), 1860, 300, 350);
    Stevdo = addText(fSt, QStringLiteral("Stevdo"), 2220, 270, 1200);
    watchDocumentNumber(Stevod);
    watchDocumentNumber(Stevdo);
    auto *fIzdaja = addFrame(QStringLiteral("Datumi Izdaje računov:"), 120, 1560, 3615, 660);
    addLabel(fIzdaja, QStringLiteral("Od:"), 120, 300, 350);
    datumod = addDate(fIzdaja, QStringLiteral("datumod"), 480, 270, true);
    addLabel(fIzdaja, QStringLiteral("Do:"), 1860, 300, 350);
    datumdo = addDate(fIzdaja, QStringLiteral("datumdo"), 2220, 270);
    auto *fKupec = addFrame(QStringLiteral("Kupec:"), 120, 2280, 3615, 660);
    // The field receives the address of partners_, which is filled only near the end of the
    // constructor. The referent field below points to the same pair, so one load serves both.
    Idepa = &addCode(fKupec, QStringLiteral("Idepa"), QStringLiteral("NazivP"), CodeKind::Partner, &partners_, 120,
                     270, 1000, 1200, 2295);
    auto *fNalog = addFrame(QStringLiteral("Stroškovno mesto:"), 120, 3000, 3615, 660);
    nalog = &addCostCentre(fNalog, QStringLiteral("nalog"), QStringLiteral("Nalopis"), &costCentres_, 120, 270, 1000,
                           1200, 2295);
    auto *fRef = addFrame(QStringLiteral("Referent:"), 120, 3720, 3615, 660);
    referent = &addCode(fRef, QStringLiteral("referent"), QStringLiteral("nazivr"), CodeKind::Partner, &partners_, 120,
                        270, 1000, 1200, 2295);
    auto *fProdaja = addFrame(QStringLiteral("Prodaja"), 3840, 120, 3915, 660);
    Opt0 = addOption(fProdaja, QStringLiteral("Opt0"), QStringLiteral("Vsa"), 120, 300, 640);
    Opt1 = addOption(fProdaja, QStringLiteral("Opt1"), QStringLiteral("Zavezancem"), 780, 300, 1450);
    Opt2 = addOption(fProdaja, QStringLiteral("Opt2"), QStringLiteral("Nezavezancem"), 2250, 300, 1620);
    auto *fVrste = addFrame(QStringLiteral("Vrste dokumentov"), 3840, 840, 3915, 1900);
    static const char *const kinds[] = {"Računi (RAC)",   "Dobropisi (DBR)",      "Bremepisi (BRE)",
                                        "Storni (STR)",   "Izvozni računi (IFA)", "Predračuni (PRA)",
                                        "Avansni računi (AVA)"};
    // The first five kinds, RAC to IFA, start checked; PRA and AVA start unchecked. The caption is
    // more than a label: input() sends the text of each checked box to buildFkn, so rewording an
    // entry of kinds changes the request.
    for (int i = 0; i < 7; ++i) {
        Chkdok[i] = addCheck(fVrste, QStringLiteral("Chkdok(%1)").arg(i), QString::fromUtf8(kinds[i]), 120,
                             240 + i * 230, 3600);
        Chkdok[i]->setChecked(i < 5);
        withoutEnterTab(Chkdok[i]);
    }
    auto *fSort = addFrame(QStringLiteral("Sort:"), 3840, 2800, 2400, 1980);
    static const char *const orders[] = {"Datum odpreme", "Datum izdaje", "Številke", "Kupec", "Stroškovno mesto ",
                                         "Vrednost"};
    // The position in orders is the number input() stores in FknInput::order, so "Kupec" gives 3.
    // Inserting or moving an entry renumbers what buildFkn receives.
    for (int i = 0; i < 6; ++i)
        Opsort[i] = addOption(fSort, QStringLiteral("Opsort(%1)").arg(i), QString::fromUtf8(orders[i]), 120,
                              240 + i * 240, 2200);
    Check1 = addCheck(fSort, QStringLiteral("Check1"), QStringLiteral("Padajoče"), 120, 1700, 2200);
    auto *fPostavke = addFrame(QStringLiteral("Postavke"), 6360, 2800, 1395, 900);
    Option1 = addOption(fPostavke, QStringLiteral("Option1"), QStringLiteral("Da"), 120, 260, 1000);
    Option2 = addOption(fPostavke, QStringLiteral("Option2"), QStringLiteral("NE"), 120, 540, 1000);
    addButtons(5400, 6720, 4920);
    Opt0->setChecked(true);
    Opsort[0]->setChecked(true);
    Option1->setChecked(true);

    QWidget *order[] = {datumood, Datumodo, datumod, datumdo, Stevod, Stevdo, Idepa->combo, nalog->combo,
                        referent->combo, Dodaj, Preklici, Option1, Option2, Opt0, Opt1, Opt2, Opsort[0], Opsort[1],
                        Opsort[2], Opsort[3], Opsort[4], Opsort[5], Check1, Chkdok[0], Chkdok[1], Chkdok[2],
                        Chkdok[3], Chkdok[4], Chkdok[5], Chkdok[6]};
    // Links neighbours pairwise, 29 calls for 30 widgets, so each pointer in the array must be set
    // by now. Dodaj follows the referent field directly, which lets the user confirm without
    // tabbing through the options.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The customer starts as one space rather than an empty text, and input() copies the combo
    // text untrimmed.
    Idepa->combo->setEditText(QStringLiteral(" "));
    partners_ = ledger_reports::partnerPair();
    costCentres_ = ledger_reports::costCentrePair();
    finishLoad();
}

FknInput Izpis_fkn::input() const
{
    FknInput in;
    in.datumood = datumood->Text();
    in.datumodo = Datumodo->Text();
    in.datumod = datumod->Text();
    in.datumdo = datumdo->Text();
    in.stevod = Stevod->text();
    in.stevdo = Stevdo->text();
    in.idepa = Idepa->combo->currentText();
    in.nazivP = Idepa->label->text();
    in.nalog = nalog->combo->currentText();
    in.referent = referent->combo->currentText();
    in.nazivr = referent->label->text();
    // Collects captions, not indexes: with the constructor's defaults the list gets five texts,
    // "Računi (RAC)" first. With no box checked, nothing is added.
    for (QCheckBox *c : Chkdok) {
        if (c->isChecked())
            in.kinds << c->text();
    }
    // Opt0 is not read: 0, all sales, is what remains when neither Opt1 nor Opt2 is checked.
    in.taxStatus = Opt1->isChecked() ? 1 : Opt2->isChecked() ? 2 : 0;
    for (int i = 0; i < 6; ++i) {
        if (Opsort[i]->isChecked())
            in.order = i;
    }
    in.descending = Check1->isChecked();
    // Only the "NE" option counts; if it is not checked, the request includes the items.
    in.withoutItems = Option2->isChecked();
    return in;
}

void Izpis_fkn::dodaj_Click()
{
    // The entries are saved after the hand-over, so an exception thrown while building or handing
    // over the request leaves them unsaved.
    handOverHoldingStock(buildFkn(input()));
    core::SaveFormEntries(*this);
}

} // namespace sales_reports
