#pragma once
// The one table of face names: the Windows font names the program, its report definitions and
// its stored rich texts use, and the installed family that stands for each. Every place that
// lays out text (printer, PDF, preview, rich text, windows, charts) asks here, so that a name
// never reaches the machine's own font aliases, which differ from machine to machine.
#include <QFont>
#include <QString>

namespace fonts {

// The installed family for a face name. A character-set suffix (" CE", " Baltic" ...) is
// dropped first. Arial, Helvetica, MS Sans Serif, Tahoma, Verdana and their kin become
// Liberation Sans; Times New Roman and its kin Liberation Serif; Courier New and its kin
// Liberation Mono: the same widths as the fonts the layouts were made for. Any other name is
// used when it is an installed family; else, and when Liberation is missing, DejaVu.
QString family(const QString &faceName);

// A font of that family at `pointSize`, bound to the family exactly (no alias, no
// substitute).
QFont font(const QString &faceName, double pointSize);

// The same family with `f`'s size and styles: a font that came from a name of ours, from a
// font dialog or from a library's default, made to lay out as ours do.
QFont resolved(const QFont &f);

// The font the windows were laid out for: MS Sans Serif of 8.25 points (11 pixels at 96 dots per
// inch, the screens the layouts in twips of 15 to a pixel were made on), resolved.
QFont windowFont();

} // namespace fonts
