// The grid printer on 10,000 rows of 8 columns to PDF, against a bare QPdfWriter/QPainter loop
// drawing the same texts and rules at the same positions, in the same run. The grid printer's
// time includes everything its print command does: the widths pass over every value, the
// page header on every page, the rows, and the PDF written. Reports pages per second of both
// and their ratio (target: at most 1.2).
// Recorded on 13 December 2026 (8 cores shared with other builds and benchmarks, load 9-14;
// medians of --benchmark_repetitions=4, nine runs taken in turn with the build before):
// ratio 1.06-1.14 (median 1.10), 138-167 pages per second against 153-189 bare, peak 88 MB;
// the build before, in the same runs, 1.11-1.25 (median 1.16). Its grid printer took a third
// longer than the bare loop to compress the same page streams (zlib's SSE loops three times
// slower): the text measure's width cache hashed short texts with qHash, whose vector path
// leaves the upper halves of the vector registers in use, and every SSE instruction after it
// ran slower until something cleared them; the cache now hashes its texts itself. Earlier,
// before Format kept its parsed patterns and read a Double's digits without printf, 1.28-1.33
// (median 1.30).
// Recorded again on 13 December 2026 (8 cores, shared, load 2-4; medians of 24 repetitions,
// six runs of --benchmark_repetitions=4 taken in turn with the build before): ratio 1.15
// (quartiles 1.09-1.19), 197 pages per second against 228 bare, peak 75 MB; the build before
// 1.15 (1.12-1.19). Values read without a copy and the room for two "H" measured once a page
// took no time that shows. Printing the texts kept from the widths pass instead of formatting
// every value again was slower on balance (medians 1.16-1.23): kept as a string a cell, the
// grid printer took 1,300 more minor page faults an iteration and the bare loop after it
// 2,500 fewer; kept end to end in one string, the faults fell but the pages still took longer
// to write. What is left over the bare loop: looking each printed text up in the text
// measure's width cache (its stored keys cold after every page), the widths pass, Format's
// dates, and the page header's measures.
// Later that day, with Format's date patterns parsed once and the PDF printer clearing the
// vector registers' upper halves before it compresses a page (8 cores, load about 1, four runs):
// ratio 1.07-1.11, 230-241 pages per second against 257-258 bare, peak 75 MB.
// Every iteration compares the rows both sides printed (the texts of each line of each page, in
// their order) and their pages, and the grid printer's lines with the recordset's rows formatted
// apart from it (the bare loop draws what a recording of the grid printer drew), and stops the
// run on a difference.
// Run: ninja -C build print_bench && QT_QPA_PLATFORM=offscreen ./build/bench/print_bench
#include "dialogs/frmtisk_print.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/print/pdfdevice.h"
#include "platform/print/printers.h"
#include "platform/print/printfont.h"
#include "support/measure.h"
#include "support/printedrows.h"
#include "platform/print/printsurface.h"
#include "platform/print/recordingdevice.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

#include <QApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::shared_ptr<db::Recordset> rows(int n)
{
    const std::pair<const char *, int> fields[] = {
        {"Sifra", db::adVarWChar}, {"Naziv", db::adVarWChar}, {"Kraj", db::adVarWChar},
        {"Kolicina", db::adDouble}, {"Cena", db::adCurrency}, {"Znesek", db::adCurrency},
        {"Datum", db::adDate}, {"Konto", db::adInteger}};
    std::vector<db::ColumnDef> cols;
    for (const auto &[name, type] : fields) {
        db::ColumnDef d;
        d.name = QString::fromLatin1(name);
        d.type = type;
        cols.push_back(d);
    }
    const char *places[] = {"Celje", "Ljubljana", "Maribor", "Žalec", "Velenje", "Šoštanj"};
    std::vector<std::vector<vb::Variant>> data;
    data.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        data.push_back({vb::Variant(QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0'))),
                        vb::Variant(QStringLiteral("Izdelek številka %1").arg(i * 7919 % 100000)),
                        vb::Variant(QString::fromUtf8(places[i % 6])), vb::Variant(1.5 * (i % 400)),
                        vb::Variant(vb::Currency::fromRaw(123456LL * (i % 977))),
                        vb::Variant(vb::Currency::fromRaw(98765432LL * (i % 131))),
                        vb::Variant(vb::DateSerial(2012, 1 + i % 12, 1 + i % 28)), vb::Variant(4100 + i % 90)});
    return db::Recordset::fromRows(cols, data);
}

std::vector<dialogs::GridPrintColumn> columns()
{
    return {{"Šifra", "Sifra", ""},
            {"Naziv", "Naziv", ""},
            {"Kraj", "Kraj", ""},
            {"Količina", "Kolicina", "#,##0.00"},
            {"Cena", "Cena", "#,##0.00"},
            {"Znesek", "Znesek", "#,##0.00"},
            {"Datum", "Datum", "dd.mm.yyyy"},
            {"Konto", "Konto", ""}};
}

// The lines the grid printer must print, worked out from the recordset alone: the values of every
// row in the recordset's order, formatted with their columns' patterns.
std::vector<QStringList> recordsetLines(db::Recordset &rs)
{
    const auto cols = columns();
    std::vector<QStringList> out;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        QStringList line;
        for (const auto &c : cols)
            line << vb::Format(rs.Fields(c.dataField).Value(), c.format).trimmed();
        out.push_back(line);
    }
    rs.MoveFirst();
    return out;
}

// Stops the run unless every page the grid printer printed begins with the date, the page's
// number, the title and the column heads, and the lines after them are the recordset's rows.
void requireRecordsetLines(const std::vector<benchsupport::PrintedRows::Line> &printed,
                           const std::vector<QStringList> &rows)
{
    benchsupport::stopIfPlanted("printed rows and the recordset's");
    QStringList heads;
    for (const auto &c : columns())
        heads << c.caption;
    const auto fail = [](const char *what, size_t at, const QStringList &texts) {
        std::fprintf(stderr, "the grid printer's printed rows and the recordset's differ: %s at line %zu (%s)\n", what, at,
                     qPrintable(texts.join(QLatin1Char('|'))));
        std::exit(EXIT_FAILURE);
    };
    size_t row = 0;
    long long page = 0;
    for (size_t i = 0; i < printed.size();) {
        const auto &l = printed[i];
        if (l.page != page + 1 || i + 4 > printed.size())
            fail("no page heading", i, l.texts);
        page = l.page;
        if (l.texts.size() != 1 || !l.texts[0].startsWith(QStringLiteral("Datum: "))
            || printed[i + 1].texts != QStringList{QStringLiteral("Stran: %1").arg(page)}
            || printed[i + 2].texts != QStringList{QStringLiteral("Izdelki po kupcih")} || printed[i + 3].texts != heads)
            fail("another page heading", i, l.texts);
        for (i += 4; i < printed.size() && printed[i].page == page; ++i, ++row)
            if (row >= rows.size() || printed[i].texts != rows[row])
                fail("another row", i, printed[i].texts);
    }
    if (row != rows.size())
        fail("rows missing", printed.size(), {});
}

// The grid printer's whole print on a surface.
int gridPrint(print::PrintSurface &p, db::Recordset &rs)
{
    dialogs::GridPrintState state;
    dialogs::GridPrinter gp(p, state, columns(), rs, QStringLiteral("Izdelki po kupcih"));
    p.setScaleMode(print::vbTwips);
    gp.SETFONT();
    gp.PostaviSirine();
    gp.fitTableToPage();
    gp.printRows();
    return state.pageNumber;
}

// What the bare loop draws: per page, texts at their base lines and rules, fonts made ahead.
struct BareStep {
    int font = -1; // index into the fonts; -1 for a rule
    QPointF at, to;
    double top = 0; // the text's top
    QString text;
};
struct BarePages {
    std::vector<QFont> fonts;
    std::vector<std::vector<BareStep>> pages;
};

BarePages bareOf(const print::RecordedDocument &doc)
{
    BarePages out;
    std::vector<print::FontSpec> specs;
    for (const print::RecordedPage &page : doc.pages) {
        out.pages.emplace_back();
        for (const print::RecordedStep &s : page.steps) {
            BareStep b;
            if (s.kind == print::RecordedStep::Text) {
                auto it = std::find(specs.begin(), specs.end(), s.font);
                if (it == specs.end()) {
                    specs.push_back(s.font);
                    out.fonts.push_back(print::qtFont(s.font));
                    it = specs.end() - 1;
                }
                b.font = static_cast<int>(it - specs.begin());
                b.at = QPointF(s.from.x(), s.from.y() + print::fontMetrics()->ascent(s.font));
                b.top = s.from.y();
                b.text = s.text;
            } else if (s.kind == print::RecordedStep::Line) {
                b.at = s.from;
                b.to = s.to;
            } else {
                continue;
            }
            out.pages.back().push_back(b);
        }
    }
    return out;
}

void bareDraw(const BarePages &doc, const QString &file, benchsupport::PrintedRows &noted)
{
    QPdfWriter writer(file);
    writer.setResolution(1440);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    int font = -1;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        if (p > 0) {
            writer.newPage();
            noted.newPage();
        }
        for (const BareStep &s : doc.pages[p]) {
            if (s.font < 0) {
                painter.drawLine(s.at, s.to);
                continue;
            }
            if (s.font != font) {
                painter.setFont(doc.fonts[static_cast<size_t>(s.font)]);
                font = s.font;
            }
            painter.drawText(s.at, s.text);
            noted.text(QPointF(s.at.x(), s.top), s.text);
        }
    }
    painter.end();
}

void BM_grid_printer_10000_rows_to_pdf(benchmark::State &state)
{
    QTemporaryDir dir;
    auto rs = rows(10000);
    const std::vector<QStringList> expected = recordsetLines(*rs);

    // The positions the grid printer draws at, recorded once with the same measure.
    print::PrintSurface recorder(std::make_unique<print::RecordingDevice>(), QStringLiteral("rec"),
                                 print::pdfPrinterInfo().paper, print::fontMetrics());
    gridPrint(recorder, *rs);
    const BarePages doc = bareOf(recorder.deviceAs<print::RecordingDevice>()->ended.at(0));

    Clock::duration tGrid{}, tBare{};
    int pages = 0;
    benchsupport::Rows gridRows, bareRows;
    std::vector<benchsupport::PrintedRows::Line> gridLines;
    benchsupport::resetPeakMemory();
    const auto gridSide = [&] {
        const auto t0 = Clock::now();
        benchsupport::PrintedRows noted;
        {
            print::PrintSurface pdf(std::make_unique<benchsupport::NotingDevice>(print::openPdfPrinter(), noted),
                                    print::pdfPrinterName(), print::pdfPrinterInfo().paper);
            pdf.setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
            pages = gridPrint(pdf, *rs);
        }
        tGrid += Clock::now() - t0;
        gridRows = noted.rows();
        gridLines = noted.lines();
    };
    const auto bareSide = [&] {
        const auto t0 = Clock::now();
        benchsupport::PrintedRows noted;
        bareDraw(doc, dir.filePath(QStringLiteral("bare.pdf")), noted);
        tBare += Clock::now() - t0;
        bareRows = noted.rows();
    };
    // The two take turns at going first.
    bool gridFirst = true;
    for (auto _ : state) {
        if (gridFirst) {
            gridSide();
            bareSide();
        } else {
            bareSide();
            gridSide();
        }
        gridFirst = !gridFirst;
        benchsupport::requireSame(bareRows, gridRows, "printed rows");
        benchsupport::requireSame(static_cast<int>(doc.pages.size()), pages, "pages");
        requireRecordsetLines(gridLines, expected);
    }
    state.counters["rows"] = double(gridRows.rows);
    const double n = static_cast<double>(state.iterations());
    state.counters["pages"] = pages;
    state.counters["grid_pages_per_s"] = pages * n / seconds(tGrid);
    state.counters["bare_pages_per_s"] = static_cast<double>(doc.pages.size()) * n / seconds(tBare);
    state.counters["ratio"] = seconds(tGrid) / seconds(tBare);
    benchsupport::reportPeak(state);
}
BENCHMARK(BM_grid_printer_10000_rows_to_pdf)->Unit(benchmark::kMillisecond)->Iterations(3);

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
