/*
 * Builds the open-items request window and turns its fields into a print request. The constructor
 * lays out the fields, attaches their checks, sets defaults and loads the lookup lists; input()
 * then copies the fields into a plain OdprteInput. On the print button that one copy is first
 * checked by odprteError() and then given to buildOdprte(), so what was checked is also what is
 * printed. The positions of the sort buttons are part of the data, since input() passes on the
 * index of the chosen one.
 */
#include "ledger_reports/izpis_odprtih.h"

#include "core/period.h"
#include "ledger_reports/lookups.h"

#include "platform/grid/maskeddatebox.h"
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

// The order inside matters: fields first, then tab order and checks that need them, then defaults,
// then the lookup pairs, and finishLoad() last. The code fields receive addresses of the pair
// members, so these can be filled after the fields exist.
Izpis_odprtih::Izpis_odprtih()
    : RequestWindow(QStringLiteral("Izpis_odprtih"), QStringLiteral("IZPIS ODPRTIH POSTAVK"), 6420, 7665)
{
    nicdatum = vb::Date{0};
    auto *fStanje = addFrame(QStringLiteral("Stanje na dan :"), 120, 120, 1815, 660);
    Datumdo = addDate(fStanje, QStringLiteral("Datumdo"), 240, 270);
    auto *fKonto = addFrame(QStringLiteral("Konto:"), 2040, 120, 4335, 660);
    konto = &addCode(fKonto, QStringLiteral("konto"), QStringLiteral("Naziv"), CodeKind::Account, &accounts_, 120, 270,
                     1215, 1440, 2775);
    auto *fPartner = addFrame(QStringLiteral("Partner:"), 120, 840, 4335, 660);
    Idepa = &addCode(fPartner, QStringLiteral("Idepa"), QStringLiteral("NazivP"), CodeKind::Partner, &partners_, 120,
                     270, 1215, 1440, 2775);
    auto *fIzdani = addFrame(QStringLiteral("Računi izdani :"), 4560, 960, 1815, 1320);
    addLabel(fIzdani, QStringLiteral("Od:"), 120, 330, 400);
    Mindur = addDate(fIzdani, QStringLiteral("Mindur"), 600, 300);
    addLabel(fIzdani, QStringLiteral("Do:"), 120, 810, 400);
    Maxdur = addDate(fIzdani, QStringLiteral("Maxdur"), 600, 780);
    auto *fNalog = addFrame(QStringLiteral("Stroškovno mesto:"), 120, 1560, 4335, 780);
    nalog = &addCode(fNalog, QStringLiteral("nalog"), QStringLiteral("nalopis"), CodeKind::CostCentre, &costCentres_,
                     120, 300, 1215, 1440, 2775);
    auto *fReferent = addFrame(QStringLiteral("Referent:"), 120, 2400, 4335, 660);
    // Shares partners_ with Idepa, so both fields choose from the same partner list.
    Referent = &addCode(fReferent, QStringLiteral("Referent"), QStringLiteral("NazivR"), CodeKind::Partner, &partners_,
                        120, 270, 1215, 1440, 2775);
    auto *fPrimerjava = addFrame(QStringLiteral("Primerjava do:"), 4560, 2400, 1815, 660);
    Primerjavado = addDate(fPrimerjava, QStringLiteral("Primerjavado"), 240, 270);
    auto *fZapadli = addFrame(QStringLiteral("Računi zapadli po :"), 120, 3120, 1935, 780);
    Minval = addDate(fZapadli, QStringLiteral("Minval"), 240, 300);
    auto *fSortP = addFrame(QStringLiteral("Sort partnerjev:"), 2160, 3120, 2295, 1560);
    Opsort1[0] = addOption(fSortP, QStringLiteral("Opsort1(0)"), QStringLiteral("Šifra partnerja"), 120, 300, 2000);
    Opsort1[1] = addOption(fSortP, QStringLiteral("Opsort1(1)"), QStringLiteral("Naziv partnerja"), 120, 600, 2000);
    Check3 = addCheck(fSortP, QStringLiteral("Check3"), QStringLiteral("Padajoče"), 120, 1050, 2000);
    auto *fSort = addFrame(QStringLiteral("Sort postavk:"), 4560, 3120, 1815, 1560);
    // The position in this list is the value input() stores as itemOrder: 0 is the date, 3 the
    // balance, 4 the partner. Reordering the captions would change the meaning of the request.
    // They hold letters outside ASCII, hence fromUtf8() below.
    static const char *const orders[] = {"Datum", "Štev.računa", "Zapadlost", "Saldo", "Partner"};
    // The step of 210 puts the fifth button at 240 + 4 * 210 = 1080, just above the Check1 box at
    // 1290. A sixth one would need the box moved.
    for (int i = 0; i < 5; ++i)
        Opsort[i] = addOption(fSort, QStringLiteral("Opsort(%1)").arg(i), QString::fromUtf8(orders[i]), 120,
                              240 + i * 210, 1600);
    Check1 = addCheck(fSort, QStringLiteral("Check1"), QStringLiteral("Padajoče"), 120, 1290, 1600);
    auto *fSaldo = addFrame(QStringLiteral("Saldo nad:"), 120, 3960, 1935, 780);
    minsaldo = addText(fSaldo, QStringLiteral("minsaldo"), 240, 300, 1455, true);
    selectOnFocus(minsaldo, 20);
    auto *fPostavke = addFrame(QStringLiteral("Postavke"), 4560, 4680, 1815, 700);
    Option1 = addOption(fPostavke, QStringLiteral("Option1"), QStringLiteral("Da"), 120, 300, 700);
    Option2 = addOption(fPostavke, QStringLiteral("Option2"), QStringLiteral("Ne"), 900, 300, 700);
    auto *fValuta = addFrame(QStringLiteral("Valuta"), 120, 4800, 4335, 660);
    Skl = &addCode(fValuta, QStringLiteral("Skl"), QStringLiteral("sklnaz"), CodeKind::Currency, &currencies_, 120,
                   270, 1215, 1440, 2775);
    auto *fZapadle = addFrame(QStringLiteral("Samo zapadle"), 120, 5520, 4335, 660);
    Check2 = addCheck(fZapadle, QStringLiteral("Check2"), QStringLiteral("Da"), 120, 300, 700);
    addLabel(fZapadle, QStringLiteral("Več kot"), 1000, 300, 800);
    dni = addText(fZapadle, QStringLiteral("dni"), 1800, 270, 735, true);
    addLabel(fZapadle, QStringLiteral("dni"), 2640, 300, 500);
    auto *fOdgovorni = addFrame(QStringLiteral("Odgovorni:"), 120, 6240, 4335, 660);
    Odgovorni = addText(fOdgovorni, QStringLiteral("Odgovorni"), 120, 270, 4095);
    Chkstran = addCheck(this, QStringLiteral("Chkstran"), QStringLiteral("Vsak partner na svojo stran"), 240, 7080,
                        3600);
    addButtons(4320, 5400, 7080);

    // Has to follow addButtons(), which supplies Dodaj and Preklici. Opsort[4] and Odgovorni are
    // reached only after the buttons.
    QWidget *order[] = {Datumdo, konto->combo, Idepa->combo, nalog->combo, Referent->combo, Mindur, Maxdur,
                        Primerjavado, Minval, minsaldo, Skl->combo, Check2, dni, Chkstran, Opsort1[0], Opsort1[1],
                        Check3, Opsort[0], Opsort[1], Opsort[2], Opsort[3], Check1, Option1, Option2, Dodaj,
                        Preklici, Opsort[4], Odgovorni};
    // Starts at 1 because each call links a field to the one before it.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The minimum balance becomes an amount, or "0"; days typed mean "Samo zapadle".
    addAmountCheck(minsaldo, QStringLiteral("Saldo nad"));
    // Days are held to a whole number of type Long, with kMostDays as the limit.
    addNumberCheck(dni, QStringLiteral("dni"), vb::NumberType::Long, kMostDays, vb::NumberSyntax::Leading);
    // Works one way only: typing 30 ticks the box, but clearing the days leaves it ticked, since
    // overdue items can be asked for without a number of days. Qt sends this signal on Enter or
    // loss of focus, not when the text is set from code.
    connect(dni, &QLineEdit::editingFinished, this, [this] {
        if (filled(dni->text()))
            Check2->setChecked(true);
    });

    // Defaults, the lookup pairs, then what was entered today.
    // Today, or the working year's last day when the ledger files end before it.
    Datumdo->setMaskedText(vb::Format(vb::Variant(core::WithinLedgerYears(vb::Today())), QStringLiteral("dd.MM.yyyy")));
    // The defaults are partners by code, items by date, and items printed.
    Opsort1[0]->setChecked(true);
    Opsort[0]->setChecked(true);
    Option1->setChecked(true);
    // Fills the pairs whose addresses the code fields already hold; this must be done before
    // finishLoad().
    accounts_ = accountPair();
    costCentres_ = costCentrePair();
    partners_ = partnerPair();
    currencies_ = currencyPair();
    finishLoad();
}

// Copies texts as they stand, with no conversion or checking; odprteError() and buildOdprte()
// receive exactly what the fields show.
OdprteInput Izpis_odprtih::input() const
{
    OdprteInput in;
    in.datumdo = Datumdo->Text();
    in.primerjavado = Primerjavado->Text();
    in.mindur = Mindur->Text();
    in.maxdur = Maxdur->Text();
    in.minval = Minval->Text();
    in.konto = konto->combo->currentText();
    in.kontoLabel = konto->label->text();
    in.idepa = Idepa->combo->currentText();
    in.nalog = nalog->combo->currentText();
    in.referent = Referent->combo->currentText();
    in.skl = Skl->combo->currentText();
    in.minsaldo = minsaldo->text();
    in.dni = dni->text();
    in.odgovorni = Odgovorni->text();
    in.samoZapadle = Check2->isChecked();
    in.partnersByName = Opsort1[1]->isChecked();
    in.partnersDescending = Check3->isChecked();
    // With the third button chosen the result is 2, the due date. If no button is checked,
    // itemOrder keeps the default of OdprteInput.
    for (int i = 0; i < 5; ++i) {
        if (Opsort[i]->isChecked())
            in.itemOrder = i;
    }
    in.itemsDescending = Check1->isChecked();
    // Only the "Ne" button is read; Option1 needs no reading because it is the opposite choice.
    in.withoutItems = Option2->isChecked();
    in.pageEachPartner = Chkstran->isChecked();
    return in;
}

void Izpis_odprtih::dodaj_Click()
{
    const OdprteInput in = input();
    const QString error = odprteError(in);
    if (!error.isEmpty()) {
        // The window stays open after the message, so the input can be corrected and sent again.
        inputError(error);
        return;
    }
    handOverAndClose(buildOdprte(in));
}

} // namespace ledger_reports
