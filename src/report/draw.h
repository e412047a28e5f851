#pragma once
// Drawing on the output with the preview recording: each routine makes the call on
// outputTarget and, while the output is the screen ("ZASLON"), records the same call with the
// value actually used into pageCommands (MojGDIfun).
#include "report/engine.h"

#include <QPointF>
#include <QString>
#include <QVariant>

#include <optional>

namespace report {

// Appends the entry (procname, calltype, args) to pageCommands.
void MojGDIfun(EngineState &st, const QString &procname, int calltype, const QVariant &args);

namespace draw {

void setX(EngineState &st, double x, const QString &name = QStringLiteral("CurrentX"));
void setY(EngineState &st, double y, const QString &name = QStringLiteral("CurrentY"));
void setPen(EngineState &st, double x, double y);
// Print at the pen; `stay` keeps the pen on the line ("Print;"), otherwise the line ends ("Print").
void print(EngineState &st, const QString &text, bool stay);
void newLine(EngineState &st);
// A line from `from` (the pen when not given) to `to`, or a box with those corners.
void line(EngineState &st, std::optional<QPointF> from, QPointF to, bool box = false);
void setDrawWidth(EngineState &st, int w);
void setFontName(EngineState &st, const QString &name);
void setFontSize(EngineState &st, double size, const QString &name = QStringLiteral("FontSize"));
void setFontBold(EngineState &st, bool on);
void setFontItalic(EngineState &st, bool on);
void setFontUnderline(EngineState &st, bool on);
void setFontCharset(EngineState &st, int charset);
void setFontTransparent(EngineState &st, bool on);
// The device context's background mode: on the printer only (the preview records
// "FontTransparent" instead).
void setPrinterBackgroundOpaque(EngineState &st, bool opaque);
void cls(EngineState &st);

// The argument recorded for "Line".
QVariant lineArgs(std::optional<QPointF> from, QPointF to, bool box);

} // namespace draw
} // namespace report
