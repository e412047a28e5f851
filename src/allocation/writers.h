#pragma once
// The rows of the direct-postings table `obol` that the allocation runs write, the kinds each
// run or stage books them under, and the deletes by which a run replaces its earlier rows.
//
// Origins (`izvor`): "R" overhead rows (default, one-month factor and key-table runs, every row
// of pisistrosek), "S" sector and utility rows (every row of pisiKstrosek), "P" utility
// cumulative corrections; Null marks the rows users enter, which no run touches. A run deletes
// and writes within its own transaction (RunTransaction), the statement built anew inside it: a
// run that does not end leaves nothing of itself.
#include "allocation/host.h"
#include "platform/vb/variant.h"

#include <QString>

#include <memory>
#include <optional>

namespace db {
class Recordset;
}

namespace allocation {

// The stage whose pair of kinds a run looks up, by its TIP letter: the overhead kinds "R" of
// the default, one-month and key-table runs, the sector kinds "S", the key kinds "K" and the
// internal-overhead kinds "R" of the utility runs (the same letter, other messages).
enum class KindStage { Rezija, Sektor, Kljuc, InternaRezija };

struct Kinds {
    QString prihodek; // revenue kind (`vsp` of a row with PO "P")
    QString odhodek;  // expense kind (any other row)
};

// "Select * from <kinds table> where tip='X' " on the ledger. A row with PO "P" gives the
// revenue kind, any other the expense kind; the last row read wins. A missing kind shows its
// message (critical, "Pomankljivi podatki"), the revenue kind tested first, and gives nothing.
std::optional<Kinds> readKinds(KindStage stage);
QString kindsQuery(KindStage stage);

// The updatable row set over `obol` that a run appends to ("Select * from obol " on cnZev,
// client-side, static, optimistic).
std::shared_ptr<db::Recordset> openObolAppend();

// The sector run of the default entry and the runs of the "KOMUNALA" entry both write origin "S";
// their rows are told apart by their descriptions. The sector run's closing rows and shares:
extern const QString kSectorClosingOpis;
extern const QString kSectorShareOpis;
// The KOMUNALA entry's, stage by stage: the closing rows and the shares of the key stage K
// ("PO KLJUČU(" and the key's centre), of the sector stage S and of the internal stage R.
extern const QString kKomunalaKeyClosingOpis;
extern const QString kKomunalaKeyShareOpis; // followed by the key's centre and ")"
extern const QString kKomunalaSectorClosingOpis;
extern const QString kKomunalaSectorShareOpis;
extern const QString kKomunalaInternalClosingOpis;
extern const QString kKomunalaInternalShareOpis;
// Which run wrote a row of origin S, by its description; rows of other origins, and rows of
// origin S with a description neither writes (typed by hand, another program's), are Unknown.
enum class RowsOf { Unknown, SectorRun, Komunala };
RowsOf rowsOf(const QString &izvor, const QString &opis);
// The rows of origin S of one kind as a condition on `obol`'s column Opis (Jet SQL).
QString rowsOfCondition(RowsOf which);

// One row of `obol` as a run fills it. Nothing is trimmed or rounded here; an empty `po` or
// `konto` stays Null.
struct ObolRow {
    QString strm;
    QString vs;
    vb::Currency znesek;
    QString opis;
    QString izvor;
    QString po;
    QString konto;
};
// Appends the row dated `datum` and saves it at once; `rs` stays open for the next row.
void writeRow(db::Recordset &rs, vb::Date datum, const ObolRow &row);

// The date of the host's `datumdo`, by the regional date rules (an invalid text raises the
// conversion error).
vb::Date endDate(const Host &host);

// A cost row of a key: Strm = Tstrm trimmed, VS = RO, Opis "REŽIJA (" + Rstrm + ")",
// izvor "R", Datum = the host's datumdo, Znesek = Tznesek unchanged.
void pisistrosek(db::Recordset &rs, const Host &host, const QString &Tstrm, const QString &RO,
                 vb::Currency Tznesek, const QString &Rstrm);
// The same with Opis "PO KLJUČU(" + Rstrm + ")" (no blank) and izvor "S".
void pisiKstrosek(db::Recordset &rs, const Host &host, const QString &Tstrm, const QString &RO,
                  vb::Currency Tznesek, const QString &Rstrm);

// "delete * from  obol  where izvor='<izvor>' and datum>=datevalue('<od>') and datum <= datevalue('<do>') "
QString deleteObolSql(const QString &izvor, const QString &od, const QString &doText);
// "delete * from OBOL_KUMULATIVNI where mesec='<yyyymm>' and  tip='<tip>' "
QString deleteMonthKindSql(const QString &mesec, const QString &tip);
// "delete * from <period table> where tip='<tip>' "
QString deletePeriodKindSql(const QString &table, const QString &tip);
// Runs a statement on the own database (cnZev), within the run's transaction when one is open.
void execZev(const QString &sql);

} // namespace allocation
