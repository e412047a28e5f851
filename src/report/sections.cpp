#include "report/sections.h"

#include "report/cells.h"
#include "report/conditions.h"
#include "report/definition.h"
#include "report/draw.h"
#include "report/expression.h"
#include "report/fonts.h"
#include "report/pictures.h"
#include "report/positions.h"
#include "report/sqlsource.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

#include <QPointF>

#include <cmath>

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

void assignVariables(EngineState &st, const QString &se)
{
    std::vector<vb::Variant> &vars = handover().ReportVars;
    for (size_t j = 0; j < vars.size(); ++j) {
        const QString e = defValue(st, se, variableKey(j));
        if (!e.isEmpty())
            vars[j] = rspolje(st, e);
    }
    const QString copies = defValue(st, se, QStringLiteral("Nkoptelo"));
    if (!copies.isEmpty())
        st.bodyCopies = vb::CInt(rspolje(st, copies));
}

// The drawing of one text in its mode, at the position GETPOZ gave.
void drawText(EngineState &st, const ValueListResult &v, double y, double x, const QString &VRPOR)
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
        const double pitch = vb::Val(core::NextToken(rest)) * 56.7;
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
        const QString content = valueText(rspolje(st, v.expression));
        QString rest = v.rest;
        if (rest.isEmpty()) {
            if (!st.richText)
                throw vb::Error(438, QStringLiteral("ZEV"),
                                QStringLiteral("Izpis obogatenega besedila (RTF) ni na voljo."));
            st.richText->RTFtisk(st, content, 2);
        } else {
            const double bottom = vb::Val(core::NextToken(rest)) * 56.7;
            const double right = vb::Val(rest) * 56.7;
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
    const int sql = defCount(st, se, QStringLiteral("SQL"));
    if (sql > 0)
        SQLvSEKCIJI(st, se, sql);
    const int ni = defCount(st, se, QStringLiteral("NI"));
    for (int i = 1; i <= ni; ++i) {
        const QString font = defValue(st, se, key("I", i, "F"));
        if (!font.isEmpty())
            NOVIFONT(st, font, 1.0);
        const QString picture = defValue(st, se, key("I", i));
        if (!picture.isEmpty())
            slika(st, picture);
    }
    const int nt = defCount(st, se, QStringLiteral("NT"));
    for (int i = 1; i <= nt; ++i) {
        const QString condition = defValue(st, se, key("POGOJ", i));
        if (!core::isBlank(condition))
            PISIPOLJA = !OBDELAJ_POGOJ(st, condition);
        const QString tKey = key("T", i);
        const QString pKey = key("T", i, "P");
        const QString vKey = key("T", i, "V");
        const QString eKey = key("T", i, "E");
        if (!defKeyExists(st, se, tKey) && !defKeyExists(st, se, pKey) && !defKeyExists(st, se, vKey)
            && !defKeyExists(st, se, eKey))
            continue;
        const QString codes = defValue(st, se, eKey);
        if (!core::isBlank(codes)) {
            poslji_ESC(st, codes);
            if (st.rawMode)
                continue;
        }
        double y = 0, x = 0;
        QString VRPOR;
        if (!GETPOZ(st, defValue(st, se, pKey), y, x, VRPOR))
            continue;
        const QString font = defValue(st, se, key("T", i, "F"));
        if (!font.isEmpty())
            NOVIFONT(st, font, 1.0);
        QString text = defValue(st, se, tKey);
        pretvori(st, text);
        ValueListResult v = valueList(st, defValue(st, se, vKey), false);
        v.text.prepend(text);
        drawText(st, v, y, x, VRPOR);
    }
    assignVariables(st, se);
    if (se == QLatin1String("GLAVA0"))
        --st.pageNumber;
}

void runExportSection(EngineState &st, const QString &se, bool &PISIPOLJA)
{
    const bool writes = se.startsWith(QLatin1String("GLAVA"));
    bool firstText = true;
    const int nt = defCount(st, se, QStringLiteral("NT"));
    for (int i = 1; i <= nt; ++i) {
        const QString condition = defValue(st, se, key("POGOJ", i));
        if (!core::isBlank(condition))
            PISIPOLJA = !xOBDELAJ_POGOJ(st, condition);
        const QString tKey = key("T", i);
        const QString vKey = key("T", i, "V");
        if (!defKeyExists(st, se, tKey) && !defKeyExists(st, se, key("T", i, "P"))
            && !defKeyExists(st, se, vKey))
            continue;
        QString text = defValue(st, se, tKey);
        pretvori(st, text);
        text += valueList(st, defValue(st, se, vKey), true).text;
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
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
    assignVariables(st, se);
}

} // namespace

ValueListResult valueList(EngineState &st, QString lt, bool forExport)
{
    ValueListResult r;
    if (lt.isEmpty())
        return r;
    const QString e = core::NextToken(lt);
    r.expression = e;
    if (lt.isEmpty()) {
        r.text = valueText(rspolje(st, e));
        return r;
    }
    const QString m = core::NextToken(lt);
    const QString word = vb::Trim(m).toUpper();
    if (word == QLatin1String("BOOL")) {
        QString chosen = core::NextToken(lt);
        const vb::Variant v = rspolje(st, e);
        if (~vb::CLng(v) != 0)
            chosen = core::NextToken(lt);
        r.text = chosen;
        r.mode = chosen;
    } else if (word == QLatin1String("STRING")) {
        r.text = QLatin1Char('"') + valueText(rspolje(st, e)) + QLatin1Char('"');
        r.mode = m;
    } else if (!forExport && vb::Trim(m) == QLatin1String("+")) {
        r.text = valueText(rspolje(st, e));
        r.mode = QStringLiteral("+");
    } else if (vb::Trim(m) == QLatin1String("RTF")) {
        r.mode = QStringLiteral("RTF");
    } else {
        r.text = vb::Format(rspolje(st, e), m);
        if (!forExport)
            r.mode = lt.isEmpty() ? m : core::NextToken(lt);
    }
    r.rest = lt;
    return r;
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

void SQLvSEKCIJI(EngineState &st, const QString &se, int i)
{
    QString sql;
    for (int k = 1;; ++k) {
        const QString line = defValue(st, se, QStringLiteral("SQL%1%2").arg(i).arg(k));
        if (line.isEmpty())
            break;
        sql += line + QLatin1Char(' ');
    }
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
            PARAMETRIVSQL(sort);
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
            params[size_t(j)] = rspolje(st, e);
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
            codes += vb::Chr(int(std::nearbyint(vb::Val(item))));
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
