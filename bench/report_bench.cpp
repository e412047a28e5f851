// The report printer's evaluator and cells against hand-written work in the same run:
//   (a) rspolje on ten typical expressions of the definitions, against the same ten computed
//       by hand in C++ on the same recordset and variables;
//   (b) 10,000 rows of 5 cells printed through pt to the PDF printer, against bare QPainter
//       drawing the same texts at the same positions into a QPdfWriter.
// Each case reports both times and their ratio.
// Run: ninja -C build bench/report_bench && QT_QPA_PLATFORM=offscreen ./build/bench/report_bench
#include "report/cells.h"
#include "report/draw.h"
#include "report/engine.h"
#include "report/expression.h"
#include "report/handover.h"
#include "report/printersurface.h"
#include "report/rounding.h"
#include "core/tols.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/print/printers.h"
#include "platform/print/printfont.h"
#include "platform/print/printsurface.h"
#include "platform/vb/convert.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::shared_ptr<db::Recordset> sampleRecordset()
{
    std::vector<db::ColumnDef> cols;
    for (auto [name, type] : std::initializer_list<std::pair<const char *, int>>{
             {"znesek", db::adCurrency}, {"A", db::adCurrency}, {"B", db::adCurrency},
             {"kol", db::adDouble}, {"cena", db::adDouble}, {"kupec", db::adVarWChar},
             {"st", db::adVarWChar}, {"datum", db::adDate}}) {
        db::ColumnDef d;
        d.name = QString::fromLatin1(name);
        d.type = type;
        cols.push_back(d);
    }
    return db::Recordset::fromRows(
        cols, {{vb::Variant(vb::Currency::fromDouble(1234.5)), vb::Variant(vb::Currency::fromDouble(10)),
                vb::Variant(vb::Currency::fromDouble(3)), 4.0, 2.5, QStringLiteral("KOVINA d.o.o."),
                QStringLiteral("R1"), vb::Variant(vb::Date{45306})}});
}

const char *const kExpressions[] = {
    "RS1.znesek",       "RS1.A-RS1.B",         "FN(RS1.znesek)",     "VAR(1)+1",
    "VAR(2)+FN(RS1.znesek)", "RS1.kol*RS1.cena", "'Kupci od '&PAR(0)", "RS1.znesek!2",
    "RS1.kupec",        "(RS1.A>0)$(RS1.B>0)",
};

// The same ten, written out by hand.
void handWritten(report::EngineState &st, std::vector<vb::Variant> &out)
{
    db::Recordset &rs = *st.recordsets[1];
    auto &h = report::handover();
    out[0] = rs.Fields(QStringLiteral("znesek")).Value();
    out[1] = vb::Variant(vb::CCur(rs.Fields(QStringLiteral("A")).Value())
                         - vb::CCur(rs.Fields(QStringLiteral("B")).Value()));
    out[2] = vb::Variant(core::NzCurrency(rs.Fields(QStringLiteral("znesek")).Value()));
    out[3] = vb::Variant(vb::CCur(h.ReportVars[1]) + vb::CCur(vb::Variant(1.0)));
    out[4] = vb::Variant(vb::CCur(h.ReportVars[2]) + core::NzCurrency(rs.Fields(QStringLiteral("znesek")).Value()));
    out[5] = vb::Variant(vb::CDbl(rs.Fields(QStringLiteral("kol")).Value()) * vb::CDbl(rs.Fields(QStringLiteral("cena")).Value()));
    out[6] = vb::Variant(QStringLiteral("Kupci od ") + report::valueText(h.reportParams[0]));
    out[7] = vb::Variant(report::Ozaokrozi(vb::CCur(rs.Fields(QStringLiteral("znesek")).Value()), 2));
    out[8] = rs.Fields(QStringLiteral("kupec")).Value();
    const bool a = *vb::compare(rs.Fields(QStringLiteral("A")).Value(), vb::Variant(0.0)) > 0;
    const bool b = *vb::compare(rs.Fields(QStringLiteral("B")).Value(), vb::Variant(0.0)) > 0;
    out[9] = vb::Variant::integer(int16_t((a ? 1 : 0) & (b ? 1 : 0)));
}

void BM_rspolje_ten_expressions(benchmark::State &state)
{
    report::EngineState st;
    st.recordsets[1] = sampleRecordset();
    auto &h = report::handover();
    h.reportParams = {QStringLiteral("Testni izpis")};
    h.ReportVars = {vb::Variant(), vb::Variant(vb::Currency::fromDouble(3)), vb::Variant(vb::Currency::fromDouble(5))};
    std::vector<QString> exprs;
    for (const char *e : kExpressions)
        exprs.push_back(QString::fromUtf8(e));
    std::vector<vb::Variant> out(10);
    Clock::duration tEngine{}, tHand{};
    long evaluations = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int r = 0; r < 100; ++r)
            for (size_t i = 0; i < exprs.size(); ++i)
                out[i] = report::rspolje(st, exprs[i]);
        auto t1 = Clock::now();
        for (int r = 0; r < 100; ++r)
            handWritten(st, out);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(out);
        tEngine += t1 - t0;
        tHand += t2 - t1;
        evaluations += 1000;
    }
    state.counters["evals_per_s"] = double(evaluations) / seconds(tEngine);
    state.counters["engine_us_per_eval"] = seconds(tEngine) * 1e6 / double(evaluations);
    state.counters["hand_us_per_eval"] = seconds(tHand) * 1e6 / double(evaluations);
    state.counters["ratio"] = seconds(tEngine) / seconds(tHand);
}
BENCHMARK(BM_rspolje_ten_expressions)->Unit(benchmark::kMillisecond)->MinTime(2.0);

constexpr int kRowsPdf = 10000;

QString cellText(int row, int col)
{
    switch (col) {
    case 0: return QStringLiteral("A%1").arg(row, 5, 10, QLatin1Char('0'));
    case 1: return QStringLiteral("Artikel številka %1").arg(row);
    case 2: return QStringLiteral("%1.%2.2024").arg(row % 28 + 1).arg(row % 12 + 1);
    case 3: return QStringLiteral(" %1").arg(row % 977);
    default: return QStringLiteral(" %1,%2").arg(row * 3 % 10000).arg(row % 100, 2, 10, QLatin1Char('0'));
    }
}

const int kWidths[] = {900, 2600, 1200, 800, 1400};
constexpr int kGap = 150;

void BM_pt_10000_rows_to_pdf(benchmark::State &state)
{
    QTemporaryDir dir;
    Clock::duration tEngine{}, tBare{};
    int pagesEngine = 0, pagesBare = 0;
    for (auto _ : state) {
        // The engine: every cell through pt on the PDF printer.
        auto t0 = Clock::now();
        {
            report::EngineState st;
            auto printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
                print::openPdfPrinter(), print::pdfPrinterName(), print::pdfPrinterInfo().paper));
            printer->surface().setOutputFileName(dir.filePath(QStringLiteral("engine.pdf")));
            st.outputTarget = printer;
            st.printer = printer;
            st.overflowMode = QStringLiteral("DA");
            printer->setFontName(QStringLiteral("Arial"));
            printer->setFontSize(9);
            const double limit = printer->ScaleHeight();
            const double line = printer->TextHeight(QStringLiteral("X"));
            pagesEngine = 1;
            for (int r = 0; r < kRowsPdf; ++r) {
                if (printer->CurrentY() + line > limit) {
                    printer->NewPage();
                    ++pagesEngine;
                }
                st.rowBottom = printer->CurrentY();
                int x = 0;
                for (int c = 0; c < 5; ++c)
                    x = report::pt(st, cellText(r, c), x, kWidths[c], kGap);
                report::draw::setY(st, st.rowBottom);
                report::draw::newLine(st);
            }
            printer->EndDoc();
        }
        auto t1 = Clock::now();
        // Bare QPainter: the same texts at the same positions (the same fonts and metrics).
        {
            QPdfWriter writer(dir.filePath(QStringLiteral("bare.pdf")));
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setResolution(1440);
            QPainter p(&writer);
            print::FontSpec f;
            f.name = QStringLiteral("Arial");
            f.size = 9;
            const QFont font = print::qtFont(f);
            p.setFont(font);
            const QFontMetricsF fm(font);
            const double line = fm.height();
            const double limit = 16838 - 720;
            double y = 0;
            pagesBare = 1;
            for (int r = 0; r < kRowsPdf; ++r) {
                if (y + line > limit) {
                    writer.newPage();
                    y = 0;
                    ++pagesBare;
                }
                int x = 0;
                for (int c = 0; c < 5; ++c) {
                    QString t = cellText(r, c);
                    double at = x;
                    if (t.startsWith(QLatin1Char(' '))) {
                        t = t.trimmed();
                        at = x + kWidths[c] - fm.horizontalAdvance(t);
                    }
                    p.drawText(QPointF(360 + at, 360 + y + fm.ascent()), t);
                    x += kWidths[c] + kGap;
                }
                y += line;
            }
        }
        auto t2 = Clock::now();
        tEngine += t1 - t0;
        tBare += t2 - t1;
    }
    state.counters["engine_s"] = seconds(tEngine) / double(state.iterations());
    state.counters["bare_s"] = seconds(tBare) / double(state.iterations());
    state.counters["pages_engine"] = pagesEngine;
    state.counters["pages_bare"] = pagesBare;
    state.counters["ratio"] = seconds(tEngine) / seconds(tBare);
}
BENCHMARK(BM_pt_10000_rows_to_pdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
