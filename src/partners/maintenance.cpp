#include "partners/maintenance.h"

#include "core/tols.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace partners {

namespace {
void addColumn(db::Connection &cn, const QString &query, QSet<QString> &codes)
{
    auto r = std::make_shared<db::Recordset>();
    r->setCursorLocation(db::adUseClient);
    r->Open(query, cn.shared_from_this(), db::adOpenForwardOnly, db::adLockReadOnly, db::adCmdText);
    while (!r->EOF()) {
        const vb::Variant v = r->Fields(0).Value();
        if (!v.isNull())
            codes.insert(codeKey(v.toString()));
        r->MoveNext();
    }
    r->Close();
}
} // namespace

QString codeKey(const QString &code)
{
    QString k = code;
    for (QChar &c : k)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return k;
}

void addLedgerCodes(db::Connection &gk, QSet<QString> &codes)
{
    addColumn(gk, QStringLiteral("SELECT DISTINCT idepa FROM promet"), codes);
}

void addSalesCodes(db::Connection &gax, QSet<QString> &codes)
{
    addColumn(gax, QStringLiteral("SELECT DISTINCT idepa FROM gladok"), codes);
    addColumn(gax, QStringLiteral("SELECT DISTINCT prevoznik FROM gladok"), codes);
    addColumn(gax, QStringLiteral("SELECT DISTINCT kupec FROM racuni"), codes);
    addColumn(gax, QStringLiteral("SELECT DISTINCT referent FROM racuni"), codes);
}

int deleteInactive(db::Recordset &rs, const QSet<QString> &active)
{
    int deleted = 0;
    if (rs.EOF() && rs.BOF())
        return 0;
    rs.MoveFirst();
    while (!rs.EOF()) {
        const vb::Variant v = rs.Fields(QStringLiteral("Idepa")).Value();
        const QString code = core::NzString(v);
        if (!code.isEmpty() && !active.contains(codeKey(code))) {
            rs.Delete();
            ++deleted;
        }
        rs.MoveNext();
    }
    return deleted;
}

QString taxConversionStatement(bool sqlServer)
{
    if (sqlServer)
        return QStringLiteral("update partner set davst= 'SI' + davst where len(davst + '.')=9 ");
    return QStringLiteral("update partner set davst= 'SI' & davst where len(davst)=8 ");
}

} // namespace partners
