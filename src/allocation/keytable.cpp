#include "allocation/keytable.h"

#include "allocation/runsupport.h"
#include "platform/vb/format.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace allocation {

vb::Currency keyShare(std::optional<double> faktor, vb::Currency amount)
{
    if (!faktor)
        return vb::Currency{};
    return vb::Currency::fromDouble(*faktor * amount.toDouble());
}

namespace {

bool generalKey(const QString &pstrm)
{
    const QString p = pstrm.trimmed();
    return p == QLatin1String("*1") || p == QLatin1String("*2") || p == QLatin1String("*3");
}

// The captions of NALOGI's factors of the general keys.
const char *const kCentreFactorCaptions[] = {"Faktor", "Faktor 2", "Faktor 3"};

} // namespace

ShareSource keyRowSource(const KeyRow &k)
{
    ShareSource s{k.pstrm.trimmed(),
                  factorCause(k.faktor.value_or(0), QStringLiteral("Faktor pokrivanja")) +
                      QStringLiteral(" ključa stroškovnega mesta ") + k.rstrm.trimmed(),
                  {}};
    if (generalKey(k.pstrm))
        s.whose = QStringLiteral("za ") + generalKeyName(k.pstrm.trimmed().at(1).digitValue());
    return s;
}

namespace {

// keyShare of a key row; a share money cannot hold names the row.
vb::Currency rowShare(const KeyRow &k, vb::Currency amount)
{
    return reckonShare(keyRowSource(k), [&] { return keyShare(k.faktor, amount); });
}

// The source of the row with the largest factor: what names a sum of a key's shares that money
// cannot hold.
ShareSource largestRow(const std::vector<KeyRow> &rows)
{
    const KeyRow *largest = nullptr;
    for (const KeyRow &k : rows)
        if (!largest || !(std::abs(k.faktor.value_or(0)) <= std::abs(largest->faktor.value_or(0))))
            largest = &k;
    return largest ? keyRowSource(*largest) : ShareSource{};
}

// What the parts of a key must add up to: the whole amount when the factors add up to 1 (within
// the tolerance), else the factors' share of it.
vb::Currency keyTarget(double factors, vb::Currency amount, double unrounded)
{
    if (factorsMakeOne(factors))
        return amount;
    return vb::Currency::fromDouble(unrounded);
}

// keyTarget and the settling of the parts to it; parts that money cannot add up are named by
// `source`.
void settleKey(const std::vector<vb::Currency *> &parts, double factors, vb::Currency amount, double unrounded,
               const ShareSource &source)
{
    reckonShare(source, [&] { settleRounding(parts, keyTarget(factors, amount, unrounded)); });
}

} // namespace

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

std::vector<vb::Currency> keyShares(const std::vector<KeyRow> &rows, vb::Currency amount)
{
    std::vector<vb::Currency> out;
    double unrounded = 0, factors = 0;
    for (const KeyRow &k : rows) {
        out.push_back(rowShare(k, amount));
        unrounded += k.faktor.value_or(0) * amount.toDouble();
        factors += k.faktor.value_or(0);
    }
    std::vector<vb::Currency *> parts;
    for (vb::Currency &c : out)
        parts.push_back(&c);
    settleKey(parts, factors, amount, unrounded, largestRow(rows));
    return out;
}

QString generalKeyName(int n)
{
    return QStringLiteral("KLJUČ ") + QString::number(n);
}

namespace {

// What an overhead centre's key hands on, before the general keys: its amount less the "X"
// rows of the period window.
vb::Currency spreadAmount(const KeyTableInput &in, const QString &code, vb::Currency amount)
{
    if (in.xSum) {
        if (auto x = in.xSum(QStringLiteral("REŽIJA (") + code + QStringLiteral(")")))
            amount -= *x;
    }
    return amount;
}

// An overhead centre with costs to hand on: its code, its costs less revenue, what its key
// spreads and the rows of its key.
struct OverheadCentre {
    QString code;
    vb::Currency net, amount;
    std::vector<KeyRow> keys;
};

std::vector<OverheadCentre> overheadCentres(const KeyTableInput &in)
{
    std::vector<OverheadCentre> out;
    for (const CentreSums &s : in.sums) {
        const std::optional<CentreInfo> c = in.centre ? in.centre(s.strm) : std::nullopt;
        if (!c || !c->rezija || !(s.stroski > vb::Currency{}))
            continue;
        OverheadCentre o;
        o.code = s.strm.trimmed();
        o.net = s.stroski - s.prihodki;
        o.amount = spreadAmount(in, o.code, o.net);
        o.keys = in.keysOf ? in.keysOf(s.strm) : std::vector<KeyRow>{};
        out.push_back(std::move(o));
    }
    return out;
}

QString amountText(vb::Currency c) { return vb::Format(vb::Variant(c), QStringLiteral("###,###,##0.00")); }

// What the general keys hand on: nothing unless the three together are above 0 (judged before
// the period window's "X" rows are taken off); then each key less its "X" rows. A key that is
// then not above 0 is not spread. Keys that money cannot add up together are named by the
// largest one's last key row (`sources`).
std::optional<std::array<vb::Currency, 3>> keysToSpread(const KeyTableInput &in, std::array<vb::Currency, 3> key,
                                                        const std::array<ShareSource, 3> &sources)
{
    size_t largest = 0;
    for (size_t n = 1; n < 3; ++n)
        if (std::abs(key[n].raw) > std::abs(key[largest].raw))
            largest = n;
    if (!reckonShare(sources[largest], [&] { return key[0] + key[1] + key[2] > vb::Currency{}; }))
        return std::nullopt;
    if (in.xSum) {
        for (int n = 0; n < 3; ++n) {
            if (auto x = in.xSum(QStringLiteral("REŽIJA (") + generalKeyName(n + 1) + QStringLiteral(")")))
                key[n] -= *x;
        }
    }
    return key;
}

QString factorText(double f) { return vb::Format(vb::Variant(f), QStringLiteral("0.0000")); }

} // namespace

std::vector<PlannedRow> planKeyTable(const KeyTableInput &in)
{
    std::vector<PlannedRow> out;
    std::array<vb::Currency, 3> key{};
    std::array<ShareSource, 3> keySources;
    for (const OverheadCentre &o : overheadCentres(in)) {
        const vb::Currency amount = o.amount;
        const std::vector<KeyRow> &keys = o.keys;
        out.push_back({PlannedRow::Revenue, o.code, o.net, {}});
        if (keys.empty()) {
            key[0] += amount;
            continue;
        }
        // The parts of this centre's key, settled together before they go to the general keys.
        std::array<vb::Currency, 3> toKey{};
        std::array<bool, 3> usesKey{};
        std::array<ShareSource, 3> keySource;
        const size_t firstRow = out.size();
        std::vector<vb::Currency *> parts;
        double unrounded = 0, factors = 0;
        for (const KeyRow &k : keys) {
            const QString p = k.pstrm.trimmed();
            if (generalKey(p)) {
                const int n = p.at(1).digitValue() - 1;
                keySource[n] = keyRowSource(k);
                reckonShare(keySource[n], [&] { toKey[n] += rowShare(k, amount); });
                usesKey[n] = true;
                unrounded += k.faktor.value_or(0) * amount.toDouble();
                factors += k.faktor.value_or(0);
            } else if (!p.isEmpty()) {
                // A key row without a target centre names nobody to charge.
                out.push_back({PlannedRow::Cost, p, rowShare(k, amount), k.rstrm});
                unrounded += k.faktor.value_or(0) * amount.toDouble();
                factors += k.faktor.value_or(0);
            }
        }
        for (size_t i = firstRow; i < out.size(); ++i)
            parts.push_back(&out[i].znesek);
        for (int n = 0; n < 3; ++n)
            if (usesKey[n])
                parts.push_back(&toKey[n]);
        settleKey(parts, factors, amount, unrounded, largestRow(keys));
        for (int n = 0; n < 3; ++n)
            if (usesKey[n]) {
                reckonShare(keySource[n], [&] { key[n] += toKey[n]; });
                keySources[n] = keySource[n];
            }
    }
    const auto spread = keysToSpread(in, key, keySources);
    if (!spread)
        return out;
    key = *spread;
    std::array<std::vector<size_t>, 3> rowsOfKey;
    std::array<double, 3> unrounded{}, factors{};
    // The centre of each key with the largest factor: names a sum of its shares money cannot hold.
    std::array<ShareSource, 3> largest;
    std::array<double, 3> largestFactor{};
    for (const CentreInfo &c : in.nalogi) {
        if (c.rezija)
            continue;
        for (int n = 0; n < 3; ++n) {
            if (c.faktor[n] > 0 && key[n] > vb::Currency{}) {
                rowsOfKey[n].push_back(out.size());
                unrounded[n] += c.faktor[n] * key[n].toDouble();
                factors[n] += c.faktor[n];
                const ShareSource source{c.nalog.trimmed(),
                                         factorCause(c.faktor[n], QString::fromUtf8(kCentreFactorCaptions[n])), {}};
                if (!(c.faktor[n] <= largestFactor[n])) {
                    largestFactor[n] = c.faktor[n];
                    largest[n] = source;
                }
                out.push_back({PlannedRow::Cost, c.nalog.trimmed(), shareAmount(c.faktor[n] * key[n].toDouble(), source),
                               generalKeyName(n + 1)});
            }
        }
    }
    for (int n = 0; n < 3; ++n) {
        std::vector<vb::Currency *> parts;
        for (size_t i : rowsOfKey[n])
            parts.push_back(&out[i].znesek);
        settleKey(parts, factors[n], key[n], unrounded[n], largest[n]);
    }
    return out;
}

namespace {

// One centre's key checked: the problem it makes, if any. General keys add their parts to `key`
// when `generalKeys`; otherwise a general key row is a problem of its own.
std::optional<KeyProblem> checkKey(const QString &code, vb::Currency amount, const std::vector<KeyRow> &keys,
                                   const std::function<std::optional<CentreInfo>(const QString &)> &centre,
                                   std::array<vb::Currency, 3> *key, std::array<ShareSource, 3> *keySources = nullptr)
{
    QStringList reasons;
    double sum = 0;
    double handedOn = 0; // what reaches a productive centre or a general key
    for (const KeyRow &k : keys) {
        const QString p = k.pstrm.trimmed();
        const double f = k.faktor.value_or(0);
        sum += f;
        const QString who = p.isEmpty() ? QString() : QStringLiteral(" (") + p + QLatin1Char(')');
        if (!k.faktor)
            reasons << QStringLiteral("prazen faktor") + who;
        else if (f < 0)
            reasons << QStringLiteral("negativen faktor") + who;
        if (p.isEmpty()) {
            reasons << QStringLiteral("vrstica brez prejemnika");
            continue;
        }
        if (generalKey(p)) {
            if (!key) {
                reasons << QStringLiteral("splošnega ključa ") + p + QStringLiteral(" ta delitev ne pozna");
                continue;
            }
            const int n = p.at(1).digitValue() - 1;
            reckonShare(keyRowSource(k), [&] { (*key)[n] += rowShare(k, amount); });
            if (keySources)
                (*keySources)[n] = keyRowSource(k);
            handedOn += f;
            continue;
        }
        const std::optional<CentreInfo> target = centre ? centre(p) : std::nullopt;
        if (p.compare(code, Qt::CaseInsensitive) == 0)
            reasons << QStringLiteral("deli samemu sebi");
        else if (!target)
            reasons << QStringLiteral("stroškovno mesto ") + p + QStringLiteral(" ne obstaja");
        else if (target->rezija)
            reasons << QStringLiteral("stroškovno mesto ") + p + QStringLiteral(" je režijsko");
        else
            handedOn += f;
    }
    if (!factorsMakeOne(sum))
        reasons.prepend(QStringLiteral("faktorji dajo skupaj ") + factorText(sum) + QStringLiteral(" namesto 1"));
    if (reasons.isEmpty())
        return std::nullopt;
    // A key within the tolerance hands on its whole amount. What it would create or lose, past
    // the range of money, is named by its largest factor.
    return reckonShare(largestRow(keys), [&] {
        const vb::Currency handed =
            factorsMakeOne(handedOn) ? amount : vb::Currency::fromDouble(handedOn * amount.toDouble());
        return KeyProblem{code, reasons.join(QStringLiteral(", ")), handed - amount};
    });
}

} // namespace

std::vector<KeyProblem> checkKeys(const KeyTableInput &in)
{
    std::vector<KeyProblem> out;
    std::array<vb::Currency, 3> key{};
    std::array<ShareSource, 3> keySources;
    for (const OverheadCentre &o : overheadCentres(in)) {
        if (o.keys.empty()) {
            key[0] += o.amount;
            continue;
        }
        if (auto problem = checkKey(o.code, o.amount, o.keys, in.centre, &key, &keySources))
            out.push_back(*problem);
    }
    // A general key that is not spread keeps what it received: listed with its amount.
    const auto spread = keysToSpread(in, key, keySources);
    for (int n = 0; n < 3; ++n) {
        const vb::Currency k = spread ? (*spread)[n] : key[n];
        if (k == vb::Currency{})
            continue;
        if (!spread) {
            out.push_back({generalKeyName(n + 1),
                           QStringLiteral("splošni ključi dajo skupaj ") + amountText(key[0] + key[1] + key[2]) +
                               QStringLiteral(", zato se ne razdelijo"),
                           -k});
            continue;
        }
        if (!(k > vb::Currency{})) {
            out.push_back({generalKeyName(n + 1),
                           QStringLiteral("ključ da skupaj ") + amountText(k) + QStringLiteral(", zato se ne razdeli"),
                           -k});
            continue;
        }
        double sum = 0, largestFactor = 0;
        ShareSource largest;
        for (const CentreInfo &c : in.nalogi)
            if (!c.rezija && c.faktor[n] > 0) {
                sum += c.faktor[n];
                if (!(c.faktor[n] <= largestFactor)) {
                    largestFactor = c.faktor[n];
                    largest = {c.nalog.trimmed(), factorCause(c.faktor[n], QString::fromUtf8(kCentreFactorCaptions[n])), {}};
                }
            }
        if (!factorsMakeOne(sum))
            out.push_back({generalKeyName(n + 1),
                           QStringLiteral("faktorji stroškovnih mest dajo skupaj ") + factorText(sum) +
                               QStringLiteral(" namesto 1"),
                           reckonShare(largest, [&] { return vb::Currency::fromDouble(sum * k.toDouble()) - k; })});
    }
    return out;
}

std::vector<KeyProblem> checkGroupKeys(const std::vector<std::pair<QString, vb::Currency>> &groups,
                                       const KeyIndex &keys,
                                       const std::function<std::optional<CentreInfo>(const QString &)> &centre)
{
    std::vector<KeyProblem> out;
    for (const auto &[code, amount] : groups) {
        const std::vector<KeyRow> rows = keys.rowsOf(code);
        if (rows.empty())
            continue;
        if (auto problem = checkKey(code.trimmed(), amount, rows, centre, nullptr))
            out.push_back(*problem);
    }
    return out;
}

QString keyProblemsText(const std::vector<KeyProblem> &problems)
{
    QString text = QStringLiteral("Ključi delitve se ne izidejo:\r\n");
    for (const KeyProblem &p : problems) {
        text += p.key + QStringLiteral(": ") + p.reason + QStringLiteral("; ");
        if (p.amount > vb::Currency{})
            text += QStringLiteral("nastalo bi ") + amountText(p.amount);
        else
            text += QStringLiteral("nerazdeljeno bi ostalo ") + amountText(-p.amount);
        text += QStringLiteral("\r\n");
    }
    return text + QStringLiteral("Želiš kljub temu nadaljevati?");
}

void askAboutKeys(const std::vector<KeyProblem> &problems)
{
    if (!problems.empty())
        askBeforeWriting(keyProblemsText(problems));
}

PlanTotals planTotals(const std::vector<PlannedRow> &rows)
{
    PlanTotals t;
    for (const PlannedRow &r : rows)
        (r.kind == PlannedRow::Revenue ? t.closed : t.distributed) += r.znesek;
    return t;
}

QString totalsText(vb::Currency closed, vb::Currency distributed)
{
    return QStringLiteral("Zaprto na režijskih mestih: ") + amountText(closed) + QStringLiteral("    Razdeljeno: ") +
           amountText(distributed);
}

} // namespace allocation
