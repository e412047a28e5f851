#include "allocation/keytable.h"

#include <algorithm>

namespace allocation {

vb::Currency keyShare(std::optional<double> faktor, vb::Currency amount)
{
    if (!faktor)
        return vb::Currency{};
    return vb::Currency::fromDouble(*faktor * amount.toDouble());
}

KeyIndex::KeyIndex(std::vector<KeyRow> rows) : rows_(std::move(rows))
{
    std::stable_sort(rows_.begin(), rows_.end(), [](const KeyRow &a, const KeyRow &b) {
        return a.rstrm.compare(b.rstrm, Qt::CaseInsensitive) < 0;
    });
}

std::vector<KeyRow> KeyIndex::rowsOf(const QString &code) const
{
    std::vector<KeyRow> out;
    if (code.isEmpty())
        return out;
    for (const KeyRow &k : rows_)
        if (k.rstrm.compare(code, Qt::CaseInsensitive) == 0)
            out.push_back(k);
    return out;
}

QString generalKeyName(int n)
{
    return QStringLiteral("KLJUČ ") + QString::number(n);
}

std::vector<PlannedRow> planKeyTable(const KeyTableInput &in)
{
    std::vector<PlannedRow> out;
    std::array<vb::Currency, 3> key{};
    for (const CentreSums &s : in.sums) {
        const std::optional<CentreInfo> c = in.centre ? in.centre(s.strm) : std::nullopt;
        if (!c || !c->rezija || !(s.stroski > vb::Currency{}))
            continue;
        const QString code = s.strm.trimmed();
        vb::Currency amount = s.stroski - s.prihodki;
        out.push_back({PlannedRow::Revenue, code, amount, {}});
        if (in.xSum) {
            if (auto x = in.xSum(QStringLiteral("REŽIJA (") + code + QStringLiteral(")")))
                amount -= *x;
        }
        const std::vector<KeyRow> keys = in.keysOf ? in.keysOf(s.strm) : std::vector<KeyRow>{};
        if (keys.empty()) {
            key[0] += amount;
            continue;
        }
        for (const KeyRow &k : keys) {
            const QString p = k.pstrm.trimmed();
            if (p == QLatin1String("*1") || p == QLatin1String("*2") || p == QLatin1String("*3")) {
                key[p.at(1).digitValue() - 1] += keyShare(k.faktor, amount);
            } else if (!p.isEmpty()) {
                // A key row without a target centre names nobody to charge.
                out.push_back({PlannedRow::Cost, k.pstrm.trimmed(), keyShare(k.faktor, amount), k.rstrm});
            }
        }
    }
    if (!(key[0] + key[1] + key[2] > vb::Currency{}))
        return out;
    if (in.xSum) {
        for (int n = 0; n < 3; ++n) {
            if (auto x = in.xSum(QStringLiteral("REŽIJA (") + generalKeyName(n + 1) + QStringLiteral(")")))
                key[n] -= *x;
        }
    }
    for (const CentreInfo &c : in.nalogi) {
        if (c.rezija)
            continue;
        for (int n = 0; n < 3; ++n) {
            if (c.faktor[n] > 0 && key[n] > vb::Currency{})
                out.push_back({PlannedRow::Cost, c.nalog.trimmed(),
                               vb::Currency::fromDouble(c.faktor[n] * key[n].toDouble()), generalKeyName(n + 1)});
        }
    }
    return out;
}

} // namespace allocation
