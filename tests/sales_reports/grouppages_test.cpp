// The per-warehouse and per-cost-centre reports with "each on its own page" ticked and clear:
// ticked, every group starts a page of its own; clear, the groups follow each other on shared
// pages, nothing printed over anything else, and the totals still equal plain SQL.
#include "sales_reports/invliste.h"
#include "sales_reports/izdart.h"
#include "sales_reports/izdaje.h"
#include "sales_reports/rekapizd.h"
#include "sales_reports/salesrequestwindow.h"
#include "salesfixture.h"

#include <QRegularExpression>
#include <QRectF>

using namespace sales_reports;

namespace {

// One printed word with its place on the page, in points measured from the top left corner.
struct Word {
    QRectF box;
    QString text;
};

// The words of every page of a PDF with their boxes, as pdftotext places them.
std::vector<std::vector<Word>> pdfWords(const QString &pdf)
{
    QProcess p;
    // With -bbox the program writes markup instead of text: a page element for each page and
    // inside it a word element with the four edges of each word.
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<std::vector<Word>> pages;
    // One pattern finds both kinds of element in document order, which is how each word ends up
    // with its page. The page branch captures nothing, so its whole match is exactly "<page ".
    static const QRegularExpression tag(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == "<page ") {
            pages.emplace_back();
            continue;
        }
        // A word needs a page to go to; back() on an empty vector is not allowed.
        if (pages.empty())
            continue;
        const double x1 = m.captured(1).toDouble(), y1 = m.captured(2).toDouble();
        // The text stays as the markup has it, with entities such as &amp; not turned back. That
        // is enough here, since it is only shown in failure messages.
        pages.back().push_back({QRectF(QPointF(x1, y1), QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                                m.captured(5)});
    }
    return pages;
}

// Two words of one page printed over each other ("" when none).
QString overprint(const std::vector<std::vector<Word>> &pages)
{
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto &w = pages[p];
        // Each pair is compared once, and the first one found is reported with its page counted
        // from 1.
        for (size_t i = 0; i < w.size(); ++i)
            for (size_t j = i + 1; j < w.size(); ++j) {
                // A hair of touching between neighbours is not an overprint.
                const QRectF a = w[i].box.adjusted(0.6, 0.6, -0.6, -0.6);
                // Both boxes shrink by 0.6 on every side, so they must overlap by more than 1.2
                // points both across and down to count. A word ending at 101 and its neighbour
                // starting at 100 become 100.4 and 100.6 and do not meet.
                const QRectF b = w[j].box.adjusted(0.6, 0.6, -0.6, -0.6);
                if (a.intersects(b))
                    return QString("page %1: '%2' and '%3'").arg(p + 1).arg(w[i].text, w[j].text);
            }
    }
    return {};
}

// One report: how to ask for it, how its groups are headed and closed, and each group's code
// with its total as plain SQL on GAX.MDB computes them ("code|total" ordered as printed).
struct Case {
    const char *name;
    // The argument says whether each group starts its own page; everything else about the report
    // stays the same between the two runs.
    std::function<ledger_reports::Request(bool)> request;
    // The layout file to print with; left empty, the PDF is looked up under the request's own
    // name.
    QString file;
    QString header; // the text before a group's code
    QString total;  // the group's total line
    // Must give the groups in the printed order, because check pairs the rows with the total lines
    // by position.
    QString sql;
    bool small = true; // the groups share pages when clear
};

class GroupPagesTest : public salestest::SalesTest {
protected:
    // Prints the report ticked and then clear, and holds both printouts against the same SQL rows.
    // A failed ASSERT leaves only this method; the calling test goes on after it.
    void check(const Case &c)
    {
        const QStringList groups = column(gax, c.sql);
        // With fewer than two groups there would be no change of group, and the page checks would
        // prove nothing.
        ASSERT_GE(groups.size(), 2) << c.name;
        int pagesClear = 0;
        for (bool ownPage : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ownPage ? " ticked" : " clear"));
            const QString text = toPdf(c.request(ownPage), handOverHoldingStock, c.file);
            // "POR_invlista2.INI" gives "POR_invlista2.pdf": the part before the first dot names
            // the printout.
            const QString pdf = dir.file((c.file.isEmpty() ? c.request(ownPage).name : c.file.section('.', 0, 0)) +
                                         ".pdf");
            // Copies are kept under the case's name in the build directory. Two tests below read
            // the "-clear" copy again, so the name and place are shared with them.
            const QString keep = testsupport::buildDir() + "/sales-reports-pdf/" + c.name +
                                 (ownPage ? "-ticked.pdf" : "-clear.pdf");
            // QFile::copy does not overwrite, so a copy from an earlier run has to go first.
            QFile::remove(keep);
            QFile::copy(pdf, keep);
            const auto words = pdfWords(pdf);
            EXPECT_EQ(overprint(words), QString());
            // Only an empty last piece, left by the closing form feed, is removed. Blank pages in
            // between stay, so that an index in the list is still a page number.
            QStringList pages = text.split('\f');
            if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
                pages.removeLast();
            // The text and the boxes must agree on the number of pages before page indexes are
            // used below.
            ASSERT_EQ(int(pages.size()), int(words.size()));
            // Every group's total once, in the groups' order, equal to plain SQL.
            const QStringList totals = text.split('\n').filter(c.total);
            // One line for each group and no more. A grand total such as "Skupaj vsa skladišča"
            // does not contain the group's wording and is not counted.
            ASSERT_EQ(totals.size(), groups.size()) << text.toStdString();
            // The search goes on from the page of the last heading and never back, so headings out
            // of order are not found. Starting lastGroupPage at -1 lets the first group stand on
            // page index 0.
            int page = 0, lastGroupPage = -1;
            for (int g = 0; g < int(groups.size()); ++g) {
                // A row such as "01|12.50" splits into the code and the total. The code may be
                // empty, where the SQL turns a null into ''.
                const QStringList f = groups[g].split('|');
                EXPECT_TRUE(totals[g].contains(salestest::money(f[1].toDouble())))
                    << f[0].toStdString() << " " << salestest::money(f[1].toDouble()).toStdString() << " "
                    << totals[g].toStdString();
                // The group's heading: on a later page than the one before when ticked, at the
                // top of its page (before any other group's total).
                const QRegularExpression head(QRegularExpression::escape(c.header) + " *" +
                                              QRegularExpression::escape(f[0]) + "\\b");
                // The word boundary after the code keeps "1" from being found in "11". The page is
                // not advanced after a hit, because when clear the next heading may stand on the
                // same page.
                while (page < int(pages.size()) && !pages[page].contains(head))
                    ++page;
                ASSERT_LT(page, int(pages.size())) << "no heading of " << f[0].toStdString();
                if (ownPage) {
                    // Strictly later, so two headings on one page fail when ticked.
                    EXPECT_GT(page, lastGroupPage) << f[0].toStdString();
                    // Looks only at the text above the heading; the group's own total below it is
                    // allowed.
                    EXPECT_FALSE(pages[page].left(int(pages[page].indexOf(head))).contains(c.total))
                        << "heading of " << f[0].toStdString() << " below another group's total";
                }
                lastGroupPage = page;
            }
            // More pages than groups are fine, as a long group may run over several.
            if (ownPage)
                EXPECT_GE(int(pages.size()), int(groups.size()));
            else
                pagesClear = int(pages.size());
            // Page numbers run on through the whole report.
            for (int p = 0; p < int(pages.size()); ++p)
                EXPECT_TRUE(pages[p].contains(QRegularExpression(QString("Stran +%1\\b").arg(p + 1))))
                    << "page " << p + 1 << "\n" << pages[p].left(300).toStdString();
        }
        // When clear, small groups have to share: five groups may take four pages at most. Long
        // reports switch this off, because their lines alone can fill more pages than there are
        // groups.
        if (c.small) {
            EXPECT_LT(pagesClear, int(groups.size()));
        }
    }
};

TEST_F(GroupPagesTest, StockListPerWarehouse)
{
    for (const QString file : {"POR_invlista2.INI", "POR_invlista.INI"}) {
        // The same request is printed with two layouts, one totalling value and the other
        // quantity, so the SQL has to follow the layout.
        const bool value = file == "POR_invlista2.INI";
        check({value ? "stock" : "count",
               [](bool ownPage) {
                   InvlisteInput in;
                   // The day itself is included, which the SQL writes as before 2025-02-01. There
                   // ZAC and PRE add to the stock and every other kind of document takes from it.
                   in.dan = "31.01.2025";
                   in.pageEachWarehouse = ownPage;
                   return buildInvliste(in);
               },
               file, "Skladišče:", "Skupaj skladišče",
               value ? "SELECT p.skl || '|' || printf('%.2f', SUM(CASE WHEN p.sifradok IN ('ZAC','PRE') THEN "
                       "p.kolicina*p.popcena ELSE -p.kolicina*p.popcena END)) FROM promet p WHERE "
                       "ifnull(p.status,'')<>'S' AND p.datumdok<'2025-02-01' GROUP BY p.skl ORDER BY p.skl"
                     : "SELECT p.skl || '|' || printf('%.2f', SUM(CASE WHEN p.sifradok IN ('ZAC','PRE') THEN "
                       "p.kolicina ELSE -p.kolicina END)) FROM promet p WHERE "
                       "ifnull(p.status,'')<>'S' AND p.datumdok<'2025-02-01' GROUP BY p.skl ORDER BY p.skl"});
    }
}

TEST_F(GroupPagesTest, SalesRecapitulationPerWarehouse)
{
    // Leaving out the item lines must not change the totals, so both runs are held against the
    // same SQL.
    for (bool withoutItems : {true, false}) {
        check({withoutItems ? "recap-documents" : "recap-items",
               [withoutItems](bool ownPage) {
                   RekapInput in;
                   in.datumod = "01.03.2025";
                   // The last day counts in full: the SQL takes everything before 8 March.
                   in.datumdo = "07.03.2025";
                   in.withoutItems = withoutItems;
                   in.pageEachWarehouse = ownPage;
                   return buildRekap(in);
               },
               {}, "Skladišče:", "Skupaj skladišče",
               "SELECT ifnull(g.skl,'') || '|' || printf('%.2f', SUM(p.kolicina*p.vpcena)) FROM gladok g JOIN promet p "
               "ON p.sifradok=g.sifradok AND p.stevdok=g.stevdok WHERE ifnull(g.status,'')<>'S' AND "
               "(g.sifradok='IZD' OR substr(g.sifradok,1,1)='B') AND g.datumdok>='2025-03-01' AND "
               "g.datumdok<'2025-03-08' GROUP BY ifnull(g.skl,'') ORDER BY 1"});
    }
}

TEST_F(GroupPagesTest, WarehouseRunningOverAPageBreak)
{
    // A month of item lines: a warehouse continues on the next page under the page's header,
    // its heading and the column titles repeated.
    check({"recap-month",
           [](bool ownPage) {
               RekapInput in;
               in.datumod = "01.03.2025";
               in.datumdo = "31.03.2025";
               in.pageEachWarehouse = ownPage;
               return buildRekap(in);
           },
           {}, "Skladišče:", "Skupaj skladišče",
           "SELECT ifnull(g.skl,'') || '|' || printf('%.2f', SUM(p.kolicina*p.vpcena)) FROM gladok g JOIN promet p "
           "ON p.sifradok=g.sifradok AND p.stevdok=g.stevdok WHERE ifnull(g.status,'')<>'S' AND "
           "(g.sifradok='IZD' OR substr(g.sifradok,1,1)='B') AND g.datumdok>='2025-03-01' AND "
           "g.datumdok<'2025-04-01' GROUP BY ifnull(g.skl,'') ORDER BY 1",
           false});
    // Reads the copy that check has just kept, so it has to come after it.
    const QString text = QString::fromUtf8([&] {
        QProcess p;
        p.start("pdftotext", {"-layout", testsupport::buildDir() + "/sales-reports-pdf/recap-month-clear.pdf", "-"});
        p.waitForFinished(60000);
        return p.readAllStandardOutput();
    }());
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    // On a single page there would be no break to look at.
    ASSERT_GE(pages.size(), 2);
    for (const QString &page : pages) {
        if (page.trimmed().isEmpty())
            continue;
        // Title, warehouse heading and column titles are required on every page with text,
        // including those where a warehouse only continues.
        EXPECT_TRUE(page.contains("Rekapitulacija prodaje")) << page.left(200).toStdString();
        EXPECT_TRUE(page.contains("Skladišče:")) << page.left(400).toStdString();
        EXPECT_TRUE(page.contains("Naziv artikla")) << page.left(400).toStdString();
    }
}

TEST_F(GroupPagesTest, IssuesPerCostCentre)
{
    check({"issues",
           [](bool ownPage) {
               IzdajeInput in;
               in.datumod = "01.02.2025";
               in.datumdo = "28.02.2025";
               // A cost centre is a prefix: "11" also takes in "11001", as LIKE '11%' does in the
               // SQL.
               in.nalog = "11";
               in.pageEachGroup = ownPage;
               return buildIzdaje(in);
           },
           {}, "Stroškovno mesto:", "Skupaj stroškovno mesto",
           "SELECT g.nalog || '|' || printf('%.2f', SUM(p.kolicina*p.popcena)) FROM promet p JOIN gladok g ON "
           "g.sifradok=p.sifradok AND g.stevdok=p.stevdok WHERE ifnull(p.status,'')<>'S' AND p.sifradok='IZD' AND "
           "p.datumdok>='2025-02-01' AND p.datumdok<'2025-03-01' AND g.nalog LIKE '11%' GROUP BY g.nalog "
           "ORDER BY g.nalog"});
}

TEST_F(GroupPagesTest, SalesPerGoodsGroup)
{
    // Shared by the group totals and the grand total, so both cover the same rows. The LEFT JOIN
    // keeps articles missing from the catalogue; they fall into the group with the empty code.
    const QString where = "FROM promet p JOIN gladok g ON g.sifradok=p.sifradok AND g.stevdok=p.stevdok LEFT JOIN "
                          "katalog k ON k.ident=p.ident WHERE ifnull(p.status,'')<>'S' AND p.normpoz>=0 AND "
                          "(p.sifradok='IZD' OR substr(p.sifradok,1,1)='B') AND p.datumdok>='2025-04-01' AND "
                          "p.datumdok<'2025-04-08'";
    check({"articles",
           [](bool ownPage) {
               IzdartInput in;
               in.datumod = "01.04.2025";
               in.datumdo = "07.04.2025";
               in.aggregated = true;
               in.pageEachGroup = ownPage;
               return buildIzdart(in);
           },
           {}, "Blagovna skupina:", "Skupaj skupina",
           "SELECT ifnull(k.klas,'') || '|' || printf('%.2f', SUM(p.kolicina*p.vpcena)) " + where +
               " GROUP BY ifnull(k.klas,'') ORDER BY 1"});
    // The grand total after the last group.
    const QString text = QString::fromUtf8([&] {
        QProcess p;
        p.start("pdftotext", {"-layout", testsupport::buildDir() + "/sales-reports-pdf/articles-clear.pdf", "-"});
        p.waitForFinished(60000);
        return p.readAllStandardOutput();
    }());
    const QString total = column(gax, "SELECT printf('%.2f', SUM(p.kolicina*p.vpcena)) " + where).value(0);
    // The search is confined to the text from the last grand total line on, so an equal amount in
    // a group above cannot satisfy it.
    const QString last = text.mid(int(text.lastIndexOf("Skupaj vse skupine")));
    EXPECT_TRUE(last.contains(salestest::money(total.toDouble()))) << last.toStdString();
}

TEST_F(GroupPagesTest, LongSelectionHeadingPushesTheTablesDown)
{
    // Every range of the window filled: the heading of the selection takes several lines and
    // the warehouse's heading and the column titles come below it.
    const QString customer = column(gax, "SELECT idepa FROM gladok WHERE substr(sifradok,1,1)='B' AND "
                                         "datumdok>='2025-03-01' AND datumdok<'2025-03-08' LIMIT 1").value(0);
    ASSERT_FALSE(customer.isEmpty());
    for (bool ownPage : {true, false}) {
        // Each filled field adds to the heading, while the ranges are wide enough to leave the
        // customer's rows in.
        RekapInput in;
        in.datumod = "01.03.2025";
        in.datumdo = "07.03.2025";
        in.stevod = "1";
        in.stevdo = "99999";
        in.poraba[0] = "01";
        in.poraba[1] = "99";
        in.skl[0] = "01";
        in.skl[1] = "99";
        in.idepa = customer;
        in.nazivP = "Kupec z dolgim imenom d.o.o.";
        in.nalog = "4";
        in.pageEachWarehouse = ownPage;
        const QString text = toPdf(buildRekap(in), handOverHoldingStock);
        // The closing total shows that the report was printed to its end, so the overprint check
        // that follows looks at a full page and not an empty one.
        EXPECT_TRUE(text.contains("Skupaj vsa skladišča")) << text.toStdString();
        EXPECT_EQ(overprint(pdfWords(dir.file("POR_IZDREKAP.pdf"))), QString()) << ownPage;
    }
}

} // namespace
