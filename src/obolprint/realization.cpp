#include "obolprint/realization.h"

#include "obol/obolsql.h"
#include "obol/statementwindow.h"
#include "platform/grid/maskeddatebox.h"

namespace obolprint {

std::vector<vb::Variant> realizationParams(const QString &od, const QString &dd, vb::Date obdobjeOd,
                                           vb::Date obdobjeDo)
{
    return obol::realizationParams(obol::kKumulativni, obdobjeOd, obdobjeDo, od, dd);
}

void printRealization(obol::StatementWindow &w)
{
    // The period of the statement shown, not the dates typed (or refused) since; the fields
    // only until a statement is open.
    const auto &s = w.state().shown;
    auto params = s.opened ? realizationParams(s.od, s.dd, s.from, s.to)
                           : realizationParams(w.datumod->Text(), w.datumdo->Text(), w.obdobjeOd(), w.obdobjeDo());
    obol::printRealization(QStringLiteral("POR_Krealizacija"), obol::kKumulativni, std::move(params));
}

} // namespace obolprint
