/*
 * Fills "#P<i>#" placeholders in SQL with report parameters and opens the result as a recordset in
 * a numbered slot. A parameter made by dataParam carries a wrapper marking it as data, and the
 * substitution in PARAMETRIVSQL treats it differently from a bare value, which may supply a piece
 * of SQL. ODPRI_SQL picks the connection through connectionForKeyword and opens the query on it.
 * It does not fill placeholders in the SQL, so PARAMETRIVSQL must run on that text first, as
 * SQLvSEKCIJI does.
 */
#include "report/sqlsource.h"

#include "report/expression.h"
#include "core/sqlserver.h"
#include "platform/db/ado.h"
#include "platform/db/connection.h"
#include "platform/db/writerule.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

#include <optional>

namespace report {

namespace {

// The mark of a parameter from data: the value it holds.
class DataValue : public vb::Object {
public:
    explicit DataValue(vb::Variant v) : value(std::move(v)) {}
    vb::Variant value;
};

// The pointer is borrowed from the variant and valid only while the wrapper lives. An object of
// another class gives null, so it counts as a bare value.
const DataValue *dataValueOf(const vb::Variant &param)
{
    return param.isObject() ? dynamic_cast<const DataValue *>(param.objectValue().get()) : nullptr;
}

// What "#P<i>#" becomes in `sql`; nullopt leaves the placeholder.
std::optional<QString> replacement(const vb::Variant &param, const QString &sql, bool query)
{
    const DataValue *data = dataValueOf(param);
    const vb::Variant &v = data ? data->value : param;
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
        // A data null still has to leave valid SQL, so it becomes the word Null; a bare empty or
        // null parameter counts as not given and its placeholder stays.
        if (data)
            return QStringLiteral("Null ");
        return std::nullopt;
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Double:
    case vb::VarType::Currency:
        return sqlLiteral(v);
    case vb::VarType::Date:
        return sqlLiteral(v) + QLatin1Char(' ');
    default: {
        const QString text = vb::CStr(v);
        // The program's piece of text loses its "&" wherever it goes, a sort as well as a query.
        if (!data && text.startsWith(QLatin1Char('&')))
            return text.mid(1);
        // The test looks at the whole original text, not at this placeholder: in the query "#P1#
        // WHERE a=#P2#" both bare texts go in unquoted, while a data text is still quoted.
        if (sql.startsWith(QLatin1Char('#')) && (!data || !query))
            return text;
        return db::sqlQuoted(text) + QLatin1Char(' ');
    }
    }
}

} // namespace

vb::Variant dataParam(const vb::Variant &value)
{
    // Wrapping twice would hide the value: replacement takes off one layer only and would then
    // meet an object instead of the text.
    if (dataValueOf(value))
        return value;
    // A number or a date goes in as a literal whoever gave it.
    if (!value.isString() && !value.isEmpty() && !value.isNull())
        return value;
    return vb::Variant(std::shared_ptr<vb::Object>(std::make_shared<DataValue>(value)));
}

// Returns a reference into the parameter or its wrapper, so the argument must outlive the use of
// the result.
const vb::Variant &paramValue(const vb::Variant &param)
{
    const DataValue *data = dataValueOf(param);
    return data ? data->value : param;
}

bool isDataParam(const vb::Variant &param)
{
    return dataValueOf(param) != nullptr;
}

void PARAMETRIVSQL(QString &sql, bool query)
{
    if (!sql.contains(QLatin1String("#P")))
        return;
    const std::vector<vb::Variant> &params = handover().reportParams;
    // The scan runs over this copy, so a "#P2#" brought in by a substituted value is not expanded
    // in turn.
    const QString text = sql;
    QString out;
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(QLatin1String("#P")); at >= 0; at = text.indexOf(QLatin1String("#P"), at + 1)) {
        qsizetype end = at + 2;
        while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128)
            ++end;
        // A malformed placeholder is left as written, and the search resumes one character on, so
        // its closing "#" can still open the next one.
        if (end == at + 2 || end >= text.size() || text[end] != QLatin1Char('#'))
            continue;
        bool ok = false;
        const qsizetype i = text.mid(at + 2, end - at - 2).toLongLong(&ok);
        // Slot 0 cannot be reached from a placeholder; with 10 parameters held, #P1# to #P9# are
        // replaced and #P10# stays.
        if (!ok || i < 1 || i >= qsizetype(params.size()))
            continue;
        const std::optional<QString> with = replacement(params[size_t(i)], text, query);
        if (!with)
            continue;
        out += text.mid(copied, at - copied);
        out += *with;
        // For "a=#P12#" at is 2 and end is 6, so copying resumes at 7, past the closing "#".
        copied = end + 1;
        at = end;
    }
    // A replacement moves this to 4 or more, so zero means nothing was replaced and the caller's
    // text stays untouched.
    if (copied == 0)
        return;
    out += text.mid(copied);
    sql = out;
}

ConnectionChoice connectionForKeyword(const QString &CNTIP)
{
    using C = core::Connections;
    using K = ConnectionChoice::Kind;
    if (CNTIP.left(8).toUpper() == QLatin1String("PROVIDER"))
        return {K::OwnString, CNTIP};
    struct Entry {
        const char *keyword;
        std::shared_ptr<db::Connection> C::*connection;
        bool C::*flag;
        bool serverCursor;
    };
    static const Entry table[] = {
        {"cngax", &C::cnGax, &C::sqlGax, true},
        {"CNPART", &C::cnPart, &C::sqlPart, true},
        {"CNTOL", &C::cnTol, &C::sqlTol, true},
        {"CNGK", &C::cnGK, &C::sqlGK, false},
        {"CNGKSHAPE", &C::cnGKShape, &C::sqlGK, false},
        {"CNZEV", &C::cnZev, nullptr, false},
        {"CNZEVSHAPE", &C::cnZevShape, nullptr, false},
        {"cngaxSHAPE", &C::cnGaxShape, nullptr, false},
    };
    for (const Entry &e : table) {
        // The comparison is case-sensitive, unlike the PROVIDER test: "CNGAX" does not match
        // "cngax" and ends at the fallback below.
        if (CNTIP == QLatin1String(e.keyword))
            return {K::Shared, CNTIP, e.connection, e.flag, e.serverCursor};
    }
    // Without this list these keywords would reach the fallback, and their SQL would run on the
    // wrong database.
    static const char *const foreign[] = {"CNBL",  "CNBLSHAPE",  "CNOS",     "CNOSSHAPE",     "CNOD",
                                          "CNODSHAPE", "CNKE",   "CNKES",    "CNJR",          "CNJRSHAPE",
                                          "CNNAR", "CNNARSHAPE", "CNSTROJI", "CNSTROJISHAPE", "CNEDI",
                                          "CNEDISHAPE"};
    for (const char *f : foreign) {
        if (CNTIP == QLatin1String(f))
            return {K::Refused, CNTIP};
    }
    // An empty or unknown keyword lands here. Unlike the table's cngaxSHAPE entry, this choice
    // carries sqlGax, so its SQL is translated when that flag is set.
    return {K::Shared, QStringLiteral("cngaxSHAPE"), &C::cnGaxShape, &C::sqlGax, true};
}

void ODPRI_SQL(EngineState &st, QString &SQL, QString &CNTIP, int i)
{
    if (i < 0 || i >= kRecordsetSlots)
        vb::raise(vb::err::SubscriptOutOfRange);
    auto &rs = st.recordsets[size_t(i)];
    if (!rs) {
        rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
    } else if (rs->State() == db::adStateOpen) {
        // Closed before the connection is chosen, so an error from here on leaves the slot holding
        // a closed recordset, not the old rows.
        rs->Close();
    }
    const ConnectionChoice choice = connectionForKeyword(CNTIP);
    std::shared_ptr<db::Connection> cn;
    switch (choice.kind) {
    case ConnectionChoice::Kind::OwnString:
        // Written back into the caller's string. The PROVIDER test came earlier, so a placeholder
        // cannot supply that word.
        PARAMETRIVSQL(CNTIP, false);
        cn = db::Connection::create();
        cn->Open(CNTIP);
        break;
    case ConnectionChoice::Kind::Refused:
        throw vb::Error(3709, QStringLiteral("ZEV"),
                        QStringLiteral("Povezava %1 v tem programu ni na voljo (RS%2).").arg(CNTIP).arg(i));
    case ConnectionChoice::Kind::Shared: {
        auto &c = core::connections();
        cn = c.*choice.connection;
        if (!cn || !cn->isOpen())
            throw vb::Error(3704, QStringLiteral("ZEV"),
                            QStringLiteral("Povezava %1 ni odprta (RS%2).").arg(choice.name).arg(i));
        // The flag pointer is null for entries such as CNZEV, whose SQL goes through unchanged;
        // translation rewrites the caller's string.
        if (choice.serverFlag && c.*choice.serverFlag)
            core::TranslateSqlForServer(SQL);
        // The recordsets here are always client-side and static; a server-side cursor on SQL
        // Server changes nothing a report reads.
        break;
    }
    }
    // A limited user's definition reads the tables of centres through the user's restriction,
    // whatever its SQL says; the static recordset is read whole while it holds.
    const db::SessionReadRestriction restricted(cn->sqliteHandle());
    rs->Open(SQL, cn, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
}

} // namespace report
