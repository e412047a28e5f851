// The layout check of a long document read back on some of its pages: a fault on the middle or
// the last page is named with that page, and a page past the ones read is not mistaken for
// another.
#include "support/layoutcheck.h"
#include "support/testsupport.h"

#include "platform/print/printers.h"
#include "platform/print/printsurface.h"

#include <gtest/gtest.h>

namespace {

using print::PrintSurface;

void textAt(PrintSurface &p, double x, double y, const QString &text)
{
    p.setCurrentX(x);
    p.setCurrentY(y);
    p.Print(text, print::StayOnLine);
}

} // namespace

TEST(LayoutCheckSampled, FaultsOfTheMiddleAndTheLastPageAreNamedWithTheirPages)
{
    testsupport::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("five.pdf"));
    {
        PrintSurface p(print::openPdfPrinter(), print::pdfPrinterName(), print::pdfPrinterInfo().paper);
        p.setOutputFileName(pdf);
        p.setFontName(QStringLiteral("Arial"));
        p.setFontSize(10);
        for (int page = 1; page <= 5; ++page) {
            if (page > 1)
                p.NewPage();
            textAt(p, 1500, 1500, QStringLiteral("Stran %1").arg(page));
            // A rule through a text on pages 3 and 5 (only the PDF shows rules), and a text off
            // the paper's right edge on page 5.
            if (page == 3 || page == 5) {
                textAt(p, 3000, 3000, QStringLiteral("Prečrtano"));
                p.Line(2800, 3120, 5000, 3120);
            }
            if (page == 5)
                textAt(p, 11300, 4000, QStringLiteral("Zapadlo"));
        }
        p.EndDoc();
    }
    ASSERT_EQ(testsupport::pdfPageCount(pdf), 5);
    EXPECT_EQ(testsupport::sampledPages(5), (QList<int>{0, 2, 4}));
    EXPECT_EQ(testsupport::sampledPages(1), (QList<int>{0}));

    const QStringList read = testsupport::layoutFaults(testsupport::readPdfLayout(pdf, testsupport::sampledPages(5)));
    const QString all = read.join(QLatin1Char('\n'));
    EXPECT_EQ(read.filter(QStringLiteral("\"Prečrtano\" crossed by a rule")).size(), 2) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("page 3: \"Prečrtano\" crossed"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("page 5: \"Prečrtano\" crossed"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("page 5: \"Zap"))) << all.toStdString();

    // The whole check: the off-paper text from the record and from the PDF (which shows what
    // stays on the paper of it), the rules from the PDF.
    const QStringList f = testsupport::sampledPdfLayoutFaults(pdf, QStringLiteral("five"));
    EXPECT_EQ(f.filter(QStringLiteral("five: page 5: \"Zap")).filter(QStringLiteral("outside")).size(), 2)
        << f.join('\n').toStdString();
    EXPECT_EQ(f.filter(QStringLiteral("crossed by a rule")).size(), 2) << f.join('\n').toStdString();
}
