#include "core/lookups.h"

#include "core/globals.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

#include <QHash>

#include <optional>

namespace core {

namespace {

constexpr int kMaxKeyParts = 11;

QString quoted(const QString &s)
{
    QString d = s;
    d.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + d + QLatin1Char('\'');
}

void checkParts(const SeekKey &key)
{
    if (key.isArray() && key.upperBound() + 1 > kMaxKeyParts)
        vb::raise(vb::err::SubscriptOutOfRange, QStringLiteral("Ključ ima več kot %1 delov.").arg(kMaxKeyParts));
}

// The steps before every search: at most 11 key parts; no key at all is found at once (true);
// an empty recordset finds nothing (false), read again once first when `requery`. Otherwise
// the recordset stands on its first record and the answer is left to the search (nullopt).
std::optional<bool> beforeSearch(db::Recordset &rs, const SeekKey &key, bool requery)
{
    checkParts(key);
    if (key.isNoKey())
        return true;
    if (rs.BOF() && rs.EOF()) {
        if (!requery)
            return false;
        rs.Requery();
        if (rs.BOF() && rs.EOF())
            return false;
    }
    rs.MoveFirst();
    return std::nullopt;
}

// The columns after "ORDER BY" (upper case only) in the recordset's source.
QString orderByColumns(const db::Recordset &rs, bool keepQuotesAndParens)
{
    const QString src = rs.Source();
    const int p = src.indexOf(QLatin1String("ORDER BY"));
    if (p < 0)
        return {};
    QString list = src.mid(p + 9);
    if (!keepQuotesAndParens) {
        list.remove(QLatin1Char(')'));
        list.remove(QLatin1Char('\''));
    }
    return list;
}

// Steps shared by the emulations: search each key part forward from where the part before
// left the recordset. `op` is " = " or " >= "; `columnOnlyForFilledParts` takes the next column
// only for a part whose literal is not blank.
void searchParts(db::Recordset &rs, const SeekKey &key, QString columns, const QString &op, bool columnOnlyForFilledParts)
{
    if (!key.isArray()) {
        const QString criterion = NextToken(columns) + op + SqlLiteral(key, 0);
        if (!isBlank(criterion))
            rs.Find(criterion, 0, db::adSearchForward);
        return;
    }
    for (int i = 0; i <= key.upperBound(); ++i) {
        const QString literal = SqlLiteral(key, i);
        if (columnOnlyForFilledParts && isBlank(literal))
            continue;
        const QString column = NextToken(columns);
        if (!isBlank(literal)) {
            const QString criterion = column + op + literal;
            if (!isBlank(column) && !isBlank(criterion))
                rs.Find(criterion, 0, db::adSearchForward);
        }
        if (rs.EOF())
            break;
    }
}

// After an equal search: the fields of every key part compared with the part.
bool partsMatch(db::Recordset &rs, const SeekKey &key, QString columns, bool forgiveCase)
{
    if (!key.isArray() || key.upperBound() < 1)
        return true;
    for (int i = 0; i <= key.upperBound(); ++i) {
        const QString column = NextToken(columns).trimmed();
        const vb::Variant field = rs.Fields(column).Value();
        const vb::Variant &part = key.part(i);
        const auto c = vb::compare(field, part, vb::CompareMode::Binary);
        if (!c || *c == 0)
            continue; // a comparison with Null is not a difference
        if (!forgiveCase || !part.isString())
            return false;
        if (field.isNull() || vb::CStr(field).toUpper() != part.stringValue().toUpper())
            return false;
    }
    return true;
}

bool findEqual(db::Recordset &rs, const SeekKey &key, const QString &columns, bool forgiveCase)
{
    if (const auto answer = beforeSearch(rs, key, true))
        return *answer;
    searchParts(rs, key, columns, QStringLiteral(" = "), false);
    if (rs.EOF())
        return false;
    return partsMatch(rs, key, columns, forgiveCase);
}

bool findAtLeast(db::Recordset &rs, const SeekKey &key, const QString &columns, bool columnOnlyForFilledParts)
{
    if (const auto answer = beforeSearch(rs, key, true))
        return *answer;
    searchParts(rs, key, columns, QStringLiteral(" >= "), columnOnlyForFilledParts);
    return !rs.EOF();
}

// The index's columns: from the cache, or read once through the catalogue.
QString indexColumns(db::Recordset &rs)
{
    Settings &s = settings();
    if (!s.indexColumnCache)
        s.indexColumnCache = std::make_shared<QHash<QString, QStringList>>();
    const auto cn = rs.ActiveConnection();
    const QString cacheKey = (cn ? cn->DataSourceName() : QString()) + rs.Source() + rs.Index();
    const auto hit = s.indexColumnCache->constFind(cacheKey);
    if (hit != s.indexColumnCache->constEnd())
        return hit->join(QLatin1Char(','));
    db::Catalog catalog(cn);
    const QStringList columns = catalog.Index(rs.Source(), rs.Index()).Columns;
    s.indexColumnCache->insert(cacheKey, columns);
    return columns.join(QLatin1Char(','));
}

bool indexSeek(db::Recordset &rs, const SeekKey &key, int option, bool requery)
{
    if (const auto answer = beforeSearch(rs, key, requery))
        return *answer;
    if (key.isArray())
        rs.Seek(key.parts(), option);
    else
        rs.Seek(key.part(0), option);
    return !rs.EOF();
}

// The text of key part i for a table lookup's query.
QString keyText(const SeekKey &key, int i)
{
    return quoted(vb::CStr(key.part(i)));
}

bool hasSecondPart(const SeekKey &key)
{
    return key.isArray() && key.upperBound() > 0;
}

// Reopens the caller's recordset on the lookup's query; true when it has a row.
bool reopen(db::Recordset &rs, const QString &query, const std::shared_ptr<db::Connection> &cn)
{
    if (rs.State() == db::adStateOpen)
        rs.Close();
    rs.Open(query, cn, db::adOpenDynamic, db::adLockOptimistic, db::adCmdText);
    return !(rs.BOF() && rs.EOF());
}

bool byQuery(bool sqlServer)
{
    return settings().mdbIndex || sqlServer;
}

// A table lookup: the seek on the caller's recordset, or (by query) the recordset reopened on
// `select` followed by the key's first part, and by `secondColumn` = the second part when the
// key has one and the table a second key column.
bool lookUp(db::Recordset &rs, const SeekKey &key, bool sqlServer, const std::shared_ptr<db::Connection> &cn,
            const QString &select, const QString &secondColumn = {})
{
    if (!byQuery(sqlServer))
        return SeekEqual(rs, key);
    QString q = select + keyText(key, 0);
    if (!secondColumn.isEmpty() && hasSecondPart(key))
        q += QStringLiteral(" and ") + secondColumn + QLatin1Char('=') + keyText(key, 1);
    return reopen(rs, q, cn);
}

} // namespace

bool SeekKey::isNoKey() const
{
    if (array_ || parts_.empty())
        return false;
    const vb::Variant &v = parts_[0];
    return v.isEmpty() || (v.isString() && v.stringValue().isEmpty());
}

QString SqlLiteral(const SeekKey &key, int index)
{
    if (key.isArray() && index > key.upperBound())
        return {};
    const vb::Variant &v = key.isArray() ? key.part(index) : key.part(0);
    if (v.isString())
        return quoted(v.stringValue());
    if (v.type() == vb::VarType::Date)
        return QLatin1Char('#') + vb::Format(v, QStringLiteral("Short Date")) + QLatin1Char('#');
    return vb::CStr(v);
}

bool FindByOrderKey(db::Recordset &rs, const SeekKey &key)
{
    try {
        return findEqual(rs, key, orderByColumns(rs, false), false);
    } catch (const vb::Error &) {
        return false;
    }
}

bool FindByOrderKeyAtLeast(db::Recordset &rs, const SeekKey &key)
{
    return findAtLeast(rs, key, orderByColumns(rs, true), false);
}

bool FindByColumns(db::Recordset &rs, const SeekKey &key, const QString &columns)
{
    return findEqual(rs, key, columns, true);
}

bool FindByColumnsAtLeast(db::Recordset &rs, const SeekKey &key, const QString &columns)
{
    return findAtLeast(rs, key, columns, true);
}

bool SeekEqual(db::Recordset &rs, const SeekKey &key)
{
    if (!rs.Supports(db::adSeek) || settings().mdbIndex)
        return FindByOrderKey(rs, key);
    if (settings().osXpsp2)
        return FindByColumns(rs, key, indexColumns(rs));
    return indexSeek(rs, key, db::adSeekFirstEQ, true);
}

bool SeekAtLeast(db::Recordset &rs, const SeekKey &key)
{
    if (!rs.Supports(db::adSeek) || settings().mdbIndex)
        return FindByOrderKeyAtLeast(rs, key);
    if (settings().osXpsp2)
        return FindByColumnsAtLeast(rs, key, indexColumns(rs));
    return indexSeek(rs, key, db::adSeekAfterEQ, false);
}

bool FindVsp(db::Recordset &rs, const SeekKey &key)
{
    const Connections &c = connections();
    return lookUp(rs, key, c.sqlGK, c.cnGK, QStringLiteral("SELECT * FROM ") + settings().obolVspTable + QStringLiteral(" where VSP="));
}

bool FindPlan(db::Recordset &rs, const SeekKey &key)
{
    const Connections &c = connections();
    return lookUp(rs, key, c.sqlZev, c.cnZev, QStringLiteral("SELECT * FROM [PLAN] where VSP="), QStringLiteral("STRM"));
}

bool FindBySkonto(db::Recordset &rs, const SeekKey &key, const QString &table)
{
    const Connections &c = connections();
    return lookUp(rs, key, c.sqlZev, c.cnZev, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" where skonto="),
                  QStringLiteral("STRM"));
}

bool FindNalog(db::Recordset &rs, const SeekKey &key)
{
    const Connections &c = connections();
    return lookUp(rs, key, c.sqlTol, c.cnTol, QStringLiteral("SELECT * FROM nalogi where nalog="));
}

bool FindUser(db::Recordset &rs, const SeekKey &key)
{
    const Connections &c = connections();
    return lookUp(rs, key, c.sqlTol, c.cnTol, QStringLiteral("SELECT * FROM UPORABNIKI where UPORABNIK="), QStringLiteral("TIP"));
}

bool FindPostCode(db::Recordset &rs, const QString &postCode)
{
    const Connections &c = connections();
    if (!byQuery(c.sqlPart))
        return SeekEqual(rs, SeekKey(postCode));
    return reopen(rs, QStringLiteral("SELECT * FROM KRAJI where POSTA=") + quoted(postCode) + QStringLiteral(" "), c.cnPart);
}

bool FindAccount(db::Recordset &rs, const SeekKey &key)
{
    const Connections &c = connections();
    return lookUp(rs, key, c.sqlTol, c.cnTol, QStringLiteral("SELECT konti.* FROM konti where konto="));
}

bool TableExists(const std::shared_ptr<db::Connection> &connection, const QString &table)
{
    db::Catalog catalog(connection);
    for (const db::CatalogTable &t : catalog.Tables())
        if (t.Name.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace core
