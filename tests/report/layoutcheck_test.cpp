// The layout check on pages with one fault each, drawn on the PDF printer: each fault is found
// in what the print surface recorded (also where the PDF read back cannot show it), and a sound
// page passes.
#include "support/layoutcheck.h"
#include "support/testsupport.h"

#include "platform/print/printers.h"
#include "platform/print/printsurface.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using print::PrintSurface;

// A page of the PDF printer drawn by `draw` into `file`.
void drawPage(const QString &file, const std::function<void(PrintSurface &)> &draw)
{
    PrintSurface p(print::openPdfPrinter(), print::pdfPrinterName(), print::pdfPrinterInfo().paper);
    p.setOutputFileName(file);
    p.setFontName(QStringLiteral("Arial"));
    p.setFontSize(10);
    draw(p);
    p.EndDoc();
}

void textAt(PrintSurface &p, double x, double y, const QString &text)
{
    p.setCurrentX(x);
    p.setCurrentY(y);
    p.Print(text, print::StayOnLine);
}

} // namespace

TEST(LayoutCheck, EachPlantedFaultIsFoundAndASoundPagePasses)
{
    testsupport::TempDir dir;
    struct Case {
        const char *name;
        std::function<void(PrintSurface &)> draw;
        const char *fault; // a part of the one fault expected; nullptr: none
    } cases[] = {
        {"sound",
         [](PrintSurface &p) {
             textAt(p, 1500, 1500, "Skupaj");
             textAt(p, 4000, 1500, "30.246,05");
             textAt(p, 1500, 2000, "Stran 1");
         },
         nullptr},
        // Two amounts 0.9 pt (18 twips) apart, as the grand total that ran together.
        {"amounts",
         [](PrintSurface &p) {
             textAt(p, 3000, 1500, "30.246,05");
             textAt(p, 3000 + p.TextWidth("30.246,05") + 18, 1500, "633.087,70");
         },
         "\"30.246,05\" and \"633.087,70\" closer than a blank"},
        // Two words that touch without a blank between them.
        {"touching",
         [](PrintSurface &p) {
             textAt(p, 3000, 1500, "Skupaj");
             textAt(p, 3000 + p.TextWidth("Skupaj"), 1500, "partner");
         },
         "\"Skupaj\" and \"partner\" closer than a blank"},
        // One text over another.
        {"over",
         [](PrintSurface &p) {
             textAt(p, 3000, 1500, "Kupci v državi");
             textAt(p, 3400, 1500, "1.234,56");
         },
         "overlaps"},
        // A text wholly off the paper, which a reader of the PDF never sees.
        {"offpaper",
         [](PrintSurface &p) {
             textAt(p, 1500, 1500, "Stran 1");
             textAt(p, 13000, 1500, "Zapadlo: DA");
         },
         "\"Zapadlo: DA\" outside the printable area"},
        // A text cut to fit its cell.
        {"cut",
         [](PrintSurface &p) {
             p.setCurrentY(1500);
             p.setTextCell(3000, 4000, true);
             textAt(p, 3000, 1500, "1.234.5");
             p.clearTextCell();
         },
         "\"1.234.5\" cut to fit its cell"},
        // A text wider than its cell, into the next column.
        {"wide",
         [](PrintSurface &p) {
             p.setCurrentY(1500);
             p.setTextCell(3000, 3600, false);
             textAt(p, 3000, 1500, "Podjetje z dolgim imenom d.o.o.");
             p.clearTextCell();
         },
         "wider than its cell"},
    };
    for (const Case &c : cases) {
        const QString pdf = dir.file(QStringLiteral("%1.pdf").arg(c.name));
        drawPage(pdf, c.draw);
        ASSERT_NE(print::laidDocument(pdf), nullptr) << c.name;
        const QStringList recorded = testsupport::recordedLayoutFaults(*print::laidDocument(pdf));
        if (!c.fault) {
            EXPECT_EQ(recorded, QStringList()) << c.name;
            EXPECT_EQ(testsupport::pdfLayoutFaults(pdf, c.name), QStringList()) << c.name;
            continue;
        }
        ASSERT_EQ(recorded.size(), 1) << c.name << ": " << recorded.join('\n').toStdString();
        EXPECT_TRUE(recorded[0].contains(QString::fromUtf8(c.fault))) << c.name << ": " << recorded[0].toStdString();
        EXPECT_TRUE(testsupport::pdfLayoutFaults(pdf, c.name).join('\n').contains(QString::fromUtf8(c.fault)))
            << c.name;
    }
}
