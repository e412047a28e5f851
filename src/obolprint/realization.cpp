#include "obolprint/realization.h"

#include "core/accountgroups.h"
#include "core/globals.h"
#include "obol/statementwindow.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "report/frmotisk.h"
#include "report/handover.h"

#include <QPushButton>

namespace obolprint {

namespace {
const QString kTable = QStringLiteral("OBOL_KUMULATIVNI");
}

QString monthOf(const QString &dateText)
{
    const vb::Variant v(dateText);
    return vb::IsDate(v) ? vb::Format(vb::Variant(vb::CDate(v)), QStringLiteral("yyyymm")) : dateText;
}

std::vector<vb::Variant> realizationParams(const QString &od, const QString &dd, vb::Date obdobjeOd,
                                           vb::Date obdobjeDo)
{
    std::vector<vb::Variant> p(7);
    p[1] = QStringLiteral("& ") + kTable;
    // The kinds table of the OBOL variant: realization is the revenue from outside, so the
    // definition leaves out the kinds of the overhead allocation (TIP "R", "S", "K") and the
    // internal revenue (named "INTER...").
    p[6] = QStringLiteral("& ") + (core::settings().obolVspTable.isEmpty() ? QStringLiteral("OBOLVSP")
                                                                             : core::settings().obolVspTable);
    p[2] = od;
    p[3] = dd;
    p[4] = monthOf(od);
    p[5] = monthOf(dd);
    p[0] = QStringLiteral(" Obdobje od ") + vb::Format(vb::Variant(obdobjeOd), QStringLiteral("dd.mm.yyyy")) +
           QStringLiteral(" do ") + vb::Format(vb::Variant(obdobjeDo), QStringLiteral("dd.mm.yyyy"));
    return p;
}

void printRealization(obol::StatementWindow &w)
{
    if (!core::MainTableExists(kTable)) {
        ui::prompter().msgBox(QStringLiteral("Tabela:") + kTable + QStringLiteral(" še ni kreirana"), ui::vbOKOnly);
        return;
    }
    auto &h = report::handover();
    // The period of the statement shown, not the dates typed (or refused) since; the fields
    // only until a statement is open.
    const auto &s = w.state().shown;
    h.reportParams = s.opened ? realizationParams(s.od, s.dd, s.from, s.to)
                              : realizationParams(w.datumod->Text(), w.datumdo->Text(), w.obdobjeOd(), w.obdobjeDo());
    h.ImeIzpisa = QStringLiteral("POR_Krealizacija");
    h.Vsaknasvojostran = false;
    auto *rp = report::frmOTISK::instance();
    rp->Show();
    if (rp->Command3)
        rp->Command3->hide();
}

} // namespace obolprint
