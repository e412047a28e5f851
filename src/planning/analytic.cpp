/*
 * Describes the kinds of cost line a project can have and turns them into SQL, recordsets and
 * totals. A static table gives the column layout, database table and code list of a kind,
 * addressed by numbers from 1 while the arrays behind it count from 0. AnalyticLines loads a
 * project's lines and sums through that table, and after a line changes it requeries one kind and
 * rebuilds the totals. AnalyticLookups opens the code lists twice, once for choosing and once for
 * finding a typed code. Amounts are added and multiplied as scaled integers wider than a currency
 * value, and their range is checked before they are narrowed again.
 */
#include "planning/analytic.h"

#include "core/globals.h"
#include "core/tols.h"
#include "platform/db/ado.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/rowdata.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "planning/wideamount.h"

#include <algorithm>
#include <optional>

namespace planning {

namespace {

// Rounds to two decimals for display only; totals are added from the unformatted sums, so rounding
// in one box does not carry into another.
const QString kSumPattern = QStringLiteral("###,##0.00");

// Builds the table in the order of the numbers: the kind numbered n must stand at index n-1,
// because lineKind() and the arrays of AnalyticLines rely on that.
std::array<LineKind, kLineKinds> makeKinds()
{
    const QString dejansak = QStringLiteral("Vnesi P-Plan/D-dejansak poraba");
    std::array<LineKind, kLineKinds> k;

    LineKind &m = k[0];
    m.number = 1;
    m.table = QStringLiteral("porabamateriala");
    m.tab = QStringLiteral("Material");
    m.grid = QStringLiteral("Tabela1");
    m.sumFrame = QStringLiteral("Material skupaj:");
    // The column numbers set below are zero-based positions in this list: cenaCol 5 is "cena" and
    // unitCol 4 is "em". Inserting or moving a column means renumbering cenaCol, kolicinaCol,
    // unitCol, upperCols, numberCols and lookupTargets together.
    m.columns = {{"Datum", "datum"},        {"D/P", "dp"},      {"Šifra mat.", "sifra", true, true},
                 {"Material", "naziv"},     {"EM", "em", true, true}, {"Cena", "cena"},
                 {"Količina", "kolicina"},  {"Vrednost", "vrednost"}};
    m.cenaCol = 5;
    m.kolicinaCol = 6;
    m.unitCol = 4;
    m.upperCols = {1, 3, 4};
    m.numberCols = {5, 6, 7};
    m.codeList = CodeList::Katalog;
    m.codeMessage = QStringLiteral("Napačna šifra materiala!");
    // Pairs of line field and code list field: the line's "em" is filled from the list's "emer".
    m.codeCopies = {{QStringLiteral("naziv"), QStringLiteral("naziv")},
                    {QStringLiteral("em"), QStringLiteral("emer")},
                    {QStringLiteral("cena"), QStringLiteral("cena")}};
    m.dpMessage = dejansak;
    m.codeField = QStringLiteral("ident");
    m.descriptionField = QStringLiteral("naziv");
    // Pairs of grid column and list field: a row picked from the list puts its "emer" into column
    // 4, the unit.
    m.lookupTargets = {{2, QStringLiteral("ident")}, {3, QStringLiteral("naziv")}, {4, QStringLiteral("emer")},
                       {5, QStringLiteral("cena")}};

    LineKind &s = k[1];
    s.number = 2;
    s.table = QStringLiteral("porabastoritev");
    s.tab = QStringLiteral("Storitve");
    s.grid = QStringLiteral("tabela2");
    s.sumFrame = QStringLiteral("Storitve skupaj:");
    // The extra "Opis" and "dm" columns push the unit to 6, the price to 7 and the quantity to 8,
    // so this kind shares no such positions with the others.
    s.columns = {{"Datum", "datum"},         {"D/P", "dp"},          {"Šifra part.", "sifra", true, true},
                 {"Naziv partnerja", "naziv"}, {"Opis storitve", "Opis"}, {"D/M", "dm", true, true},
                 {"EM", "em", true, true},   {"Cena", "cena"},        {"Količina", "kolicina"},
                 {"Vrednost", "vrednost"}};
    s.cenaCol = 7;
    s.kolicinaCol = 8;
    s.unitCol = 6;
    s.upperCols = {1, 3, 4, 5, 6};
    s.numberCols = {7, 8, 9};
    s.lengthLast = 6;
    s.defaults = {{QStringLiteral("dm"), QStringLiteral("D")}};
    s.codeList = CodeList::Partner;
    s.codeMessage = QStringLiteral("Napačna šifra partnerja!");
    // Only the partner's name is copied; price and unit have no counterpart in the partner list.
    s.codeCopies = {{QStringLiteral("naziv"), QStringLiteral("naziv")}};
    s.dpMessage = dejansak;
    s.codeField = QStringLiteral("sifra");
    s.descriptionField = QStringLiteral("naziv");
    s.lookupTargets = {{2, QStringLiteral("sifra")}, {3, QStringLiteral("naziv")}};

    LineKind &d = k[2];
    d.number = 3;
    d.table = QStringLiteral("porabadela");
    d.tab = QStringLiteral("Delo");
    d.grid = QStringLiteral("Tabela3");
    d.sumFrame = QStringLiteral("Delo skupaj:");
    d.columns = {{"Datum", "datum"}, {"D/P", "dp"},   {"Šifra", "sifra", true, true}, {"Opis delovnega mesta", "naziv"},
                 {"EM", "em", false, true}, {"Cena na uro", "cena"}, {"Ur", "kolicina"}, {"Vrednost", "vrednost"}};
    d.cenaCol = 5;
    d.kolicinaCol = 6;
    d.unitCol = 4;
    d.upperCols = {1, 3, 4};
    d.numberCols = {5, 6, 7};
    d.codeList = CodeList::Prodm;
    d.codeMessage = QStringLiteral("Napačna šifra delovnega mesta!");
    // The workplace's "opis" becomes the line's "naziv". The list opened for this kind has no unit
    // column, so "em" is neither copied here nor set through lookupTargets.
    d.codeCopies = {{QStringLiteral("naziv"), QStringLiteral("opis")}, {QStringLiteral("cena"), QStringLiteral("cena")}};
    d.dpMessage = QStringLiteral("Vnesi P-Plan/D-dejanska poraba");
    d.codeField = QStringLiteral("dm");
    d.descriptionField = QStringLiteral("opis");
    d.lookupTargets = {{2, QStringLiteral("dm")}, {3, QStringLiteral("opis")}, {5, QStringLiteral("cena")}};

    LineKind &h = k[3];
    h.number = 4;
    h.table = QStringLiteral("porabamehanizacije");
    h.tab = QStringLiteral("Mehanizacija");
    h.grid = QStringLiteral("Tabela4");
    h.sumFrame = QStringLiteral("Mehanizacija skupaj:");
    h.columns = {{"Datum", "datum"}, {"D/P", "dp"}, {"Šifra meh.", "sifra", true, true}, {"Naziv mehanizacije", "naziv"},
                 {"EM", "em", false, true}, {"Cena na uro", "cena"}, {"Ur", "kolicina"}, {"Vrednost", "vrednost"}};
    h.cenaCol = 5;
    h.kolicinaCol = 6;
    h.unitCol = 4;
    h.upperCols = {1, 3, 4};
    h.numberCols = {5, 6, 7};
    h.codeList = CodeList::Meh;
    h.codeMessage = QStringLiteral("Napačna šifra mehanizacije!");
    // The price is read from "pstroski" here but from "cena" in lookupTargets. The keyed recordset
    // opens the table nalogi with its own column names, while the list query renames pstroski to
    // Cena.
    h.codeCopies = {{QStringLiteral("naziv"), QStringLiteral("opis")}, {QStringLiteral("cena"), QStringLiteral("pstroski")}};
    h.dpMessage = dejansak;
    h.codeField = QStringLiteral("nalog");
    h.descriptionField = QStringLiteral("opis");
    h.lookupTargets = {{2, QStringLiteral("nalog")}, {3, QStringLiteral("opis")}, {5, QStringLiteral("cena")}};

    LineKind &i = k[4];
    i.number = 5;
    i.table = QStringLiteral("porabaindirektnih");
    i.tab = QStringLiteral("Indir. stroški");
    i.grid = QStringLiteral("Tabela5");
    i.sumFrame = QStringLiteral("Drugi stroški skupaj:");
    // This kind sets no code list and no price, quantity or unit column, so those members keep the
    // values LineKind starts with.
    i.columns = {{"Datum", "datum"},      {"D/P", "dp"},  {"Vrsta", "vrsta"}, {"Opis", "naziv"}, {"EM", "em", false},
                 {"Cena", "cena", false}, {"Količina", "kolicina", false}, {"Vrednost", "vrednost"}};
    i.downLookup = false;
    i.upperCols = {1, 3, 4};
    i.numberCols = {5, 6, 7};
    i.defaults = {{QStringLiteral("vrsta"), QStringLiteral("C1")}};
    i.codeMessage = QStringLiteral("Napačna šifra vrstice v obrazcu!");
    i.dpMessage = dejansak;

    // Control names follow from the number, so kind 3 gets TAdodc3, Toolbar3 and vsota3.
    for (LineKind &x : k) {
        const QString n = QString::number(x.number);
        x.dataControl = QStringLiteral("TAdodc") + n;
        x.toolbar = QStringLiteral("Toolbar") + n;
        x.sumLabel = QStringLiteral("vsota") + n;
    }
    return k;
}

// A static cursor held on the client: rows changed in the database by others do not appear until
// Requery, which is why refreshSum() requeries before it reads.
std::shared_ptr<db::Recordset> openClient(const QString &sql, const std::shared_ptr<db::Connection> &cn)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    return rs;
}

// A table opened on its index for SeekEqual; where index seeks are not to be used, a query
// ordered by the index's columns, which SeekEqual then searches.
std::shared_ptr<db::Recordset> openKeyed(const QString &table, const QString &index, const QString &keyColumn,
                                         const std::shared_ptr<db::Connection> &cn)
{
    auto rs = std::make_shared<db::Recordset>();
    // With mdbIndex set, the rows come sorted by the key column, read-only. The order is part of
    // the contract, since the search relies on it in place of an index.
    if (core::settings().mdbIndex) {
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ") + keyColumn, cn,
                 db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        return rs;
    }
    // An ADO index seek needs the table opened directly and a server-side cursor, so no client
    // cursor location is set on this path.
    rs->Open(table, cn, db::adOpenKeyset, db::adLockOptimistic, db::adCmdTableDirect);
    rs->setIndex(index);
    return rs;
}

// An empty list with the given text columns (a firm without a stock database).
std::shared_ptr<db::Recordset> emptyList(const QStringList &columns)
{
    std::vector<db::ColumnDef> defs;
    for (const QString &c : columns) {
        db::ColumnDef d;
        d.name = c;
        // Only a column named "cena", in any letter case, is a currency; the others are text of up
        // to 50 characters.
        d.type = c.compare(QLatin1String("cena"), Qt::CaseInsensitive) == 0 ? db::adCurrency : db::adVarWChar;
        d.definedSize = d.type == db::adCurrency ? 8 : 50;
        defs.push_back(d);
    }
    return db::Recordset::fromRows(std::move(defs), {});
}

} // namespace

bool LineKind::isUpper(int col) const { return std::find(upperCols.begin(), upperCols.end(), col) != upperCols.end(); }
bool LineKind::isNumber(int col) const
{
    return std::find(numberCols.begin(), numberCols.end(), col) != numberCols.end();
}

const std::array<LineKind, kLineKinds> &lineKinds()
{
    // Built on the first call and kept until the program ends, so references to a kind can be
    // held.
    static const std::array<LineKind, kLineKinds> kinds = makeKinds();
    return kinds;
}

// Takes 1 to kLineKinds. For 0 the index wraps to a huge value and at() throws std::out_of_range
// instead of reading outside the array.
const LineKind &lineKind(int number) { return lineKinds().at(size_t(number - 1)); }

// Doubles single quotes so that a value can stand inside a quoted SQL literal: O'Neil becomes
// O''Neil. The surrounding quotes are left to the caller.
QString quoteSql(const QString &value)
{
    QString v = value;
    return v.replace(QLatin1Char('\''), QLatin1String("''"));
}

// The SELECT is wrapped in a data shaping command, whose braces enclose the query. The project
// code is quoted, but the table name goes in as it is, so it has to be one from lineKinds().
QString lineSql(const QString &table, const QString &projectCode)
{
    return QStringLiteral("shape {Select * from ") + table + QStringLiteral(" where nalog = '") + quoteSql(projectCode)
         + QStringLiteral("'} ");
}

// An aggregate without grouping returns one row even for a project without lines, and its vsota is
// then Null. refreshSum() uses that Null to recognise an empty kind.
QString sumSql(const QString &table, const QString &projectCode)
{
    return QStringLiteral("shape {Select sum(vrednost) as vsota from ") + table + QStringLiteral(" where nalog = '")
         + quoteSql(projectCode) + QStringLiteral("'} ");
}

// Returns one row for each dp value present, so a project without lines gives no rows at all,
// unlike sumSql().
QString splitSumSql(const QString &table, const QString &projectCode)
{
    return QStringLiteral("shape {Select dp, sum(vrednost) as vsota from ") + table + QStringLiteral(" where nalog = '")
         + quoteSql(projectCode) + QStringLiteral("' group by dp} ");
}

QString formatSum(const vb::Variant &value) { return vb::Format(value, kSumPattern); }

namespace {

using Wide = WideAmount;

// The value of a one-row sum recordset's column; Null without a row.
vb::Variant sumValue(const std::shared_ptr<db::Recordset> &rs, const QString &column)
{
    // The state is tested before EOF and BOF, because ADO raises an error when these are read on a
    // closed recordset.
    if (!rs || rs->State() != db::adStateOpen || rs->EOF() || rs->BOF())
        return vb::Variant::null();
    return rs->Fields(column).Value();
}

// A sum in ten-thousandths of the amount; nothing when the database gave a sum past an amount's
// range.
std::optional<Wide> sumRaw(const vb::Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return Wide(0);
    // CCur raises an error when the number is outside the currency range; that becomes an empty
    // result here, which callers must keep apart from zero. A sum of 12.50 gives 125000.
    try {
        return Wide(vb::CCur(v).raw);
    } catch (const vb::Error &) {
        return std::nullopt;
    }
}

// A sum as shown after loading: Null as 0,00; a sum past an amount's range as the number it is,
// never as nothing.
QString shownSum(const vb::Variant &v)
{
    if (const auto raw = sumRaw(v))
        return formatSum(vb::Variant(vb::Currency::fromRaw(static_cast<int64_t>(*raw))));
    return formatSum(v);
}

} // namespace

void AnalyticLines::load(const std::shared_ptr<db::Connection> &cn, const QString &projectCode)
{
    // The queries are opened into locals and handed to the members only afterwards, so an error
    // while opening leaves the previously loaded project in place.
    std::array<std::shared_ptr<db::Recordset>, kLineKinds> lines, sums, splits;
    std::array<QString, kLineKinds> texts;
    for (const LineKind &k : lineKinds())
        lines[size_t(k.number - 1)] = openClient(lineSql(k.table, projectCode), cn);
    for (const LineKind &k : lineKinds()) {
        auto rs = openClient(sumSql(k.table, projectCode), cn);
        texts[size_t(k.number - 1)] = shownSum(sumValue(rs, QStringLiteral("vsota")));
        sums[size_t(k.number - 1)] = rs;
    }
    for (const LineKind &k : lineKinds())
        splits[size_t(k.number - 1)] = openClient(splitSumSql(k.table, projectCode), cn);
    lines_ = lines;
    sums_ = sums;
    splits_ = splits;
    sumTexts_ = texts;
    for (int n = 1; n <= kLineKinds; ++n) {
        // readSplit() has to run first, because it fills the planned text copied below and the
        // sums that updateTotal() adds up.
        readSplit(n);
        // A tab's total is its planned lines', as "Stroški skupaj" totals them: the actual lines
        // stand apart under "Dejansko (D)", never added to the plan.
        sumTexts_[size_t(n - 1)] = plannedTexts_[size_t(n - 1)];
    }
    code_ = projectCode;
    loaded_ = true;
    updateTotal();
}

// Brings one kind's sums up to date after its lines changed, without reopening the other kinds;
// the total is then rebuilt from the sums already held for them. Does nothing before load() has
// opened the recordsets.
void AnalyticLines::refreshSum(int kind)
{
    auto &rs = sums_.at(size_t(kind - 1));
    if (!rs)
        return;
    rs->Requery();
    // This sum over P and D lines decides only whether the box is blank. With a single D line of
    // 50, it is 50 and the planned sum is empty, so the box shows zero; with no lines it is Null
    // and the box shows the empty text.
    vb::Variant all = vb::Variant::null();
    if (!rs->EOF())
        all = rs->Fields(QStringLiteral("vsota")).Value();
    if (auto &split = splits_.at(size_t(kind - 1)))
        split->Requery();
    readSplit(kind);
    // The planned lines' sum; a kind left without lines shows its Null sum as the empty text.
    sumTexts_[size_t(kind - 1)] = all.isNull() ? formatSum(all) : shownSum(plannedSums_[size_t(kind - 1)]);
    updateTotal();
}

void AnalyticLines::readSplit(int kind)
{
    // Both start empty and count as zero if their group is missing. A group whose code is neither
    // P nor D enters neither sum.
    vb::Variant planned, actual;
    if (const auto &rs = splits_.at(size_t(kind - 1)); rs && rs->State() == db::adStateOpen) {
        for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
            const QString dp = core::NzString(rs->Fields(QStringLiteral("dp")).Value()).trimmed().toUpper();
            if (dp == QLatin1String("P"))
                planned = rs->Fields(QStringLiteral("vsota")).Value();
            else if (dp == QLatin1String("D"))
                actual = rs->Fields(QStringLiteral("vsota")).Value();
        }
    }
    plannedTexts_[size_t(kind - 1)] = shownSum(planned);
    actualTexts_[size_t(kind - 1)] = shownSum(actual);
    // The raw values are kept beside the texts so that totals are computed from numbers, not from
    // formatted, rounded text.
    plannedSums_[size_t(kind - 1)] = planned;
    actualSums_[size_t(kind - 1)] = actual;
}

namespace {

// The total of sums as the total boxes show it: exact while it holds an amount, else the plain
// number it is.
QString totalOf(const std::array<vb::Variant, kLineKinds> &sums)
{
    Wide total = 0;
    // Runs alongside the exact total, so that when a later sum turns out to be past the range, the
    // earlier ones are already counted in the plain number.
    double approximate = 0;
    bool exact = true;
    for (const vb::Variant &v : sums) {
        if (const auto raw = sumRaw(v)) {
            total += *raw;
            approximate += static_cast<double>(*raw) / 10000.0;
        } else {
            exact = false;
            approximate += vb::CDbl(v);
        }
    }
    // Each sum may fit while their total does not, so the total is checked before it is narrowed
    // to 64 bits. Sums of 12.50 and 7.25 add up as 125000 + 72500 = 197500, shown as 19.75.
    if (exact && fitsAmount(total))
        return formatSum(vb::Variant(vb::Currency::fromRaw(static_cast<int64_t>(total))));
    return formatSum(vb::Variant(approximate));
}

} // namespace

void AnalyticLines::updateTotal()
{
    // The planned lines and the actual ones are totalled apart: their sum would be neither the
    // plan's costs nor the costs spent.
    totalText_ = totalOf(plannedSums_);
    actualTotalText_ = totalOf(actualSums_);
}

// Tells whether a line's value can go from `before` to `after` with both the kind's sum and the
// sum over the kinds staying in the currency range. It works on the sums as last queried, planned
// and actual lines together, so `before` must be the value already contained in them.
bool AnalyticLines::sumsHold(int kind, vb::Currency before, vb::Currency after) const
{
    const Wide change = Wide(after.raw) - Wide(before.raw);
    Wide total = 0;
    std::optional<Wide> own;
    for (int n = 1; n <= kLineKinds; ++n) {
        const auto raw = sumRaw(sumValue(sums_.at(size_t(n - 1)), QStringLiteral("vsota")));
        // A sum already past the range cannot be compared exactly, so the change is let through.
        if (!raw)
            return true;
        total += *raw;
        if (n == kind)
            own = raw;
    }
    // A kind number outside 1 to kLineKinds leaves `own` empty and gives false.
    return own && fitsAmount(*own + change) && fitsAmount(total + change);
}

// Completes a shortened date from `today`. With today in March 2024, "5" gives "5.03.2024", "0512"
// gives "05.12.2024" and "051223" gives "05.12.23". Longer text with a dot, and undotted text of
// three or five characters, comes back only trimmed. The result is text and is not checked to be a
// real date.
QString GDatum(const QString &Tdatum, const QDate &today)
{
    const QString t = Tdatum.trimmed();
    if (t.isEmpty())
        return QString();
    const QString mm = QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0'));
    const QString yyyy = QString::number(today.year());
    if (t.size() <= 2)
        return t + QLatin1Char('.') + mm + QLatin1Char('.') + yyyy;
    const bool dotted = t.contains(QLatin1Char('.'));
    if (t.size() == 4 && !dotted)
        return t.left(2) + QLatin1Char('.') + t.mid(2, 2) + QLatin1Char('.') + yyyy;
    if (t.size() >= 6 && !dotted)
        return t.left(2) + QLatin1Char('.') + t.mid(2, 2) + QLatin1Char('.') + t.mid(4);
    return t;
}

QString GDatum(const QString &Tdatum) { return GDatum(Tdatum, vb::toQDate(vb::Today())); }

void AnalyticLookups::open(const std::shared_ptr<db::Connection> &tol, const std::shared_ptr<db::Connection> &gax,
                           const std::shared_ptr<db::Connection> &part)
{
    rsNalogi = openClient(QStringLiteral("SELECT  nalog,opis,status from nalogi"), tol);
    seekNalogi = openKeyed(QStringLiteral("nalogi"), QStringLiteral("nalogi"), QStringLiteral("nalog"), tol);
    // Without a stock connection the same members get empty lists with the column names the
    // readers ask for, so callers need no separate case for it.
    if (gax) {
        // The list offers only rows with akcija set, while seekKatalog covers the whole table.
        rsKatalog = openClient(QStringLiteral("SELECT  ident,naziv,emer,klas,cena from katalog where akcija"), gax);
        seekKatalog = openKeyed(QStringLiteral("katalog"), QStringLiteral("ident"), QStringLiteral("ident"), gax);
        rsEnote = openClient(QStringLiteral("SELECT * from enote"), gax);
    } else {
        rsKatalog = emptyList({QStringLiteral("ident"), QStringLiteral("naziv"), QStringLiteral("emer"),
                               QStringLiteral("klas"), QStringLiteral("cena")});
        seekKatalog = emptyList({QStringLiteral("Ident"), QStringLiteral("Klas"), QStringLiteral("Koda"),
                                 QStringLiteral("Naziv"), QStringLiteral("Emer"), QStringLiteral("cena")});
        rsEnote = emptyList({QStringLiteral("emer"), QStringLiteral("opis")});
    }
    rsProdm = openClient(QStringLiteral("SELECT  DM,Opis,Cena from prodm"), tol);
    seekProdm = openKeyed(QStringLiteral("prodm"), QStringLiteral("dm"), QStringLiteral("DM"), tol);
    // Only orders whose code starts with 3320 are listed as machinery, and pstroski is renamed so
    // that lookups find it as "cena".
    rsMeh = openClient(QStringLiteral("SELECT  nalog,opis,status,pstroski as Cena from nalogi where left(nalog,4)='3320' "),
                       tol);
    // A second recordset on the same table, so that finding a machinery code does not move the
    // current row of seekNalogi.
    seekMehNalogi = openKeyed(QStringLiteral("nalogi"), QStringLiteral("nalogi"), QStringLiteral("nalog"), tol);
    // idepa is renamed to match the "sifra" that the partner kind names as its code field; the
    // keyed recordset below keeps the name idepa.
    rsPartner = openClient(QStringLiteral("SELECT  idepa as Sifra, Naziv, Kraj, Skupina from Partner"), part);
    seekPartner = openKeyed(QStringLiteral("partner"), QStringLiteral("idepa"), QStringLiteral("idepa"), part);
}

// Gives the recordset for finding a typed code, with the table's own column names as codeCopies
// expects. It is shared, so a search moves the row for its other holders too. CodeList::None gives
// nullptr, which callers must test.
std::shared_ptr<db::Recordset> AnalyticLookups::keyedFor(CodeList list) const
{
    switch (list) {
    case CodeList::Katalog: return seekKatalog;
    case CodeList::Partner: return seekPartner;
    case CodeList::Prodm: return seekProdm;
    case CodeList::Meh: return seekMehNalogi;
    case CodeList::None: break;
    }
    return nullptr;
}

// Gives the recordset to choose from, with the renamed columns that codeField and lookupTargets
// refer to. It shares its cursor in the same way as keyedFor().
std::shared_ptr<db::Recordset> AnalyticLookups::listFor(CodeList list) const
{
    switch (list) {
    case CodeList::Katalog: return rsKatalog;
    case CodeList::Partner: return rsPartner;
    case CodeList::Prodm: return rsProdm;
    case CodeList::Meh: return rsMeh;
    case CodeList::None: break;
    }
    return nullptr;
}

// Multiplies the raw values exactly, then scales back to four decimals. For 1.5 × 2.3333: 15000 ×
// 23333 = 349995000, so q is 34999 and r is 5000, exactly half; q is odd and goes up to 35000,
// which is 3.5. For 0.5 × 0.0001, q is 0, already even, and the result stays 0.
vb::Currency lineValue(const vb::Variant &kolicina, const vb::Variant &cena)
{
    const WideAmount a = core::NzCurrency(kolicina).raw;
    const WideAmount b = core::NzCurrency(cena).raw;
    const WideAmount p = a * b; // scaled by 10^8
    WideAmount q = p / 10000;
    const WideAmount r = p % 10000;
    // Kept to four decimals, halves to the even digit.
    const WideAmount twice = (r < 0 ? -r : r) * 2;
    if (twice > 10000 || (twice == 10000 && (q % 2 != 0)))
        q += p < 0 ? -1 : 1;
    // Checked after rounding, since the last step can itself carry the value past the range; the
    // caller gets an overflow error instead of a wrapped amount.
    if (!fitsAmount(q))
        vb::raise(vb::err::Overflow);
    return vb::Currency::fromRaw(static_cast<int64_t>(q));
}

// Translates two data layer errors into the numbers used for the grid; other numbers pass through
// unchanged.
int lineGridError(int layerNumber)
{
    if (layerNumber == db::adoerr::NoCurrentRecord)
        return 7007;
    if (layerNumber == db::adoerr::OperationCancelled)
        return 7011;
    return layerNumber;
}

} // namespace planning
