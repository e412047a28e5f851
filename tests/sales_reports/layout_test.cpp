// Every sales and stock report definition printed to PDF on the demo firm and on a firm whose
// names and amounts are as long as the tables allow, read back and checked for texts printed over
// each other, texts crossed by rules and anything outside the printable area.
#include "sales_reports/fkn.h"
#include "sales_reports/invliste.h"
#include "sales_reports/izdaje.h"
#include "sales_reports/izdart.h"
#include "sales_reports/rekapizd.h"
#include "sales_reports/salesrequestwindow.h"
#include "salesfixture.h"

#include "support/layoutcheck.h"

#include <QRegularExpression>

#include <cmath>
#include <functional>

using namespace sales_reports;

namespace {

class SalesLayoutTest : public salestest::SalesTest {
protected:
    // Prints one request with the given definition file and returns what the layout check finds in
    // the PDF; an empty list means no faults. The stock connection hold handed over here is
    // released by checkAll, not by this method.
    QStringList faults(const ledger_reports::Request &r, const QString &file, const QString &firm)
    {
        handOverHoldingStock(r);
        // The name joins the file's part before the first dot with the firm: POR_FK.INI and "demo"
        // give POR_FK-demo, so the two firms' PDFs do not overwrite each other.
        const QString name = file.section('.', 0, 0) + "-" + firm;
        const QString pdf = dir.file(name + ".pdf");
        testsupport::printShownReportToPdf(prompter, file, pdf, name, QStringLiteral("layout-pdf"));
        return testsupport::pdfLayoutFaults(pdf, file);
    }

    // Names as long as the columns hold and amounts in the hundreds of millions.
    void makeLongest()
    {
        // The added words make the name long enough to fill the column and substr cuts it at 50
        // characters; upper case makes it wider in print.
        sql(dir.file("PARTNER.MDB"),
            "UPDATE PARTNER SET naziv=substr(upper(naziv) || ' GRADBENO PODJETJE SLOVENSKE KONJICE IN TRGOVINA',1,50)");
        sql(gax, "UPDATE katalog SET Naziv=substr(upper(Naziv) || ' ZA OBLAGANJE STEN IN STROPOV, BELE BARVE, 25 KG',1,50)");
        // Both prices grow by the same factor, so their ratio holds. Quantity times price grows by
        // 98.76 * 9.876, about 975, which keeps the lines in the same range as the invoice amounts
        // multiplied by 987.65 below.
        sql(gax, "UPDATE promet SET naziv=substr(upper(naziv) || ' GRADBENO PODJETJE SLOVENSKE KONJICE IN TRGOVINA',1,50), "
                 "kolicina=kolicina*98.76, vpcena=vpcena*9.876, popcena=popcena*9.876");
        sql(gax, "UPDATE racuni SET Znesek=Znesek*987.65");
    }

    // Pairs a definition file with the way to build its request. std::function is needed because
    // one of the lambdas captures a value.
    struct Case {
        const char *file;
        std::function<ledger_reports::Request()> make;
    };
    // Requests are not built here but when make is called, so a test can change the tables first.
    static std::vector<Case> cases()
    {
        std::vector<Case> c;
        c.push_back({"POR_FK.INI", [] {
                         FknInput in;
                         in.datumod = "01.01.2025";
                         in.datumdo = "31.03.2025";
                         return buildFkn(in);
                     }});
        c.push_back({"POR_IZDREKAP.INI", [] {
                         RekapInput in;
                         in.datumod = "01.03.2025";
                         in.datumdo = "31.03.2025";
                         return buildRekap(in);
                     }});
        // The flag is captured by value because the lambda is called after this loop has ended.
        for (const bool aggregated : {true, false})
            c.push_back({aggregated ? "POR_IZDART.INI" : "POR_IZDPOST.INI", [aggregated] {
                             IzdartInput in;
                             in.datumod = "01.03.2025";
                             in.datumdo = "31.03.2025";
                             in.aggregated = aggregated;
                             return buildIzdart(in);
                         }});
        c.push_back({"POR_IZDmat.INI", [] {
                         IzdajeInput in;
                         in.datumod = "01.02.2025";
                         in.datumdo = "28.02.2025";
                         return buildIzdaje(in);
                     }});
        // The three stock lists share one request and differ in the definition file alone.
        for (const char *file : {"POR_invlista.INI", "POR_invlista1.INI", "POR_invlista2.INI"})
            c.push_back({file, [] {
                             InvlisteInput in;
                             in.dan = "30.06.2025";
                             return buildInvliste(in);
                         }});
        return c;
    }

    // Checks all the definitions in turn and clears the printer window and the connection holds
    // after each, so that one report does not affect the next.
    void checkAll(const QString &firm)
    {
        for (const Case &c : cases()) {
            SCOPED_TRACE(c.file);
            const QStringList f = faults(c.make(), QString::fromLatin1(c.file), firm);
            // The message gives the full count but lists at most twelve faults.
            EXPECT_TRUE(f.isEmpty()) << f.size() << " faults, the first ones:\n"
                                     << f.mid(0, 12).join('\n').toStdString();
            // The printer window is a single shared instance, so it is closed before the next
            // report uses it.
            if (report::frmOTISK::instance()->isLoaded())
                report::frmOTISK::instance()->close();
            QCoreApplication::processEvents();
            // Drops holds until none are left, whatever number the printout took. The loop relies
            // on each release lowering the count.
            while (core::stockConnectionHolds() > 0)
                core::releaseStockConnection();
        }
    }
};

} // namespace

TEST_F(SalesLayoutTest, DemoFirm) { checkAll("demo"); }

TEST_F(SalesLayoutTest, LongestNamesAndAmounts)
{
    // The tables must be lengthened before the first report is printed from them.
    makeLongest();
    checkAll("longest");
}

// The sums rows of the invoice book and of the sales by item begin inside the table, right of
// its first rule, not in the margin before it.
TEST_F(SalesLayoutTest, SumsBeginInsideTheTable)
{
    for (const Case &c : cases()) {
        const QString file = QString::fromLatin1(c.file);
        // The other definitions are passed over before anything is printed.
        if (file != "POR_FK.INI" && file != "POR_IZDPOST.INI" && file != "POR_IZDREKAP.INI")
            continue;
        handOverHoldingStock(c.make());
        const QString name = file.section('.', 0, 0) + "-vsote";
        const QString pdf = dir.file(name + ".pdf");
        testsupport::printShownReportToPdf(prompter, file, pdf, name, QStringLiteral("layout-pdf"));
        const testsupport::PdfLayout l = testsupport::readPdfLayout(pdf);
        int sums = 0;
        // Matches a whole word that is an amount with dots between thousands and two decimals:
        // 1.234,56 and -12,00 match, 1234,56 and 12,5 do not.
        static const QRegularExpression amount(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*,\\d\\d$"));
        for (const testsupport::PdfBox &w : l.words) {
            if (!w.text.startsWith("Skupaj"))
                continue;
            // A sums row: its line carries amounts (a chapter's heading does not).
            bool sumsRow = false;
            // Words belong to one line when they are on the same page and their y1 values differ
            // by less than 1.
            for (const testsupport::PdfBox &o : l.words)
                sumsRow = sumsRow || (o.page == w.page && std::abs(o.y1 - w.y1) < 1 && amount.match(o.text).hasMatch());
            if (!sumsRow)
                continue;
            // Starts far beyond any page, so the smallest x0 found replaces it and an unchanged
            // value means that no rule was found.
            double tableLeft = 1e9;
            // A rule counts as the table's when it is nearly flat (under 0.5 high) and over 100
            // wide, which leaves out vertical lines and short strokes. The leftmost one on the
            // word's page marks the table's edge.
            for (const testsupport::PdfBox &r : l.rules)
                if (r.page == w.page && r.height() < 0.5 && r.width() > 100)
                    tableLeft = std::min(tableLeft, r.x0);
            ASSERT_LT(tableLeft, 1e9) << file.toStdString();
            // The word must start at least 0.5 to the right of that edge. Pages count from zero,
            // hence the 1 added in the message.
            EXPECT_GE(w.x0, tableLeft + 0.5) << file.toStdString() << " page " << w.page + 1 << ": \"" << w.text.toStdString()
                                             << "\" at " << testsupport::ptToMm(w.x0) << " mm, the table from "
                                             << testsupport::ptToMm(tableLeft) << " mm";
            ++sums;
        }
        // Without this count a printout in which no sums row was recognised would pass unnoticed.
        EXPECT_GT(sums, 0) << file.toStdString();
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        QCoreApplication::processEvents();
        while (core::stockConnectionHolds() > 0)
            core::releaseStockConnection();
    }
}
