#include "allocation/utilitysupport.h"

#include "core/globals.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QCoreApplication>

namespace allocation {

namespace {
QString forServer(QString sql)
{
    if (core::connections().sqlZev)
        core::TranslateSqlForServer(sql);
    return sql;
}
} // namespace

namespace {
void dropIfThere(const QString &table)
{
    try {
        db::Catalog cat(core::connections().cnZev);
        if (cat.hasTable(table))
            cat.Delete(table);
    } catch (const vb::Error &) {
    }
}
} // namespace

RunBackup::RunBackup(QString obolWhere, QString kumWhere)
    : obolWhere_(std::move(obolWhere)), kumWhere_(std::move(kumWhere)),
      obolCopy_(QStringLiteral("DelitevKopijaObol%1").arg(QCoreApplication::applicationPid())),
      kumCopy_(QStringLiteral("DelitevKopijaKum%1").arg(QCoreApplication::applicationPid()))
{
    dropIfThere(obolCopy_);
    dropIfThere(kumCopy_);
    zevExecute(QStringLiteral("SELECT * INTO ") + obolCopy_ + QStringLiteral(" FROM obol WHERE ") + obolWhere_);
    zevExecute(QStringLiteral("SELECT * INTO ") + kumCopy_ + QStringLiteral(" FROM OBOL_KUMULATIVNI WHERE ") + kumWhere_);
}

RunBackup::~RunBackup()
{
    dropIfThere(obolCopy_);
    dropIfThere(kumCopy_);
}

void RunBackup::restore()
{
    auto cn = core::connections().cnZev;
    cn->BeginTrans();
    try {
        zevExecute(QStringLiteral("DELETE * FROM obol WHERE ") + obolWhere_);
        zevExecute(QStringLiteral("INSERT INTO obol SELECT * FROM ") + obolCopy_);
        zevExecute(QStringLiteral("DELETE * FROM OBOL_KUMULATIVNI WHERE ") + kumWhere_);
        zevExecute(QStringLiteral("INSERT INTO OBOL_KUMULATIVNI SELECT * FROM ") + kumCopy_);
        cn->CommitTrans();
    } catch (...) {
        try {
            cn->RollbackTrans();
        } catch (...) {
        }
        throw;
    }
}

void zevExecute(QString sql)
{
    core::connections().cnZev->Execute(forServer(std::move(sql)));
}

std::shared_ptr<db::Recordset> zevQuery(QString sql)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(forServer(std::move(sql)), core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly,
             db::adCmdText);
    return rs;
}

std::vector<CentreNet> centreSums(const QString &sql, const QString &codeField)
{
    std::vector<CentreNet> out;
    for (auto rs = zevQuery(sql); !rs->EOF(); rs->MoveNext())
        out.push_back({core::NzString(rs->Fields(codeField).Value()),
                       core::NzCurrency(rs->Fields(QStringLiteral("prihodki")).Value()),
                       core::NzCurrency(rs->Fields(QStringLiteral("stroski")).Value())});
    return out;
}

std::optional<vb::Currency> zevSum(const QString &sql, const QString &field)
{
    auto rs = zevQuery(sql);
    if (rs->EOF())
        return std::nullopt;
    const vb::Variant v = rs->Fields(field).Value();
    if (v.isNull() || v.isEmpty())
        return std::nullopt;
    return core::NzCurrency(v);
}

vb::Currency zevSumOr0(const QString &sql, const QString &field)
{
    return zevSum(sql, field).value_or(vb::Currency{});
}

std::vector<Basis> zevBases(const QString &sql, const QString &codeField, const QString &amountField)
{
    std::vector<Basis> out;
    for (auto rs = zevQuery(sql); !rs->EOF(); rs->MoveNext())
        out.push_back({core::NzString(rs->Fields(codeField).Value()), core::NzCurrency(rs->Fields(amountField).Value())});
    return out;
}

KeyIndex readKeyTable()
{
    const auto &c = core::connections();
    auto rs = std::make_shared<db::Recordset>();
    if (c.sqlTol || core::settings().mdbIndex) {
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("SELECT * FROM Delitev ORDER BY RSTRM,PSTRM"), c.cnTol, db::adOpenStatic,
                 db::adLockReadOnly, db::adCmdText);
    } else {
        rs->Open(QStringLiteral("Delitev"), c.cnTol, db::adOpenKeyset, db::adLockReadOnly, db::adCmdTableDirect);
        rs->setIndex(QStringLiteral("Rstrm"));
    }
    std::vector<KeyRow> rows;
    if (!rs->EOF() || !rs->BOF()) {
        for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
            KeyRow k;
            k.rstrm = core::NzString(rs->Fields(QStringLiteral("rstrm")).Value());
            k.pstrm = core::NzString(rs->Fields(QStringLiteral("Pstrm")).Value());
            const vb::Variant f = rs->Fields(QStringLiteral("faktor")).Value();
            if (!f.isNull() && !f.isEmpty())
                k.faktor = f.toDouble();
            rows.push_back(k);
        }
    }
    return KeyIndex(std::move(rows));
}

} // namespace allocation
