/*
 * Lays out the request window of the sales recapitulation and turns its fields into a request. The
 * constructor creates filters, price and sort options and the document number fields, then chains
 * the tab order and loads the lists. Partners are loaded in any case, while kinds of sale and
 * warehouses need the stock to be open. dodaj_Click sends the fields through input() to
 * buildRekap, hands the result over and saves the entries.
 */
#include "sales_reports/izpis_rekapizd.h"

#include "ledger_reports/lookups.h"
#include "core/formmemory.h"
#include "platform/grid/maskeddatebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace sales_reports {

Izpis_rekapIZD::Izpis_rekapIZD()
    : SalesRequestWindow(QStringLiteral("Izpis_rekapIZD"), QStringLiteral("IZPIS PRODAJE "), 7665, 5295)
{
    nicdatum = vb::Date{0};
    auto *fDatumi = addFrame(QStringLiteral("Datumi dokumentov:"), 120, 120, 3615, 660);
    addLabel(fDatumi, QStringLiteral("Od:"), 120, 300, 350);
    datumod = addDate(fDatumi, QStringLiteral("datumod"), 480, 270, true);
    addLabel(fDatumi, QStringLiteral("Do:"), 1860, 300, 350);
    datumdo = addDate(fDatumi, QStringLiteral("datumdo"), 2220, 270);
    auto *fPostavke = addFrame(QStringLiteral("Postavke"), 3840, 120, 1500, 660);
    Option1 = addOption(fPostavke, QStringLiteral("Option1"), QStringLiteral("Da"), 120, 300, 600);
    Option2 = addOption(fPostavke, QStringLiteral("Option2"), QStringLiteral("Ne"), 780, 300, 600);
    auto *fKupec = addFrame(QStringLiteral("Kupec:"), 120, 840, 5220, 660);
    Idepa = &addCode(fKupec, QStringLiteral("Idepa"), QStringLiteral("NazivP"), CodeKind::Partner, &partners_, 120,
                     270, 1215, 1440, 3660);
    auto *fPoraba = addFrame(QStringLiteral("Vrsta prodaje:"), 120, 1560, 3615, 1020);
    addLabel(fPoraba, QStringLiteral("Od:"), 120, 300, 350);
    addLabel(fPoraba, QStringLiteral("Do:"), 120, 660, 350);
    Poraba = addRange(fPoraba, QStringLiteral("Poraba"), QStringLiteral("vpnaz"), &kinds_, 480, 270, 900, 1440, 2055,
                      360, false, QStringLiteral("Šifra"), QStringLiteral("Šifra"));
    auto *fSkl = addFrame(QStringLiteral("Skladišče:"), 120, 2640, 3615, 1320);
    addLabel(fSkl, QStringLiteral("Od:"), 120, 300, 350);
    addLabel(fSkl, QStringLiteral("Do:"), 120, 660, 350);
    Skl = addRange(fSkl, QStringLiteral("Skl"), QStringLiteral("sklnaz"), &warehouses_, 480, 270, 900, 1440, 2055, 360,
                   true, QStringLiteral("Skl"), QStringLiteral("Skl"));
    // This page break is per warehouse, so it sits in the warehouse frame. The constructor does
    // not check it, and choosing "Ne" under "Postavke" does not change it.
    Chkstran = addCheck(fSkl, QStringLiteral("Chkstran"), QStringLiteral("Vsako skladišče  na svojo stran"), 120, 1000,
                        3400);
    auto *fNalog = addFrame(QStringLiteral("Stroškovno mesto:"), 120, 4020, 3615, 660);
    nalog = &addCostCentre(fNalog, QStringLiteral("nalog"), QStringLiteral("Nalopis"), &costCentres_, 120, 270, 1215,
                           1440, 2055);
    auto *fCena = addFrame(QStringLiteral("Tip nabavne cene"), 5460, 120, 2055, 1020);
    addPriceOptions(fCena, 120, 240, 240);
    auto *fSort = addFrame(QStringLiteral("Sort:"), 5460, 1200, 2055, 2220);
    static const char *const orders[] = {"Datum", "Številke", "Kupec", "Vrsta prodaje", "Skladišče",
                                         "Stroškovno mesto", "Vrednost"};
    // The index becomes RekapInput::order, so "Vrednost" is 6. Captions and numbers must keep
    // their pairing, and the loop bounds here and in input() must match the size of Opsort.
    for (int i = 0; i < 7; ++i)
        Opsort[i] = addOption(fSort, QStringLiteral("Opsort(%1)").arg(i), QString::fromUtf8(orders[i]), 120,
                              240 + i * 240, 1800);
    Check1 = addCheck(fSort, QStringLiteral("Check1"), QStringLiteral("Padajoče"), 120, 1940, 1800);
    auto *fSt = addFrame(QStringLiteral("Številke dokumentov:"), 3840, 3480, 3675, 1080);
    addDocumentKinds(fSt);
    addButtons(5280, 6480, 4620);
    Opsort[0]->setChecked(true);
    Option1->setChecked(true);

    QWidget *order[] = {datumod, datumdo, Idepa->combo, Poraba.box[0]->combo, Poraba.box[1]->combo,
                        Skl.box[0]->combo, Skl.box[1]->combo, nalog->combo, Check3, Stevod, Stevdo, Check4, Blagajna,
                        Dodaj, Preklici, Optc[0], Optc[1], Optc[2], Option1, Option2, Opsort[0], Opsort[1], Opsort[2],
                        Opsort[3], Opsort[4], Opsort[5], Opsort[6], Check1, Chkstran};
    // Each call places one widget after its predecessor, so the chain follows the array and not
    // the order of creation. The array must stay after addDocumentKinds and addButtons, since it
    // names the document fields and the buttons.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    withoutEnterTab(Chkstran);

    // A single space is the starting customer text, and it reaches RekapInput unchanged if nobody
    // edits it.
    Idepa->combo->setEditText(QStringLiteral(" "));
    partners_ = ledger_reports::partnerPair();
    // If the stock cannot be opened, both range fields keep unloaded pairs and the rest of the
    // window is still set up.
    if (stockOpen()) {
        kinds_ = consumptionKindPair();
        warehouses_ = warehousePair();
    }
    // The cost centre pair is handed over here instead of being loaded above with the others.
    finishDocumentLoad(costCentres_);
}

RekapInput Izpis_rekapIZD::input() const
{
    RekapInput in;
    in.datumod = datumod->Text();
    in.datumdo = datumdo->Text();
    in.idepa = Idepa->combo->currentText();
    in.nazivP = Idepa->label->text();
    // Each range gives two texts, element 0 from the "Od" box and element 1 from the "Do" box.
    for (int i = 0; i < 2; ++i) {
        in.poraba[i] = Poraba.box[i]->combo->currentText();
        in.skl[i] = Skl.box[i]->combo->currentText();
    }
    in.nalog = nalog->combo->currentText();
    readDocumentKinds(in.izd, in.stevod, in.stevdo, in.blagajnaOn, in.blagajna);
    in.priceType = priceType();
    // With no sort option checked, order keeps the value RekapInput starts with; no separate mark
    // for "none" is set here.
    for (int i = 0; i < 7; ++i) {
        if (Opsort[i]->isChecked())
            in.order = i;
    }
    in.descending = Check1->isChecked();
    // Option1 is not consulted: items are left out exactly when "Ne" is checked.
    in.withoutItems = Option2->isChecked();
    in.pageEachWarehouse = Chkstran->isChecked();
    return in;
}

void Izpis_rekapIZD::dodaj_Click()
{
    // buildRekap gets a temporary, so no change of order can come back to the window and the sort
    // options stay as the user set them.
    const ledger_reports::Request r = buildRekap(input());
    handOverHoldingStock(r);
    core::SaveFormEntries(*this);
}

} // namespace sales_reports
