#pragma once
// The expression language of the report definitions (rspolje) and the placeholders of their
// texts (pretvori).
//
// An expression has no operator precedence: the first of = > < * & % $ + - ! / outside
// parentheses splits it, and both parts are evaluated again. Operands are literals in quotes,
// numbers, VAR(n), PAR(n), POZ(X), POZ(Y), recordset fields RS<n>.<field>[.<field>…] and
// RSG.<field>, and the functions ABS( FN( LEN( DAT( CHR( STR( TRIM( DAA( DAW( at the start
// of the text. Anything that cannot be evaluated gives Empty.
#include "report/engine.h"
#include "platform/vb/variant.h"

#include <QString>

#include <memory>
#include <vector>

namespace report {

namespace detail {
struct ExpressionNode;
}

vb::Variant rspolje(EngineState &st, const QString &s);

// An expression text compiled once, for a caller that evaluates the same text many times (a
// definition's cell, row after row). Its fields' positions are found on the first evaluation
// against a recordset and kept while that recordset's fields stay the same, so an evaluation
// looks up no text. Evaluates as rspolje does on the text.
class Expression {
public:
    Expression() = default;
    explicit Expression(const QString &text);
    vb::Variant evaluate(EngineState &st) const;

private:
    std::shared_ptr<const detail::ExpressionNode> node_;
};

// A text with placeholders taken apart once, for a section that prints it record after record.
// When its only placeholders are expressions (#RS…#), its pieces and their compiled expressions
// are kept; any other placeholder leaves it to pretvori on every fill. Fills as pretvori does.
class FilledText {
public:
    FilledText() = default;
    explicit FilledText(const QString &text);
    QString fill(EngineState &st) const;

private:
    struct Piece {
        QString literal;        // the text before the expression
        Expression expression;  // evaluated and inserted after it (none for the last piece)
        bool hasExpression = false;
    };
    QString text_;
    bool byText_ = false; // other placeholders: pretvori on the text
    std::vector<Piece> pieces_;
};

// Replaces #STRAN#, #DATUM#, #URA#, #KRAJ#, #P<i>#, #VAR(<i>)# and #RS…# in place. With
// `sqlText` the text is SQL and a value of the data (parameter, variable, field, the company's
// town) stays a value: inside a literal of the text its quotes are doubled, elsewhere it goes
// in as a literal of its own (a text in quotes, Null for an empty value, a fractional number
// with "." as the decimal point); each placeholder is replaced once, from left to right.
void pretvori(EngineState &st, QString &s, bool sqlText = false);

// The text a value gives when joined to a text (VB "&"): Empty and Null give "".
QString valueText(const vb::Variant &v);
// A value as it goes into SQL text: a fractional number with ".", texts with their quotes
// doubled (the quotes around them are the caller's).
QString sqlValueText(const vb::Variant &v);

// A value as a literal of SQL: Null for an empty value, a number as sqlValueText writes it, a
// date "DATEVALUE('d.m.yyyy')", a Boolean True or False, any other value its text in quotes.
QString sqlLiteral(const vb::Variant &v);

// True when the value is a number, or a text the expressions read as one (the regional
// forms and a plain decimal with "." such as "12.5").
bool isNumericValue(const vb::Variant &v);
bool isNumericText(const QString &s);

// Rounds to whole twips as an assignment to a whole-number variable does (halves to even).
double vbRound(double v);

} // namespace report
