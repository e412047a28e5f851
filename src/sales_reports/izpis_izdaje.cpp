/*
 * Lays out the request window for issues of material and turns its fields into a request. The
 * constructor builds the widgets, adds its own article search and cost centre check to the code
 * fields, and then loads the lists behind them. Warehouse and article lists depend on the stock
 * being open, while cost centres are loaded regardless. On dodaj_Click the fields go through
 * input() to buildIzdaje, and the entries are saved after the hand-over.
 */
#include "sales_reports/izpis_izdaje.h"

#include "sales_reports/pickers.h"

#include "core/formmemory.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "ledger_reports/lookups.h"
#include "ledger_reports/pickerqueries.h"
#include "platform/db/recordset.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace sales_reports {

using ledger_reports::filled;

Izpis_izdaje::Izpis_izdaje()
    : SalesRequestWindow(QStringLiteral("Izpis_izdaje"), QStringLiteral("Izdaja  materiala "), 7335, 4485)
{
    nicdatum = vb::Date{0};
    auto *fDatumi = addFrame(QStringLiteral("Datumi dokumentov:"), 120, 120, 3615, 660);
    addLabel(fDatumi, QStringLiteral("Od:"), 120, 300, 350);
    datumod = addDate(fDatumi, QStringLiteral("datumod"), 480, 270, true);
    addLabel(fDatumi, QStringLiteral("Do:"), 1860, 300, 350);
    datumdo = addDate(fDatumi, QStringLiteral("datumdo"), 2220, 270);
    auto *fSkl = addFrame(QStringLiteral("Skladišče:"), 120, 840, 3615, 1020);
    addLabel(fSkl, QStringLiteral("Od:"), 120, 300, 350);
    addLabel(fSkl, QStringLiteral("Do:"), 120, 660, 350);
    Skl = addRange(fSkl, QStringLiteral("Skl"), QStringLiteral("sklnaz"), &warehouses_, 480, 270, 900, 1440, 2055, 360,
                   true, QStringLiteral("Skl"), QStringLiteral("Skl"));
    auto *fArt = addFrame(QStringLiteral("Artikli:"), 120, 1920, 3615, 1020);
    Artikli = addArticles(fArt, &articles_, 120, 270, 1200, 1440, 2055, 360);
    // "!" searches the rest as an article code whatever it begins with.
    for (CodeField *f : Artikli.box)
        f->prepare = [](db::Recordset &list, const QString &typed) {
            ledger_reports::applyQuery(list, issueArticlePickerQuery(typed));
        };
    auto *fNalog = addFrame(QStringLiteral("Stroškovno mesto:"), 120, 3000, 3615, 660);
    nalog = &addCode(fNalog, QStringLiteral("nalog"), QStringLiteral("Nalopis"), CodeKind::CostCentre, &costCentres_,
                     120, 270, 1200, 1440, 2055);
    // A code not in the list is taken as a prefix: the check refuses only what a limited user may
    // not see (by name, before its name is shown beside it).
    nalog->combo->validate = [this] {
        const QString t = nalog->combo->currentText();
        // When filled(t) is false, both tests are skipped and the field is accepted. A refused
        // code also clears the label, so that no earlier name stays beside it.
        if (filled(t) && !core::acceptCostCentre(t, true)) {
            nalog->label->clear();
            return false;
        }
        // Only accepted codes get here. The name lookup is skipped while keyed is null, and a code
        // without an exact match still returns true because it may be a prefix.
        if (filled(t) && costCentres_.keyed) {
            try {
                if (core::SeekEqual(*costCentres_.keyed, core::SeekKey(t)))
                    nalog->label->setText(core::NzString(costCentres_.keyed->Fields(QStringLiteral("Opis")).Value()));
            } catch (const vb::Error &) {
            }
        }
        return true;
    };
    auto *fCena = addFrame(QStringLiteral("Tip nabavne cene"), 3840, 120, 3375, 1020);
    addPriceOptions(fCena, 120, 240, 240);
    auto *fSort = addFrame(QStringLiteral("Sort:"), 3840, 1200, 3375, 1020);
    Opsort[0] = addOption(fSort, QStringLiteral("Opsort(0)"), QStringLiteral("Naziv artikla"), 120, 240, 1800);
    Opsort[1] = addOption(fSort, QStringLiteral("Opsort(1)"), QStringLiteral("Šifra artikla"), 120, 480, 1800);
    Check1 = addCheck(fSort, QStringLiteral("Check1"), QStringLiteral("Padajoče"), 120, 720, 1800);
    auto *fPostavke = addFrame(QStringLiteral("Postavke"), 3840, 2280, 3375, 1020);
    Option1 = addOption(fPostavke, QStringLiteral("Option1"), QStringLiteral("Da"), 120, 270, 700);
    Option2 = addOption(fPostavke, QStringLiteral("Option2"), QStringLiteral("Ne"), 900, 270, 700);
    Chkstran = addCheck(fPostavke, QStringLiteral("Chkstran"), QStringLiteral("Vsak zbir na svojo stran"), 120, 600,
                        3000);
    withoutEnterTab(Chkstran);
    // Without items the page break per group is switched off. Qt emits clicked for a user's click
    // but not for setChecked, so setting Option2 from code leaves Chkstran alone, and going back
    // to Option1 does not check it again.
    connect(Option2, &QRadioButton::clicked, Chkstran, [this] { Chkstran->setChecked(false); });
    addButtons(4920, 6120, 3480);
    Opsort[0]->setChecked(true);
    Option1->setChecked(true);
    Chkstran->setChecked(true); // each group on its own page unless the user says otherwise

    QWidget *order[] = {datumod, datumdo, Skl.box[0]->combo, Skl.box[1]->combo, Artikli.box[0]->combo,
                        Artikli.box[1]->combo, nalog->combo, Optc[0], Optc[1], Optc[2], Opsort[0], Opsort[1], Check1,
                        Option1, Option2, Chkstran, Dodaj, Preklici};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // These two lists need the stock data; if stockOpen() returns false, the pairs stay as they
    // were and the window still opens.
    if (stockOpen()) {
        articles_ = articlePair();
        warehouses_ = warehousePair();
    }
    postavitip();
    costCentres_ = ledger_reports::costCentrePair();
    finishLoad();
}

IzdajeInput Izpis_izdaje::input() const
{
    IzdajeInput in;
    in.datumod = datumod->Text();
    in.datumdo = datumdo->Text();
    // Index 0 is the lower end of each range ("Od") and index 1 the upper ("Do"). The texts are
    // passed on as typed, with no check here that they are in order.
    for (int i = 0; i < 2; ++i) {
        in.skl[i] = Skl.box[i]->combo->currentText();
        in.artikli[i] = Artikli.box[i]->combo->currentText();
    }
    in.nalog = nalog->combo->currentText();
    in.nalopis = nalog->label->text();
    in.priceType = priceType();
    // One flag covers both sort options: true sorts by article name, false by article code.
    // Opsort[1] is therefore not read.
    in.byName = Opsort[0]->isChecked();
    in.descending = Check1->isChecked();
    in.withoutItems = Option2->isChecked();
    in.pageEachGroup = Chkstran->isChecked();
    return in;
}

void Izpis_izdaje::dodaj_Click()
{
    // input() returns a copy of the field values, so buildIzdaje works without touching the
    // widgets.
    handOverHoldingStock(buildIzdaje(input()));
    core::SaveFormEntries(*this);
}

} // namespace sales_reports
