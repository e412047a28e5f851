// The lookup of the OBOL kinds and the list of cost centres the statement-grid benchmarks fill
// their grids from.
#pragma once

#include "connstrings.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>

namespace benchsupport {

// OBOLVSP of `kinds` kinds in a temporary database, the first `revenueKinds` of them revenues,
// opened as the statement window opens it.
struct KindsLookup {
    QTemporaryDir dir;
    std::shared_ptr<db::Connection> cn;
    std::shared_ptr<db::Recordset> rsVsp;

    KindsLookup(int kinds, int revenueKinds, const std::function<QString(int)> &kindCode)
    {
        const QString file = dir.filePath(QStringLiteral("GK.MDB"));
        sqlite3 *h = nullptr;
        sqlite3_open(file.toUtf8().constData(), &h);
        QString sql = QStringLiteral("CREATE TABLE OBOLVSP (vsp TEXT PRIMARY KEY, Opis TEXT, PO TEXT, TIP TEXT, izbran TEXT);");
        for (int k = 0; k < kinds; ++k)
            sql += QStringLiteral("INSERT INTO OBOLVSP VALUES ('%1','Vrsta %1','%2','1','+');")
                       .arg(kindCode(k), k < revenueKinds ? QStringLiteral("P") : QStringLiteral("O"));
        sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_close(h);
        cn = db::Connection::create();
        cn->Open(jet(file));
        rsVsp = std::make_shared<db::Recordset>();
        rsVsp->Open(QStringLiteral("SELECT * FROM OBOLVSP ORDER BY VSP"), cn, db::adOpenKeyset, db::adLockReadOnly);
    }
};

// The cost centres' list (nalog, Opis) of `centres` centres.
inline std::shared_ptr<db::Recordset> centreList(int centres, const std::function<QString(int)> &centreCode)
{
    std::vector<db::ColumnDef> lc(2);
    lc[0].name = "nalog";
    lc[1].name = "Opis";
    std::vector<std::vector<vb::Variant>> lr;
    for (int c = 0; c < centres; ++c)
        lr.push_back({vb::Variant(centreCode(c)), vb::Variant(QStringLiteral("Mesto"))});
    return db::Recordset::fromRows(lc, lr);
}

} // namespace benchsupport
