#pragma once
// Figures in boxes too narrow for them. A right-aligned line edit (a figure: an amount, a sum)
// whose text is wider than the box would show only its end, the minus sign and the leading
// digits scrolled out of sight ("-899.999.999.750.000,00" read as "99.999.750.000,00"). While
// such a box does not have the focus it shows its text whole in a smaller font, down to two
// thirds of its own; a text that does not fit even so shows "###" as a spreadsheet does (the
// whole text in its tooltip). With the focus the box shows and edits its text as always.
#include <QString>

class QFont;
class QLineEdit;
class QObject;

namespace ui {

struct FittedFigure {
    bool fits = true;   // the text fits the box as it is: shown as Qt shows it
    QString shown;      // what the box shows when it does not
    qreal pointSize = 0; // the font size it is shown in
};

// How `box` shows its text while it does not have the focus.
FittedFigure fittedFigure(const QLineEdit *box);
// How a figure `text` in `font` is shown in `room` pixels by the same rule (a grid's cell).
FittedFigure fitFigure(const QFont &font, const QString &text, qreal room);

// The rule on every line edit of the application; installed by the program's application object.
void installFigureFit(QObject *application);

} // namespace ui
