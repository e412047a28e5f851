/*
 * Builds two request windows, one for the balances of open items and one for turnover of customers
 * and suppliers, and turns their fields into print requests. Both follow the same path: the
 * constructor creates the fields, links the tab order with chain(), sets defaults and loads the
 * lookup lists, and input() copies the fields into a plain structure for the matching build
 * function. The first window also checks that copy and records a date in the shared reportDates()
 * before building. The sort choice travels as a button index found by chosen().
 */
#include "ledger_reports/izpis_salodprtih.h"

#include "core/period.h"
#include "ledger_reports/lookups.h"

#include "platform/grid/maskeddatebox.h"
#include "platform/grid/twips.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace ledger_reports {

namespace {
// Takes the array by reference so that its length is deduced and cannot disagree with the list. An
// array of 18 fields gives 17 links, and one of a single field gives none.
template <size_t N>
void chain(QWidget *const (&order)[N])
{
    for (size_t i = 1; i < N; ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Returns the index of the first checked button, or 0 when none is checked, so the first sort
// order is the fallback. count must not exceed the length of the array behind options.
int chosen(QRadioButton *const *options, int count)
{
    for (int i = 0; i < count; ++i) {
        if (options[i]->isChecked())
            return i;
    }
    return 0;
}
} // namespace

// Fields come before the tab order, defaults and lookup pairs, because each later step uses
// pointers set by the earlier ones. The code fields hold the addresses of the pair members, which
// are filled just before finishLoad().
Izpis_salodprtih::Izpis_salodprtih()
    : RequestWindow(QStringLiteral("Izpis_salodprtih"), QStringLiteral("IZPIS SALDOLISTE ODPRTOSTI"), 6375, 6180)
{
    auto *fPartner = addFrame(QStringLiteral("Partner:"), 120, 120, 4335, 660);
    Idepa = &addCode(fPartner, QStringLiteral("Idepa"), QStringLiteral("NazivP"), CodeKind::Partner, &partners_, 120,
                     270, 1215, 1440, 2775);
    auto *fKonto = addFrame(QStringLiteral("Konto:"), 120, 840, 4335, 660);
    konto = &addCode(fKonto, QStringLiteral("konto"), QStringLiteral("Naziv"), CodeKind::Account, &accounts_, 120, 270,
                     1215, 1440, 2775);
    auto *fNalog = addFrame(QStringLiteral("Stroškovno mesto:"), 120, 1560, 4335, 660);
    nalog = &addCode(fNalog, QStringLiteral("nalog"), QStringLiteral("nalopis"), CodeKind::CostCentre, &costCentres_,
                     120, 270, 1215, 1440, 2775);
    auto *fValuta = addFrame(QStringLiteral("Valuta"), 120, 2280, 4335, 660);
    Skl = &addCode(fValuta, QStringLiteral("Skl"), QStringLiteral("sklnaz"), CodeKind::Currency, &currencies_, 120,
                   270, 1215, 1440, 2775);
    auto *fSort = addFrame(QStringLiteral("Sort:"), 4500, 120, 1815, 1440);
    // The index is what input() sends as order: 0 by partner code, 1 by partner name, 2 by
    // balance. A new caption also needs a longer Opsort array and a larger count in the call of
    // chosen().
    static const char *const orders[] = {"Šifra partnerja", "Naziv partnerja", "Saldo"};
    for (int i = 0; i < 3; ++i)
        Opsort[i] = addOption(fSort, QStringLiteral("Opsort(%1)").arg(i), QString::fromUtf8(orders[i]), 60,
                              270 + i * 255, 1740);
    Check1 = addCheck(fSort, QStringLiteral("Check1"), QStringLiteral("Padajoče"), 120, 1080, 1500);
    auto *fStanje = addFrame(QStringLiteral("Stanje na dan :"), 4560, 1680, 1695, 660);
    Datumdo = addDate(fStanje, QStringLiteral("Datumdo"), 240, 270);
    auto *fRacuni = addFrame(QStringLiteral("Datum računa do:"), 4560, 2400, 1695, 660);
    // The caption asks for invoices up to this date. Its text travels as datumod, and
    // dodaj_Click() also stores the parsed date as reportDates().from.
    Datumod = addDate(fRacuni, QStringLiteral("Datumod"), 240, 270);
    auto *fZapadle = addFrame(QStringLiteral("Samo zapadle"), 120, 3000, 4335, 660);
    Check2 = addCheck(fZapadle, QStringLiteral("Check2"), QStringLiteral("Da"), 120, 300, 700);
    addLabel(fZapadle, QStringLiteral("Več kot"), 1000, 300, 800);
    dni = addText(fZapadle, QStringLiteral("dni"), 1800, 270, 735, true);
    addLabel(fZapadle, QStringLiteral("dni"), 2640, 300, 500);
    auto *fPostavke = addFrame(QStringLiteral("Postavke"), 4560, 3120, 1695, 660);
    Option1 = addOption(fPostavke, QStringLiteral("Option1"), QStringLiteral("Da"), 120, 300, 700);
    Option2 = addOption(fPostavke, QStringLiteral("Option2"), QStringLiteral("Ne"), 900, 300, 700);
    auto *fSaldo = addFrame(QStringLiteral("Saldo nad:"), 120, 3720, 2175, 660);
    minsaldo = addText(fSaldo, QStringLiteral("minsaldo"), 240, 270, 1695, true);
    selectOnFocus(minsaldo, 20);
    // The amount check and the number check below belong to the fields themselves, so input() can
    // pass on their texts without converting them.
    addAmountCheck(minsaldo, QStringLiteral("Saldo nad"));
    addNumberCheck(dni, QStringLiteral("dni"), vb::NumberType::Long, kMostDays, vb::NumberSyntax::Leading);
    auto *fOdgovorni = addFrame(QStringLiteral("Odgovorni"), 120, 4440, 4335, 660);
    Odgovorni = addText(fOdgovorni, QStringLiteral("Odgovorni"), 120, 270, 4095);
    addButtons(4080, 5160, 5280);

    // Placed after addButtons() because Dodaj and Preklici are copied into the array. The order
    // follows data entry: the day limit and the minimum balance lead to the print button, and the
    // sort choices come after it.
    QWidget *const order[] = {Idepa->combo, konto->combo, nalog->combo, Skl->combo, Datumdo, Datumod, dni, minsaldo,
                              Dodaj, Check2, Opsort[0], Opsort[1], Opsort[2], Check1, Option1, Option2, Preklici,
                              Odgovorni};
    chain(order);
    // A number of days implies overdue items only, so the box is ticked for the user. An empty
    // field changes nothing, which leaves a tick made by hand in place.
    connect(dni, &QLineEdit::editingFinished, this, [this] {
        if (filled(dni->text()))
            Check2->setChecked(true);
    });

    // Today, or the working year's last day when the ledger files end before it.
    Datumdo->setMaskedText(vb::Format(vb::Variant(core::WithinLedgerYears(vb::Today())), QStringLiteral("dd.MM.yyyy")));
    // The defaults are sorting by partner code and printing the items.
    Opsort[0]->setChecked(true);
    Option1->setChecked(true);
    accounts_ = accountPair();
    costCentres_ = costCentrePair();
    partners_ = partnerPair();
    currencies_ = currencyPair();
    finishLoad();
}

SalodprteInput Izpis_salodprtih::input() const
{
    SalodprteInput in;
    in.datumdo = Datumdo->Text();
    in.datumod = Datumod->Text();
    in.idepa = Idepa->combo->currentText();
    in.konto = konto->combo->currentText();
    in.nalog = nalog->combo->currentText();
    in.skl = Skl->combo->currentText();
    in.minsaldo = minsaldo->text();
    in.dni = dni->text();
    in.odgovorni = Odgovorni->text();
    in.samoZapadle = Check2->isChecked();
    // The count of 3 matches the three buttons created in the constructor; the fourth order exists
    // only in the other window.
    in.order = chosen(Opsort, 3);
    in.descending = Check1->isChecked();
    in.withoutItems = Option2->isChecked();
    return in;
}

void Izpis_salodprtih::dodaj_Click()
{
    const SalodprteInput in = input();
    // The from-date is read before the account check.
    reportDates().from = fieldDate(in.datumod);
    const QString error = salodprteError(in);
    if (!error.isEmpty()) {
        inputError(error);
        return;
    }
    handOverAndClose(buildSalodprte(in));
}

// Follows the same order of steps as the window above, but sets no default for the period: both
// dates stay blank unless finishLoad() fills them.
Izpis_salprometa::Izpis_salprometa()
    : RequestWindow(QStringLiteral("Izpis_salprometa"), QStringLiteral("IZPIS SALDOLISTE PROMETA KUPCEV IN DOBAVITELJEV"),
                    6375, 6120)
{
    auto *fPartner = addFrame(QStringLiteral("Partner:"), 120, 120, 4335, 1020);
    Idepa = &addCode(fPartner, QStringLiteral("Idepa"), QStringLiteral("NazivP"), CodeKind::Partner, &partners_, 120,
                     270, 1215, 1440, 2775);
    addLabel(fPartner, QStringLiteral("Oznaka:"), 120, 660, 840);
    Oznaka = addText(fPartner, QStringLiteral("Oznaka"), 960, 630, 1095);
    addLabel(fPartner, QStringLiteral("Sektor:"), 2160, 660, 700);
    Sektor = addText(fPartner, QStringLiteral("Sektor"), 2880, 630, 1335);
    auto *fKonto = addFrame(QStringLiteral("Konto:"), 120, 1200, 4335, 1020);
    addLabel(fKonto, QStringLiteral("Kupci:"), 120, 300, 600);
    konto = &addCode(fKonto, QStringLiteral("konto"), QStringLiteral("Naziv"), CodeKind::Account, &accounts_, 720, 270,
                     975, 1800, 2415);
    addLabel(fKonto, QStringLiteral("Dob.:"), 120, 660, 600);
    // Uses the same accounts_ list as konto; the two fields differ only in the side they stand
    // for, customers above and suppliers here.
    konto2 = &addCode(fKonto, QStringLiteral("konto2"), QStringLiteral("naziv2"), CodeKind::Account, &accounts_, 720,
                      630, 975, 1800, 2415);
    auto *fNalog = addFrame(QStringLiteral("Stroškovno mesto:"), 120, 2280, 4335, 660);
    nalog = &addCode(fNalog, QStringLiteral("nalog"), QStringLiteral("nalopis"), CodeKind::CostCentre, &costCentres_,
                     120, 270, 1215, 1440, 2775);
    auto *fValuta = addFrame(QStringLiteral("Valuta"), 120, 3000, 4335, 660);
    Skl = &addCode(fValuta, QStringLiteral("Skl"), QStringLiteral("sklnaz"), CodeKind::Currency, &currencies_, 120,
                   270, 1215, 1440, 2775);
    auto *fSort = addFrame(QStringLiteral("Sort:"), 4500, 120, 1815, 1560);
    // Four orders here, sent by input() as 0 to 3. The last two sort by turnover, 2 for customers
    // and 3 for suppliers.
    static const char *const orders[] = {"Šifra partnerja", "Naziv partnerja", "Promet kupcev", "Promet dob."};
    // The buttons stand at 240, 495, 750 and 1005, which leaves the next step, 1260, for the
    // Check1 box.
    for (int i = 0; i < 4; ++i)
        Opsort[i] = addOption(fSort, QStringLiteral("Opsort(%1)").arg(i), QString::fromUtf8(orders[i]), 60,
                              240 + i * 255, 1740);
    Check1 = addCheck(fSort, QStringLiteral("Check1"), QStringLiteral("Padajoče"), 120, 1260, 1500);
    auto *fObdobje = addFrame(QStringLiteral("Obdobje:"), 4500, 1740, 1815, 2520);
    addLabel(fObdobje, QStringLiteral("Od:"), 100, 300, 400);
    datumod = addDate(fObdobje, QStringLiteral("datumod"), 480, 270);
    addLabel(fObdobje, QStringLiteral("Do:"), 100, 660, 400);
    Datumdo = addDate(fObdobje, QStringLiteral("Datumdo"), 480, 630);
    // This box sits inside the period frame, so it is made by hand with fObdobje as its parent.
    // Its geometry must go through toPixels(), because the numbers are in twips like those of the
    // other fields.
    auto *fPrimerjalno = new QGroupBox(QStringLiteral("Primerjalno obdobje"), fObdobje);
    fPrimerjalno->setGeometry(grid::toPixels(QRect(30, 1080, 1755, 1320)));
    addLabel(fPrimerjalno, QStringLiteral("Od:"), 60, 330, 360);
    DatumodP = addDate(fPrimerjalno, QStringLiteral("DatumodP"), 420, 300, false, false);
    addLabel(fPrimerjalno, QStringLiteral("Do:"), 60, 810, 360);
    DatumdoP = addDate(fPrimerjalno, QStringLiteral("DatumdoP"), 420, 780, false, false);
    // The comparison dates are checked like every date field before the focus moves on.
    for (grid::MaskedDateBox *b : {DatumodP, DatumdoP})
        b->setValidation([b] { return checkDateField(*b); });
    auto *fPostavke = addFrame(QStringLiteral("Postavke"), 120, 3720, 4335, 900);
    Option1 = addOption(fPostavke, QStringLiteral("Option1"), QStringLiteral("Da"), 120, 270, 700);
    Option2 = addOption(fPostavke, QStringLiteral("Option2"), QStringLiteral("Ne"), 900, 270, 700);
    // In this window Check2 limits the list to partners with a balance and feeds onlyWithBalance;
    // in the window above the same name means overdue items.
    Check2 = addCheck(fPostavke, QStringLiteral("Check2"), QStringLiteral("Samo s saldom"), 120, 570, 2500);
    auto *fPromet = addFrame(QStringLiteral("Promet nad:"), 120, 4680, 2175, 660);
    minsaldo = addText(fPromet, QStringLiteral("minsaldo"), 240, 270, 1695, true);
    selectOnFocus(minsaldo, 20);
    addAmountCheck(minsaldo, QStringLiteral("Promet nad"));
    addButtons(4080, 5160, 5220);
    // The period's from-date does not select its text on focus.
    datumod->setProperty("selectOnFocus", QVariant());

    // The comparison dates, Oznaka and Sektor come after the buttons, so the usual path through
    // the fields reaches Dodaj without passing them.
    QWidget *const order[] = {Idepa->combo, konto->combo, konto2->combo, nalog->combo, Skl->combo, datumod, Datumdo,
                              minsaldo, Opsort[0], Opsort[1], Opsort[2], Opsort[3], Check1, Option1, Option2, Dodaj,
                              Preklici, Check2, DatumodP, DatumdoP, Oznaka, Sektor};
    chain(order);

    // The two accounts start as 120 for customers and 220 for suppliers. They are set as plain
    // text, which works before the account list is loaded, and they come before finishLoad() so
    // that values it puts back can take their place.
    konto->combo->setEditText(QStringLiteral("120"));
    konto2->combo->setEditText(QStringLiteral("220"));
    Opsort[0]->setChecked(true);
    Option1->setChecked(true);
    accounts_ = accountPair();
    costCentres_ = costCentrePair();
    partners_ = partnerPair();
    currencies_ = currencyPair();
    finishLoad();
}

// Both periods are passed on as text, blank or not, and so are both accounts. Only the buttons and
// boxes are turned into numbers and flags here.
SalprometaInput Izpis_salprometa::input() const
{
    SalprometaInput in;
    in.datumod = datumod->Text();
    in.datumdo = Datumdo->Text();
    in.datumodP = DatumodP->Text();
    in.datumdoP = DatumdoP->Text();
    in.idepa = Idepa->combo->currentText();
    in.oznaka = Oznaka->text();
    in.sektor = Sektor->text();
    in.konto = konto->combo->currentText();
    in.konto2 = konto2->combo->currentText();
    in.nalog = nalog->combo->currentText();
    in.skl = Skl->combo->currentText();
    in.minsaldo = minsaldo->text();
    // The count must equal the four buttons of this window; with 3, a choice of supplier turnover
    // would be missed and sent as 0, the partner code.
    in.order = chosen(Opsort, 4);
    in.descending = Check1->isChecked();
    in.withoutItems = Option2->isChecked();
    in.onlyWithBalance = Check2->isChecked();
    return in;
}

// A single snapshot goes straight to buildSalprometa(), and its result is handed over in the same
// step; the shared reportDates() is not written here.
void Izpis_salprometa::dodaj_Click()
{
    handOverAndClose(buildSalprometa(input()));
}

} // namespace ledger_reports
