#pragma once
// The demo firm for the analytic plan tests: the planning demo firm with the partner database
// on cnPart, the stock database's connection text in gaxConnStr (or blank), and the program's
// regional settings and clock fixed.
#include "core/globals.h"
#include "demofirm.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"

#include <QDateTime>

namespace plantest {

inline QString jetConnStr(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
}

class AnalyticFirm : public DemoFirm {
public:
    explicit AnalyticFirm(bool withStock = true)
    {
        auto part = db::Connection::create();
        part->Open(jetConnStr(file(QStringLiteral("PARTNER.MDB"))));
        core::connections().cnPart = part;
        core::settings().gaxConnStr = withStock ? jetConnStr(file(QStringLiteral("GAX.MDB"))) : QString();
        vb::setClockForTesting(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }
    ~AnalyticFirm() { vb::setClockForTesting(QDateTime()); }

    // One value of a plain query on the own database.
    vb::Variant scalar(const QString &sql)
    {
        auto rs = std::make_shared<db::Recordset>();
        rs->Open(sql, core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        return rs->EOF() ? vb::Variant::null() : rs->Fields(0).Value();
    }
    void execute(const QString &sql) { core::connections().cnZev->Execute(sql); }
};

} // namespace plantest
