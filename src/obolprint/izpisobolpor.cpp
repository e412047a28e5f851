#include "obolprint/izpisobolpor.h"

#include "core/period.h"
#include "obol/datefield.h"
#include "obol/kreirajtab.h"
#include "obolprint/fixedreport.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/twips.h"
#include "platform/vb/convert.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace obolprint {

namespace {

FrameLayout frameLayout()
{
    FrameLayout l;
    l.formTwips = QSize(4635, 3675);
    l.frame1Height = 2775;
    l.frame2Top = 1200;
    l.frame2Enabled = true;
    l.buttonsTop = 3120;
    l.preklicLeft = 2280;
    l.pickerFromList = true;
    l.findNalog = true;
    return l;
}

QPointer<IzpisObolPor> loaded;

} // namespace

IzpisObolPor::IzpisObolPor(std::shared_ptr<PrintSource> source)
    : PrintFrame(QStringLiteral("izpisOBOLPOR"), QStringLiteral("Izpis POROČILA"), frameLayout(), std::move(source))
{
    auto place = [](QWidget *w, int l, int t, int wd, int h) { w->setGeometry(grid::toPixels(QRect(l, t, wd, h))); };
    Label2 = new QLabel(QStringLiteral("Obdobje od:"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    place(Label2, 240, 360, 1095, 255);
    Label4 = new QLabel(QStringLiteral("do:"), Frame1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(Label4, 960, 720, 375, 255);
    datumod = new grid::MaskedDateBox(Frame1);
    datumod->setObjectName(QStringLiteral("datumod"));
    datumdo = new grid::MaskedDateBox(Frame1);
    datumdo->setObjectName(QStringLiteral("datumdo"));
    place(datumod, 1440, 360, 1095, 255);
    place(datumdo, 1440, 720, 1095, 255);
    for (auto *box : {datumod, datumdo}) {
        obol::attachStatementDateField(*box, true);
        box->setFormat(QStringLiteral("dd/MM/yyyy"));
    }
    // The date fields come before the range in the tab order.
    setTabOrder(datumod, datumdo);
    setTabOrder(datumdo, nalog[0]);
    finishLoad();
}

IzpisObolPor *IzpisObolPor::instance(std::shared_ptr<PrintSource> source)
{
    if (!loaded)
        loaded = new IzpisObolPor(source);
    else if (source)
        loaded->setSource(std::move(source));
    return loaded.data();
}

void IzpisObolPor::Dodaj_Click()
{
    // Both dates are checked as on leaving them: the opener may have copied texts that are no
    // dates.
    for (auto *box : {datumod, datumdo}) {
        if (!obol::checkStatementDateField(*box, true)) {
            QApplication::beep();
            box->setFocus();
            return;
        }
    }
    // An inverted period would print a full report of zeros.
    if (core::RefuseInvertedPeriod(vb::CDate(vb::Variant(datumod->Text())), vb::CDate(vb::Variant(datumdo->Text())))) {
        datumod->setFocus();
        return;
    }
    // The report reads the cumulative statement of the months of these dates, not of the window's:
    // months it is not built for would print as zeros, months built for other days or before the
    // ledger changed as other figures, under the dates asked for.
    if (!obol::cumulativeMonthsReadable(vb::CDate(vb::Variant(datumod->Text())),
                                        vb::CDate(vb::Variant(datumdo->Text())))) {
        datumdo->setFocus();
        return;
    }
    // A code beginning with "&" would reach the queries unquoted.
    for (QComboBox *f : nalog) {
        if (f->currentText().startsWith(QLatin1Char('&'))) {
            QApplication::beep();
            f->setFocus();
            return;
        }
    }
    auto params = fixedReportParams(datumod->Text(), datumdo->Text(), nalog[0]->currentText(), nalog[1]->currentText());
    auto rs = kreirajRS(params);
    handOver(QStringLiteral("POR_OBOLPOR"), std::move(params), rs, false, true);
}

} // namespace obolprint
