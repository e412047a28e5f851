#include "report/sqlsource.h"

#include "report/expression.h"
#include "core/sqlserver.h"
#include "platform/db/ado.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

namespace report {

void PARAMETRIVSQL(QString &sql)
{
    if (!sql.contains(QLatin1String("#P")))
        return;
    const std::vector<vb::Variant> &params = handover().reportParams;
    for (size_t i = 1; i < params.size(); ++i) {
        const QString ph = QStringLiteral("#P%1#").arg(i);
        if (!sql.contains(ph))
            continue;
        const vb::Variant &v = params[i];
        QString with;
        switch (v.type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null:
            continue;
        case vb::VarType::Integer:
        case vb::VarType::Long:
        case vb::VarType::Double:
        case vb::VarType::Currency:
            with = sqlValueText(v);
            break;
        case vb::VarType::Date:
            with = QStringLiteral("DATEVALUE('%1') ").arg(vb::CStr(v));
            break;
        default: {
            const QString text = vb::CStr(v);
            if (text.startsWith(QLatin1Char('&')))
                with = text.mid(1);
            else if (sql.startsWith(QLatin1Char('#')))
                with = text;
            else
                with = QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''"))
                       + QLatin1String("' ");
            break;
        }
        }
        sql.replace(ph, with);
    }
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
        if (CNTIP == QLatin1String(e.keyword))
            return {K::Shared, CNTIP, e.connection, e.flag, e.serverCursor};
    }
    static const char *const foreign[] = {"CNBL",  "CNBLSHAPE",  "CNOS",     "CNOSSHAPE",     "CNOD",
                                          "CNODSHAPE", "CNKE",   "CNKES",    "CNJR",          "CNJRSHAPE",
                                          "CNNAR", "CNNARSHAPE", "CNSTROJI", "CNSTROJISHAPE", "CNEDI",
                                          "CNEDISHAPE"};
    for (const char *f : foreign) {
        if (CNTIP == QLatin1String(f))
            return {K::Refused, CNTIP};
    }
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
        rs->Close();
    }
    const ConnectionChoice choice = connectionForKeyword(CNTIP);
    std::shared_ptr<db::Connection> cn;
    switch (choice.kind) {
    case ConnectionChoice::Kind::OwnString:
        PARAMETRIVSQL(CNTIP);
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
        if (choice.serverFlag && c.*choice.serverFlag)
            core::TranslateSqlForServer(SQL);
        // The recordsets here are always client-side and static; a server-side cursor on SQL
        // Server changes nothing a report reads.
        break;
    }
    }
    rs->Open(SQL, cn, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
}

} // namespace report
