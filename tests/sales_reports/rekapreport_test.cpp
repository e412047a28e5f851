// The sales recapitulation window on the demo firm, and its report printed to PDF.
#include "sales_reports/invliste.h"
#include "sales_reports/izdaje.h"
#include "sales_reports/izdart.h"
#include "sales_reports/izpis_fkn.h"
#include "sales_reports/izpis_rekapizd.h"
#include "salesfixture.h"

#include "platform/grid/maskeddatebox.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace sales_reports;

namespace {
class RekapTest : public salestest::SalesTest {};
} // namespace

// Prints March 2025 and compares the total with a sum computed straight from the tables, so the
// report's own query is checked against an independent one.
TEST_F(RekapTest, ReportSumsEqualPlainSql)
{
    RekapInput in;
    in.datumod = "01.03.2025";
    in.datumdo = "31.03.2025";
    // Order 2 sorts by the customer's name (NAZIV), so the report has to fetch that name as well.
    in.order = 2;
    const QString text = toPdf(buildRekap(in), handOverHoldingStock);
    EXPECT_TRUE(text.contains("Rekapitulacija prodaje")) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Obdobje od: 01.03.2025 +do: 31.03.2025"))) << text.left(600).toStdString();
    // The window's conditions in SQLite's terms. ifnull matters: a NULL status compared with 'S'
    // gives NULL, which would drop the row. The end is exclusive, so 31.03.2025 becomes a bound of
    // 2025-04-01.
    const QString where = "ifnull(g.status,'')<>'S' AND (g.sifradok='IZD' OR substr(g.sifradok,1,1)='B') AND "
                          "g.datumdok>='2025-03-01' AND g.datumdok<'2025-04-01'";
    const double sales = column(gax, "SELECT SUM(p.kolicina*p.vpcena) FROM gladok g JOIN promet p ON "
                                     "p.sifradok=g.sifradok AND p.stevdok=g.stevdok WHERE " + where)
                             .value(0)
                             .toDouble();
    // A zero total would let the comparison below pass without any sale having been read.
    ASSERT_GT(sales, 0);
    EXPECT_TRUE(text.contains(salestest::money(sales))) << salestest::money(sales).toStdString() << "\n"
                                                        << text.right(800).toStdString();
    // A customer's name comes from the partner database.
    const QString name = column(gax, "SELECT idepa FROM gladok g WHERE " + where + " AND ifnull(idepa,'')<>'' LIMIT 1")
                             .value(0);
    if (!name.isEmpty()) {
        const QString naziv = column(dir.file("PARTNER.MDB"),
                                     "SELECT naziv FROM PARTNER WHERE idepa='" + name + "'").value(0);
        // Compares just the first 12 characters, so a name cut short in its column still matches.
        EXPECT_TRUE(text.contains(naziv.left(12))) << naziv.toStdString();
    }
}

// Prints the same request with and without item lines. The totals per warehouse must agree with
// SQL both times; only the article names may come and go.
TEST_F(RekapTest, RecapitulationPagePerWarehouseWithOrWithoutItemLines)
{
    RekapInput in;
    in.datumod = "01.03.2025";
    in.datumdo = "31.03.2025";
    in.izd = false; // cash-register documents only: goods of warehouse 02
    const QString where = "ifnull(g.status,'')<>'S' AND substr(g.sifradok,1,1)='B' AND g.datumdok>='2025-03-01' "
                          "AND g.datumdok<'2025-04-01'";
    // Each row is "warehouse|amount", for example "02|150.00", and is split at the bar below.
    // ORDER BY matters, because the rows are paired with the report's totals by position.
    const QStringList perWarehouse = column(gax, "SELECT g.skl || '|' || printf('%.2f', SUM(p.kolicina*p.vpcena)) "
                                                 "FROM gladok g JOIN promet p ON p.sifradok=g.sifradok AND "
                                                 "p.stevdok=g.stevdok WHERE " + where + " GROUP BY g.skl ORDER BY g.skl");
    ASSERT_FALSE(perWarehouse.isEmpty());
    // One article sold in the period serves as the sign that item lines were printed.
    const QString article = column(gax, "SELECT k.naziv FROM gladok g JOIN promet p ON p.sifradok=g.sifradok AND "
                                        "p.stevdok=g.stevdok JOIN katalog k ON k.ident=p.ident WHERE " + where +
                                        " LIMIT 1").value(0);
    for (bool withoutItems : {false, true}) {
        in.withoutItems = withoutItems;
        const QString text = toPdf(buildRekap(in), handOverHoldingStock);
        // A warehouse's pages begin with its code and end with its total.
        const QStringList totals = text.split("\n").filter("Skupaj skladišče");
        // Must stop here on a mismatch, since the loop uses the same index for both lists.
        ASSERT_EQ(totals.size(), perWarehouse.size()) << text.right(600).toStdString();
        for (int i = 0; i < int(totals.size()); ++i) {
            const QStringList w = perWarehouse[i].split('|');
            EXPECT_TRUE(text.contains("Skladišče: " + w[0])) << w[0].toStdString();
            EXPECT_TRUE(totals[i].contains(salestest::money(w[1].toDouble()))) << totals[i].toStdString();
        }
        // Holds in both directions: the name must be there with item lines and must be absent
        // without them.
        EXPECT_EQ(text.contains(article), !withoutItems) << article.toStdString();
    }
}

// Clicks the window's button twice, with a date and then without, to show that the window survives
// a request and that nothing of the first one lingers in the second.
TEST_F(RekapTest, WindowStaysOpenAndHandsAFreshRequest)
{
    auto *w = new Izpis_rekapIZD;
    w->show();
    auto *datumod = w->findChild<grid::MaskedDateBox *>("datumod");
    ASSERT_TRUE(datumod);
    datumod->setMaskedText("01.03.2025");
    // This choice is the one that leaves out item lines, checked below through DOKBREZPOSTAVK.
    w->findChild<QRadioButton *>("Option2")->setChecked(true);
    w->dodaj_Click();
    // A reference to the shared handover, not a copy, so the checks after the second click read
    // what that click wrote.
    auto &h = report::handover();
    EXPECT_EQ(h.ImeIzpisa, "POR_IZDREKAP");
    EXPECT_TRUE(h.DOKBREZPOSTAVK);
    // The date goes into the selection without leading zeros: 01.03.2025 becomes '1.3.2025'.
    EXPECT_TRUE(h.reportParams[1].toString().contains("datevalue('1.3.2025')"));
    EXPECT_TRUE(w->isVisible());
    // The report printer holds one report: the first is closed before the next request.
    report::frmOTISK::instance()->close();
    // The mask with its digits blanked is how an empty date field reads, so the next request must
    // carry no date condition.
    datumod->setMaskedText("  .  .    ");
    w->dodaj_Click();
    EXPECT_FALSE(h.reportParams[1].toString().contains("datevalue"));
    EXPECT_TRUE(w->isVisible());
    w->close();
    delete w;
}

// Prints the book for one document kind at a time and looks for that kind's signed total over the
// whole of 2025.
TEST_F(RekapTest, InvoiceBookTotalsPerKind)
{
    for (const char *kind : {"RAC", "DBR", "PRA"}) {
        FknInput in;
        // A kind is passed as a label with its code in brackets, such as "Kind (RAC)"; the SQL
        // below filters on the bare code.
        in.kinds = {QString("Kind (%1)").arg(kind)};
        in.datumod = "01.01.2025";
        in.datumdo = "31.12.2025";
        const QString text = toPdf(buildFkn(in), handOverHoldingStock);
        EXPECT_TRUE(text.contains("Fakturna knjiga")) << prompter.texts().join("|").toStdString();
        // Credit notes reduce the book: their amounts count negative.
        const double total = column(gax, QString("SELECT SUM(CASE WHEN vrstadok IN ('DBR','STR') THEN -Znesek ELSE "
                                                 "Znesek END) FROM racuni WHERE ifnull(STATUS,'')<>'S' AND "
                                                 "vrstadok='%1' AND datumdok>='2025-01-01' AND datumdok<'2026-01-01'")
                                             .arg(kind))
                                 .value(0)
                                 .toDouble();
        // Tests for non-zero rather than positive, because the total of DBR is negative when its
        // amounts are positive.
        ASSERT_NE(total, 0) << kind;
        EXPECT_TRUE(text.contains(salestest::money(total))) << kind << " " << salestest::money(total).toStdString()
                                                            << "\n" << text.right(600).toStdString();
    }
}

// "Postavke: NE" leaves out item lines; the book's lines are its documents, and they stay.
TEST_F(RekapTest, InvoiceBookWithoutItemLinesListsItsDocuments)
{
    const QStringList numbers = column(gax, "SELECT strac FROM racuni WHERE ifnull(STATUS,'')<>'S' AND "
                                            "datumdok>='2025-03-01' AND datumdok<'2025-04-01' ORDER BY strac");
    // At least two documents are needed for the check to say something about a list.
    ASSERT_GE(numbers.size(), 2);
    for (const bool withoutItems : {false, true}) {
        FknInput in;
        in.datumod = "01.03.2025";
        in.datumdo = "31.03.2025";
        in.withoutItems = withoutItems;
        const QString text = toPdf(buildFkn(in), handOverHoldingStock);
        // The word boundaries keep a number from being found inside a longer one: 12 does not
        // match in 123. The number is escaped because it goes into a pattern.
        for (const QString &n : numbers)
            EXPECT_TRUE(text.contains(QRegularExpression("\\b" + QRegularExpression::escape(n) + "\\b")))
                << "Postavke " << (withoutItems ? "NE" : "Da") << ": document " << n.toStdString() << "\n"
                << text.left(800).toStdString();
    }
}

// Leaves the kinds unset, so the closing recapitulation has to list each kind that occurs in the
// year.
TEST_F(RekapTest, InvoiceBookClosesWithATotalPerKind)
{
    FknInput in; // every kind
    in.datumod = "01.01.2025";
    in.datumdo = "31.12.2025";
    const QString text = toPdf(buildFkn(in), handOverHoldingStock);
    // Searches from the recapitulation's heading on, so amounts in the document lines above cannot
    // satisfy the checks.
    const QString recap = text.mid(int(text.indexOf("Skupaj po vrstah dokumentov")));
    ASSERT_FALSE(recap.isEmpty()) << text.right(800).toStdString();
    // Credit notes and cancellations count negative, in their line and in the grand total.
    const QStringList kinds = column(gax, "SELECT vrstadok || '|' || COUNT(*) || '|' || printf('%.2f', SUM(CASE WHEN "
                                          "vrstadok IN ('DBR','STR') THEN -Znesek ELSE Znesek END)) "
                                          "FROM racuni WHERE ifnull(STATUS,'')<>'S' AND datumdok>='2025-01-01' AND "
                                          "datumdok<'2026-01-01' GROUP BY vrstadok ORDER BY vrstadok");
    ASSERT_GE(kinds.size(), 4);
    for (const QString &k : kinds) {
        const QStringList f = k.split('|');
        // The three values must follow one another with nothing but spaces between them, which
        // ties the count and the amount to their own kind.
        EXPECT_TRUE(recap.contains(QRegularExpression(f[0] + " +" + f[1] + " +" +
                                                      QRegularExpression::escape(salestest::money(f[2].toDouble())))))
            << k.toStdString() << "\n" << recap.toStdString();
    }
    const double grand = column(gax, "SELECT SUM(CASE WHEN vrstadok IN ('DBR','STR') THEN -Znesek ELSE Znesek END) "
                                     "FROM racuni WHERE ifnull(STATUS,'')<>'S' AND datumdok>='2025-01-01' AND "
                                     "datumdok<'2026-01-01'")
                             .value(0)
                             .toDouble();
    // The amount must come directly after the word "Skupaj", so a kind's line with the same amount
    // does not count as the grand total.
    EXPECT_TRUE(recap.contains(QRegularExpression("Skupaj +" + QRegularExpression::escape(salestest::money(grand)))))
        << salestest::money(grand).toStdString() << "\n" << recap.toStdString();
}

// Prints three definitions of the stock list family. The stock list is compared with SQL by
// quantity and value, the count list by its headings and date, and the price list by an article of
// the chosen class.
TEST_F(RekapTest, StockListPerArticleEqualsPlainSql)
{
    InvlisteInput in;
    in.dan = "30.06.2025";
    in.skl[0] = "02";
    in.byName = false;
    in.byCode = true;
    const auto r = buildInvliste(in);
    const QString stock = toPdf(r, handOverHoldingStock, "POR_invlista2.INI");
    EXPECT_TRUE(stock.contains("Skladiščna lista")) << prompter.texts().join("|").toStdString();
    // Stock is a signed sum: ZAC and PRE add, the other kinds subtract, so a PRE of 10 and an IZD
    // of 4 leave 6.00. Movements of 30.06.2025 itself count, hence the bound of 2025-07-01. Five
    // articles serve as a sample.
    const QStringList rows = column(gax, "SELECT p.ident || '|' || printf('%.2f', SUM(CASE WHEN p.sifradok IN "
                                         "('ZAC','PRE') THEN p.kolicina ELSE -p.kolicina END)) FROM promet p WHERE "
                                         "ifnull(p.status,'')<>'S' AND p.datumdok<'2025-07-01' AND p.skl='02' "
                                         "GROUP BY p.ident ORDER BY p.ident LIMIT 5");
    ASSERT_FALSE(rows.isEmpty());
    for (const QString &row : rows) {
        const QString ident = row.section('|', 0, 0);
        const QString qty = salestest::money(row.section('|', 1).toDouble());
        // The dot does not match a line break here, so the article and its quantity must stand on
        // the same line of text.
        EXPECT_TRUE(stock.contains(QRegularExpression(QRegularExpression::escape(ident) + " .* " +
                                                      QRegularExpression::escape(qty))))
            << ident.toStdString() << " " << qty.toStdString();
    }
    // The warehouse's stock valued at the purchase prices of its movements.
    const double value = column(gax, "SELECT SUM(CASE WHEN p.sifradok IN ('ZAC','PRE') THEN p.kolicina*p.popcena "
                                     "ELSE -p.kolicina*p.popcena END) FROM promet p WHERE ifnull(p.status,'')<>'S' "
                                     "AND p.datumdok<'2025-07-01' AND p.skl='02'")
                             .value(0)
                             .toDouble();
    ASSERT_GT(value, 0);
    // Cuts the text at the warehouse total, so the value is not looked for among the article
    // lines.
    const QString total = stock.mid(int(stock.indexOf("Skupaj skladišče")));
    EXPECT_TRUE(total.contains(salestest::money(value))) << salestest::money(value).toStdString() << "\n"
                                                         << total.toStdString();
    // The same request printed through another definition; the file name picks the layout.
    const QString count = toPdf(r, handOverHoldingStock, "POR_invlista.INI");
    EXPECT_TRUE(count.contains(QRegularExpression("Zaloga +Popisano"))) << count.left(800).toStdString();
    EXPECT_TRUE(count.contains("Popisna lista"));
    EXPECT_TRUE(count.contains("Na dan: 30.06.2025"));
    // A fresh input with just a class and no date or warehouse, which is enough for the price
    // list.
    InvlisteInput group;
    group.klas[0] = "BLA";
    const QString prices = toPdf(buildInvliste(group), handOverHoldingStock, "POR_invlista1.INI");
    EXPECT_TRUE(prices.contains("Cenik artiklov")) << prompter.texts().join("|").toStdString();
    const QString name = column(gax, "SELECT Naziv FROM katalog WHERE Klas='BLA' LIMIT 1").value(0);
    EXPECT_TRUE(prices.contains(name.left(15))) << name.toStdString();
}

// Compares the position of the first six articles in the printed text with the order SQL gives for
// the same sort.
TEST_F(RekapTest, StockListInTheOrderAsked)
{
    // The lists take the order the user chose through their sort, whatever order the query reads.
    struct Case {
        const char *what;
        bool byCode, descending;
        const char *order;
    } cases[] = {
        {"by code, descending", true, true, "p.ident DESC"},
        {"by name", false, false, "k.naziv, p.ident"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        InvlisteInput in;
        in.dan = "30.06.2025";
        in.skl[0] = "02";
        // The two flags are set as opposites, so exactly one sort is chosen.
        in.byName = !c.byCode;
        in.byCode = c.byCode;
        in.descending = c.descending;
        const QString stock = toPdf(buildInvliste(in), handOverHoldingStock, "POR_invlista2.INI");
        const QStringList idents = column(gax, QStringLiteral("SELECT p.ident FROM promet p JOIN katalog k ON "
                                                              "k.ident=p.ident WHERE ifnull(p.status,'')<>'S' AND "
                                                              "p.datumdok<'2025-07-01' AND p.skl='02' GROUP BY p.ident "
                                                              "ORDER BY %1 LIMIT 6").arg(QString::fromUtf8(c.order)));
        ASSERT_GE(idents.size(), 3);
        // Starts below any position, so an article found at 0 still passes the first comparison.
        qsizetype last = -1;
        for (const QString &ident : idents) {
            // Takes the code only at the start of a line and followed by a space, so neither a
            // longer code nor a mention inside another line gives a false position.
            const QRegularExpressionMatch m = QRegularExpression("(^|\\n) *" + QRegularExpression::escape(ident) + " ").match(stock);
            ASSERT_TRUE(m.hasMatch()) << ident.toStdString() << "\n" << stock.left(1500).toStdString();
            EXPECT_GT(m.capturedStart(), last) << ident.toStdString() << "\n" << stock.left(1500).toStdString();
            // Each article must begin after the one before it, so one out of place fails the test.
            last = m.capturedStart();
        }
    }
}

// Checks both amount columns of each cost centre's page, the period and the year to date, against
// SQL over the same issue documents.
TEST_F(RekapTest, IssuesOfMaterialEqualPlainSql)
{
    IzdajeInput in;
    in.datumod = "01.02.2025";
    in.datumdo = "28.02.2025";
    // The typed value works as a prefix: "11" selects each cost centre that begins with 11, as
    // LIKE '11%' does in the SQL below.
    in.nalog = "11";
    const QString text = toPdf(buildIzdaje(in), handOverHoldingStock);
    EXPECT_TRUE(text.contains("Izdaja materiala")) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(text.contains("Stroškovno mesto: 11"));
    // A page per cost centre: its sums for the period and from the start of the year to the
    // period's end, each as plain SQL computes them.
    // (The year's column sums the articles the period lists.)
    const QString lines = "FROM promet p JOIN gladok g ON g.sifradok=p.sifradok AND g.stevdok=p.stevdok "
                          "WHERE ifnull(p.status,'')<>'S' AND p.sifradok='IZD' AND p.datumdok<'2025-03-01' "
                          "AND g.nalog LIKE '11%' ";
    // Gives "centre|quantity|value" per cost centre for the shared lines plus one more condition.
    // The fixed order by centre lets the period and the year be paired by index.
    const auto sums = [&](const QString &condition) {
        return column(gax, "SELECT g.nalog || '|' || printf('%.2f|%.2f', SUM(p.kolicina), SUM(p.kolicina*p.popcena)) " +
                               lines + condition + " GROUP BY g.nalog ORDER BY g.nalog");
    };
    const QStringList period = sums("AND p.datumdok>='2025-02-01'");
    // The year's sum takes only articles that the same centre also issued in February. An article
    // issued in January alone is not listed, so its amount must stay out.
    const QStringList year = sums("AND p.datumdok>='2025-01-01' AND EXISTS (SELECT 1 FROM promet q JOIN gladok h ON "
                                  "h.sifradok=q.sifradok AND h.stevdok=q.stevdok WHERE ifnull(q.status,'')<>'S' AND "
                                  "q.sifradok='IZD' AND q.datumdok>='2025-02-01' AND q.datumdok<'2025-03-01' AND "
                                  "h.nalog=g.nalog AND q.ident=p.ident)");
    ASSERT_GE(period.size(), 2);
    ASSERT_EQ(period.size(), year.size());
    // Splitting at the caption leaves each page starting with its centre. Pieces that do not start
    // with five digits, such as the text before the first caption, are dropped.
    const QStringList pages = text.split("Stroškovno mesto: ").filter(QRegularExpression("^\\d{5}"));
    ASSERT_EQ(pages.size(), period.size()) << text.toStdString();
    for (int i = 0; i < int(period.size()); ++i) {
        const QStringList p = period[i].split('|'), y = year[i].split('|');
        const QString page = pages[i];
        // Confirms that page and SQL row belong to the same centre before their amounts are
        // compared.
        ASSERT_TRUE(page.startsWith(p[0])) << page.left(40).toStdString();
        const QString total = page.mid(int(page.indexOf("Skupaj stroškovno mesto")));
        for (const QString &amount : {p[1], p[2], y[1], y[2]})
            EXPECT_TRUE(total.contains(salestest::money(amount.toDouble())))
                << p[0].toStdString() << " " << salestest::money(amount.toDouble()).toStdString() << "\n"
                << total.toStdString();
    }
}

// Compares quantity and sales value for April 2025 with SQL, for both the aggregated and the
// detailed form, which must reach the same totals.
TEST_F(RekapTest, SalesByArticleEqualPlainSql)
{
    // One row of "quantity|value", with the two parts checked in turn below. Only kinds beginning
    // with B are summed, to match the request, which switches IZD off.
    const QString sales = column(gax, "SELECT printf('%.2f|%.2f', SUM(p.kolicina), SUM(p.kolicina*p.vpcena)) FROM "
                                      "promet p JOIN gladok g ON g.sifradok=p.sifradok AND g.stevdok=p.stevdok WHERE "
                                      "ifnull(p.status,'')<>'S' AND p.normpoz>=0 AND substr(p.sifradok,1,1)='B' AND "
                                      "p.datumdok>='2025-04-01' AND p.datumdok<'2025-05-01'")
                              .value(0);
    for (bool aggregated : {true, false}) {
        IzdartInput in;
        in.datumod = "01.04.2025";
        in.datumdo = "30.04.2025";
        in.izd = false;
        in.aggregated = aggregated;
        const QString text = toPdf(buildIzdart(in), handOverHoldingStock);
        EXPECT_TRUE(text.contains("Prodaja artiklov")) << prompter.texts().join("|").toStdString();
        for (const QString &part : sales.split('|')) {
            // A zero would be found too easily in the text to prove anything.
            ASSERT_GT(part.toDouble(), 0);
            EXPECT_TRUE(text.contains(salestest::money(part.toDouble())))
                << aggregated << " " << salestest::money(part.toDouble()).toStdString() << "\n"
                << text.right(400).toStdString();
        }
    }
}
