#include "report/conditions.h"

#include "report/expression.h"
#include "report/sections.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"

namespace report {
namespace {

bool run(EngineState &st, QString lt, bool forExport)
{
    const QString left = vb::Trim(core::NextToken(lt));
    const QString op = vb::Trim(core::NextToken(lt));
    QString right = vb::Trim(core::NextToken(lt));
    const vb::Variant l = rspolje(st, left);
    pretvori(st, right);
    const vb::Variant r = rspolje(st, right);
    const QString thenSection = core::NextToken(lt);
    const QString rest = lt;
    const bool holds = conditionHolds(l, op, r, forExport);
    if (holds) {
        if (!thenSection.isEmpty()) {
            bool fields = true;
            if (forExport)
                XSEKCIJA(st, thenSection, fields);
            else
                SEKCIJA(st, thenSection, fields);
        }
        return rest == QLatin1String("NEPOLJA");
    }
    if (!core::isBlank(rest) && rest != QLatin1String("NEPOLJA")) {
        bool fields = true;
        if (forExport)
            XSEKCIJA(st, rest, fields);
        else
            SEKCIJA(st, rest, fields);
    }
    return false;
}

} // namespace

bool conditionHolds(const vb::Variant &left, const QString &op, const vb::Variant &right, bool forExport)
{
    if (op == QLatin1String("<!>")) {
        const int64_t a = vb::CCur(left).raw;
        const int64_t b = vb::CCur(right).raw;
        const int64_t diff = std::llabs(std::llabs(a) - std::llabs(b));
        return diff > (forExport ? 90 : 100);
    }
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

bool OBDELAJ_POGOJ(EngineState &st, QString lt)
{
    return run(st, std::move(lt), false);
}

bool xOBDELAJ_POGOJ(EngineState &st, QString lt)
{
    return run(st, std::move(lt), true);
}

} // namespace report
