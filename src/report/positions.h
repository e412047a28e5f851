#pragma once
// Positions of texts (millimetres at 57.6 twips) and the routines that place the pen and print.
#include "report/engine.h"
#include "report/expression.h"

#include <QString>

namespace report {

// Reads position `lt`: "" (new line), S<n>, C<n>, L<n>, MAXV, or align,y,x,page-condition with
// align AL/AD/RL/RD, y "LF" or an expression, page condition >n or <n; "FF[,cond]" is a form
// feed. Returns y, x and the alignment; False refuses the text (page condition, form feed).
bool GETPOZ(EngineState &st, const QString &lt, double &vry, double &vrx, QString &VRPOR);

// A position list taken apart once, its coordinates compiled, for a section that places its
// text record after record. GETPOZ reads it as it reads the list's text.
class Position {
public:
    Position() = default;
    explicit Position(const QString &lt);
    // "FF": the text turns the page.
    bool formFeed() const { return form_ == Form::FormFeed; }

private:
    friend bool GETPOZ(EngineState &st, const Position &p, double &vry, double &vrx, QString &VRPOR);
    enum class Form { NewLine, Column, MaxV, FormFeed, Aligned };
    Form form_ = Form::NewLine;
    QChar column_;          // Column: S, C or L
    QString columnNumber_;  // Column
    QString align_;         // Aligned
    QString condition_;     // FormFeed (trimmed), Aligned (as written)
    bool lineFeed_ = false; // Aligned: y is LF
    Expression y_, x_;      // Aligned: the coordinates (none when the item is empty)
    bool hasY_ = false, hasX_ = false;
};
bool GETPOZ(EngineState &st, const Position &p, double &vry, double &vrx, QString &VRPOR);
// Places the pen by the alignment and prints the text.
void setYXtxt(EngineState &st, double vry, double vrx, const QString &VRPOR, const QString &txt);
// Places the pen for a text printed with a letter pitch (twips), without printing.
void setYX(EngineState &st, double vry, double vrx, const QString &VRPOR, const QString &txt, double tdx);
// Prints a rich-text block into the frame from the pen to the edges (twips from the origin).
void RTFtiskokvir(EngineState &st, const QString &txt, double maxh, double maxw);

} // namespace report
