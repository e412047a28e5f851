// The open-items reports of the demo firm (a document per partner) printed through the report
// printer window with a page range: the pages printed, previewed and copied are the pages of the
// full print at those numbers, wherever the range begins and ends.
#include "ledger_reports/odprte.h"
#include "ledgerfixture.h"

#include "report/zaslon.h"
#include "support/pdfprinter.h"
#include "support/previewpages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>

#include <set>

using namespace ledger_reports;

namespace {

// The lines of each page of a PDF: its words in reading order, those on one baseline joined.
QStringList pageLines(const QString &pdf)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(120000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    struct Word {
        double left, bottom;
        QString text;
    };
    std::vector<std::vector<Word>> pages;
    static const QRegularExpression tag(
        R"re(<page |<word xMin="([\d.]+)" yMin="[\d.]+" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            pages.emplace_back();
            continue;
        }
        if (!pages.empty())
            pages.back().push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
    }
    QStringList out;
    for (auto &w : pages) {
        std::sort(w.begin(), w.end(), [](const Word &a, const Word &b) {
            if (std::abs(a.bottom - b.bottom) > 1)
                return a.bottom < b.bottom;
            return a.left < b.left;
        });
        QStringList lines;
        double base = -100;
        for (const Word &x : w) {
            if (lines.isEmpty() || std::abs(x.bottom - base) > 1) {
                lines << x.text;
                base = x.bottom;
            } else {
                lines.last() += ' ' + x.text;
            }
        }
        out << lines.join('\n');
    }
    return out;
}

// The partner heads of a page ("12345 Naziv"), to say in a failure which pages were printed.
QString partnersOn(const QString &page)
{
    static const QRegularExpression head("^\\d{3,} \\D.*$", QRegularExpression::MultilineOption);
    QStringList found;
    for (auto it = head.globalMatch(page); it.hasNext();)
        found << it.next().captured(0).left(30);
    return found.join(" | ");
}

class OpenItemsRangeTest : public ledgertest::PrintingLedgerTest {
protected:
    void TearDown() override
    {
        if (auto *z = report::Zaslon::current())
            testsupport::closePreview(z);
        PrintingLedgerTest::TearDown();
    }

    // The report handed to the window, the PDF printer and the range chosen.
    report::frmOTISK *show(int from, int to, int copies, bool collated)
    {
        handOver(buildOdprte(in));
        auto *w = report::frmOTISK::instance();
        EXPECT_TRUE(w->isLoaded());
        w->Comboprt->setCurrentIndex(testsupport::pdfPrinterIndex());
        w->Comboprt_Click();
        w->Stranod->setText(QString::number(from));
        w->Strando->setText(QString::number(to));
        w->Kopij->setCurrentText(QString::number(copies));
        w->Chkcop->setChecked(collated);
        return w;
    }
    QStringList print(int from, int to, int copies = 1, bool collated = false)
    {
        auto *w = show(from, to, copies, collated);
        const QString pdf = dir.file(QStringLiteral("odprte-%1-%2-%3%4.pdf").arg(from).arg(to).arg(copies).arg(collated));
        prompter.answerFile(pdf);
        w->Commandtisk->click();
        EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join('\n').toStdString();
        return pageLines(pdf);
    }
    // The preview's pages, each printed from the preview.
    QStringList preview(int from, int to)
    {
        auto *w = show(from, to, 1, false);
        auto *z = testsupport::openPreview(w, prompter);
        if (!z)
            return {};
        const QStringList out = testsupport::printPreviewPages(
            z, prompter,
            [&](int page) { return dir.file(QStringLiteral("pregled-%1-%2-%3.pdf").arg(from).arg(to).arg(page)); },
            pageLines);
        testsupport::closePreview(z);
        if (w->isLoaded())
            w->close();
        return out;
    }
    void expectPages(const QStringList &got, const QStringList &all, int from, int to, int copies, const char *what)
    {
        const int count = to - from + 1;
        ASSERT_EQ(got.size(), copies * count) << what;
        for (int copy = 0; copy < copies; ++copy)
            for (int p = from; p <= to; ++p)
                EXPECT_EQ(got[copy * count + p - from], all[p - 1])
                    << what << " copy " << copy + 1 << " page " << p << ": [" << partnersOn(got[copy * count + p - from]).toStdString()
                    << "] instead of [" << partnersOn(all[p - 1]).toStdString() << "]";
    }

    OdprteInput in;
};

TEST_F(OpenItemsRangeTest, EveryRangeOfTheOpenItemsPrintsThePagesOfTheFullPrint)
{
    ASSERT_GE(testsupport::pdfPrinterIndex(), 0);
    in.datumdo = "31.12.2025";
    in.primerjavado = in.mindur = in.maxdur = in.minval = "  .  .    ";
    in.konto = "1200";
    in.kontoLabel = "Kupci";
    struct Kind {
        const char *name;
        bool overdue, ownPage;
    } kinds[] = {{"odprte", false, false}, {"odprte, vsak partner na svoji strani", false, true},
                 {"zapadle", true, false}, {"zapadle, vsak partner na svoji strani", true, true}};
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        in.samoZapadle = k.overdue;
        in.pageEachPartner = k.ownPage;
        const QStringList all = print(1, 9999);
        const int n = int(all.size());
        ASSERT_GE(n, 2);
        // A page alone, across partners, up to the last page and short of it.
        const std::set<std::pair<int, int>> ranges = {{1, 1}, {2, 2}, {1, n - 1}, {2, n - 1}, {n - 1, n}, {2, n}};
        for (const auto &[from, to] : ranges) {
            if (from > to)
                continue;
            SCOPED_TRACE(QStringLiteral("strani %1-%2 od %3").arg(from).arg(to).arg(n).toStdString());
            expectPages(print(from, to), all, from, to, 1, "print");
            expectPages(preview(from, to), all, from, to, 1, "preview");
        }
        // Two copies of a range that ends before the last partner.
        const int first = n > 2 ? 2 : 1;
        for (bool collated : {true, false}) {
            SCOPED_TRACE(collated ? "zbrano" : "nezbrano");
            expectPages(print(first, n - 1, 2, collated), all, first, n - 1, 2, "copies");
        }
    }
}

} // namespace
