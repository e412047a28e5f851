/*
 * Looks up the revenue and expense kinds of a stage on the ledger connection, appends allocation
 * rows to obol on the own database, and builds the SQL that finds or deletes such rows later. A
 * run reads its kinds first, opens one row set and passes it to the row writers, which all end in
 * writeRow. The description texts link the two halves: they are stored with the rows and are
 * afterwards the means of telling which run wrote a row of origin S.
 */
#include "allocation/writers.h"

#include "allocation/runsupport.h"

#include "core/globals.h"
#include "core/tols.h"
#include "obol/obolsql.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"

namespace allocation {

namespace {

// The pointers refer to string literals, so they stay valid after stageTexts returns and the
// struct is cheap to copy.
struct StageTexts {
    const char *tip;
    const char *noRevenue;
    const char *noExpense;
};

StageTexts stageTexts(KindStage stage)
{
    switch (stage) {
    case KindStage::Rezija:
        return {"R", "VRSTA PRIHODKA ZA REŽIJSKE PRIHODKE NI DEFINIRANA",
                "VRSTA ODHODKA ZA REŽIJSKE ODHODKE NI DEFINIRANA"};
    case KindStage::Sektor:
        return {"S", "VRSTA PRIHODKA ZA PRIHODKE  SEKTORJA NI DEFINIRANA",
                "VRSTA ODHODKA ZA ODHODKE SEKTORJA NI DEFINIRANA"};
    case KindStage::Kljuc:
        return {"K", "VRSTA PRIHODKA ZA  PRIHODKE PO KLJUČU NI DEFINIRANA",
                "VRSTA ODHODKA ZA REŽIJSKE ODHODKE PO KLJUČU NI DEFINIRANA"};
    // Handled by the return after the switch, which also gives the function a result for a value
    // outside the enum. The letter equals that of Rezija, so both stages read the same kinds and
    // differ only in their messages.
    case KindStage::InternaRezija:
        break;
    }
    return {"R", "VRSTA PRIHODKA ZA INTERNE REŽIJSKE PRIHODKE NI DEFINIRANA",
            "VRSTA ODHODKA ZA INTERNE REŽIJSKE STROŠKE NI DEFINIRANA"};
}

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

// Used for PO and Konto: pisistrosek and pisiKstrosek pass both empty, so their rows hold Null
// there and not an empty string.
vb::Variant nullIfEmpty(const QString &s) { return s.isEmpty() ? vb::Variant::null() : vb::Variant(s); }

} // namespace

QString kindsQuery(KindStage stage)
{
    return QStringLiteral("Select * from ") + core::settings().obolVspTable + QStringLiteral(" where tip='") +
           text(stageTexts(stage).tip) + QStringLiteral("' ");
}

std::optional<Kinds> readKinds(KindStage stage)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(kindsQuery(stage), core::connections().cnGK, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    Kinds k;
    // The query has no order, so with several rows of one sort the database decides which is last
    // and wins. An empty vsp read last overwrites an earlier one and counts as missing.
    while (!rs->EOF()) {
        const QString vsp = core::NzString(rs->Fields(QStringLiteral("vsp")));
        if (core::NzString(rs->Fields(QStringLiteral("PO"))) == QLatin1String("P"))
            k.prihodek = vsp;
        else
            k.odhodek = vsp;
        rs->MoveNext();
    }
    rs->Close();
    const StageTexts t = stageTexts(stage);
    // At most one message is shown: with both kinds missing only the revenue text appears, and the
    // expense text follows on a later try once the revenue kind is defined.
    const char *missing = k.prihodek.isEmpty() ? t.noRevenue : k.odhodek.isEmpty() ? t.noExpense : nullptr;
    if (missing) {
        runNotice(text(missing), ui::vbCritical, QStringLiteral("Pomankljivi podatki"));
        return std::nullopt;
    }
    return k;
}

std::shared_ptr<db::Recordset> openObolAppend()
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    // Bound to the connection current at the time of the call. A statement rebuild replaces that
    // connection, so a run closes the row set before a rebuild and opens another after it.
    rs->Open(QStringLiteral("Select * from obol "), core::connections().cnZev, db::adOpenStatic,
             db::adLockOptimistic, db::adCmdText);
    return rs;
}

void writeRow(db::Recordset &rs, vb::Date datum, const ObolRow &row)
{
    rs.AddNew();
    rs.Fields(QStringLiteral("Datum")).setValue(vb::Variant(datum));
    rs.Fields(QStringLiteral("Strm")).setValue(vb::Variant(row.strm));
    rs.Fields(QStringLiteral("VS")).setValue(vb::Variant(row.vs));
    rs.Fields(QStringLiteral("Znesek")).setValue(vb::Variant(row.znesek));
    rs.Fields(QStringLiteral("Opis")).setValue(vb::Variant(row.opis));
    rs.Fields(QStringLiteral("izvor")).setValue(vb::Variant(row.izvor));
    rs.Fields(QStringLiteral("PO")).setValue(nullIfEmpty(row.po));
    rs.Fields(QStringLiteral("Konto")).setValue(nullIfEmpty(row.konto));
    // The days of the allocation the row belongs to, by which the next run replaces it.
    if (const Allocation *a = allocationWritten()) {
        // Both ends come from the allocation in progress; when there is none, neither column is
        // set.
        rs.Fields(QStringLiteral("DelitevOd")).setValue(vb::Variant(a->from));
        rs.Fields(QStringLiteral("DelitevDo")).setValue(vb::Variant(a->to));
    }
    rs.Update();
}

vb::Date endDate(const Host &host) { return vb::CDate(vb::Variant(host.datumdo())); }

void pisistrosek(db::Recordset &rs, const Host &host, const QString &Tstrm, const QString &RO, vb::Currency Tznesek,
                 const QString &Rstrm)
{
    // With Tstrm " 510 " and Rstrm "30" the row gets Strm "510" and Opis "REŽIJA (30)". Only the
    // receiving centre is trimmed; Rstrm enters the description as given.
    writeRow(rs, endDate(host),
             {Tstrm.trimmed(), RO, Tznesek, QStringLiteral("REŽIJA (") + Rstrm + QStringLiteral(")"),
              QStringLiteral("R"), {}, {}});
}

void pisiKstrosek(db::Recordset &rs, const Host &host, const QString &Tstrm, const QString &RO, vb::Currency Tznesek,
                  const QString &Rstrm)
{
    // The constant already ends in the opening bracket, so only the closing one is added: Rstrm
    // "30" gives "PO KLJUČU(30)", which rowsOf recognises by its beginning.
    writeRow(rs, endDate(host),
             {Tstrm.trimmed(), RO, Tznesek, kKomunalaKeyShareOpis + Rstrm + QStringLiteral(")"),
              QStringLiteral("S"), {}, {}});
}

// These texts are stored in the rows and compared again by rowsOf and rowsOfCondition. Changing
// one turns the rows already written with it into Unknown, and a run that selects its earlier rows
// by description no longer finds them.
const QString kSectorClosingOpis = QStringLiteral("PRIHODKI REŽIJE SEK.");
const QString kSectorShareOpis = QStringLiteral("STROŠKI REŽIJE SEK.");
const QString kKomunalaKeyClosingOpis = QStringLiteral("REŽIJSKI PRIH (K)");
const QString kKomunalaKeyShareOpis = QStringLiteral("PO KLJUČU(");
const QString kKomunalaSectorClosingOpis = QStringLiteral("REŽIJSKI PRIH (S)");
const QString kKomunalaSectorShareOpis = QStringLiteral("STROŠKI REŽIJE (S)");
const QString kKomunalaInternalClosingOpis = QStringLiteral("REŽIJSKI PRIH (R)");
const QString kKomunalaInternalShareOpis = QStringLiteral("STROŠKI REŽIJE(R-PR)");

namespace {
// The descriptions that are compared whole. The key share's text is left out because it is only a
// beginning, completed by a centre in each row; both users of this list test it separately.
const QStringList &komunalaWholeOpis()
{
    static const QStringList all{kKomunalaKeyClosingOpis,      kKomunalaSectorClosingOpis, kKomunalaSectorShareOpis,
                                 kKomunalaInternalClosingOpis, kKomunalaInternalShareOpis};
    return all;
}
} // namespace

RowsOf rowsOf(const QString &izvor, const QString &opis)
{
    if (izvor.trimmed() != QLatin1String("S"))
        return RowsOf::Unknown;
    const QString o = opis.trimmed();
    if (o == kSectorClosingOpis || o == kSectorShareOpis)
        return RowsOf::SectorRun;
    if (komunalaWholeOpis().contains(o) || o.startsWith(kKomunalaKeyShareOpis))
        return RowsOf::Komunala;
    return RowsOf::Unknown;
}

// The SQL counterpart of rowsOf, so a new description must be added to both. It tests Opis alone:
// the caller has to restrict izvor to 'S' itself, or rows of other origins match too.
QString rowsOfCondition(RowsOf which)
{
    const auto list = [](const QStringList &texts) {
        QStringList quoted;
        for (const QString &o : texts)
            quoted << QLatin1Char('\'') + obol::quoted(o) + QLatin1Char('\'');
        return QStringLiteral("trim(Opis) in (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
    };
    const QString sector = list({kSectorClosingOpis, kSectorShareOpis});
    // The outer brackets keep the "or" together when a caller joins the condition to others with
    // "and".
    const QString komunala = QLatin1Char('(') + list(komunalaWholeOpis()) + QStringLiteral(" or Opis like '") +
                             obol::quoted(kKomunalaKeyShareOpis) + QStringLiteral("%')");
    switch (which) {
    case RowsOf::SectorRun:
        return sector;
    case RowsOf::Komunala:
        return komunala;
    case RowsOf::Unknown:
        break;
    }
    // Null needs its own test: for a Null Opis the comparisons yield Null, and "not" of that is
    // still Null, so the row would be missed although it belongs to neither run.
    return QStringLiteral("(Opis is null or not (") + sector + QStringLiteral(" or ") + komunala + QStringLiteral("))");
}

QString deleteObolSql(const QString &izvor, const QString &od, const QString &doText)
{
    // Both end days are included. Rows users enter have a Null izvor, which equals no text, so
    // this delete passes them by.
    return QStringLiteral("delete * from  obol  where izvor='") + obol::quoted(izvor) +
           QStringLiteral("' and datum>=datevalue('") + obol::quoted(od) +
           QStringLiteral("') and datum <= datevalue('") + obol::quoted(doText) + QStringLiteral("') ");
}

QString deleteMonthKindSql(const QString &mesec, const QString &tip)
{
    return QStringLiteral("delete * from OBOL_KUMULATIVNI where mesec='") + obol::quoted(mesec) +
           QStringLiteral("' and  tip='") + obol::quoted(tip) + QStringLiteral("' ");
}

QString deletePeriodKindSql(const QString &table, const QString &tip)
{
    // The table name goes in as it stands, since quoting suits only values; it must be a valid
    // name of a table with a tip column.
    return QStringLiteral("delete * from ") + table + QStringLiteral(" where tip='") + obol::quoted(tip) +
           QStringLiteral("' ");
}

void execZev(const QString &sql) { core::connections().cnZev->Execute(sql); }

} // namespace allocation
