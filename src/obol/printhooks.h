#pragma once
// The printouts of the statement windows live in a subsystem above this one. The windows reach
// them through one hook that the printouts set at start-up: it receives the window and the
// object name of the chosen menu entry ("menutiskaj", "mnuMASizpis", "mnuportisk",
// "mnurealizacija"). While no hook is set the entries stay disabled.
#include <QString>

#include <functional>

class QWidget;

namespace obol {

using PrintEntryHook = std::function<void(QWidget *window, const QString &entry)>;

void setPrintEntryHook(PrintEntryHook hook);
const PrintEntryHook &printEntryHook();

} // namespace obol
