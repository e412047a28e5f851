// The annual plan's list after a full sheet of the plan workbook, 65,535 kinds by 254 cost
// centres (16,645,890 rows, as many as the import of PLAN.XLS can write): the window "Letni plan
// stroškov/prihodkov" opened and shown, the list scrolled to its end, a kind found from the top
// (the find dialog's search), and the list sorted by the amount; against bare SQLite reading the
// same rows in the same order in the same run: the count, the last row, the place and row of the
// kind found, the first row by the amount and the place of the found row in that order. Both
// sides give those figures, compared in every iteration. The case reports the times, their
// ratio and the peak resident memory of the window's side, against the bound of 100 MB the
// README gives for the plan (the list read whole took 1.1 GB and 115 s to open).
// Besides, the statement's comparison with the plan after the same sheet: the plan of one cost
// centre read for a hundred kinds spread over the sheet, as the statement window reads it when
// "Plan" is ticked, against bare SQLite summing each kind's plan of the cost centre through the
// plan's index; the amounts compared in every iteration, the peak memory against the same bound
// (the whole plan read for the comparison took 3.3 GB).
// The plan is written once by the demo writer into $TMPDIR/zev-plan-bench and kept there for
// later runs (about 1.3 GB; it takes a minute or two to write).
// Run: ninja -C build plan_bench && QT_QPA_PLATFORM=offscreen ./build/bench/plan_bench
#include "dialogs/findsearch.h"
#include "obol/comparisongrid.h"
#include "lib/sqlitefile.h"
#include "oboledit/sifplan.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "support/bare.h"
#include "support/demofirm.h"
#include "support/measure.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kKinds = 65535;
constexpr int kCentres = 254;
constexpr long long kRows = static_cast<long long>(kKinds) * kCentres;
// The kind the search looks for (its code's first digits).
const char *kFound = "40000";

QString kindCode(int k) { return QStringLiteral("%1").arg(k, 5, 10, QLatin1Char('0')); }
QString centreCode(int c) { return QStringLiteral("%1").arg(10000 + c); }

QString folder()
{
    static const QString dir = benchsupport::demoFirm(QStringLiteral("zev-plan-bench"), 2025, 2000);
    return dir;
}

QString zev() { return folder() + QStringLiteral("/ZEV.MDB"); }

// The plan of a full sheet, written as the demo writer writes the plan (unless it is there).
void writeFullSheet()
{
    demo::SqliteFile f(zev(), demo::SqliteFile::Open);
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(f.handle(), "SELECT count(*) FROM plan", -1, &st, nullptr);
        const bool there = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) == kRows;
        sqlite3_finalize(st);
        if (there)
            return;
    }
    f.begin();
    f.exec(QStringLiteral("DELETE FROM plan"));
    {
        demo::Insert ins(f, QStringLiteral("plan"), {"Strm", "vsp", "znesek", "opis", "PO"});
        for (int k = 1; k <= kKinds; ++k) {
            const QString vsp = kindCode(k);
            const QString opis = QStringLiteral("Vrsta ") + vsp;
            const QString po = k % 2 ? QStringLiteral("O") : QStringLiteral("P");
            for (int c = 0; c < kCentres; ++c)
                ins.text(centreCode(c)).text(vsp).money(demo::Cents((k * 37LL + c * 11LL) % 100000) * 100).text(opis).text(po).row();
        }
    }
    f.commit();
}

// A row's cost centre, kind and amount (in cents).
void addRow(benchsupport::Rows &r, const QString &strm, const QString &vsp, double znesek)
{
    r.text(strm);
    r.text(vsp);
    r.integer(std::llround(znesek * 100.0));
    r.endRow();
}

// The bare side: the same figures with SQLite alone, in the list's orders (the kind, then the
// amount, rows equal in them in the order they were written).
benchsupport::Rows bare(sqlite3 *h)
{
    benchsupport::Rows r;
    sqlite3_stmt *st = nullptr;
    const auto one = [&](const char *sql, auto bind, auto each) {
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        bind(st);
        if (sqlite3_step(st) == SQLITE_ROW)
            each(st);
        sqlite3_finalize(st);
    };
    const auto none = [](sqlite3_stmt *) {};
    const auto text = [](sqlite3_stmt *s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)));
    };
    one("SELECT count(*) FROM plan", none, [&](sqlite3_stmt *s) { r.integer(sqlite3_column_int64(s, 0)); });
    one("SELECT strm, vsp, znesek FROM plan ORDER BY vsp DESC, rowid DESC LIMIT 1", none,
        [&](sqlite3_stmt *s) { addRow(r, text(s, 0), text(s, 1), sqlite3_column_double(s, 2)); });
    long long rowid = 0;
    QString vsp;
    double znesek = 0;
    one("SELECT rowid, strm, vsp, znesek FROM plan WHERE vsp >= ?1 ORDER BY vsp, rowid LIMIT 1",
        [](sqlite3_stmt *s) { sqlite3_bind_text(s, 1, kFound, -1, SQLITE_STATIC); },
        [&](sqlite3_stmt *s) {
            rowid = sqlite3_column_int64(s, 0);
            vsp = text(s, 2);
            znesek = sqlite3_column_double(s, 3);
            addRow(r, text(s, 1), vsp, znesek);
        });
    const QByteArray v = vsp.toUtf8();
    one("SELECT count(*) FROM plan WHERE vsp < ?1 OR (vsp = ?1 AND rowid < ?2)",
        [&](sqlite3_stmt *s) {
            sqlite3_bind_text(s, 1, v.constData(), int(v.size()), SQLITE_STATIC);
            sqlite3_bind_int64(s, 2, rowid);
        },
        [&](sqlite3_stmt *s) { r.integer(sqlite3_column_int64(s, 0) + 1); });
    one("SELECT strm, vsp, znesek FROM plan ORDER BY znesek, rowid LIMIT 1", none,
        [&](sqlite3_stmt *s) { addRow(r, text(s, 0), text(s, 1), sqlite3_column_double(s, 2)); });
    one("SELECT count(*) FROM plan WHERE znesek < ?1 OR (znesek = ?1 AND rowid < ?2)",
        [&](sqlite3_stmt *s) {
            sqlite3_bind_double(s, 1, znesek);
            sqlite3_bind_int64(s, 2, rowid);
        },
        [&](sqlite3_stmt *s) { r.integer(sqlite3_column_int64(s, 0) + 1); });
    return r;
}

void addCurrent(benchsupport::Rows &r, db::Recordset &rs)
{
    addRow(r, rs.Fields("Strm").Value().toString(), rs.Fields("vsp").Value().toString(),
           rs.Fields("znesek").Value().toDouble());
}

// The window's side, as the user goes: open it, go to the end of the list, search from the top
// for the kind in the kind's column, sort by the amount's column; the rows the grid shows are
// painted at every step.
// The milliseconds of each step of the window's side, summed over its runs.
struct Steps {
    double open = 0, end = 0, find = 0, sort = 0;
    int runs = 0;
};
Steps &steps()
{
    static Steps s;
    return s;
}

void key(QWidget *to, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, m);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, k, m);
    QApplication::sendEvent(to, &release);
    QApplication::processEvents();
}

benchsupport::Rows ours()
{
    using clock = std::chrono::steady_clock;
    auto t = clock::now();
    const auto lap = [&t](double &into) {
        const auto now = clock::now();
        into += std::chrono::duration<double, std::milli>(now - t).count();
        t = now;
    };
    Steps &s = steps();
    ++s.runs;
    benchsupport::Rows r;
    auto w = std::make_unique<oboledit::sifPLAN>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(900, 600);
    w->show();
    QApplication::processEvents();
    auto &rs = *w->rs;
    r.integer(rs.RecordCount());
    lap(s.open);
    // Ctrl+End: the empty row after the last record; Up: the last record.
    w->Tabela->setFocus();
    key(w->Tabela, Qt::Key_End, Qt::ControlModifier);
    key(w->Tabela, Qt::Key_Up);
    addCurrent(r, rs);
    lap(s.end);
    w->Tabela->setCol(1);
    dialogs::findInRecordset(rs, QStringLiteral("vsp"), QString::fromLatin1(kFound), QString::fromLatin1(dialogs::kFindFromTop));
    QApplication::processEvents();
    addCurrent(r, rs);
    r.integer(rs.AbsolutePosition());
    lap(s.find);
    // The amount's column, as a click into it and "Sortiranje" sort by it; then Ctrl+Home.
    w->Tabela->setCol(2);
    w->Sortiraj();
    QApplication::processEvents();
    const long keptAt = rs.AbsolutePosition();
    key(w->Tabela, Qt::Key_Home, Qt::ControlModifier);
    addCurrent(r, rs);
    r.integer(keptAt);
    lap(s.sort);
    w->close();
    return r;
}

void BM_PlanWindowFullSheet(benchmark::State &state)
{
    sqlite3 *handles[2] = {benchsupport::openBare(zev(), false), benchsupport::openBare(zev(), true)};
    steps() = {};
    benchsupport::compareMapped(state, [&] { return bare(handles[0]); }, [&] { return bare(handles[1]); }, ours);
    const Steps &s = steps();
    state.counters["open_ms"] = s.open / s.runs;
    state.counters["end_ms"] = s.end / s.runs;
    state.counters["find_ms"] = s.find / s.runs;
    state.counters["sort_ms"] = s.sort / s.runs;
    for (sqlite3 *h : handles)
        sqlite3_close(h);
}

// ---- the statement's comparison with the plan ------------------------------------------------

// The cost centre of the statement shown, and the kinds its comparison asks the plan of.
const int kComparedCentre = 100;
std::vector<QString> comparedKinds()
{
    std::vector<QString> kinds;
    for (int k = 1; k <= kKinds; k += kKinds / 100)
        kinds.push_back(kindCode(k));
    return kinds;
}

benchsupport::Rows bareComparison(sqlite3 *h)
{
    benchsupport::Rows r;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "SELECT SUM(znesek) FROM plan WHERE vsp = ?1 AND Strm = ?2", -1, &st, nullptr);
    const QByteArray centre = centreCode(kComparedCentre).toUtf8();
    for (const QString &kind : comparedKinds()) {
        const QByteArray k = kind.toUtf8();
        sqlite3_bind_text(st, 1, k.constData(), int(k.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, centre.constData(), int(centre.size()), SQLITE_STATIC);
        const double z = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
        sqlite3_reset(st);
        r.text(kind);
        r.integer(std::llround(z * 100.0));
        r.endRow();
    }
    sqlite3_finalize(st);
    return r;
}

benchsupport::Rows oursComparison()
{
    benchsupport::Rows r;
    const QString centre = centreCode(kComparedCentre);
    QStringList kinds;
    for (const QString &kind : comparedKinds())
        kinds << kind;
    // The rows the window's comparison reads: its cost centre and the kinds it shows.
    const auto plan = obol::openPlan(obol::PlanRows{centre, kinds});
    for (const QString &kind : comparedKinds()) {
        r.text(kind);
        r.integer(obol::planznesek(*plan, kind, centre, obol::Level::Analiticno, 0).raw / 100);
        r.endRow();
    }
    return r;
}

void BM_PlanComparisonFullSheet(benchmark::State &state)
{
    sqlite3 *handles[2] = {benchsupport::openBare(zev(), false), benchsupport::openBare(zev(), true)};
    benchsupport::compareMapped(state, [&] { return bareComparison(handles[0]); },
                                [&] { return bareComparison(handles[1]); }, oursComparison);
    for (sqlite3 *h : handles)
        sqlite3_close(h);
}

} // namespace

BENCHMARK(BM_PlanWindowFullSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlanComparisonFullSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    writeFullSheet();
    benchsupport::openObolFirm(folder(), zev());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchsupport::closeFirm();
    return 0;
}
