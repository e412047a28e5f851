// The further sources of a build: old DOS data, direct postings, material issues, small inventory.
#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/lookups.h"
#include "core/registry.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "obol/builder_p.h"
#include "obol/kreirajobol.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlitebackend.h"
#include "platform/dbf/dbftable.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <clocale>
#include <cstdlib>

namespace obol::detail {
namespace {

const QString kSource = QStringLiteral("Kreiraj_obol");

// The old DOS table copied into a database file that the Jet SQL of the stage runs on.
class DosCopy {
public:
    // The table is opened and its amounts are checked before a temporary file is written, so a bad
    // source costs no copy. What is wrong with the folder or the table is raised as
    // SourceFileRefused; a failure of the temporary database is a plain vb::Error 75.
    DosCopy(const QString &folder, const QString &table)
    {
        const QString dir = vb::findFileNoCase(vb::mapWindowsPath(folder.trimmed()));
        if (!QFileInfo(dir).isDir())
            throw obol::SourceFileRefused(3044, QStringLiteral("Mape s podatki DOS %1 ni mogoče najti.").arg(folder));
        const QString path = vb::findFileNoCase(QDir(dir).filePath(table + QStringLiteral(".dbf")));
        dbf::Table t;
        try {
            t = dbf::Table::open(path);
        } catch (const vb::Error &e) {
            throw obol::SourceFileRefused(e.number(), e.description());
        }
        // fieldIndex gives a negative index when the table has no such field. readAmounts then
        // returns an empty list, and fill compares every column with that index without a match,
        // so the empty list is never indexed.
        const int amountField = t.fieldIndex(QStringLiteral("znesek"));
        const std::vector<vb::Variant> amounts = readAmounts(path, t, amountField);
        path_ = path;
        if (!tmp_.isValid())
            throw vb::Error(75, kSource, QStringLiteral("Začasne datoteke ni mogoče ustvariti."));
        // The file carries the extension .mdb although SQLite writes it, because it is opened
        // below through a Jet connection string.
        file_ = tmp_.filePath(table + QStringLiteral(".mdb"));
        sqlite3 *db = nullptr;
        // sqlite3_open usually hands out a handle even when it fails, so the handle is closed on
        // this path too.
        if (sqlite3_open(QFile::encodeName(file_).constData(), &db) != SQLITE_OK) {
            sqlite3_close(db);
            throw vb::Error(75, kSource, QStringLiteral("Začasne datoteke ni mogoče ustvariti."));
        }
        // The raw handle has no owner that would close it, so a failing fill closes it here before
        // the error goes on. On success it is closed before the connection opens the same file.
        try {
            fill(db, table, t, amountField, amounts);
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
        sqlite3_close(db);
        cn_ = db::Connection::create();
        cn_->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file_);
    }
    // The connection is closed before the members are destroyed, so that the temporary folder can
    // be removed with nothing holding the file open.
    ~DosCopy() { core::closeQuietly(cn_); }
    const std::shared_ptr<db::Connection> &connection() const { return cn_; }
    const QString &path() const { return path_; }

private:
    // The amounts of the table as the build sums them. A number field's value must fit an amount
    // of money; a character field is read as it holds a number written with a decimal point
    // (blanks around it allowed, as the engine's sum took it). The first amount that cannot be
    // read refuses the table, naming its record and what is wrong; a field of another kind (a
    // date, a truth value) holds no amount at all.
    static std::vector<vb::Variant> readAmounts(const QString &path, const dbf::Table &t, int field)
    {
        // The list runs parallel to t.rows(): fill takes amounts[r] for row r, so each row must
        // add exactly one entry, also when its value is Null.
        std::vector<vb::Variant> amounts;
        if (field < 0)
            return amounts;
        const dbf::FieldDef &def = t.fields()[size_t(field)];
        const bool character = def.type == 'C';
        if (!character && def.type != 'N' && def.type != 'F')
            throw obol::SourceFileRefused(
                vb::err::TypeMismatch, QStringLiteral("Datoteka %1: polje %2 ni številsko ali znakovno polje (vrsta %3), zato"
                                                      " ne more biti znesek.")
                                           .arg(path, def.name, QString(QChar::fromLatin1(def.type))));
        amounts.reserve(t.rows().size());
        for (size_t r = 0; r < t.rows().size(); ++r) {
            const vb::Variant &stored = t.rows()[r][size_t(field)];
            // Null and empty values are kept as they are instead of becoming 0. The SQL sum passes
            // over them.
            if (stored.isNull() || stored.isEmpty()) {
                amounts.push_back(stored);
                continue;
            }
            // This throws on every call, so the code after a refused value is not reached. The
            // record named is the table's own record number, which the reader of the message can
            // look up, and not the index r.
            auto refuse = [&](int number, const QString &what) {
                throw obol::SourceFileRefused(number, QStringLiteral("Datoteka %1, zapis %2, %3")
                                                          .arg(path)
                                                          .arg(t.recordNumbers()[r])
                                                          .arg(what));
            };
            vb::Variant v = stored;
            bool fits = true;
            if (character) {
                // The whole text must be a number: "12", "12.", ".5" and "-1.5E3" pass, while
                // "1,5" and "12 kg" are refused. Without this check strtod_l would read "12 kg" as
                // 12 and drop the rest silently.
                static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
                const QString text = stored.stringValue().trimmed();
                if (!number.match(text).hasMatch())
                    refuse(vb::err::TypeMismatch, QStringLiteral("znakovno polje %1: vrednost »%2« ni število.").arg(def.name, text));
                // The conversion uses a "C" locale of its own, so that the decimal point is read
                // as such whatever locale the process runs in. It is made once and kept for the
                // life of the program.
                static const locale_t plain = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
                const double d = strtod_l(text.toLatin1().constData(), nullptr, plain);
                fits = std::isfinite(d); // not so "1E400"
                // A negative zero, as "-0" gives, is stored as plain 0.
                v = vb::Variant(d == 0 ? 0.0 : d);
            }
            // CCur serves only as a test of the range here and its result is dropped. The value
            // itself is kept, so decimals past the fourth still count in the sum, which is
            // converted once in dosStage. For example 1E15 is refused, the largest amount of money
            // being 922337203685477.5807.
            try {
                if (fits)
                    vb::CCur(v);
            } catch (const vb::Error &) {
                fits = false;
            }
            // A character field is quoted as it was written, because a text such as "1E400" has
            // become infinity by now.
            if (!fits)
                refuse(vb::err::Overflow, QStringLiteral("polje %1: znesek %2 je prevelik.")
                                              .arg(def.name, character ? stored.stringValue().trimmed() : vb::CStr(v)));
            amounts.push_back(std::move(v));
        }
        return amounts;
    }

    // Runs a statement without results. SQLite allocates the error text, so it is copied to a
    // QString and freed before the throw.
    static void exec(sqlite3 *db, const QString &sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : "");
            sqlite3_free(err);
            throw vb::Error(75, kSource, QStringLiteral("Podatkov DOS ni mogoče prenesti."), msg);
        }
    }

    // The table into the database, its amount field (when it has one) as `amounts` read it.
    static void fill(sqlite3 *db, const QString &table, const dbf::Table &t, int amountField,
                     const std::vector<vb::Variant> &amounts)
    {
        QStringList cols, marks;
        std::vector<int> types;
        for (const dbf::FieldDef &f : t.fields()) {
            QString decl;
            int type = db::adVarWChar;
            // types holds one entry per field handled so far, so its size is the index of the
            // current field. The amount column is declared as a number whatever its type in the
            // table: "12.50" from a character field lands in a DOUBLE column and is summed as
            // 12.5.
            switch (int(types.size()) == amountField ? 'N' : f.type) {
            case 'N':
            case 'F':
                decl = QStringLiteral("DOUBLE");
                type = db::adDouble;
                break;
            case 'D':
                decl = QStringLiteral("DATETIME");
                type = db::adDate;
                break;
            case 'L':
                decl = QStringLiteral("BIT");
                type = db::adBoolean;
                break;
            default:
                decl = QStringLiteral("VARCHAR(%1) COLLATE SLNOCASE").arg(f.width);
            }
            cols << QLatin1Char('"') + f.name + QStringLiteral("\" ") + decl;
            marks << QStringLiteral("?");
            types.push_back(type);
        }
        exec(db, QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table, cols.join(QStringLiteral(", "))));
        // All rows go in as one transaction. Without it SQLite would commit every insert on its
        // own, which is far slower for a large table.
        exec(db, QStringLiteral("BEGIN"));
        sqlite3_stmt *st = nullptr;
        const QByteArray ins = QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(QLatin1Char(','))).toUtf8();
        if (sqlite3_prepare_v2(db, ins.constData(), int(ins.size()), &st, nullptr) != SQLITE_OK)
            throw vb::Error(75, kSource, QStringLiteral("Podatkov DOS ni mogoče prenesti."), QString::fromUtf8(sqlite3_errmsg(db)));
        for (size_t r = 0; r < t.rows().size(); ++r) {
            const auto &row = t.rows()[r];
            // SQLite counts parameters from 1 and the row's fields from 0. The amount comes from
            // the checked list and the other fields from the row itself.
            for (size_t i = 0; i < row.size(); ++i)
                db::bindSqliteValue(st, int(i) + 1, int(i) == amountField ? amounts[r] : row[i], types[i]);
            // The result of the step is kept before the reset, which makes the statement ready for
            // the next row. The old bindings stay until the next row overwrites them, one for each
            // column.
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) {
                sqlite3_finalize(st);
                throw vb::Error(75, kSource, QStringLiteral("Podatkov DOS ni mogoče prenesti."), QString::fromUtf8(sqlite3_errmsg(db)));
            }
        }
        // The statement must be finalized before the constructor closes the database, as
        // sqlite3_close refuses to close one with a statement still open.
        sqlite3_finalize(st);
        exec(db, QStringLiteral("COMMIT"));
    }

    // Declared first and so destroyed last: the folder with the database file goes only after the
    // connection has been released.
    QTemporaryDir tmp_;
    QString file_;
    QString path_;
    std::shared_ptr<db::Connection> cn_;
};

// Takes a null pointer or a recordset already closed without complaint, so the stages can call it
// without checks of their own.
void closeRs(const std::shared_ptr<db::Recordset> &rs)
{
    if (rs && rs->State() == db::adStateOpen)
        rs->Close();
}

} // namespace

// Adds the old DOS postings of r_.tdatumod to r_.Mdatumdo. They are summed by kind code and cost
// centre in the copy, each code is translated to its OBOL kind, and the sum goes to addAmount. A
// blank folder setting means there is no such source, and the stage ends without a notice.
void Builder::dosStage()
{
    const core::Settings &s = core::settings();
    const core::Connections &c = core::connections();
    if (core::isBlank(s.obolDir))
        return;
    progress_.stage(QStringLiteral("Prenos podatkov iz DOS"), 0);
    // The DOS codes of the kinds.
    auto codes = std::make_shared<db::Recordset>();
    // Index and Seek need a table opened directly, as in the second branch. The first branch
    // fetches the code table to the client instead, sorted by dosvsp.
    if (c.sqlGK || s.mdbIndex) {
        codes->setCursorLocation(db::adUseClient);
        codes->Open(QStringLiteral("SELECT * FROM ") + s.obolVspTable + QStringLiteral(" ORDER BY dosvsp"), c.cnGK,
                    db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    } else {
        codes->Open(s.obolVspTable, c.cnGK, db::adOpenKeyset, db::adLockReadOnly, db::adCmdTableDirect);
        codes->setIndex(QStringLiteral("dosvsp"));
    }
    // The copy must outlive rs, which reads from its connection. It therefore stays until the end
    // of the stage, and its path names the source file in the refusals below.
    const DosCopy dos(s.obolDir, QStringLiteral("promets"));
    auto rs = openQuery(dosQuery(r_.tdatumod, r_.Mdatumdo), dos.connection(), db::adLockReadOnly);
    walk(*rs, QStringLiteral("Prenos podatkov iz DOS"), [&](db::Recordset &row) {
        const QString centre = costCentre(row.Fields(QStringLiteral("strm")).Value());
        QString code = core::NzString(row.Fields(QStringLiteral("vs")).Value()).trimmed();
        if (core::isBlank(code))
            return; // a group without a kind code has no kind
        // A code without an entry in the table is not an error: it is taken as an OBOL kind code
        // itself and goes to findKind unchanged.
        const bool mapped = s.mdbIndex ? core::FindByColumns(*codes, core::SeekKey(code), QStringLiteral("dosvsp"))
                                       : core::SeekEqual(*codes, core::SeekKey(code));
        if (mapped)
            code = core::NzString(codes->Fields(QStringLiteral("vsp")).Value());
        // A group whose kind is not found is left out without a notice, before its sum is looked
        // at. An oversized sum of such a group therefore does not stop the build.
        if (!findKind(code))
            return;
        // The sum of a kind and cost centre may pass the range that each amount kept.
        const vb::Variant sum = row.Fields(QStringLiteral("sznesek")).Value();
        // A group whose amounts are all Null has a Null sum; it leaves this at its default and is
        // still passed to addAmount.
        vb::Currency amount;
        // Two amounts of 5E14 each pass readAmounts, yet their sum of 1E15 is past the range of
        // money. The refusal then names the file, kind, cost centre and sum, since no single
        // record is at fault.
        try {
            if (!sum.isNull() && !sum.isEmpty())
                amount = vb::CCur(sum);
        } catch (const vb::Error &) {
            throw SourceFileRefused(vb::err::Overflow,
                                    QStringLiteral("Datoteka %1: vsota zneskov vrste %2 na stroškovnem mestu %3 (%4) je"
                                                   " prevelika.")
                                        .arg(dos.path(), code, centre, vb::CStr(sum)));
        }
        // And so may the row it is added to.
        try {
            addAmount(code, centre, vb::Variant(amount), KindRule::Dos);
        } catch (const vb::Error &e) {
            // Only an overflow is told anew as a matter of the source file; another error keeps
            // its own number and text.
            if (e.number() != vb::err::Overflow)
                throw;
            throw SourceFileRefused(vb::err::Overflow,
                                    QStringLiteral("Datoteka %1: vsota zneskov vrste %2 na stroškovnem mestu %3 je prevelika.")
                                        .arg(dos.path(), code, centre));
        }
    });
    closeRs(rs);
    closeRs(codes);
}

// Adds the direct postings from s_ to r_.Mdatumdo. directQuery gives one summed row per kind and
// centre for a cumulative build and the single postings for a period build; both call the amount
// znesek, so the same loop serves them.
void Builder::directStage()
{
    const core::Connections &c = core::connections();
    QString sql = directQuery(r_.mode, s_, r_.Mdatumdo);
    if (c.sqlZev)
        core::TranslateSqlForServer(sql);
    auto rs = openQuery(sql, c.cnZev, db::adLockReadOnly);
    if (!rs->EOF()) {
        walk(*rs, QStringLiteral("Prenos podatkov DIREKTNE KNJIŽBE"), [&](db::Recordset &row) {
            const QString centre = costCentre(row.Fields(QStringLiteral("strm")).Value());
            const vb::Variant vs = row.Fields(QStringLiteral("vs")).Value();
            // In a cumulative build this is the group of postings without a kind, which is
            // skipped. A period build passes such a posting on with the text NzString gives for
            // Null.
            if (cumulative_ && vs.isNull())
                return;
            addAmount(core::NzString(vs).trimmed(), centre, row.Fields(QStringLiteral("znesek")).Value(), KindRule::Direct);
        });
    }
    closeRs(rs);
}

// Adds the issues of material from the stock database, from the later of s_ and the cut-off gaxOd.
// With s_ at 1 January and an end of 31 March, a cut-off of 1 February reads February and March,
// and one of 1 April reads nothing. The cut-off is tested first, so no notice about the stock
// database appears when it lies after the end.
void Builder::materialStage()
{
    const core::Settings &s = core::settings();
    core::Connections &c = core::connections();
    vb::Date g;
    if (cutOffDate(s.gaxOd, g)) {
        if (g.serial > r_.Mdatumdo.serial)
            return;
        // s_ is a member, so the later start remains in force after this stage returns.
        if (s_.serial < g.serial)
            s_ = g;
    }
    if (core::isBlank(s.gaxShapeConnStr)) {
        notice(QStringLiteral("Baza zalog (nastavitev gaxshape) ni določena: izdaje materiala niso vključene v OBOL."));
        return;
    }
    // A connection of the stage's own: the shared stock connection may be open in another window.
    auto cn = db::Connection::create();
    cn->Open(s.gaxShapeConnStr);
    const bool onServer = core::namesSqlServer(s.gaxShapeConnStr);
    // Only a cumulative build records in the shared connections whether the stock database is on a
    // server. The stage itself goes by onServer.
    if (cumulative_)
        c.sqlGax = onServer;
    // The timeout is in seconds, a little over half an hour. ADO's usual 30 seconds can be too
    // short for summing the issues on a server.
    if (onServer)
        cn->setCommandTimeout(2000);
    try {
        // The issues are valued at their purchase price and added by kind and cost centre, each
        // sum checked as it is made: values another program wrote that cannot all be added are
        // then named by their movements.
        core::requireSumsWhileSumming(
            [&] {
                QString sql = materialQuery(s_, r_.Mdatumdo);
                if (onServer)
                    core::TranslateSqlForServer(sql);
                auto rs = openQuery(sql, cn, db::adLockReadOnly);
                if (!rs->EOF()) {
                    walk(*rs, QStringLiteral("Prenos podatkov MATERIALNO POSLOVANJE"), [&](db::Recordset &row) {
                        const QString centre = costCentre(row.Fields(QStringLiteral("STRM")).Value());
                        const QString kind = core::NzString(row.Fields(QStringLiteral("SVSP")).Value()).trimmed();
                        // A sum past the range of money raises Overflow, never reads as nothing.
                        const vb::Variant z = row.Fields(QStringLiteral("ZNESEK")).Value();
                        addAmount(kind, centre, vb::Variant(z.isNull() ? vb::Currency{} : vb::CCur(z)),
                                  KindRule::Material);
                    });
                }
                closeRs(rs);
            },
            [&] {
                // This must be the same product that materialQuery sums. If the valuation changes
                // in one place it has to change in the other, or the check would look at other
                // values than those added.
                core::requireSummedAmounts(cn, {{QStringLiteral("promet"), QStringLiteral("(KOLICINA*POPCENA)"),
                                                 QStringLiteral("Vrednost"),
                                                 QStringList{QStringLiteral("SIFRADOK"), QStringLiteral("stevdok"),
                                                             QStringLiteral("ident")}}});
            });
    } catch (...) {
        // The connection belongs to this stage, so it is closed on the failing path as well as on
        // the normal one, and the error goes on unchanged.
        core::closeQuietly(cn);
        throw;
    }
    core::closeQuietly(cn);
}

// Adds the small inventory, booked as revenue under the kind rezVpp and as expense under rezVpo. A
// blank potRez ends the stage without a notice. The cut-off rezOd works as gaxOd does in
// materialStage and likewise moves s_ itself.
void Builder::smallInventoryStage()
{
    const core::Settings &s = core::settings();
    if (core::isBlank(s.potRez))
        return;
    vb::Date r;
    if (cutOffDate(s.rezOd, r)) {
        if (r.serial > r_.Mdatumdo.serial)
            return;
        if (s_.serial < r.serial)
            s_ = r;
    }
    auto cn = db::Connection::create();
    cn->Open(s.potRez);
    // The check measures a movement by both its prices together, which is at least what any one
    // column of the query takes from it. A quantity of -2 at prices of 10 and 12 counts as 20 + 24
    // = 44, while the query takes 20 or 24. An article not in katalog has Null prices and counts
    // as 0.
    try {
        // The movements are valued at the articles' prices and added by cost centre, a revenue
        // and an expense each of two such sums: values another program wrote that cannot all be
        // added are refused by their movements before anything is summed.
        core::requireSummedAmounts(
            cn, {{QStringLiteral("(SELECT promet.SIFRADOK AS SIFRADOK, promet.stevdok AS stevdok, promet.ident AS ident, "
                                 "promet.KOLICINA*katalog.VPCENA AS vp, promet.KOLICINA*katalog.MPCENA AS mp "
                                 "FROM promet LEFT OUTER JOIN katalog ON promet.ident=katalog.ident) AS vrednosti"),
                  QStringLiteral("(IIF(ISNULL(vp),0,ABS(vp))+IIF(ISNULL(mp),0,ABS(mp)))"), QStringLiteral("Vrednost"),
                  QStringList{QStringLiteral("SIFRADOK"), QStringLiteral("stevdok"), QStringLiteral("ident")}}});
        auto rs = openQuery(smallInventoryQuery(s.rezStrm, s_, r_.Mdatumdo), cn, db::adLockReadOnly);
        if (!rs->EOF()) {
            walk(*rs, QStringLiteral("Prenos podatkov DROBNI INVENTAR"), [&](db::Recordset &row) {
                const QString centre = costCentre(row.Fields(QStringLiteral("STRM")).Value());
                // Works on the raw integers of the amounts, so nothing is rounded. The sign is
                // dropped after the summing: returns come out of the query negative, and a sum of
                // -20 is booked as a revenue of 20.
                auto abs = [&](const char *name) {
                    return std::llabs(core::NzCurrency(row.Fields(QString::fromLatin1(name)).Value()).raw);
                };
                const long long revenue = abs("PRIHODEK") + abs("rezPRIHODEK");
                // A zero is not passed on, so a centre that only received inventory gets no
                // revenue from here; the same holds for the expense below.
                if (revenue != 0)
                    addAmount(s.rezVpp, centre, vb::Variant(vb::Currency::fromRaw(revenue)), KindRule::SmallRevenue);
                const long long expense = abs("ODHODEK") + abs("rezODHODEK");
                if (expense != 0)
                    addAmount(s.rezVpo, centre, vb::Variant(vb::Currency::fromRaw(expense)), KindRule::SmallExpense);
            });
        }
        closeRs(rs);
    } catch (...) {
        core::closeQuietly(cn);
        throw;
    }
    core::closeQuietly(cn);
}

} // namespace obol::detail
