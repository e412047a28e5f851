// Rich text printed part by part: ranges that chain from page to page, whole lines only, the
// bottom reached, and the same lines on paper and in the preview.
#include "pdftools.h"
#include "printfixture.h"

#include "platform/print/printers.h"
#include "platform/print/richtextrange.h"
#include "support/testsupport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace print;

namespace {

// Thirty numbered paragraphs of several lines each.
void fill(QTextDocument &doc)
{
    QTextCursor c(&doc);
    for (int i = 1; i <= 30; ++i) {
        if (i > 1)
            c.insertBlock();
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("Arial CE")});
        f.setFontPointSize(10);
        f.setFontWeight(i % 5 == 0 ? QFont::Bold : QFont::Normal);
        c.insertText(QStringLiteral("Odstavek %1: ").arg(i, 2, 10, QLatin1Char('0')), f);
        f.setFontWeight(QFont::Normal);
        c.insertText(QStringLiteral("besedilo pisma, ki se razlije čez več vrstic in tako kaže, kje "
                                    "se stran konča in kje se nadaljuje naslednja. "),
                     f);
    }
}

struct Part {
    int first, next;
    double bottom;
};

// The block printed from the top of each page down to `bottom`, page after page, as the
// report printer does it.
std::vector<Part> printBlock(PrintSurface &s, QTextDocument &doc, double top, double bottom)
{
    std::vector<Part> parts;
    const int length = richTextLength(doc);
    int first = 0;
    for (int guard = 0; guard < 20; ++guard) {
        const RangeResult r = renderRichTextRange(s, doc, QRectF(0, top, s.ScaleWidth(), bottom - top), first);
        parts.push_back({first, r.next, r.bottom});
        if (r.next >= length || r.next == first)
            break;
        s.NewPage();
        first = r.next;
    }
    return parts;
}

// The room a page must give for the block to take three pages at the printable width.
double roomForThreePages(QTextDocument &doc)
{
    auto scratch = printtest::recordingPrinter();
    const RangeResult whole =
        renderRichTextRange(*scratch, doc, QRectF(0, 0, scratch->ScaleWidth(), 1e7), 0);
    return whole.bottom / 2.5;
}

} // namespace

TEST(RichTextRange, AThreePageBlockChainsExactly)
{
    QTextDocument doc;
    fill(doc);
    const int length = richTextLength(doc);
    auto p = printtest::recordingPrinter();
    const double top = 500, bottom = 500 + roomForThreePages(doc);
    const auto parts = printBlock(*p, doc, top, bottom);

    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts.front().first, 0);
    EXPECT_EQ(parts.back().next, length);
    QString joined;
    const auto pages = p.device->allPages();
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_EQ(parts[i].first, parts[i - 1].next); // no character lost or printed twice
        }
        EXPECT_GT(parts[i].next, parts[i].first);
        EXPECT_LE(parts[i].bottom, bottom);
        EXPECT_GT(parts[i].bottom, top);
        ASSERT_EQ(pages[i]->steps.size(), 1u);
        const RecordedStep &step = pages[i]->steps[0];
        EXPECT_EQ(step.kind, RecordedStep::RichText);
        EXPECT_EQ(step.first, parts[i].first);
        EXPECT_EQ(step.next, parts[i].next);
        joined += step.text;
    }
    EXPECT_EQ(joined, doc.toPlainText());
    // Full pages end less than one line above the bottom.
    EXPECT_GT(parts[0].bottom, bottom - 300);
    EXPECT_GT(parts[1].bottom, bottom - 300);
    // Each part ends at the start of a line: the next part begins a line of the layout.
    for (size_t i = 1; i < parts.size(); ++i) {
        const QTextBlock b = doc.findBlock(parts[i].first);
        const int inBlock = parts[i].first - b.position();
        const QTextLine line = b.layout()->lineForTextPosition(inBlock);
        ASSERT_TRUE(line.isValid());
        EXPECT_EQ(line.textStart(), inBlock);
    }
}

TEST(RichTextRange, EndIsExclusiveAndNothingFitsMeansNoProgress)
{
    QTextDocument doc;
    fill(doc);
    auto p = printtest::recordingPrinter();
    const int paragraph2 = doc.findBlockByNumber(1).position();

    // [0, start of paragraph 2): the first paragraph only, whatever room is left.
    RangeResult r = renderRichTextRange(*p, doc, QRectF(0, 0, 8000, 10000), 0, paragraph2);
    EXPECT_EQ(r.next, paragraph2);
    ASSERT_EQ(p.steps().size(), 1u);
    EXPECT_TRUE(p.steps()[0].text.startsWith("Odstavek 01"));
    EXPECT_FALSE(p.steps()[0].text.contains("Odstavek 02"));

    // A rectangle lower than one line prints nothing and answers the first character.
    r = renderRichTextRange(*p, doc, QRectF(0, 2000, 8000, 100), paragraph2);
    EXPECT_EQ(r.next, paragraph2);
    EXPECT_DOUBLE_EQ(r.bottom, 2000);
    EXPECT_EQ(p.steps().size(), 1u);

    // At or past the end there is nothing left to print.
    r = renderRichTextRange(*p, doc, QRectF(0, 0, 8000, 10000), richTextLength(doc));
    EXPECT_EQ(r.next, richTextLength(doc));

    // An empty document.
    QTextDocument empty;
    r = renderRichTextRange(*p, empty, QRectF(0, 0, 8000, 10000), 0);
    EXPECT_EQ(r.next, 0);
}

TEST(RichTextRange, TheSameLinesOnPaperAndInThePreview)
{
    // The preview is a picture at 15 twips a pixel and a zoom of one half: lines break
    // alike, so the parts are the same.
    QTextDocument doc;
    fill(doc);
    testsupport::TempDir dir;
    PrintSurface pdf(openPdfPrinter(), pdfPrinterName(), pdfPrinterInfo().paper);
    pdf.setOutputFileName(dir.file("blok.pdf"));
    const double room = roomForThreePages(doc);
    const auto onPaper = printBlock(pdf, doc, 500, 500 + room);
    pdf.EndDoc();

    QTextDocument copy;
    fill(copy);
    auto picture = makePictureSurface(QSizeF(11906, 16838));
    std::vector<Part> inPreview;
    int first = 0;
    for (int i = 0; i < 3; ++i) {
        picture->Cls();
        const RangeResult r = renderRichTextRange(*picture, copy, QRectF(0, 250, 11186 * 0.5, room * 0.5),
                                                  first, -1, 0.5);
        inPreview.push_back({first, r.next, r.bottom});
        first = r.next;
    }
    ASSERT_EQ(onPaper.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(inPreview[i].first, onPaper[i].first);
        EXPECT_EQ(inPreview[i].next, onPaper[i].next);
        EXPECT_NEAR(inPreview[i].bottom - 250, (onPaper[i].bottom - 500) * 0.5, 1e-6);
    }

    const QString text = printtest::pdfText(dir.file("blok.pdf"));
    EXPECT_EQ(printtest::pdfPages(dir.file("blok.pdf")), 3);
    int from = 0;
    for (int i = 1; i <= 30; ++i) {
        const QString head = QStringLiteral("Odstavek %1:").arg(i, 2, 10, QLatin1Char('0'));
        const int at = text.indexOf(head, from);
        EXPECT_GE(at, from) << head.toStdString();
        EXPECT_EQ(text.count(head), 1) << head.toStdString();
        from = std::max(from, at);
    }
}
