#pragma once
// Replaying recorded preview entries onto a drawing surface (the preview pictures or a
// printer), at 100 % or zoomed by a factor F.
#include "report/handover.h"
#include "report/surface.h"

#include <QVariant>

#include <functional>

namespace report {

// Renders one recorded rich-text part: the rich text, the page rectangle and the render
// rectangle (twips, already zoomed), the character range [first, end) (end -1: to the end of the
// text), and the zoom factor; returns the bottom reached.
using RtfReplayer = std::function<double(Surface &, const QString &rtf, const QRectF &page,
                                         const QRectF &render, int first, int end, double zoom)>;

// Renders recorded rich text with the platform's range renderer on a printer surface.
RtfReplayer richTextReplayer();

// One entry (gukaz / gukaz_ZOOM). Every failure is passed over: the surface stays as it was.
void replayEntry(Surface &o, const PreviewEntry &e, double F = 1.0, const RtfReplayer &rtf = {});
// Every entry of the page (nothing for a page that does not exist).
void replayPage(Surface &o, int page, double F = 1.0, const RtfReplayer &rtf = {});
// The entries of the preview run that size and place the drawing: ScaleMode, Width,
// ScaleWidth, Height, ScaleHeight, ScaleTop, ScaleLeft (printing a page applies them first),
// from the run's set-up, else from page 1.
void replaySetup(Surface &o, double F = 1.0);

// The line or box of a "Line" entry (risicrto), the picture of a "PaintPicture" entry (risisliko),
// the rich text of an "RTF" entry (pisiRTF: nothing without a replayer).
void risicrto(Surface &o, const QVariant &args, double F = 1.0);
void risisliko(Surface &o, const QVariant &args, double F = 1.0);
void pisiRTF(Surface &o, const QVariant &args, double F, const RtfReplayer &rtf);

} // namespace report
