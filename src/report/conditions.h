#pragma once
// Conditions of a section (POGOJ<i>): left,operator,right,then-section[,NEPOLJA | else-section].
#include "report/engine.h"
#include "report/expression.h"

#include <QString>

namespace report {

// Evaluates the condition, runs the chosen section (SEKCIJA) and answers True exactly when the
// comparison holds and the rest of the list is "NEPOLJA" (the record's column fields are then
// not printed). Operators: = > < >= <= <> and <!> (absolute values differ by more than 0.01).
bool OBDELAJ_POGOJ(EngineState &st, QString lt);
// The same for the export channels: sections run with XSEKCIJA, <!> tolerates 0.009.
bool xOBDELAJ_POGOJ(EngineState &st, QString lt);

// A condition's list taken apart once, its expressions compiled, for a section that runs it
// record after record. A right side holding placeholders (#…#) is filled in and evaluated as
// text on every run.
class Condition {
public:
    explicit Condition(QString lt);
    // As OBDELAJ_POGOJ (or xOBDELAJ_POGOJ with `forExport`) on the list.
    bool run(EngineState &st, bool forExport) const;

private:
    Expression left_;
    QString op_;
    QString rightText_;
    bool rightFilled_ = false; // the right side has placeholders
    Expression right_;
    QString then_;
    QString rest_;
};

// The comparison alone (for the tests and both routines).
bool conditionHolds(const vb::Variant &left, const QString &op, const vb::Variant &right, bool forExport);

} // namespace report
