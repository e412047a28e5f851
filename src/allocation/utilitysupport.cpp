/*
 * Fetches the sums, centres and distribution keys that the utility runs reckon with, and books the
 * internal-overhead and key-table spreads from them. Statements on the cnZev connection pass
 * through one translation step, and their rows come back as plain structs in the order read. The
 * spreading functions take those structs and append to a recordset the caller has opened; closing
 * it and committing stay with the caller. Both spreads look at their whole input before the first
 * row: one refuses when there is no basis, the other asks about the keys.
 */
#include "allocation/utilitysupport.h"

#include "allocation/runsupport.h"
#include "core/globals.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "platform/vb/format.h"

#include <QHash>

namespace allocation {

namespace {
// Takes its own copy because the translation changes the text in place; without sqlZev the
// statement goes out as written.
QString forServer(QString sql)
{
    if (core::connections().sqlZev)
        core::TranslateSqlForServer(sql);
    return sql;
}
} // namespace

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

// The statement must name its sums prihodki and stroski; only the code column varies. Codes are
// kept untrimmed, so callers trim where they need to.
std::vector<CentreNet> centreSums(const QString &sql, const QString &codeField)
{
    std::vector<CentreNet> out;
    for (auto rs = zevQuery(sql); !rs->EOF(); rs->MoveNext())
        out.push_back({core::NzString(rs->Fields(codeField).Value()),
                       core::NzCurrency(rs->Fields(QStringLiteral("prihodki")).Value()),
                       core::NzCurrency(rs->Fields(QStringLiteral("stroski")).Value())});
    return out;
}

// A SUM over no rows still returns one row holding Null, so both an empty result and a Null or
// Empty value count as no sum. Only the first row is read.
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

// Callers test the result against 0 to detect a missing basis, so no rows and amounts that cancel
// out look the same to them.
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

std::vector<CentreInfo> readCentres()
{
    std::vector<CentreInfo> out;
    auto rs = openNalogi();
    // EOF and BOF hold together only for an empty recordset, on which MoveFirst would fail.
    if (rs->EOF() && rs->BOF())
        return out;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
        CentreInfo c;
        c.nalog = core::NzString(rs->Fields(QStringLiteral("nalog")).Value());
        c.rezija = core::NzBoolean(rs->Fields(QStringLiteral("rezija")).Value());
        const char *names[] = {"faktor", "faktor2", "faktor3"};
        for (int i = 0; i < 3; ++i) {
            const vb::Variant f = rs->Fields(QString::fromLatin1(names[i])).Value();
            c.faktor[static_cast<size_t>(i)] = f.isNull() || f.isEmpty() ? 0.0 : f.toDouble();
        }
        out.push_back(c);
    }
    return out;
}

// Codes match regardless of case, and the first row wins when a code occurs twice. Nothing is
// trimmed here, so the caller passes a trimmed code. The returned function shares ownership of the
// hash and may outlive the vector it was built from.
std::function<std::optional<CentreInfo>(const QString &)> centreLookup(const std::vector<CentreInfo> &centres)
{
    auto byCode = std::make_shared<QHash<QString, CentreInfo>>();
    for (const CentreInfo &c : centres)
        if (!byCode->contains(c.nalog.toUpper()))
            byCode->insert(c.nalog.toUpper(), c);
    return [byCode](const QString &code) -> std::optional<CentreInfo> {
        const auto it = byCode->constFind(code.toUpper());
        if (it == byCode->constEnd())
            return std::nullopt;
        return *it;
    };
}

KeyIndex readKeyTable()
{
    const auto &c = core::connections();
    auto rs = std::make_shared<db::Recordset>();
    // An index can be set only on a table opened directly; in the other case the statement does
    // the sorting.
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
            // A missing factor leaves the value KeyRow starts with.
            if (!f.isNull() && !f.isEmpty())
                k.faktor = f.toDouble();
            rows.push_back(k);
        }
    }
    return KeyIndex(std::move(rows));
}

// Only reports. The text tells the user that nothing was changed, so the caller must then leave
// the run without committing.
void refuseUnshared(UtilityBasis basis, const std::vector<Unshared> &amounts)
{
    QString text = QStringLiteral("Delitev ni izvedena: osnova za delitev (") +
                   (basis == UtilityBasis::Revenue ? QStringLiteral("prihodki") : QStringLiteral("stroški")) +
                   QStringLiteral(" stroškovnih mest) je 0, zato ne bi bilo mogoče razdeliti:\r\n");
    for (const Unshared &u : amounts)
        text += u.label + QStringLiteral(": ") + vb::Format(vb::Variant(u.amount), QStringLiteral("###,###,##0.00")) +
                QStringLiteral("\r\n");
    runNotice(text + QStringLiteral("Nič ni bilo spremenjeno."), ui::vbExclamation, QStringLiteral("Delitev"));
}

// Costs of 100.00 and revenues of 30.00 give a net of 70.00: one closing row of 70.00 on the
// centre, and over bases of 200 and 100 shares of 46.67 and 23.33. A negative net is spread the
// same way.
bool closeInternalCentres(db::Recordset &out, vb::Date datum, const std::vector<CentreNet> &centres,
                          vb::Currency total, const std::vector<Basis> &bases, const Kinds &kinds, UtilityBasis basis)
{
    // A centre whose net is 0 gets neither a closing row nor shares.
    std::vector<Unshared> unshared;
    for (const CentreNet &c : centres)
        if (c.stroski - c.prihodki != vb::Currency{})
            unshared.push_back({QStringLiteral("interna režija ") + c.strm.trimmed(), c.stroski - c.prihodki});
    // Tested before any row is written, so a refusal names every affected centre at once. With all
    // nets 0 a zero total does no harm, as the loop below writes nothing.
    if (total == vb::Currency{} && !unshared.empty()) {
        refuseUnshared(basis, unshared);
        return false;
    }
    for (const CentreNet &c : centres) {
        const vb::Currency net = c.stroski - c.prihodki;
        if (net == vb::Currency{})
            continue;
        writeRow(out, datum,
                 {c.strm, kinds.prihodek, net, kKomunalaInternalClosingOpis, QStringLiteral("S"),
                  QStringLiteral("P"), {}});
        for (const Share &s : proRataShares(net, bases, total))
            writeRow(out, datum,
                     {s.strm, kinds.odhodek, s.znesek, kKomunalaInternalShareOpis, QStringLiteral("S"),
                      QStringLiteral("O"), kontoOf(c.strm)});
    }
    return true;
}

void spreadGroupsByKeys(db::Recordset &out, const Host &host, vb::Date datum, const std::vector<CentreNet> &groups,
                        const KeyIndex &keys, const Kinds &kinds)
{
    askAboutGroupKeys(groups, keys);
    const auto centre = centreLookup(readCentres());
    for (const CentreNet &g : groups) {
        const std::vector<KeyRow> rows = keys.rowsOf(g.strm);
        // The test is on costs, not on the net: costs of 100.00 against revenues of 120.00 still
        // spread -20.00. askAboutGroupKeys uses the same cost test, so change both together.
        if (rows.empty() || !(g.stroski > vb::Currency{}))
            continue;
        // Reckoned over all the key rows, including those skipped below, so that shares[i] belongs
        // to rows[i].
        const std::vector<vb::Currency> shares = keyShares(rows, g.stroski - g.prihodki);
        // Only rows whose receiving centre exists are booked, and closed adds up just those. With
        // shares of 60.00 and 40.00 and the second centre unknown, the group is closed by 60.00
        // and keeps the other 40.00.
        std::vector<size_t> booked;
        vb::Currency closed;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].pstrm.trimmed().isEmpty() || !centre(rows[i].pstrm.trimmed()))
                continue;
            booked.push_back(i);
            // Shares of opposite signs that money cannot add up name the row that passes the range.
            reckonShare(keyRowSource(rows[i]), [&] { closed += shares[i]; });
        }
        if (booked.empty())
            continue;
        writeRow(out, datum,
                 {g.strm.trimmed(), kinds.prihodek, closed, kKomunalaKeyClosingOpis, QStringLiteral("S"),
                  QStringLiteral("P"), {}});
        for (size_t i : booked)
            pisiKstrosek(out, host, rows[i].pstrm, kinds.odhodek, shares[i], rows[i].rstrm);
    }
}

// Passes on the net of each group with costs, the same amount that is spread afterwards, so the
// check sees the figures that will be booked.
void askAboutGroupKeys(const std::vector<CentreNet> &groups, const KeyIndex &keys)
{
    std::vector<std::pair<QString, vb::Currency>> closed;
    for (const CentreNet &g : groups)
        if (g.stroski > vb::Currency{})
            closed.emplace_back(g.strm, g.stroski - g.prihodki);
    askAboutKeys(checkGroupKeys(closed, keys, centreLookup(readCentres())));
}

} // namespace allocation
