/*
 * Builds the request window for the count, price and stock lists and turns its fields into a
 * report request. The constructor lays out frames and boxes first, handing each code box the
 * address of a lookup pair that is still empty, then opens the pairs and finishes loading. When
 * dodaj_Click runs, input() copies the widgets into a plain InvlisteInput, buildInvliste makes the
 * request from it, and handOverHoldingStock passes that on before the field entries are saved.
 */
#include "sales_reports/izpisi_invliste.h"

#include "core/formmemory.h"
#include "ledger_reports/lookups.h"
#include "platform/grid/maskeddatebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace sales_reports {

Izpisi_invliste::Izpisi_invliste()
    : SalesRequestWindow(QStringLiteral("Izpisi_invliste"),
                         QStringLiteral("IZPIS POPISNE LISTE, CENIKA ARTIKLOV, SKLADIŠČNE LISTE "), 10020, 4530)
{
    nicdatum = vb::Date{0};
    auto *fDan = addFrame(QStringLiteral("Na dan:"), 120, 120, 1815, 660);
    datumdo = addDate(fDan, QStringLiteral("datumdo"), 240, 270);
    auto *fSkl = addFrame(QStringLiteral("Skladišče:"), 2040, 120, 3900, 1020);
    addLabel(fSkl, QStringLiteral("Od:"), 120, 300, 350);
    addLabel(fSkl, QStringLiteral("Do:"), 120, 660, 350);
    // The boxes keep the address of warehouses_, not a copy, so the pair can be filled further
    // down but has to remain a member. The false keeps checkRange from calling postavitip, as this
    // window has no price options to preset.
    Skl = addRange(fSkl, QStringLiteral("Skl"), QStringLiteral("sklnaz"), &warehouses_, 480, 270, 900, 1440, 2340, 360,
                   false, QStringLiteral("Skl"), QStringLiteral("Skl"));
    auto *fArt = addFrame(QStringLiteral("Artikli:"), 6000, 120, 3900, 1020);
    Artikli = addArticles(fArt, &articles_, 120, 270, 1200, 1440, 2340, 360);
    auto *fTar = addFrame(QStringLiteral("Tarifa davka:"), 2040, 1200, 3900, 1020);
    addLabel(fTar, QStringLiteral("Od:"), 120, 300, 350);
    addLabel(fTar, QStringLiteral("Do:"), 120, 660, 350);
    Tarife = addRange(fTar, QStringLiteral("Tarife"), QStringLiteral("tarifenaz"), &tariffs_, 480, 270, 900, 1440, 2340,
                      360, false, QStringLiteral("Tarifa"), QStringLiteral("tarifa"));
    auto *fKlas = addFrame(QStringLiteral("Blagovne skupine:"), 6000, 1200, 3900, 1020);
    addLabel(fKlas, QStringLiteral("Od:"), 120, 300, 350);
    addLabel(fKlas, QStringLiteral("Do:"), 120, 660, 350);
    klas = addRange(fKlas, QStringLiteral("klas"), QStringLiteral("klasnaz"), &groups_, 480, 270, 900, 1440, 2340, 360,
                    false, QStringLiteral("Klasifikacija"), QStringLiteral("klasifikacija"));
    auto *fNalog = addFrame(QStringLiteral("Stroškovno mesto:"), 2040, 2280, 3900, 660);
    nalog = &addCostCentre(fNalog, QStringLiteral("nalog"), QStringLiteral("Nalopis"), &costCentres_, 120, 270, 1200,
                           1440, 2340);
    auto *fSort = addFrame(QStringLiteral("Sort:"), 120, 840, 1815, 1440);
    static const char *const orders[] = {"Naziv artikla", "Šifra artikla", "Klasifikacija"};
    // The index carries the meaning: input() reads option 0 as by name, 1 as by code and 2 as by
    // class, so captions and flags must keep the same order. The tops come out at 240, 500 and
    // 760, above Check1 at 1060.
    for (int i = 0; i < 3; ++i)
        Opsort[i] = addOption(fSort, QStringLiteral("Opsort(%1)").arg(i), QString::fromUtf8(orders[i]), 120,
                              240 + i * 260, 1600);
    Check1 = addCheck(fSort, QStringLiteral("Check1"), QStringLiteral("Padajoče"), 120, 1060, 1600);
    auto *fPostavke = addFrame(QStringLiteral("Postavke"), 120, 2340, 1815, 660);
    Option1 = addOption(fPostavke, QStringLiteral("Option1"), QStringLiteral("Da"), 120, 300, 700);
    Option2 = addOption(fPostavke, QStringLiteral("Option2"), QStringLiteral("Ne"), 900, 300, 700);
    Chkstran = addCheck(this, QStringLiteral("Chkstran"), QStringLiteral("Vsako skladišče  na svojo stran"), 2160,
                        3120, 3600);
    withoutEnterTab(Chkstran);
    addButtons(7680, 8880, 3480);
    // The defaults are sorting by name and a list with items. The two sets of radio buttons have
    // different parent frames, so choosing in one leaves the other alone.
    Opsort[0]->setChecked(true);
    Option1->setChecked(true);

    QWidget *order[] = {datumdo, Skl.box[0]->combo, Skl.box[1]->combo, Artikli.box[0]->combo, Artikli.box[1]->combo,
                        Tarife.box[0]->combo, Tarife.box[1]->combo, klas.box[0]->combo, klas.box[1]->combo,
                        nalog->combo, Opsort[0], Opsort[1], Opsort[2], Check1, Option1, Option2, Chkstran, Dodaj,
                        Preklici};
    // setTabOrder links two widgets at a time, so the loop starts at 1 and ties each entry to the
    // one before it: 19 widgets, 18 links. A new field has to be put into the array at its place
    // in the chain.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Without the stock database the four pairs stay empty and the window still opens; checkRange
    // then accepts whatever code is typed, having no table to look it up in.
    if (stockOpen()) {
        tariffs_ = tariffPair();
        groups_ = goodsGroupPair();
        articles_ = articlePair();
        warehouses_ = warehousePair();
    }
    // Stands outside the test above, so cost centres are loaded even when the stock database could
    // not be opened.
    costCentres_ = ledger_reports::costCentrePair();
    finishLoad();
}

// Copies the fields as they stand and checks nothing itself. In the two-element arrays 0 is the
// lower end and 1 the upper, as in Range::box.
InvlisteInput Izpisi_invliste::input() const
{
    InvlisteInput in;
    in.dan = datumdo->Text();
    for (int i = 0; i < 2; ++i) {
        in.skl[i] = Skl.box[i]->combo->currentText();
        in.artikli[i] = Artikli.box[i]->combo->currentText();
        in.tarife[i] = Tarife.box[i]->combo->currentText();
        in.klas[i] = klas.box[i]->combo->currentText();
    }
    in.nalog = nalog->combo->currentText();
    in.byName = Opsort[0]->isChecked();
    in.byCode = Opsort[1]->isChecked();
    in.byClass = Opsort[2]->isChecked();
    in.descending = Check1->isChecked();
    in.withoutItems = Option2->isChecked();
    in.pageEachWarehouse = Chkstran->isChecked();
    return in;
}

void Izpisi_invliste::dodaj_Click()
{
    handOverHoldingStock(buildInvliste(input()));
    core::SaveFormEntries(*this);
}

} // namespace sales_reports
