#include "report/sections.h"

#include <algorithm>

#include "report/pages.h"

#include "report/cells.h"
#include "report/conditions.h"
#include "report/definition.h"
#include "report/draw.h"
#include "report/expression.h"
#include "report/fonts.h"
#include "report/pages.h"
#include "report/pictures.h"
#include "report/positions.h"
#include "report/rounding.h"
#include "report/sqlsource.h"
#include "core/cini.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

#include <QPointF>

#include <cmath>
#include <exception>
#include <optional>

namespace report {
namespace {

QString key(const char *prefix, int i, const char *suffix = "")
{
    return QLatin1String(prefix) + QString::number(i) + QLatin1String(suffix);
}

// VAR(<j>) and Nkoptelo, after the texts of a section.
// The key VAR(<j>), made once.
const QString &variableKey(size_t j)
{
    static std::vector<QString> keys;
    while (keys.size() <= j)
        keys.push_back(QStringLiteral("VAR(%1)").arg(keys.size()));
    return keys[j];
}

// A value list T<i>V taken apart (the parts depend on the text alone), its expression compiled.
struct ValueListPlan {
    enum class Form { None, Plain, Bool, String, Plus, Rtf, Formatted };
    Form form = Form::None;
    QString expression;
    Expression compiled;
    QString m;                // the item after the expression, as written
    QString yes, no;          // BOOL: the texts for True and for anything else
    QString restYes, restNo;  // BOOL: what follows each
    QString mode;             // Formatted on the printer: the drawing mode
    QString rest;
};

ValueListPlan planValueList(QString lt, bool forExport)
{
    ValueListPlan p;
    if (lt.isEmpty())
        return p;
    p.expression = core::NextToken(lt);
    p.compiled = Expression(p.expression);
    if (lt.isEmpty()) {
        p.form = ValueListPlan::Form::Plain;
        return p;
    }
    p.m = core::NextToken(lt);
    const QString word = vb::Trim(p.m).toUpper();
    if (word == QLatin1String("BOOL")) {
        p.form = ValueListPlan::Form::Bool;
        p.yes = core::NextToken(lt);
        p.restYes = lt;
        p.no = core::NextToken(lt);
        p.restNo = lt;
        return p;
    }
    if (word == QLatin1String("STRING"))
        p.form = ValueListPlan::Form::String;
    else if (!forExport && vb::Trim(p.m) == QLatin1String("+"))
        p.form = ValueListPlan::Form::Plus;
    else if (vb::Trim(p.m) == QLatin1String("RTF"))
        p.form = ValueListPlan::Form::Rtf;
    else {
        p.form = ValueListPlan::Form::Formatted;
        if (!forExport)
            p.mode = lt.isEmpty() ? p.m : core::NextToken(lt);
    }
    p.rest = lt;
    return p;
}

ValueListResult evaluateValueList(EngineState &st, const ValueListPlan &p)
{
    using Form = ValueListPlan::Form;
    ValueListResult r;
    if (p.form == Form::None)
        return r;
    r.expression = p.expression;
    switch (p.form) {
    case Form::None:
        break;
    case Form::Plain:
        r.text = valueText(p.compiled.evaluate(st));
        break;
    case Form::Bool: {
        const vb::Variant v = p.compiled.evaluate(st);
        const bool other = ~vb::CLng(v) != 0;
        r.text = other ? p.no : p.yes;
        r.mode = r.text;
        r.rest = other ? p.restNo : p.restYes;
        break;
    }
    case Form::String:
        r.text = QLatin1Char('"') + valueText(p.compiled.evaluate(st)) + QLatin1Char('"');
        r.mode = p.m;
        r.rest = p.rest;
        break;
    case Form::Plus:
        r.text = valueText(p.compiled.evaluate(st));
        r.mode = QStringLiteral("+");
        r.rest = p.rest;
        break;
    case Form::Rtf:
        r.mode = QStringLiteral("RTF");
        r.rest = p.rest;
        break;
    case Form::Formatted:
        r.text = vb::Format(exactAmount(p.compiled.evaluate(st)), p.m);
        r.mode = p.mode;
        r.rest = p.rest;
        break;
    }
    return r;
}

// A count key of a section, or the error reading it raised (raised again where the section
// reads the count).
struct Count {
    int value = 0;
    std::exception_ptr error;
    int get() const
    {
        if (error)
            std::rethrow_exception(error);
        return value;
    }
};

Count countOf(const EngineState &st, const QString &se, const QString &key)
{
    Count c;
    try {
        c.value = defCount(st, se, key);
    } catch (...) {
        c.error = std::current_exception();
    }
    return c;
}

// An optional expression of a section (VAR(<j>), Nkoptelo): compiled when the key has one.
struct OptionalExpression {
    bool present = false;
    Expression compiled;
};

OptionalExpression optionalExpression(const EngineState &st, const QString &se, const QString &key)
{
    OptionalExpression e;
    const QString text = defValue(st, se, key);
    if (!text.isEmpty()) {
        e.present = true;
        e.compiled = Expression(text);
    }
    return e;
}

// Text T<i> of a section with its keys read and taken apart.
struct TextPlan {
    bool hasCondition = false;
    std::optional<Condition> condition; // POGOJ<i>
    bool hasT = false, hasP = false, hasV = false, hasE = false;
    QString codes;                      // T<i>E
    Position position;                  // T<i>P
    int column = 0;                     // the export: the column T<i>P places the text at (L<n>, C<n>, S<n>)
    QString font;                       // T<i>F
    FilledText text;                    // T<i>
    ValueListPlan values;               // T<i>V
};

// A section taken apart once: every key it reads, its expressions compiled. Made for the
// printer or for the export channels (the value lists and the keys read differ).
struct SectionPlan {
    Count sql, ni, nt;
    std::vector<std::pair<QString, QString>> pictures; // I<i>F, I<i>
    std::vector<TextPlan> texts;
    std::vector<OptionalExpression> variables;          // VAR(<j>), grown as the list is
    OptionalExpression copies;                          // Nkoptelo
};

// The column a position places its text at: n of "L<n>", "C<n>" or "S<n>", else 0.
int placedColumn(const QString &position)
{
    const QString p = position.trimmed();
    if (p.size() < 2 || !QStringLiteral("LCS").contains(p.front().toUpper()))
        return 0;
    bool whole = false;
    const int n = p.mid(1).toInt(&whole);
    return whole && n > 0 ? n : 0;
}

SectionPlan planSection(const EngineState &st, const QString &se, bool forExport)
{
    SectionPlan p;
    if (!forExport) {
        p.sql = countOf(st, se, QStringLiteral("SQL"));
        p.ni = countOf(st, se, QStringLiteral("NI"));
        if (!p.ni.error)
            for (int i = 1; i <= p.ni.value; ++i)
                p.pictures.emplace_back(defValue(st, se, key("I", i, "F")), defValue(st, se, key("I", i)));
    }
    p.nt = countOf(st, se, QStringLiteral("NT"));
    if (!p.nt.error) {
        p.texts.resize(size_t(std::max(p.nt.value, 0)));
        for (int i = 1; i <= p.nt.value; ++i) {
            TextPlan &t = p.texts[size_t(i - 1)];
            const QString condition = defValue(st, se, key("POGOJ", i));
            t.hasCondition = !core::isBlank(condition);
            if (t.hasCondition)
                t.condition.emplace(condition);
            const QString tKey = key("T", i);
            const QString pKey = key("T", i, "P");
            const QString vKey = key("T", i, "V");
            const QString eKey = key("T", i, "E");
            t.hasT = defKeyExists(st, se, tKey);
            t.hasP = defKeyExists(st, se, pKey);
            t.hasV = defKeyExists(st, se, vKey);
            t.hasE = !forExport && defKeyExists(st, se, eKey);
            if (!t.hasT && !t.hasP && !t.hasV && !t.hasE)
                continue;
            if (!forExport) {
                t.codes = defValue(st, se, eKey);
                t.position = Position(defValue(st, se, pKey));
                t.font = defValue(st, se, key("T", i, "F"));
            } else {
                t.column = placedColumn(defValue(st, se, pKey));
            }
            t.text = FilledText(defValue(st, se, tKey));
            t.values = planValueList(defValue(st, se, vKey), forExport);
        }
    }
    p.copies = optionalExpression(st, se, QStringLiteral("Nkoptelo"));
    return p;
}

} // namespace

// The sections of the definition a run holds, by name, for the printer and for the export
// channels.
struct SectionPlans {
    // Shared: a section a condition runs may be taken apart while another one runs.
    QHash<text::TextKey, std::shared_ptr<SectionPlan>> printer, exported;
};

namespace {

// The plans of the definition a run holds. They belong to one state and one holding of its
// definition: a mark kept among the held keys (which every new holding starts without) tells
// the holding they were made in. The plans of the last state that asked are kept.
std::shared_ptr<SectionPlans> heldPlans(EngineState &st)
{
    struct Held {
        const EngineState *state = nullptr;
        QString mark;
        std::shared_ptr<SectionPlans> plans;
    };
    static Held held;
    static uint64_t marks = 0;
    // A slot no key of a definition takes in practice (an entry of the same hash would only
    // make the plans again).
    constexpr size_t kMarkSlot = 0x5a45562d706c616eULL;
    const auto it = st.definitionValues.constFind(kMarkSlot);
    if (held.state == &st && held.plans && it != st.definitionValues.constEnd() && it->section.isEmpty()
        && it->key == held.mark)
        return held.plans;
    held.state = &st;
    held.mark = QStringLiteral("plans %1").arg(++marks);
    held.plans = std::make_shared<SectionPlans>();
    st.definitionValues.insert(kMarkSlot, EngineState::HeldKey{QString(), held.mark, QString()});
    return held.plans;
}

// The plan of a section: kept while the run holds its definition in memory (the keys do not
// change then), made afresh from the file otherwise.
class PlanOf {
public:
    PlanOf(EngineState &st, const QString &se, bool forExport)
    {
        if (st.definitionHeld && core::iniCachePath() == st.definitionFile) {
            const std::shared_ptr<SectionPlans> plans = heldPlans(st);
            auto &bySection = forExport ? plans->exported : plans->printer;
            auto it = bySection.constFind(se);
            if (it != bySection.constEnd()) {
                plan_ = *it;
                return;
            }
            plan_ = std::make_shared<SectionPlan>(planSection(st, se, forExport));
            bySection.insert(se, plan_);
        } else {
            plan_ = std::make_shared<SectionPlan>(planSection(st, se, forExport));
        }
    }
    SectionPlan &operator*() const { return *plan_; }
    SectionPlan *operator->() const { return plan_.get(); }

private:
    std::shared_ptr<SectionPlan> plan_;
};

// VAR(<j>) and Nkoptelo, after the texts of a section.
void assignVariables(EngineState &st, const QString &se, SectionPlan &plan)
{
    std::vector<vb::Variant> &vars = handover().ReportVars;
    while (plan.variables.size() < vars.size())
        plan.variables.push_back(optionalExpression(st, se, variableKey(plan.variables.size())));
    for (size_t j = 0; j < vars.size(); ++j) {
        const OptionalExpression &e = plan.variables[j];
        if (e.present)
            vars[j] = e.compiled.evaluate(st);
    }
    if (plan.copies.present)
        st.bodyCopies = vb::CInt(plan.copies.compiled.evaluate(st));
}

// The drawing of one text in its mode, at the position GETPOZ gave.
void drawText(EngineState &st, const ValueListResult &v, const Expression &expression, double y, double x,
              const QString &VRPOR)
{
    const QString &mode = v.mode;
    Surface &o = st.out();
    if (mode == QLatin1String("---")) {
        draw::line(st, std::nullopt, QPointF(x, o.CurrentY()));
        return;
    }
    if (mode == QLatin1String("+-+")) {
        draw::line(st, std::nullopt, QPointF(x, y), true);
        return;
    }
    if (mode == QLatin1String("+=+")) {
        draw::setDrawWidth(st, 2);
        draw::line(st, std::nullopt, QPointF(x, y), true);
        draw::setDrawWidth(st, 1);
        draw::setPrinterBackgroundOpaque(st, false);
        return;
    }
    if (mode == QLatin1String("+")) {
        QString rest = v.rest;
        const double pitch = defTwips(core::NextToken(rest));
        setYX(st, y, x, VRPOR, v.text, pitch);
        const double x0 = o.CurrentX();
        for (qsizetype k = 1; k <= v.text.size(); ++k) {
            PTC(st, v.text.mid(k - 1, 1));
            draw::setX(st, x0 + pitch * double(k));
        }
        return;
    }
    setYXtxt(st, y, x, VRPOR, v.text);
    if (mode == QLatin1String("RTF")) {
        const QString content = valueText(expression.evaluate(st));
        QString rest = v.rest;
        if (rest.isEmpty()) {
            if (!st.richText)
                throw vb::Error(438, QStringLiteral("ZEV"),
                                QStringLiteral("Izpis obogatenega besedila (RTF) ni na voljo."));
            st.richText->RTFtisk(st, content, 2);
        } else {
            const double bottom = defTwips(core::NextToken(rest));
            const double right = defTwips(rest);
            RTFtiskokvir(st, content, bottom, right);
        }
    }
}

void runSection(EngineState &st, const QString &se, bool &PISIPOLJA)
{
    // A section the definition does not have reads no keys: only the page count of STRAN+1
    // moves (GLAVA0 counts up and back down).
    if (defSectionMissing(st, se)) {
        if (se == QLatin1String("STRAN+1"))
            ++st.pageNumber;
        return;
    }
    const bool pageChange = se == QLatin1String("STRAN+1") || se == QLatin1String("GLAVA0");
    if (pageChange)
        ++st.pageNumber;
    const PlanOf plan(st, se, false);
    const int sql = plan->sql.get();
    if (sql > 0)
        SQLvSEKCIJI(st, se, sql);
    plan->ni.get();
    for (const auto &[font, picture] : plan->pictures) {
        if (!font.isEmpty())
            NOVIFONT(st, font, textFontScale(st));
        if (!picture.isEmpty())
            slika(st, picture);
    }
    plan->nt.get();
    for (const TextPlan &t : plan->texts) {
        if (t.hasCondition)
            PISIPOLJA = !t.condition->run(st, false);
        if (!t.hasT && !t.hasP && !t.hasV && !t.hasE)
            continue;
        if (!core::isBlank(t.codes)) {
            poslji_ESC(st, t.codes);
            if (st.rawMode)
                continue;
        }
        double y = 0, x = 0;
        QString VRPOR;
        if (!GETPOZ(st, t.position, y, x, VRPOR))
            continue;
        if (!t.font.isEmpty())
            NOVIFONT(st, t.font, textFontScale(st));
        const QString text = t.text.fill(st);
        ValueListResult v = evaluateValueList(st, t.values);
        v.text.prepend(text);
        drawText(st, v, t.values.compiled, y, x, VRPOR);
    }
    assignVariables(st, se, *plan);
    if (se == QLatin1String("GLAVA0"))
        --st.pageNumber;
}

void runExportSection(EngineState &st, const QString &se, bool &PISIPOLJA)
{
    const bool writes = se.startsWith(QLatin1String("GLAVA"));
    bool firstText = true;
    const PlanOf plan(st, se, true);
    plan->nt.get();
    // A record's head: the texts of its sections, not of the page's head (a header section, or
    // one that turns the page first).
    QStringList *head = st.exportHeadTexts;
    if (head && (writes || std::any_of(plan->texts.begin(), plan->texts.end(),
                                       [](const TextPlan &t) { return t.position.formFeed(); })))
        head = nullptr;
    if (head)
        st.exportHeadSections.append(se);
    for (const TextPlan &t : plan->texts) {
        if (t.hasCondition)
            PISIPOLJA = !t.condition->run(st, true);
        if (!t.hasT && !t.hasP && !t.hasV)
            continue;
        QString text = t.text.fill(st);
        text += evaluateValueList(st, t.values).text;
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
        if (head && t.column <= 0 && !core::isBlank(text))
            head->append(text.simplified());
        if (core::isBlank(text) || !writes)
            continue;
        if (st.csvOutput) {
            if (!st.excelApp)
                throw vb::Error(52, QStringLiteral("ZEV"), QStringLiteral("Datoteka CSV ni odprta."));
            st.excelApp->writeCsvLine(core::isBlank(st.codePage) ? text : core::WindowsToCodePage(text, st.codePage));
            continue;
        }
        // Failures of the spreadsheet are passed over.
        try {
            if (st.excelApp) {
                if (firstText) {
                    st.excelApp->addSheet();
                    st.excelRow = 1;
                }
                ++st.excelRow;
                st.excelApp->writeCell(st.excelRow, text);
            }
        } catch (const vb::Error &) {
        } catch (const std::exception &) {
        }
        firstText = false;
    }
    assignVariables(st, se, *plan);
}

} // namespace

ValueListResult valueList(EngineState &st, QString lt, bool forExport)
{
    return evaluateValueList(st, planValueList(std::move(lt), forExport));
}

void SEKCIJA(EngineState &st, const QString &se, bool &PISIPOLJA)
{
    SectionDepthGuard depth(st, se);
    requireDefinition(st, se);
    try {
        runSection(st, se, PISIPOLJA);
    } catch (const vb::Error &e) {
        rethrowInSection(st, se, e);
    }
}

void SEKCIJA(EngineState &st, const QString &se)
{
    bool fields = true;
    SEKCIJA(st, se, fields);
}

void XSEKCIJA(EngineState &st, const QString &se, bool &PISIPOLJA)
{
    SectionDepthGuard depth(st, se);
    requireDefinition(st, se);
    try {
        runExportSection(st, se, PISIPOLJA);
    } catch (const vb::Error &e) {
        rethrowInSection(st, se, e);
    }
}

void XSEKCIJA(EngineState &st, const QString &se)
{
    bool fields = true;
    XSEKCIJA(st, se, fields);
}

std::vector<ColumnText> exportColumnTexts(EngineState &st, const QString &se)
{
    std::vector<ColumnText> out;
    if (core::isBlank(se) || defSectionMissing(st, se))
        return out;
    const PlanOf plan(st, se, true);
    plan->nt.get();
    for (const TextPlan &t : plan->texts) {
        if (t.column <= 0 || (!t.hasT && !t.hasV))
            continue;
        ColumnText c;
        c.column = t.column;
        const QString text = t.text.fill(st);
        const ValueListPlan &v = t.values;
        c.valueAlone = text.isEmpty() && (v.form == ValueListPlan::Form::Plain || v.form == ValueListPlan::Form::Formatted);
        if (c.valueAlone) {
            c.value = exactAmount(v.compiled.evaluate(st));
            if (v.form == ValueListPlan::Form::Formatted) {
                // As the export formats a column: with the format trimmed.
                c.format = v.m.trimmed();
                c.text = vb::Format(c.value, c.format);
            } else {
                c.text = valueText(c.value);
            }
        } else {
            c.text = text + evaluateValueList(st, v).text;
        }
        c.text.remove(QLatin1Char('\r'));
        c.text.remove(QLatin1Char('\n'));
        out.push_back(std::move(c));
    }
    return out;
}

void SQLvSEKCIJI(EngineState &st, const QString &se, int i)
{
    QString sql = recordsetSql(st, se, i);
    if (sql.isEmpty())
        return;
    PARAMETRIVSQL(sql);
    pretvori(st, sql, true);
    if (i < 0 || i >= kRecordsetSlots)
        throw vb::Error(vb::err::SubscriptOutOfRange, QStringLiteral("ZEV"),
                        QStringLiteral("Številka zbirke zapisov SQL=%1 je zunaj meja 0 do 50.").arg(i));
    auto &rs = st.recordsets[size_t(i)];
    if (!rs || rs->State() != db::adStateOpen)
        rs = std::make_shared<db::Recordset>();
    else
        rs->Close();
    rs->setCursorLocation(db::adUseClient);
    QString cn = defValue(st, se, QStringLiteral("CN%1").arg(i));
    ODPRI_SQL(st, sql, cn, i);
    QString sort = defValue(st, se, QStringLiteral("RSSORT%1").arg(i));
    if (!sort.isEmpty()) {
        try {
            PARAMETRIVSQL(sort, false);
            rs->setSort(sort);
        } catch (const vb::Error &) {
        }
    }
}

void PARSET(EngineState &st, const QString &se)
{
    requireDefinition(st, se);
    try {
        const int n = defCount(st, se, QStringLiteral("NPAR"));
        std::vector<vb::Variant> &params = handover().reportParams;
        for (int j = 0; j <= n; ++j) {
            const QString e = defValue(st, se, QStringLiteral("PAR(%1)").arg(j));
            if (e.isEmpty())
                continue;
            if (size_t(j) >= params.size())
                throw vb::Error(vb::err::SubscriptOutOfRange, QStringLiteral("ZEV"),
                                QStringLiteral("Parameter PAR(%1) je zunaj meja parametrov izpisa (0 do %2).")
                                    .arg(j)
                                    .arg(int(params.size()) - 1));
            params[size_t(j)] = dataParam(rspolje(st, e)); // a value of the data, never a piece of SQL
        }
        for (int j = 0; j <= n; ++j) {
            const QString e = defValue(st, se, QStringLiteral("FILTER(%1)").arg(j));
            if (e.isEmpty())
                continue;
            if (j >= kRecordsetSlots || !st.recordsets[size_t(j)])
                throw vb::Error(91, QStringLiteral("ZEV"),
                                QStringLiteral("FILTER(%1): zbirka zapisov RS%1 ni odprta.").arg(j));
            st.recordsets[size_t(j)]->setFilter(valueText(rspolje(st, e)));
        }
    } catch (const vb::Error &e) {
        rethrowInSection(st, se, e);
    }
}

void poslji_ESC(EngineState &st, QString lt)
{
    QString codes;
    while (!core::isBlank(lt)) {
        const QString item = core::NextToken(lt);
        if (isNumericText(item))
            codes += vb::Chr(defWhole(item));
        else
            codes += item;
    }
    // Nothing goes to a printer from the screen preview.
    if (st.toScreen())
        return;
    if (!st.raw)
        throw vb::Error(438, QStringLiteral("ZEV"),
                        QStringLiteral("Pošiljanje krmilnih kod tiskalniku ni na voljo."));
    st.raw->SendRawBytes(codes, true);
}

void DOKglava(EngineState &st)
{
    if (st.inHeader)
        return;
    ++st.pageNumber;
    ++st.headerCount;
    st.inHeader = true;
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{st.inHeader};
    SEKCIJA(st, QStringLiteral("GLAVA"));
}

} // namespace report
