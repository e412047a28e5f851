// Whole report runs of the test definitions on the sales database: to the PDF printer, read
// back with pdftotext, and to the preview, compared page by page.
#include "report/document.h"
#include "report/pages.h"
#include "report/printersurface.h"
#include "report/zaslon.h"
#include "pdfwords.h"
#include "reportfixture.h"
#include "salesfixture.h"

#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/print/recordingdevice.h"
#include "platform/ui/scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>

using reporttest::ReportTest;

namespace {

// Returns what the program wrote to its standard output. A program that can't be started gives an
// empty text and no failure here; the tests notice it by the number of pages they get.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext ends each page with a form feed. Skipping empty parts drops the one after the last
// feed, which would otherwise count as a page.
QStringList pdfPages(const QString &pdf)
{
    return run("pdftotext", {"-layout", pdf, "-"}).split(QChar('\f'), Qt::SkipEmptyParts);
}

QString money(double v)
{
    // 1234.5 -> "1.234,50"
    QString t = QString::number(v, 'f', 2);
    const int dot = int(t.indexOf('.'));
    QString whole = t.left(dot);
    // Works from the right, so the positions still to come don't shift: "1234567" gets a dot at 4,
    // then at 1, and becomes "1.234.567". With three digits i starts at 0 and no dot is set in
    // front.
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, '.');
    return whole + ',' + t.mid(dot + 1);
}

// Runs whole reports on a sales database of 100 invoices made anew for each test. A test picks its
// definition with useFixture or useChanged, sets the page range in choices and the copies in
// settings, then calls toPdf or toPreview. Both end in the same runReport and differ in the
// surfaces put into the state beforehand.
class DocumentTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        db::registerDataShaping();
        data = reporttest::salesData(100);
        fixture.create("ZEV.MDB", data.sql);
        core::connections().cnZev = fixture.open("ZEV.MDB");
        core::connections().cnZevShape = fixture.open("ZEV.MDB", true);
        // The second parameter bounds the invoices printed. 1000 is more than the database holds,
        // so they all appear; the test of a level's head passes 1 to 60 here instead.
        params({QStringLiteral("Prodaja"), vb::Variant::lng(1000), vb::Variant()});
        report::handover().ImeIzpisa = QStringLiteral("POR_PRODAJA");
        // The function looks at onYield at each call, so a test can set it after SetUp. Calling an
        // empty std::function would throw, hence the check.
        st.yield = [this] {
            if (onYield)
                onYield();
        };
    }

    void useFixture(const QString &name)
    {
        const QString source = testsupport::sourceDir() + "/tests/report/fixtures/" + name;
        // QFile::copy doesn't overwrite, so a copy from an earlier call has to go first. On
        // failure the ASSERT leaves only this helper, not the test that called it.
        QFile::remove(dir.file(name));
        ASSERT_TRUE(QFile::copy(source, dir.file(name))) << source;
        st.definitionFile = dir.file(name);
        st.checkedDefinition.clear();
    }

    // The fixture with some lines of it replaced ("KEY=old" -> "KEY=new"), as a definition of its own.
    void useChanged(const QString &name, const std::vector<std::pair<QString, QString>> &changes)
    {
        QFile f(testsupport::sourceDir() + "/tests/report/fixtures/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Latin-1 turns each byte into one character and back again, so letters of any code page
        // come through the round trip unchanged, and so do the CR LF line ends.
        QString t = QString::fromLatin1(f.readAll()); // only ASCII keys are changed
        for (const auto &[from, to] : changes) {
            // Without this check a text that has changed in the fixture would be left unreplaced
            // in silence, and the test would run on the plain definition. The replacement below
            // reaches every occurrence, not just the first.
            ASSERT_TRUE(t.contains(from)) << from;
            t.replace(from, to);
        }
        QFile out(dir.file("POR_PRODAJA_X.INI"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(t.toLatin1());
        out.close();
        st.definitionFile = out.fileName();
        // Each changed definition is written under the same name, so the path alone can't show
        // that the content is new. What the state remembers of the last check is cleared for that
        // reason.
        st.checkedDefinition.clear();
    }

    std::shared_ptr<report::PrinterSurface> pdfPrinter(const QString &file)
    {
        auto printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
            print::openPdfPrinter(), print::pdfPrinterName(), print::pdfPrinterInfo().paper));
        printer->surface().setOutputFileName(file);
        return printer;
    }

    report::RunResult toPdf(const QString &file)
    {
        auto printer = pdfPrinter(file);
        st.outputTarget = printer;
        // The output target and the printer are one and the same surface here. In toPreview they
        // differ: the printer stands by as the model of the page while the drawing goes to the
        // picture.
        st.printer = printer;
        st.outputDevice = "PRINTER";
        report::DocumentRun r(st);
        r.settings = settings;
        return report::runReport(r, prompter);
    }

    // A preview run on a picture of the PDF printer's page; returns the number of stored pages.
    int toPreview()
    {
        st.printer = pdfPrinter(dir.file("unused.pdf"));
        auto canvas = std::make_shared<report::PreviewCanvas>();
        canvas->picture = std::make_shared<report::PrinterSurface>(print::makePictureSurface(QSizeF(11906, 16838)));
        st.preview = canvas;
        st.outputTarget = canvas->picture;
        // Entry 0 stays empty, so stored pages count from 1, which is how recordedText is called.
        report::handover().previewPages.assign(1, {});
        st.pageCommands.clear();
        report::preparePreviewSurface(st);
        report::DocumentRun r(st);
        r.settings = settings;
        last = report::runReport(r, prompter);
        // The page still open when the run ends is stored here. This has to come before the page
        // count is read, or the last page would be missing from it.
        report::storePreviewPage(st);
        return canvas->pageCount;
    }

    QString recordedText(int page) const
    {
        // The bar keeps neighbouring texts apart, so a search can't match the end of one joined to
        // the start of the next.
        QStringList t;
        for (const auto &e : report::handover().previewPages[size_t(page)])
            if (e.name.startsWith("Print"))
                t << e.arg.toString();
        return t.join('|');
    }

    dbtest::Fixture fixture;
    reporttest::SalesData data;
    report::RunSettings settings;
    ui::ScriptedPrompter prompter;
    std::function<void()> onYield;
    // Result of the latest toPreview, which itself returns the number of pages.
    report::RunResult last = report::RunResult::Done;
};

TEST_F(DocumentTest, GroupsSumsAndLevelsReachThePdfAndThePreviewAlike)
{
    useFixture("POR_PRODAJA.INI");
    const QString pdf = dir.file("prodaja.pdf");
    ASSERT_EQ(toPdf(pdf), report::RunResult::Done) << prompter.texts().join('\n');
    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 2);
    const QString all = pages.join('\f');
    // Every item of an invoice has a row; an invoice without items has none.
    EXPECT_TRUE(all.contains(QRegularExpression("Artikel 1-1 +1 +1,25")));
    // Invoice i has i % 4 items, numbered from 1, each with its number as the quantity. Invoice 3
    // thus ends with item 3-3 and quantity 3, and invoice 4 has none.
    EXPECT_TRUE(all.contains(QRegularExpression("Artikel 3-3 +3 +4,75")));
    EXPECT_FALSE(all.contains("Artikel 4-")) << "invoice 4 has no items";
    // The heading over the item columns and the page foot on every page.
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains("Postavke")) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Stran %1").arg(p + 1))) << p;
        EXPECT_TRUE(pages[p].contains("se nadaljuje")) << p;
    }
    // Sums of level 1 over all child rows; level 2 after the group level prints all its rows.
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("Skupaj postavke +%1 +%2")
                                                    .arg(data.totalQuantity)
                                                    .arg(QRegularExpression::escape(money(data.totalValue))))))
        << pages.last();
    EXPECT_TRUE(all.contains("Število računov: 100"));
    EXPECT_TRUE(all.contains(QRegularExpression("Kos in Kos +NE +20,50")));
    EXPECT_TRUE(all.contains(QRegularExpression("Novak d.o.o. +DA +100,13")));
    EXPECT_TRUE(all.contains(QRegularExpression("Zupan s.p. +DA +3,00")));
    EXPECT_TRUE(all.contains(money(data.totalBalance))) << "S2 sums the cents-rounded values";

    // The preview: the same number of pages, each beginning with the same page number.
    const int previewPages = toPreview();
    EXPECT_EQ(last, report::RunResult::Done);
    EXPECT_EQ(previewPages, pages.size());
    for (int p = 1; p <= previewPages; ++p)
        EXPECT_TRUE(recordedText(p).contains(QStringLiteral("Stran %1").arg(p))) << p;

    // From here on nothing is checked: the PDF and a small picture of its first page are left in
    // the build folder for looking at. The old PDF is removed because the copy wouldn't replace
    // it.
    const QString out = testsupport::buildDir() + "/report-screens";
    QDir().mkpath(out);
    QFile::remove(out + "/prodaja.pdf");
    QFile::copy(pdf, out + "/prodaja.pdf");
    run("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf, out + "/prodaja"});
}

TEST_F(DocumentTest, PageRangeAndCopies)
{
    useFixture("POR_PRODAJA.INI");
    const QString whole = dir.file("vse.pdf");
    ASSERT_EQ(toPdf(whole), report::RunResult::Done);
    const int pages = int(pdfPages(whole).size());
    // The ranges below reach to page 3 and begin there, so a shorter document would make their
    // expected counts wrong.
    ASSERT_GE(pages, 3);

    struct Case {
        const char *from, *to;
        int copies;
        bool collated;
        // Pages in the PDF over all copies. If the document had 5 pages, "2" to "99999" in two
        // copies would give 2 * (5 - 1) = 8, and "2" to "3" in three copies 3 * 2 = 6. An end
        // beyond the last page means up to the end.
        int expected;
    } cases[] = {
        {"2", "2", 1, false, 1},
        {"1", "2", 1, false, 2},
        {"2", "99999", 1, false, pages - 1},
        {"1", "99999", 2, true, 2 * pages},  // collated: the document twice in a row
        {"1", "99999", 3, false, 3 * pages}, // the PDF printer refuses a copy count: repeated
        {"1", "1", 2, true, 2},
        // Later copies leave out their own sheets before the range, not the earlier copies.
        {"2", "99999", 2, true, 2 * (pages - 1)},
        {"2", "3", 3, false, 3 * 2},
        {"3", "99999", 2, true, 2 * (pages - 2)},
    };
    int n = 0;
    for (const Case &c : cases) {
        choices->from = c.from;
        choices->to = c.to;
        settings.copies = c.copies;
        settings.collated = c.collated;
        const QString pdf = dir.file(QStringLiteral("obseg%1.pdf").arg(++n));
        EXPECT_EQ(toPdf(pdf), report::RunResult::Done) << c.from << "-" << c.to;
        const QStringList got = pdfPages(pdf);
        EXPECT_EQ(got.size(), c.expected) << c.from << "-" << c.to << " x" << c.copies;
        // Every copy begins with the first page of the range.
        const int perCopy = c.expected / c.copies;
        for (int k = 0; k < c.copies && k * perCopy < got.size(); ++k)
            EXPECT_TRUE(got[k * perCopy].contains(QStringLiteral("Stran %1").arg(c.from)))
                << c.from << "-" << c.to << " copy " << k + 1;
        if (QString(c.to) == "2") {
            // The run ended at the range: page 2 carries the foot of its page break only.
            EXPECT_TRUE(got.last().contains("se nadaljuje"));
            EXPECT_FALSE(got.join(' ').contains("Kupci"));
        }
    }
    // The preview makes one copy and stores only the pages of the range.
    choices->from = "2";
    choices->to = "99999";
    settings.copies = 3;
    EXPECT_EQ(toPreview(), pages - 1);
    EXPECT_TRUE(recordedText(1).contains("Stran 2"));
}

TEST_F(DocumentTest, LoopDocumentsEachOnTheirOwnPageOrFollowingOn)
{
    useFixture("POR_PRODAJA_KUPCI.INI");
    const QString pdf = dir.file("kupci.pdf");
    ASSERT_EQ(toPdf(pdf), report::RunResult::Done) << prompter.texts().join('\n');
    QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    const char *names[] = {"Novak d.o.o.", "Kos in Kos", "Zupan s.p."};
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Kupec: %1").arg(names[p]))) << p;
        EXPECT_TRUE(pages[p].contains("Kartica kupca")) << p;
        EXPECT_TRUE(pages[p].contains("Stran 1")) << p; // the page number starts again
    }
    EXPECT_TRUE(pages[2].contains("Konec kartic"));
    // Invoices of customer 2 only on its page: 2, 5, 8, ...
    EXPECT_TRUE(pages[1].contains(QRegularExpression("\\n *5 +")));
    // Invoice 4 isn't in that series, so it must be missing from this page. The pattern wants the
    // number first on its line; a 4 in a date or an amount doesn't count.
    EXPECT_FALSE(pages[1].contains(QRegularExpression("\\n *4 +")));
    EXPECT_EQ(toPreview(), 3);

    // Range 2 to 3: the first document's page is discarded.
    choices->from = "2";
    choices->to = "3";
    const QString range = dir.file("kupci23.pdf");
    ASSERT_EQ(toPdf(range), report::RunResult::Done);
    pages = pdfPages(range);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Kos in Kos"));
    // The same with two copies: each leaves out its own first document.
    settings.copies = 2;
    const QString twice = dir.file("kupci23x2.pdf");
    ASSERT_EQ(toPdf(twice), report::RunResult::Done);
    pages = pdfPages(twice);
    ASSERT_EQ(pages.size(), 4);
    for (int p = 0; p < 4; ++p)
        EXPECT_TRUE(pages[p].contains(p % 2 == 0 ? "Kos in Kos" : "Zupan s.p.")) << p;
    settings.copies = 1;
    // The range is set back to the whole run before the next definition; otherwise the first
    // document would be left out there as well.
    choices->from = "1";
    choices->to = "99999";

    // Without a page of its own, the documents follow one another on one page; copies of a
    // LOOP definition always repeat the whole run.
    useChanged("POR_PRODAJA_KUPCI.INI", {{"VSAKNASVOJOSTRAN=DA", "VSAKNASVOJOSTRAN=NE"}});
    settings.copies = 2;
    const QString follow = dir.file("zapored.pdf");
    ASSERT_EQ(toPdf(follow), report::RunResult::Done);
    pages = pdfPages(follow);
    ASSERT_GE(pages.size(), 2);
    // Three customers in two copies make six documents. Fewer than six pages shows that documents
    // share pages, while the count of headings below shows that none was lost.
    ASSERT_LT(pages.size(), 6);
    EXPECT_EQ(pages.join(' ').count("Kupec: "), 6);
    EXPECT_GE(pages[0].count("Kupec: "), 2) << pages[0];
}

TEST_F(DocumentTest, EmptyLoopPrintsNothingAndSaysNothing)
{
    // No customer has such an id, so the loop has no document to make. That is a result of its
    // own, neither Done nor Failed, and leaves no file and no message.
    useChanged("POR_PRODAJA_KUPCI.INI", {{"FROM kupci ORDER BY id", "FROM kupci WHERE id > 9 ORDER BY id"}});
    const QString pdf = dir.file("prazno.pdf");
    EXPECT_EQ(toPdf(pdf), report::RunResult::NothingToPrint);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(prompter.calls().empty());
}

TEST_F(DocumentTest, FailuresEndWithTheErrorBoxAndNoDocument)
{
    struct Case {
        const char *what;
        // Edits that break the definition in one place each. Those on [TELO2] contain CR LF
        // because the fixture is read byte for byte, and they take in the section's head so that
        // only that section's RS changes.
        std::vector<std::pair<QString, QString>> changes;
        const char *mentioned;
    } cases[] = {
        {"bad SQL", {{"SELECT id, naziv, aktiven, saldo FROM kupci", "SELECT id, naziv FROM kupcii"}}, "kupcii"},
        {"missing slot", {{"[TELO2]\r\nRS=2", "[TELO2]\r\nRS=7"}}, "RS7"},
        {"slot beyond 50", {{"[TELO2]\r\nRS=2", "[TELO2]\r\nRS=51"}}, "RS51"},
        {"missing field", {{"P1D=RS2.naziv", "P1D=RS2.nobenega"}}, "nobenega"},
        {"missing caller recordset", {{"SQL21=SELECT id, naziv, aktiven, saldo FROM kupci", "RS2=RS0"}}, "RS2"},
    };
    int n = 0;
    for (const Case &c : cases) {
        prompter.clear();
        useChanged("POR_PRODAJA.INI", c.changes);
        // The answer is queued before the run, since the box comes up while runReport is working.
        // Clearing the prompter first makes the count of one call below speak for this case alone.
        prompter.answer(ui::vbOK);
        const QString pdf = dir.file(QStringLiteral("napaka%1.pdf").arg(++n));
        EXPECT_EQ(toPdf(pdf), report::RunResult::Failed) << c.what;
        EXPECT_FALSE(QFile::exists(pdf)) << c.what << ": a half document must not come out";
        ASSERT_EQ(prompter.calls().size(), 1u) << c.what;
        const QString text = prompter.calls()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! "))) << text;
        EXPECT_TRUE(text.contains(c.mentioned)) << c.what << ": " << text;
        // A failure must not pass for a stop by the user, which is a different result and is asked
        // for through this flag.
        EXPECT_FALSE(core::runState().stopRequested);
    }
    // With DEBUG set the error reaches the general error box with its number.
    prompter.clear();
    useChanged("POR_PRODAJA.INI", {{"DEBUG=", "DEBUG=1"}, {"FROM kupci", "FROM kupcii"}});
    prompter.answer(ui::vbOK);
    EXPECT_EQ(toPdf(dir.file("debug.pdf")), report::RunResult::Failed);
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.calls()[0].title, "Napaka");
    EXPECT_FALSE(prompter.calls()[0].text.contains("MED TISKOM"));
}

TEST_F(DocumentTest, AStoppedRunLeavesNoFinishedDocument)
{
    useFixture("POR_PRODAJA.INI");
    int yields = 0;
    onYield = [&] {
        // Asks for the stop once, at the twentieth yield, while the report is still under way. The
        // run has to notice the flag itself; nothing is thrown from here.
        if (++yields == 20)
            core::runState().stopRequested = true;
    };
    const QString pdf = dir.file("ustavljeno.pdf");
    EXPECT_EQ(toPdf(pdf), report::RunResult::Stopped);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(DocumentTest, ItemRowsLeftOutButTheirSumsPrinted)
{
    useFixture("POR_PRODAJA.INI");
    // Leaves out the rows of the items, but the sum is still taken over them: the total must equal
    // the one of the full report.
    report::handover().DOKBREZPOSTAVK = true;
    const QString pdf = dir.file("brez.pdf");
    ASSERT_EQ(toPdf(pdf), report::RunResult::Done);
    const QString all = pdfPages(pdf).join('\f');
    EXPECT_FALSE(all.contains("Artikel 1-1"));
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("Skupaj postavke +%1").arg(data.totalQuantity))));
    EXPECT_TRUE(all.contains(QRegularExpression("Kos in Kos +NE"))); // level 2 is not affected
}

// Only the PDF printer, for printing from the preview.
class PdfOnly : public print::PrinterSystem {
public:
    // The PDF printer is the one printer listed, and open gives it whichever printer is asked for,
    // so a print from the preview can't end up on a real device.
    std::vector<print::PrinterInfo> printers() override { return {print::pdfPrinterInfo()}; }
    std::unique_ptr<print::PrintDevice> open(const print::PrinterInfo &) override { return print::openPdfPrinter(); }
};

TEST_F(DocumentTest, ItemChaptersGoOnOverPageBreaksAndEveryLineAddsUp)
{
    // Two invoices with more items than a page holds, following short ones.
    QMap<QString, int> expected; // item code -> quantity
    // Builds the same items as the database has: invoice 3 gives 3-1, 3-2 and 3-3 with quantities
    // 1, 2 and 3.
    for (int i = 1; i <= data.invoices; ++i)
        for (int j = 0; j < i % 4; ++j)
            expected[QStringLiteral("%1-%2").arg(i).arg(j + 1)] = j + 1;
    long quantity = data.totalQuantity;
    double value = data.totalValue;
    QStringList sql{data.sql};
    for (int i : {5, 6})
        for (int j = 10; j < 140; ++j) {
            // Adds 130 items to each of the two invoices, 520 to the quantity and 195.00 to the
            // value in all; 0.75 is the amount of the whole row, not a price. Numbers from 10 on
            // can't meet the existing ones, which end at 3.
            sql << QStringLiteral("INSERT INTO postavke VALUES (%1, 'Artikel %1-%2', 2, 0.75)").arg(i).arg(j);
            expected[QStringLiteral("%1-%2").arg(i).arg(j)] = 2;
            quantity += 2;
            value += 0.75;
        }
    fixture.create("DOLGO.MDB", sql.join(';'));
    core::connections().cnZev = fixture.open("DOLGO.MDB");
    core::connections().cnZevShape = fixture.open("DOLGO.MDB", true);
    useFixture("POR_PRODAJA.INI");
    const QString pdf = dir.file("dolgo.pdf");
    ASSERT_EQ(toPdf(pdf), report::RunResult::Done) << prompter.texts().join('\n');

    const std::vector<reporttest::PdfPage> pages = reporttest::pdfWords(pdf);
    ASSERT_GE(pages.size(), 5u);
    // Matches a whole item row: running number, article with its code, quantity and amount. Sums
    // and headings don't fit it, so they aren't counted as items.
    static const QRegularExpression item(QStringLiteral("^\\d+ Artikel (\\d+-\\d+) (\\d+) [\\d.]+,\\d\\d$"));
    QMap<QString, int> seen;
    long printedQuantity = 0;
    QStringList sums;
    for (size_t p = 0; p < pages.size(); ++p) {
        const double bottom = pages[p].size.height() - 18; // the printable area ends a quarter inch above
        for (const auto &w : pages[p].words)
            EXPECT_LE(w.box.bottom(), bottom + 0.5) << "page " << p + 1 << ": '" << w.text << "' below the margin";
        // Both are gathered over the whole page and compared after its last line, so the order in
        // which the lines are read doesn't matter.
        bool heads = false, items = false;
        for (const QString &line : pages[p].lines()) {
            if (line.contains(QStringLiteral("Količina")))
                heads = true;
            if (line.startsWith(QStringLiteral("Skupaj postavke")))
                sums << line;
            const auto m = item.match(line);
            if (!m.hasMatch())
                continue;
            items = true;
            ++seen[m.captured(1)];
            printedQuantity += m.captured(2).toLong();
            EXPECT_EQ(m.captured(2).toInt(), expected.value(m.captured(1))) << line;
        }
        if (items) {
            EXPECT_TRUE(heads) << "page " << p + 1 << " has item rows under no column heads";
        }
    }
    // A row lost at a page break is counted 0 times and a repeated one twice. The equal sizes
    // below rule out rows that weren't expected at all.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(seen.value(it.key()), 1) << "item " << it.key();
    EXPECT_EQ(seen.size(), expected.size());
    // The printed lines add up to the printed total, which is printed once.
    EXPECT_EQ(printedQuantity, quantity);
    ASSERT_EQ(sums.size(), 1) << sums.join('\n');
    EXPECT_EQ(sums[0], QStringLiteral("Skupaj postavke %1 %2").arg(quantity).arg(money(value)));
}

TEST_F(DocumentTest, MarginsCountFromThePaperEdgeOnEveryPrinter)
{
    useFixture("POR_PRODAJA.INI");
    // The title at 10 mm of the definition (57.6 twips a millimetre) right of the 10 mm margin;
    // the page number ends at 180 mm the same way.
    const double titleLeft = 10 * 57.6 + 567, numberRight = 180 * 57.6 + 567; // twips
    const QString pdf = dir.file("robovi.pdf");
    ASSERT_EQ(toPdf(pdf), report::RunResult::Done);
    const auto pages = reporttest::pdfWords(pdf);
    ASSERT_FALSE(pages.empty());
    const auto find = [&](const QString &text) {
        for (const auto &w : pages[0].words)
            if (w.text == text)
                return w.box;
        // A text that isn't found gives an empty rectangle at 0, which lies far outside the
        // tolerance and so fails the check.
        return QRectF();
    };
    EXPECT_NEAR(find("Prodaja").left(), titleLeft / 20, 1.0);
    EXPECT_NEAR(find("1").right(), numberRight / 20, 1.0); // "Stran 1"
    for (const auto &page : pages)
        for (const auto &w : page.words)
            EXPECT_LE(w.box.right(), page.size.width() - 18 + 0.5) << w.text;

    // A printer of other unprintable edges puts the texts at the same places of the paper and
    // keeps its pages within its own printable area.
    print::PageSetup paper;
    // The four margins differ from one another and from the PDF printer's, so a position counted
    // from the printable area instead of the paper, or from the wrong side, would show.
    paper.margins = QMarginsF(250, 700, 400, 900);
    auto device = std::make_unique<print::RecordingDevice>();
    // The surface takes over the device, so a plain pointer is taken before the move. It stays
    // valid as long as the state or the local variable holds the printer.
    print::RecordingDevice *recorded = device.get();
    auto printer = std::make_shared<report::PrinterSurface>(
        std::make_unique<print::PrintSurface>(std::move(device), QStringLiteral("Laserski"), paper));
    st.outputTarget = printer;
    st.printer = printer;
    st.outputDevice = "PRINTER";
    report::DocumentRun r(st);
    r.settings = settings;
    ASSERT_EQ(report::runReport(r, prompter), report::RunResult::Done);
    ASSERT_EQ(recorded->ended.size(), 1u);
    const auto &sheets = recorded->ended[0].pages;
    ASSERT_FALSE(sheets.empty());
    const print::RecordedStep *title = sheets[0].findText("Prodaja po računih");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->from.x(), titleLeft, 1);
    const QRectF printable = paper.printable();
    for (const auto &sheet : sheets)
        for (const print::RecordedStep *t : sheet.texts()) {
            EXPECT_LE(t->from.y() + t->height, printable.bottom() + 1) << t->text;
            EXPECT_LE(t->right(), printable.right() + 1) << t->text;
        }
}

// A level's head ("Kupci" and its column heads) is never left alone at the foot of a page: for
// every number of invoices before it, the page that holds the head holds its first customer too.
TEST_F(DocumentTest, ALevelsHeadStaysWithItsFirstLine)
{
    useFixture("POR_PRODAJA.INI");
    // Each further invoice moves the head of the next level further down, so that over the 60 runs
    // it comes to stand at different heights of the page, the foot included.
    for (int invoices = 1; invoices <= 60; ++invoices) {
        params({QStringLiteral("Prodaja"), vb::Variant::lng(invoices), vb::Variant()});
        auto device = std::make_unique<print::RecordingDevice>();
        print::RecordingDevice *recorded = device.get();
        auto printer = std::make_shared<report::PrinterSurface>(
            std::make_unique<print::PrintSurface>(std::move(device), QStringLiteral("Laserski"), print::PageSetup{}));
        st.outputTarget = printer;
        st.printer = printer;
        st.outputDevice = "PRINTER";
        report::DocumentRun r(st);
        r.settings = settings;
        ASSERT_EQ(report::runReport(r, prompter), report::RunResult::Done) << invoices;
        ASSERT_EQ(recorded->ended.size(), 1u);
        const auto &pages = recorded->ended[0].pages;
        int headPage = -1, firstCustomerPage = -1;
        for (size_t p = 0; p < pages.size(); ++p)
            for (const print::RecordedStep *t : pages[p].texts()) {
                // Of the head the last page showing it is kept, of the customer the first. A head
                // at the foot of page 2 with its customer on page 3 gives indexes 1 and 2, and the
                // comparison fails.
                if (t->text == "Kupci")
                    headPage = int(p);
                if (t->text.startsWith("Kos in Kos") && firstCustomerPage < 0)
                    firstCustomerPage = int(p);
            }
        // Needed before the comparison: if neither text were found, both would be -1 and count as
        // equal.
        ASSERT_GE(headPage, 0) << invoices;
        EXPECT_EQ(headPage, firstCustomerPage) << invoices << " invoices: the head on page " << headPage + 1
                                               << ", its first customer on page " << firstCustomerPage + 1;
    }
}

TEST_F(DocumentTest, APagePrintedFromThePreviewIsThePagePrintedDirectly)
{
    PdfOnly pdfOnly;
    print::PrinterSystem *previous = print::setPrinterSystem(&pdfOnly);
    // The preview window gets no prompter as an argument; the guard lets its questions be answered
    // by this test's script.
    ui::PrompterGuard guard(prompter);
    useFixture("POR_PRODAJA.INI");
    const QString direct = dir.file("naravnost.pdf");
    ASSERT_EQ(toPdf(direct), report::RunResult::Done);
    const auto directPages = reporttest::pdfWords(direct);
    ASSERT_GE(directPages.size(), 3u);

    // Sheet 2 from a preview of all pages, and from a preview that begins at sheet 2.
    struct Case {
        const char *from;
        // Where sheet 2 of the document lies in the preview: page 2 when the preview begins at
        // sheet 1, page 1 when it begins at sheet 2. Either way the print is compared with the
        // second page of the direct PDF.
        int previewPage;
    } cases[] = {{"1", 2}, {"2", 1}};
    for (const Case &c : cases) {
        choices->from = c.from;
        auto *z = report::Zaslon::load();
        z->setPrinters({print::pdfPrinterName()}, 0);
        z->startRun();
        st.preview = z->canvas();
        st.outputTarget = z->canvas()->picture;
        st.printer = pdfPrinter(dir.file("ni.pdf"));
        report::handover().previewPages.assign(1, {});
        st.pageCommands.clear();
        report::preparePreviewSurface(st);
        report::DocumentRun r(st);
        r.settings = settings;
        ASSERT_EQ(report::runReport(r, prompter), report::RunResult::Done);
        // As in toPreview, the last page is stored after the run, here before the window is shown
        // and asked for its pages.
        report::storePreviewPage(st);
        z->show();
        z->showFirstPage();
        z->Strani->setValue(c.previewPage);
        ASSERT_EQ(z->Label1->text(), QString::number(c.previewPage));
        const QString printed = dir.file(QStringLiteral("iz-pregleda%1.pdf").arg(c.from));
        // The file name has to be queued before the click, because the click itself prints and
        // asks for it.
        prompter.answerFile(printed);
        z->Command1->click();
        const auto pages = reporttest::pdfWords(printed);
        ASSERT_EQ(pages.size(), 1u) << c.from;
        const auto &want = directPages[1].words;
        const auto &got = pages[0].words;
        // The words are compared by index, so a differing count must end the test before the loop.
        ASSERT_EQ(got.size(), want.size()) << "from " << c.from;
        const double tolerance = 0.5 * reporttest::kPointsPerMm;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].text, want[i].text);
            EXPECT_NEAR(got[i].box.left(), want[i].box.left(), tolerance) << want[i].text << " from " << c.from;
            EXPECT_NEAR(got[i].box.top(), want[i].box.top(), tolerance) << want[i].text << " from " << c.from;
            EXPECT_NEAR(got[i].box.width(), want[i].box.width(), tolerance) << want[i].text << " from " << c.from;
        }
        delete z;
    }
    print::setPrinterSystem(previous);
}

} // namespace
