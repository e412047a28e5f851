// The report printer's evaluator and cells against hand-written work in the same run:
//   (a) rspolje on ten typical expressions of the definitions, against the same ten computed
//       by hand in C++ on the same recordset and variables;
//   (b) 10,000 rows of 5 cells printed through pt to the PDF printer, against bare QPainter
//       drawing the same texts at the same positions into a QPdfWriter.
// Each case reports both times, their ratio and the peak resident memory of the case.
//   (c) a whole tabular report run: 10,000 item rows in one level with an item-form group
//       (2,000 records of 5 child rows each) and two summed columns, to the PDF printer through
//       the document run, in pages per second, against bare QPainter drawing the same texts and
//       rules at the same positions.
// Recorded (8 cores shared with other builds and benchmarks, load 2-4; medians of 10 runs,
// --benchmark_repetitions=5 twice): (a) 0.083 us an evaluation against 0.102 us by hand, ratio
// 0.81, peak 25 MB; (b) 0.43 s against 0.39 s, ratio 1.10, peak 33 MB; (c) 0.37 s against
// 0.32 s bare, ratio 1.16 (1.02-1.20), 369 pages per second where the bare painter draws 425,
// peak 42 MB. The run keeps the definition's keys it read, each column's value list and font
// list are taken apart once per distinct text, and fields are looked up by names upper-cased
// once.
// Later on 13 December (the machine noisier; each run alternated with the build before the text
// keys of field names and definition keys): (c) ratio 1.14-1.27, 307-412 pages per second; the
// build before, 1.20-1.41 in the same minutes.
// 13 December 2026, 8 cores shared (load 2-4; medians of --benchmark_repetitions=5, three runs
// alternated with the build before): (c) ratio 1.04 (0.98-1.05), 343-424 pages per second,
// peak 39 MB, where the build before gave 1.20 (1.14-1.21) in the same minutes; (b) 1.035
// (1.01-1.035) against 1.05 (1.04-1.07). The PDF printer clears the vector registers' upper
// halves before it compresses a page (the drawing before left them in use, and the
// compression of the run's pages took a quarter longer than the bare painter's; with them
// cleared, a little less), a text printed on the line is measured only when the pen's
// position is read, widths and the definition's keys are kept by their hashes, a section the
// definition lacks is passed at once, and the preview's records are made only for the preview.
// The bare painter of (c) drew 143 pages where the run draws 136: it broke its rows only between
// records, two lines earlier, and placed everything 360 twips lower. It now places its texts from
// the paper's edge and breaks its rows as the run does (136 pages on both sides, pages_bare).
// Measured that way the same day (8 cores, load about 1; medians of --benchmark_repetitions=3,
// three runs): (c) ratio 1.07-1.10, 434-450 pages per second, peak 42 MB; (b) 1.00.
// 13 December 2026 evening (load about 17; five runs, the sides alternating): (a) against hand
// code that finds its fields once (it looked each up by name on every read before), compiled
// expressions 2.20-2.35 (median 2.30), their texts looked up each time about 3.5; (b) 1.05-1.27;
// (c) 0.86-1.46 (median 1.14), 136 pages on both sides.
// The same evening (load about 16; five runs, the sides alternating), with each node of a compiled
// expression going straight to its own routine (one per operator, no dispatch on the kind at every
// step) and currency and double operands read in line: (a) 1.38-1.77 (median 1.61), the texts
// looked up each time about 3.3; (b) 0.89-1.20 (median 1.14); (c) 0.96-1.22 (median 1.03), 136
// pages on both sides, peak 43 MB. The run's sections are taken apart once per run (conditions,
// value lists, variables and texts with their expressions compiled).
// Every iteration compares the two sides' results: the ten values of (a), and the rows both
// sides of (b) and (c) printed (the texts of each line of each page, in their order) with their
// pages; a difference stops the run.
// Run: ninja -C build bench/report_bench && QT_QPA_PLATFORM=offscreen ./build/bench/report_bench
#include "report/cells.h"
#include "report/document.h"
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
#include "platform/text/codepage.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "support/measure.h"
#include "support/printedrows.h"

#include "platform/ui/scriptedprompter.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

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

// The fields of the sample recordset, found once by name as hand code would before its loop.
struct SampleFields {
    explicit SampleFields(db::Recordset &rs)
        : znesek(rs.fieldIndex(QStringLiteral("znesek"))), a(rs.fieldIndex(QStringLiteral("A"))),
          b(rs.fieldIndex(QStringLiteral("B"))), kol(rs.fieldIndex(QStringLiteral("kol"))),
          cena(rs.fieldIndex(QStringLiteral("cena"))), kupec(rs.fieldIndex(QStringLiteral("kupec")))
    {
    }
    int znesek, a, b, kol, cena, kupec;
};

// The same ten, written out by hand.
void handWritten(report::EngineState &st, const SampleFields &f, std::vector<vb::Variant> &out)
{
    db::Recordset &rs = *st.recordsets[1];
    auto &h = report::handover();
    out[0] = rs.fieldValueRef(f.znesek);
    out[1] = vb::Variant(vb::CCur(rs.fieldValueRef(f.a)) - vb::CCur(rs.fieldValueRef(f.b)));
    out[2] = vb::Variant(core::NzCurrency(rs.fieldValueRef(f.znesek)));
    out[3] = vb::Variant(vb::CCur(h.ReportVars[1]) + vb::CCur(vb::Variant(1.0)));
    out[4] = vb::Variant(vb::CCur(h.ReportVars[2]) + core::NzCurrency(rs.fieldValueRef(f.znesek)));
    out[5] = vb::Variant(vb::CDbl(rs.fieldValueRef(f.kol)) * vb::CDbl(rs.fieldValueRef(f.cena)));
    out[6] = vb::Variant(QStringLiteral("Kupci od ") + report::valueText(h.reportParams[0]));
    out[7] = vb::Variant(report::Ozaokrozi(vb::CCur(rs.fieldValueRef(f.znesek)), 2));
    out[8] = rs.fieldValueRef(f.kupec);
    const bool a = *vb::compare(rs.fieldValueRef(f.a), vb::Variant(0.0)) > 0;
    const bool b = *vb::compare(rs.fieldValueRef(f.b), vb::Variant(0.0)) > 0;
    out[9] = vb::Variant::integer(int16_t((a ? 1 : 0) & (b ? 1 : 0)));
}

// Both lists hold the same values, of the same types.
void requireSameValues(const std::vector<vb::Variant> &engine, const std::vector<vb::Variant> &hand)
{
    benchsupport::stopIfPlanted("values");
    for (size_t i = 0; i < engine.size(); ++i) {
        const auto c = vb::compare(engine[i], hand[i]);
        if (engine[i].type() != hand[i].type() || !c || *c != 0) {
            std::fprintf(stderr, "the two sides' results differ at expression %zu (%s): %s against %s\n", i,
                         kExpressions[i], qPrintable(report::valueText(engine[i])),
                         qPrintable(report::valueText(hand[i])));
            std::exit(EXIT_FAILURE);
        }
    }
}

// The engine evaluates the ten as a definition's cells do (each compiled once and kept by its
// cell); the hand code finds its fields once. Both take turns at going first. The evaluation of
// the texts themselves (a compiled tree found by the text) is timed beside them.
void BM_rspolje_ten_expressions(benchmark::State &state)
{
    report::EngineState st;
    st.recordsets[1] = sampleRecordset();
    auto &h = report::handover();
    h.reportParams = {QStringLiteral("Testni izpis")};
    h.ReportVars = {vb::Variant(), vb::Variant(vb::Currency::fromDouble(3)), vb::Variant(vb::Currency::fromDouble(5))};
    std::vector<QString> texts;
    std::vector<report::Expression> exprs;
    for (const char *e : kExpressions) {
        texts.push_back(QString::fromUtf8(e));
        exprs.emplace_back(texts.back());
    }
    const SampleFields fields(*st.recordsets[1]);
    std::vector<vb::Variant> outEngine(10), outHand(10), outText(10);
    Clock::duration tEngine{}, tHand{}, tText{};
    long evaluations = 0;
    const auto engine = [&] {
        const auto t0 = Clock::now();
        for (int r = 0; r < 100; ++r)
            for (size_t i = 0; i < exprs.size(); ++i)
                outEngine[i] = exprs[i].evaluate(st);
        tEngine += Clock::now() - t0;
    };
    const auto hand = [&] {
        const auto t0 = Clock::now();
        for (int r = 0; r < 100; ++r)
            handWritten(st, fields, outHand);
        tHand += Clock::now() - t0;
    };
    const auto byText = [&] {
        const auto t0 = Clock::now();
        for (int r = 0; r < 100; ++r)
            for (size_t i = 0; i < texts.size(); ++i)
                outText[i] = report::rspolje(st, texts[i]);
        tText += Clock::now() - t0;
    };
    benchsupport::resetPeakMemory();
    bool engineFirst = true;
    for (auto _ : state) {
        if (engineFirst) {
            engine();
            hand();
        } else {
            hand();
            engine();
        }
        byText();
        engineFirst = !engineFirst;
        benchmark::DoNotOptimize(outEngine);
        benchmark::DoNotOptimize(outHand);
        evaluations += 1000;
        requireSameValues(outEngine, outHand);
        requireSameValues(outText, outHand);
    }
    state.counters["evals_per_s"] = double(evaluations) / seconds(tEngine);
    state.counters["engine_us_per_eval"] = seconds(tEngine) * 1e6 / double(evaluations);
    state.counters["text_us_per_eval"] = seconds(tText) * 1e6 / double(evaluations);
    state.counters["hand_us_per_eval"] = seconds(tHand) * 1e6 / double(evaluations);
    state.counters["ratio"] = seconds(tEngine) / seconds(tHand);
    benchsupport::reportPeak(state);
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
    benchsupport::Rows rowsEngine, rowsBare;
    benchsupport::resetPeakMemory();
    // The engine: every cell through pt on the PDF printer.
    const auto engineSide = [&] {
        const auto t0 = Clock::now();
        benchsupport::PrintedRows noted;
        {
            report::EngineState st;
            auto printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
                std::make_unique<benchsupport::NotingDevice>(print::openPdfPrinter(), noted), print::pdfPrinterName(),
                print::pdfPrinterInfo().paper));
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
        tEngine += Clock::now() - t0;
        rowsEngine = noted.rows();
    };
    // Bare QPainter: the same texts at the same positions (the same fonts and metrics).
    const auto bareSide = [&] {
        const auto t0 = Clock::now();
        benchsupport::PrintedRows noted;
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
                    noted.newPage();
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
                    noted.text(QPointF(360 + at, 360 + y), t);
                    x += kWidths[c] + kGap;
                }
                y += line;
            }
        }
        tBare += Clock::now() - t0;
        rowsBare = noted.rows();
    };
    bool engineFirst = true;
    for (auto _ : state) {
        if (engineFirst) {
            engineSide();
            bareSide();
        } else {
            bareSide();
            engineSide();
        }
        engineFirst = !engineFirst;
        benchsupport::requireSame(rowsBare, rowsEngine, "printed rows");
        benchsupport::requireSame(pagesBare, pagesEngine, "pages");
    }
    state.counters["rows"] = double(rowsEngine.rows);
    state.counters["engine_s"] = seconds(tEngine) / double(state.iterations());
    state.counters["bare_s"] = seconds(tBare) / double(state.iterations());
    state.counters["pages_engine"] = pagesEngine;
    state.counters["pages_bare"] = pagesBare;
    state.counters["ratio"] = seconds(tEngine) / seconds(tBare);
    benchsupport::reportPeak(state);
}
BENCHMARK(BM_pt_10000_rows_to_pdf)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kGroups = 2000;
constexpr int kChildren = 5;

const char *kRunDefinition = "[NASTAVITVE]\r\nFORMAT=P\r\nDEBUG=\r\n"
                             "[RS]\r\nRSNUM=1\r\nRS1=RS0\r\n"
                             "[GLAVA]\r\nNT=2\r\nT1=Promet po skupinah\r\nT1P=AL,5,10\r\nT2=Stran #STRAN#\r\nT2P=AD,5,180\r\n"
                             "[TELO]\r\nNRS=1\r\n"
                             "[TELO1]\r\nRS=1\r\nGRUPA1=post\r\nKONEC_STRANI=2\r\n"
                             "[POLJA1]\r\nNP=4\r\nP1='Skupina  '\r\nP2='Artikel                      '\r\n"
                             "P3='  Količina'\r\nP4='        Znesek'\r\n"
                             "P1D=RS1.skupina\r\nP2D=RSG.artikel\r\nP3D=RSG.kol,' #,##0',S\r\nP4D=RSG.znesek,' #,##0.00',S\r\n"
                             "PF=Arial,9\r\nPX=10\r\nPY=20\r\n"
                             "[VSOTA1]\r\nNT=1\r\nT1=Skupaj\r\nT1P=AL,0,12\r\n";

std::shared_ptr<db::Recordset> groupedRecordset()
{
    std::vector<db::ColumnDef> child(3), parent(2);
    child[0].name = "artikel";
    child[0].type = db::adVarWChar;
    child[1].name = "kol";
    child[1].type = db::adInteger;
    child[2].name = "znesek";
    child[2].type = db::adCurrency;
    parent[0].name = "skupina";
    parent[0].type = db::adInteger;
    parent[1].name = "post";
    parent[1].type = db::adChapter;
    std::vector<std::vector<vb::Variant>> rows;
    for (int g = 0; g < kGroups; ++g) {
        std::vector<std::vector<vb::Variant>> items;
        for (int c = 0; c < kChildren; ++c) {
            const int r = g * kChildren + c;
            items.push_back({QStringLiteral("Artikel številka %1").arg(r), vb::Variant::lng(r % 97),
                             vb::Variant(vb::Currency::fromDouble(r * 1.25))});
        }
        rows.push_back({vb::Variant::lng(g + 1), vb::Variant(std::shared_ptr<vb::Object>(db::Recordset::fromRows(child, items)))});
    }
    return db::Recordset::fromRows(parent, rows);
}

void BM_report_run_10000_rows_to_pdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString def = dir.filePath(QStringLiteral("POR_BENCH.INI"));
    {
        QFile f(def);
        f.open(QIODevice::WriteOnly);
        // Written as the definitions are kept (Windows-1250): in Latin-1 the column head
        // "Količina" lost its "č".
        f.write(text::encodeCp1250(QString::fromUtf8(kRunDefinition)));
    }
    Clock::duration tEngine{}, tBare{};
    int pages = 0, pagesBare = 0;
    benchsupport::Rows rowsEngine, rowsBare;
    benchsupport::resetPeakMemory();
    const auto engineSide = [&] {
        state.PauseTiming();
        report::resetHandover();
        report::handover().ImeIzpisa = QStringLiteral("POR_BENCH");
        report::handover().Rs0 = groupedRecordset();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        benchsupport::PrintedRows noted;
        {
            report::EngineState st;
            st.choices = std::make_shared<report::FixedChoices>();
            st.yield = [] {};
            auto printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
                std::make_unique<benchsupport::NotingDevice>(print::openPdfPrinter(), noted), print::pdfPrinterName(),
                print::pdfPrinterInfo().paper));
            printer->surface().setOutputFileName(dir.filePath(QStringLiteral("run.pdf")));
            st.outputTarget = printer;
            st.printer = printer;
            st.definitionFile = def;
            report::DocumentRun run(st);
            ui::ScriptedPrompter prompter;
            if (report::runReport(run, prompter) != report::RunResult::Done)
                state.SkipWithError("the run failed");
            pages = st.sheetNumber;
        }
        tEngine += Clock::now() - t0;
        rowsEngine = noted.rows();
    };
    // Bare QPainter: the page header, the column header with its rules, the rows, the
    // separators of each page and the sums row.
    const auto bareSide = [&] {
        const auto t0 = Clock::now();
        benchsupport::PrintedRows noted;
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
            // A text with its top at `top`.
            const auto draw = [&](double x, double top, const QString &t) {
                p.drawText(QPointF(x, top + fm.ascent()), t);
                noted.text(QPointF(x, top), t);
            };
            // Placed from the paper's edge as the report printer places them, a row going on a
            // page while a line is left below it above the printable area's bottom (the
            // definition's page-foot reserve of two lines, the row's own included), as the run
            // breaks its item rows.
            const double limit = 16838 - 360;
            const int widths[] = {1000, 2900, 1100, 1500};
            const double left = 567;
            const double right = left + 1000 + 2900 + 1100 + 1500 + 4 * 60;
            const QStringList heads = {"Skupina", "Artikel", "Količina", "Znesek"};
            double y = 0;
            double top = 0;
            int page = 1;
            const auto head = [&] {
                draw(567, 283, QStringLiteral("Promet po skupinah"));
                draw(9000, 283, QStringLiteral("Stran %1").arg(page));
                y = 1134;
                p.drawLine(QPointF(left, y), QPointF(right, y));
                double x = left;
                for (int c = 0; c < 4; ++c) {
                    draw(x, y, heads[c]);
                    x += widths[c] + 60;
                }
                y += line;
                p.drawLine(QPointF(left, y), QPointF(right, y));
                top = y;
            };
            const auto separators = [&] {
                double x = left;
                for (int c = 0; c <= 4; ++c) {
                    p.drawLine(QPointF(x, top), QPointF(x, y));
                    if (c < 4)
                        x += widths[c] + 60;
                }
            };
            head();
            vb::Currency sum;
            long kol = 0;
            for (int r = 0; r < kGroups * kChildren; ++r) {
                if (y + 2 * line > limit) {
                    separators();
                    writer.newPage();
                    noted.newPage();
                    ++page;
                    head();
                }
                const vb::Currency z = vb::Currency::fromDouble(r * 1.25);
                sum = sum + z;
                kol += r % 97;
                const QString cells[] = {QString::number(r / kChildren + 1), QStringLiteral("Artikel številka %1").arg(r),
                                         vb::Format(vb::Variant::lng(r % 97), QStringLiteral("#,##0")),
                                         vb::Format(vb::Variant(z), QStringLiteral("#,##0.00"))};
                double x = left;
                for (int c = 0; c < 4; ++c) {
                    const double at = c >= 2 ? x + widths[c] - fm.horizontalAdvance(cells[c]) : x;
                    draw(at, y, cells[c]);
                    x += widths[c] + 60;
                }
                y += line;
            }
            p.drawLine(QPointF(left, y), QPointF(right, y));
            draw(680, y, QStringLiteral("Skupaj"));
            draw(5000, y, vb::Format(vb::Variant::lng(kol), QStringLiteral("#,##0")));
            draw(6500, y, vb::Format(vb::Variant(sum), QStringLiteral("#,##0.00")));
            y += line;
            separators();
            pagesBare = page;
        }
        tBare += Clock::now() - t0;
        rowsBare = noted.rows();
    };
    bool engineFirst = true;
    for (auto _ : state) {
        if (engineFirst) {
            engineSide();
            bareSide();
        } else {
            bareSide();
            engineSide();
        }
        engineFirst = !engineFirst;
        benchsupport::requireSame(rowsBare, rowsEngine, "printed rows");
        benchsupport::requireSame(pagesBare, pages, "pages");
    }
    state.counters["rows"] = double(rowsEngine.rows);
    const double engine = seconds(tEngine) / double(state.iterations());
    const double bare = seconds(tBare) / double(state.iterations());
    state.counters["engine_s"] = engine;
    state.counters["bare_s"] = bare;
    state.counters["pages"] = pages;
    state.counters["pages_bare"] = pagesBare;
    state.counters["pages_per_s"] = pages / engine;
    state.counters["ratio"] = engine / bare;
    benchsupport::reportPeak(state);
}
BENCHMARK(BM_report_run_10000_rows_to_pdf)->Unit(benchmark::kMillisecond)->Iterations(3);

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
