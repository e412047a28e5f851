/*
 * Decides which section of a report runs for a record by comparing two values. Condition's
 * constructor cuts the list into its parts and compiles the expressions. Its run evaluates both
 * sides against the engine state, passes them to conditionHolds, and starts the then-section or
 * the else-section, through XSEKCIJA for an export and SEKCIJA otherwise. The two POGOJ functions
 * build a Condition for a single use.
 */
#include "report/conditions.h"

#include "report/expression.h"
#include "report/sections.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"

namespace report {

bool conditionHolds(const vb::Variant &left, const QString &op, const vb::Variant &right, bool forExport)
{
    // Currency raw values count ten-thousandths, so 100 stands for 0.01. Signs are dropped first:
    // 5 and -5.01 give 50000 and 50100, a difference of 100, which is false in print but true in
    // the export.
    if (op == QLatin1String("<!>")) {
        const int64_t a = vb::CCur(left).raw;
        const int64_t b = vb::CCur(right).raw;
        const int64_t diff = std::llabs(std::llabs(a) - std::llabs(b));
        return diff > (forExport ? 90 : 100);
    }
    // When the two sides cannot be compared, no operator holds, "<>" included.
    const std::optional<int> c = vb::compare(left, right);
    if (!c)
        return false;
    if (op == QLatin1String("="))
        return *c == 0;
    if (op == QLatin1String(">"))
        return *c > 0;
    if (op == QLatin1String("<"))
        return *c < 0;
    if (op == QLatin1String(">="))
        return *c >= 0;
    if (op == QLatin1String("<="))
        return *c <= 0;
    if (op == QLatin1String("<>"))
        return *c != 0;
    return false;
}

Condition::Condition(QString lt)
{
    // Each NextToken call cuts its token off the front of lt, so the order of these calls is the
    // order of the list. What remains at the end, commas included, is rest_.
    left_ = Expression(vb::Trim(core::NextToken(lt)));
    op_ = vb::Trim(core::NextToken(lt));
    rightText_ = vb::Trim(core::NextToken(lt));
    rightFilled_ = rightText_.contains(QLatin1Char('#'));
    if (!rightFilled_)
        right_ = Expression(rightText_);
    then_ = core::NextToken(lt);
    rest_ = lt;
}

bool Condition::run(EngineState &st, bool forExport) const
{
    const vb::Variant l = left_.evaluate(st);
    vb::Variant r;
    if (rightFilled_) {
        QString right = rightText_;
        pretvori(st, right);
        r = rspolje(st, right);
    } else {
        r = right_.evaluate(st);
    }
    const bool holds = conditionHolds(l, op_, r, forExport);
    if (holds) {
        const bool replacesFields = rest_ == QLatin1String("NEPOLJA");
        if (!then_.isEmpty()) {
            bool fields = true;
            if (forExport)
                XSEKCIJA(st, then_, fields);
            else
                SEKCIJA(st, then_, fields);
        }
        // The record's line is printed by that section, or not at all: the export writes it
        // from there.
        if (forExport && replacesFields)
            st.exportLineSection = then_;
        return replacesFields;
    }
    // The comparison failed, so the rest of the list is the name of the else-section, unless it is
    // the marker NEPOLJA, which matters only when the comparison holds.
    if (!core::isBlank(rest_) && rest_ != QLatin1String("NEPOLJA")) {
        bool fields = true;
        if (forExport)
            XSEKCIJA(st, rest_, fields);
        else
            SEKCIJA(st, rest_, fields);
    }
    return false;
}

bool OBDELAJ_POGOJ(EngineState &st, QString lt)
{
    return Condition(std::move(lt)).run(st, false);
}

bool xOBDELAJ_POGOJ(EngineState &st, QString lt)
{
    return Condition(std::move(lt)).run(st, true);
}

} // namespace report
