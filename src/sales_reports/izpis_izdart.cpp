/*
 * Lays out the request window of the sales by article and turns its fields into a request. The
 * constructor builds the filters, the options and the rules between them, then loads the lists
 * that the code fields already point to. input() copies the widgets into IzdartInput, and
 * dodaj_Click passes that to buildIzdart. Data also flows back here: buildIzdart may change the
 * sort order, and the window then selects the matching option before handing the request over and
 * saving the entries.
 */
#include "sales_reports/izpis_izdart.h"

#include "core/formmemory.h"
#include "ledger_reports/lookups.h"
#include "platform/grid/maskeddatebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace sales_reports {

Izpis_izdart::Izpis_izdart()
    : SalesRequestWindow(QStringLiteral("Izpis_izdart"), QStringLiteral("Prodaja artiklov "), 10020, 5760)
{
    nicdatum = vb::Date{0};
    auto *fDatumi = addFrame(QStringLiteral("Datumi dokumentov:"), 120, 120, 3615, 660);
    addLabel(fDatumi, QStringLiteral("Od:"), 120, 300, 350);
    datumod = addDate(fDatumi, QStringLiteral("datumod"), 480, 270, true);
    addLabel(fDatumi, QStringLiteral("Do:"), 1860, 300, 350);
    datumdo = addDate(fDatumi, QStringLiteral("datumdo"), 2220, 270);
    auto *fKupec = addFrame(QStringLiteral("Kupec:"), 120, 840, 3615, 660);
    Idepa = &addCode(fKupec, QStringLiteral("Idepa"), QStringLiteral("NazivP"), CodeKind::Partner, &partners_, 120,
                     270, 1000, 1200, 2295);
    auto *fPoraba = addFrame(QStringLiteral("Vrsta prodaje:"), 120, 1560, 3615, 1020);
    addLabel(fPoraba, QStringLiteral("Od:"), 120, 300, 350);
    addLabel(fPoraba, QStringLiteral("Do:"), 120, 660, 350);
    // Both boxes of a range share one lookup pair, here kinds_, given by address because it is
    // loaded only at the end of the constructor.
    Poraba = addRange(fPoraba, QStringLiteral("Poraba"), QStringLiteral("vpnaz"), &kinds_, 480, 270, 1000, 1560, 1935,
                      360, false, QStringLiteral("Šifra"), QStringLiteral("Šifra"));
    auto *fSkl = addFrame(QStringLiteral("Skladišče:"), 120, 2640, 3615, 1020);
    addLabel(fSkl, QStringLiteral("Od:"), 120, 300, 350);
    addLabel(fSkl, QStringLiteral("Do:"), 120, 660, 350);
    Skl = addRange(fSkl, QStringLiteral("Skl"), QStringLiteral("sklnaz"), &warehouses_, 480, 270, 1000, 1560, 1935, 360,
                   true, QStringLiteral("Skl"), QStringLiteral("Skl"));
    auto *fNalog = addFrame(QStringLiteral("Stroškovno mesto:"), 120, 3720, 3615, 660);
    nalog = &addCostCentre(fNalog, QStringLiteral("nalog"), QStringLiteral("Nalopis"), &costCentres_, 120, 270, 1000,
                           1200, 2295);
    auto *fTar = addFrame(QStringLiteral("Tarifa davka:"), 3840, 120, 3615, 1020);
    addLabel(fTar, QStringLiteral("Od:"), 120, 300, 350);
    addLabel(fTar, QStringLiteral("Do:"), 120, 660, 350);
    Tarife = addRange(fTar, QStringLiteral("Tarife"), QStringLiteral("tarifenaz"), &tariffs_, 480, 270, 1000, 1560, 1935, 360, false, QStringLiteral("Tarifa"), QStringLiteral("tarifa"));
    auto *fArt = addFrame(QStringLiteral("Artikli:"), 3840, 1200, 3615, 1020);
    Artikli = addArticles(fArt, &articles_, 120, 270, 1000, 1200, 2295, 360);
    auto *fKlas = addFrame(QStringLiteral("Blagovne skupine:"), 3840, 2280, 3615, 1020);
    addLabel(fKlas, QStringLiteral("Od:"), 120, 300, 350);
    addLabel(fKlas, QStringLiteral("Do:"), 120, 660, 350);
    klas = addRange(fKlas, QStringLiteral("klas"), QStringLiteral("klasnaz"), &groups_, 480, 270, 1000, 1560, 1935, 360,
                    false, QStringLiteral("Klasifikacija"), QStringLiteral("klasifikacija"));
    auto *fSt = addFrame(QStringLiteral("Številke dokumentov:"), 3840, 3360, 3615, 1080);
    addDocumentKinds(fSt);
    auto *fCena = addFrame(QStringLiteral("Tip nabavne cene"), 7560, 120, 2340, 900);
    addPriceOptions(fCena, 120, 220, 220);
    auto *fPostavke = addFrame(QStringLiteral("Postavke"), 7560, 1080, 2340, 1080);
    Option1 = addOption(fPostavke, QStringLiteral("Option1"), QStringLiteral("Da"), 120, 240, 700);
    Option2 = addOption(fPostavke, QStringLiteral("Option2"), QStringLiteral("Ne"), 900, 240, 700);
    Check2 = addCheck(fPostavke, QStringLiteral("Check2"), QStringLiteral("Artikli zbirno"), 120, 500, 2100);
    Chknorma = addCheck(fPostavke, QStringLiteral("Chknorma"), QStringLiteral("Normativi"), 120, 760, 2100);
    auto *fSort = addFrame(QStringLiteral("Sort:"), 7560, 2220, 2340, 2460);
    static const char *const orders[] = {"Datum",          "Dokument",        "Naziv artikla",     "Šifra artikla",
                                         "Klasifikacija", "Vrednost marže", "Prodajna vrednost", "Količina"};
    // The index is the value of IzdartInput::order. Other code relies on these positions: 0 and 1
    // (date and document) are the orders that do not go with "Artikli zbirno", and 2 (article
    // name) replaces them.
    for (int i = 0; i < 8; ++i)
        Opsort[i] = addOption(fSort, QStringLiteral("Opsort(%1)").arg(i), QString::fromUtf8(orders[i]), 120,
                              220 + i * 240, 2100);
    Check1 = addCheck(fSort, QStringLiteral("Check1"), QStringLiteral("Padajoče"), 120, 2160, 2100);
    // Placed on the window itself, not in a frame, so its coordinates count from the window's
    // corner.
    Chkstran = addCheck(this, QStringLiteral("Chkstran"), QStringLiteral("Vsak zbir na svojo stran"), 240, 4560, 3400);
    withoutEnterTab(Chkstran);
    withoutEnterTab(Chknorma);
    addButtons(7560, 8880, 4800);
    Opsort[0]->setChecked(true);
    Option1->setChecked(true);
    Check2->setChecked(true);
    Chkstran->setChecked(true);
    // Aggregated articles have no single date or document to sort by, so checking the box moves
    // order 0 or 1 to 2 and leaves 2 to 7 alone. The handler runs only on a user's click: the
    // defaults set above keep Opsort[0] together with a checked Check2, and buildIzdart settles
    // that pair when the request is made.
    connect(Check2, &QCheckBox::clicked, this, [this](bool on) {
        if (on && (Opsort[0]->isChecked() || Opsort[1]->isChecked()))
            Opsort[2]->setChecked(true);
    });
    // Choosing "Ne" unchecks the page break per group; the user can still check it again
    // afterwards.
    connect(Option2, &QRadioButton::clicked, Chkstran, [this] { Chkstran->setChecked(false); });

    QWidget *order[] = {datumod, datumdo, Idepa->combo, Poraba.box[0]->combo, Poraba.box[1]->combo,
                        Skl.box[0]->combo, Skl.box[1]->combo, nalog->combo, Tarife.box[0]->combo,
                        Tarife.box[1]->combo, Artikli.box[0]->combo, Artikli.box[1]->combo, klas.box[0]->combo,
                        klas.box[1]->combo, Dodaj, Preklici, Optc[0], Optc[1], Optc[2], Option1, Option2, Check2,
                        Opsort[0], Opsort[1], Opsort[2], Opsort[3], Opsort[4], Opsort[5], Opsort[6], Opsort[7],
                        Check1, Blagajna, Check4, Check3, Stevod, Stevdo, Chknorma, Chkstran};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    Idepa->combo->setEditText(QStringLiteral(" "));
    partners_ = ledger_reports::partnerPair();
    // All five lists come from the stock data, so they are loaded only if stockOpen() succeeds.
    // Partners, loaded above, do not depend on it.
    if (stockOpen()) {
        kinds_ = consumptionKindPair();
        tariffs_ = tariffPair();
        groups_ = goodsGroupPair();
        articles_ = articlePair();
        warehouses_ = warehousePair();
    }
    // costCentres_ is not assigned anywhere in this constructor; it is passed to this call, which
    // ends the loading.
    finishDocumentLoad(costCentres_);
}

IzdartInput Izpis_izdart::input() const
{
    IzdartInput in;
    in.datumod = datumod->Text();
    in.datumdo = datumdo->Text();
    in.idepa = Idepa->combo->currentText();
    in.nazivP = Idepa->label->text();
    for (int i = 0; i < 2; ++i) {
        in.poraba[i] = Poraba.box[i]->combo->currentText();
        in.skl[i] = Skl.box[i]->combo->currentText();
        in.artikli[i] = Artikli.box[i]->combo->currentText();
        in.tarife[i] = Tarife.box[i]->combo->currentText();
        in.klas[i] = klas.box[i]->combo->currentText();
    }
    in.nalog = nalog->combo->currentText();
    in.nalopis = nalog->label->text();
    // Fills the document part of the input, five fields in one call, from the widgets added by
    // addDocumentKinds.
    readDocumentKinds(in.izd, in.stevod, in.stevdo, in.blagajnaOn, in.blagajna);
    in.priceType = priceType();
    // IzdartInput starts with order 0, which means date. Setting -1 first keeps "no option
    // checked" distinct from a chosen date order.
    in.order = -1;
    for (int i = 0; i < 8; ++i) {
        if (Opsort[i]->isChecked())
            in.order = i;
    }
    in.descending = Check1->isChecked();
    in.aggregated = Check2->isChecked();
    in.norms = Chknorma->isChecked();
    in.withoutItems = Option2->isChecked();
    in.pageEachGroup = Chkstran->isChecked();
    return in;
}

void Izpis_izdart::dodaj_Click()
{
    // Must be a changeable variable, because buildIzdart writes the order it really used back into
    // it.
    IzdartInput in = input();
    const ledger_reports::Request r = buildIzdart(in);
    // With "Datum" chosen and "Artikli zbirno" checked, order goes in as 0 and comes back as 2, so
    // "Naziv artikla" becomes selected. The range test keeps -1, no order, from indexing the
    // array.
    if (in.order >= 0 && in.order < 8)
        Opsort[in.order]->setChecked(true);
    handOverHoldingStock(r);
    core::SaveFormEntries(*this);
}

} // namespace sales_reports
