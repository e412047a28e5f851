#pragma once
// The cumulative statement window shown with a month built, for the tests on the demo firm.
#include "obolfixture.h"

#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"

#include <QPushButton>

namespace oboltest {

// Shows the window at 1200x700, builds the month from `od` to `dd` and leaves it at its first
// level (the window's state tells whether the statement opened).
inline void buildMonth(obol::ZevObol &w, const QString &od, const QString &dd)
{
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w.resize(1200, 700);
    w.show();
    w.datumod->setMaskedText(od);
    w.datumdo->setMaskedText(dd);
    w.Form_Activate();
    w.kreiraj->click();
}

} // namespace oboltest
