/*
 * Prints a range of cost centres as a chain of sheets, waiting for the report printer after each.
 * Dodaj_Click first refuses an unusable count, a statement table that does not exist and months
 * that cannot be read; only then does it load the kinds and open the range. The current row of the
 * range recordset carries the progress from sheet to sheet, so whatever moves it decides which
 * centres come next. imetab has to be set before the click, since the table check and the amount
 * reads depend on it.
 */
#include "obolprint/izpisobolmas.h"

#include "core/accountgroups.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/period.h"
#include "obol/buildrule.h"
#include "obol/kreirajtab.h"
#include "core/tols.h"
#include "obolprint/masssheet.h"
#include "obolprint/printsource.h"
#include "obolprint/sheetparams.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/twips.h"
#include "platform/ui/prompter.h"
#include "platform/vb/format.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace obolprint {

namespace {

// The statement of od..dd whose table is not there at all: the months it lacks, those no build can
// fill and why (the archive's, those after the working year, those outside the allowed period),
// and who may build, only when a build can fill them.
QString notBuiltText(bool cumulative, vb::Date od, vb::Date dd)
{
    const core::PeriodMonths months = core::MonthsOfPeriod(od, dd);
    if (cumulative)
        return obol::unbuiltCumulativeMonthsMessage(months);
    const QString head = QStringLiteral("OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!");
    // A period table is built whole or not at all.
    return months.mayBeBuilt() ? head + QLatin1Char('\n') + obol::builtByWhom() : months.refusal(head);
}

FrameLayout frameLayout()
{
    FrameLayout l;
    l.formTwips = QSize(4635, 4035);
    l.frame1Height = 3372;
    l.frame2Top = 1920;
    l.frame2Enabled = true;
    l.buttonsTop = 3600;
    l.pickerFromList = false;
    return l;
}

// Slot 0 holds the period dialog and slot 1 the cumulative one. A QPointer turns null when its
// dialog is deleted, so instance() then creates a new one instead of returning a dangling pointer.
QPointer<IzpisObolMas> loaded[2];

// Gives 0, 1 or 2 for unchecked, checked and partially checked. rangeQuery tells them apart: 2
// counts as set for the first three boxes but not for Check4, which must be exactly 1.
int state(const QCheckBox *b)
{
    switch (b->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

} // namespace

IzpisObolMas::IzpisObolMas(bool cumulative, std::shared_ptr<PrintSource> source)
    : PrintFrame(cumulative ? QStringLiteral("izpisOBOLMASKUM") : QStringLiteral("izpisOBOLMAS"),
                 QStringLiteral("Masovni izpis OBOLA"), frameLayout(), std::move(source)),
      cumulative_(cumulative)
{
    auto place = [](QWidget *w, int l, int t, int wd, int h) { w->setGeometry(grid::toPixels(QRect(l, t, wd, h))); };
    Label2 = new QLabel(QStringLiteral("Število stroškovnih mest na enem listu:"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont plain = font();
    plain.setBold(false);
    plain.setPointSizeF(6.5);
    Label2->setFont(plain);
    place(Label2, 120, 240, 2775, 255);
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // The list offers 1 to 10, but a count may also be typed, which is why Dodaj_Click checks the
    // text before it converts it.
    Combo1->setEditable(true);
    for (int i = 1; i <= 10; ++i)
        Combo1->addItem(QString::number(i));
    Combo1->setEditText(QStringLiteral("4"));
    place(Combo1, 3000, 240, 855, 315);
    Frame3 = new QGroupBox(QStringLiteral("Vrste nalogov za izpis"), Frame1);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    place(Frame3, 120, 720, 4095, 1092);
    auto check = [&](const char *name, const QString &caption, int l, int t, int w) {
        auto *b = new QCheckBox(caption, Frame3);
        b->setObjectName(QString::fromLatin1(name));
        place(b, l, t, w, 315);
        return b;
    };
    Check1 = check("Check1", QStringLiteral("Enomestni"), 120, 360, 1335);
    Check2 = check("Check2", QStringLiteral("Zbirni"), 1560, 360, 975);
    Check3 = check("Check3", QStringLiteral("Analitični"), 2760, 360, 1215);
    Check4 = check("Check4", QStringLiteral("Samo izbrani"), 120, 720, 1692);
    finishLoad();
}

IzpisObolMas *IzpisObolMas::instance(bool cumulative, std::shared_ptr<PrintSource> source)
{
    QPointer<IzpisObolMas> &slot = loaded[cumulative ? 1 : 0];
    if (!slot)
        slot = new IzpisObolMas(cumulative, source);
    else if (source)
        slot->setSource(std::move(source));
    return slot.data();
}

std::shared_ptr<db::Recordset> IzpisObolMas::kreirajRS0(int n, const std::vector<Kind> &kinds,
                                                        const QStringList &centres, const AmountFn &amount) const
{
    return sheetRecordset(buildSheet(kinds, centres, amount, {cumulative_, false}), n);
}

std::shared_ptr<db::Recordset> IzpisObolMas::kreirajRS0kom(int n, const std::vector<Kind> &kinds,
                                                           const QStringList &centres, const AmountFn &amount) const
{
    return sheetRecordset(buildSheet(kinds, centres, amount, {cumulative_, true}), n);
}

void IzpisObolMas::Dodaj_Click()
{
    if (!statementWindowOpen())
        return;
    if (!checkCount(Combo1->currentText())) {
        Combo1->setFocus();
        return;
    }
    PrintSource &src = source();
    const QString delitev = core::settings().delitevVariant;
    // This flag picks both the order of the kinds and the sheet builder; the two must agree,
    // because the sections are found by the order of the kinds.
    const bool komunala = cumulative_ && delitev == QLatin1String("KOMUNALA");
    const int r = countOf(Combo1->currentText());
    // Year before month at fixed width makes text order equal month order, so amountQuery can
    // compare months as strings: 202312 sorts before 202401.
    const QString m1 = vb::Format(vb::Variant(src.obdobjeOd()), QStringLiteral("yyyymm"));
    const QString m2 = vb::Format(vb::Variant(src.obdobjeDo()), QStringLiteral("yyyymm"));
    // A statement not built is told as the statement windows tell it, not as the database's
    // missing table.
    if (!core::TableExists(core::connections().cnZevShape, imetab)) {
        ui::prompter().msgBox(notBuiltText(cumulative_, src.obdobjeOd(), src.obdobjeDo()), ui::vbInformation,
                              windowTitle());
        return;
    }
    // The months are read as the statement window reads them: for the days of its period, from
    // the ledger as it is now.
    if (cumulative_ ? !obol::cumulativeMonthsReadable(src.obdobjeOd(), src.obdobjeDo())
                    : !obol::periodTableReadable(imetab))
        return;
    const AmountReader amount(imetab, cumulative_, m1, m2);
    // The statement table must be there before anything is handed over.
    amount(QString(), QString());
    const std::vector<Kind> kinds = loadKinds(komunala);

    auto range = std::make_shared<db::Recordset>();
    range->setCursorLocation(db::adUseClient);
    range->Open(rangeQuery(nalog[0]->currentText(), nalog[1]->currentText(), state(Check1), state(Check2),
                           state(Check3), state(Check4)),
                core::connections().cnTol, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    auto code = [&] { return core::NzString(range->Fields(QStringLiteral("nalog")).Value()); };
    auto name = [&] { return core::NzString(range->Fields(QStringLiteral("Opis")).Value()); };
    const Sheet sheet = cumulative_ ? Sheet::MassCumulative : Sheet::Mass;
    // With 9 centres and r = 4 the sheets hold 4, 4 and 1. The body runs once even for an empty
    // range, then with n = 0.
    do {
        // The sheet's cost centres, the range left where it stands.
        QStringList centres;
        if (!range->EOF()) {
            // The sheet's codes and its captions come from the same rows: this pass collects the
            // codes, then the bookmark takes the range back for the second pass below.
            const vb::Variant mark = range->Bookmark();
            for (int k = 0; k < r && !range->EOF(); ++k, range->MoveNext())
                centres << code();
            range->setBookmark(mark);
        }
        const int n = int(centres.size());
        auto rs = komunala ? kreirajRS0kom(n, kinds, centres, amount) : kreirajRS0(n, kinds, centres, amount);

        // Slots 0 to 3 are common, captions start at 5, and the cumulative dialog puts the two
        // name lines from 21 and from 41 on. With n = 4 the period dialog uses indexes up to 8,
        // hence 9 elements; the cumulative one gets 69.
        std::vector<vb::Variant> p(size_t(n + (cumulative_ ? 64 : 4) + 1));
        if (!range->EOF())
            p[1] = code() + QStringLiteral("   ") + name();
        p[0] = periodHeader(src.datumod(), src.datumdo());
        // The recordset's column count: VSP and Opis, then one amount per centre.
        p[3] = vb::Variant::lng(n + 2);
        auto describe = [&](int k) {
            if (!cumulative_)
                return;
            QString text = name(), l1, l2;
            core::SplitNameInTwo(text, l1, l2);
            p[size_t(20 + k)] = l1;
            p[size_t(40 + k)] = l2;
        };
        if (n == 1) {
            p[5] = columnCaption(code());
            describe(1);
        } else {
            // p[1] already holds the first centre, so only later ones are appended, each on its
            // own line. This pass also moves the range on to the first centre of the next sheet.
            for (int k = 1; k <= n && !range->EOF(); ++k) {
                if (k > 1)
                    p[1] = p[1].toString() + QStringLiteral("\r\n") + code() + QStringLiteral("   ") + name();
                p[size_t(4 + k)] = columnCaption(code());
                describe(k);
                range->MoveNext();
            }
        }
        p[2] = vb::Variant::integer(int16_t(layoutNumber(n, sheet, delitev, r)));
        // Another report still waiting in the printer: the dialog stays for a later try.
        if (!handOver(QStringLiteral("POR_OBOL1"), std::move(p), rs, n > 5))
            return;
        // A false result ends the run with the remaining sheets not printed, but the dialog is
        // still unloaded, unlike after the return above.
        if (!waitForReportPrinter())
            break;
        // The n == 1 branch did not move the range; without this step the loop would print the
        // same centre again and again.
        if (n == 1)
            range->MoveNext();
    } while (!range->EOF());
    unloadAfterRun();
}

} // namespace obolprint
