#pragma once
// The drill-down of a statement figure (POKAZI_PROMET of both statement windows): the window
// says which kind, which cost centre and which period the figure came from; the viewer of the
// postings behind it lives in the editors' subsystem, which installs itself here at start-up.
#include "platform/vb/variant.h"

#include <QString>

#include <functional>

namespace obol {

struct DrillDownRequest {
    QString TVSP;  // kind code of the figure's row; blank: every kind
    QString Tstrm; // cost-centre code of the figure's column; blank: every cost centre
    // The window's period: the from-date is the period the window last applied (obdobjeOd),
    // used only when datumod holds a date; the to-date is the text of datumdo as entered,
    // used only when it holds a date.
    bool hasFrom = false;
    vb::Date obdobjeOd;
    QString datumdo;
    bool periodWindow = false; // RukObol; false: the cumulative window ZevObol
    bool analiticno = false;   // the cumulative window shows single cost centres ("Analitično")
};

using DrillDownHandler = std::function<void(const DrillDownRequest &)>;

// The viewer; an empty handler removes it.
void setDrillDownHandler(DrillDownHandler handler);
bool hasDrillDownHandler();

// Shows the postings behind a figure; nothing when no viewer is installed. Errors of the
// queries reach the caller.
void POKAZI_PROMET(const DrillDownRequest &request);

} // namespace obol
