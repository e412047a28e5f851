// A page range of a report that prints one document per customer, through the report printer
// window: every range (inside one document, across documents, ending before the last document)
// prints exactly the pages of the full print at those numbers, in the PDF, in the preview and in
// every copy.
#include "report/frmotisk.h"
#include "report/handover.h"
#include "report/zaslon.h"
#include "reportfixture.h"
#include "salesfixture.h"
#include "pdfwords.h"

#include "core/inifile.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/rtf/rtf.h"
#include "platform/text/codepage.h"
#include "platform/ui/prompter.h"
#include "platform/ui/scriptedprompter.h"
#include "support/previewpages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

using reporttest::ReportTest;

namespace {

// The lines of each page of a PDF, as its words stand on them.
QStringList pageTexts(const QString &pdf)
{
    QStringList pages;
    for (const reporttest::PdfPage &p : reporttest::pdfWords(pdf))
        pages << p.lines().join('\n');
    return pages;
}

// A customer's invoices, a document per customer; the customers' query and the invoices' query
// as given, each document on a page of its own or following the one before.
QString cardDefinition(bool ownPage, const QString &invoices)
{
    return QStringLiteral("[Ime]\n"
                          "imeizpisa=Kartice %1\n"
                          "[NASTAVITVE]\nFORMAT=P\nNVAR=2\nVSAKNASVOJOSTRAN=%2\nDEBUG=\n"
                          "[RS]\nRS(0)=LOOP\nRSNUM=1\n"
                          "SQL01=SELECT id, naziv FROM kupci ORDER BY id\nCN0=CNZEV\n"
                          "SQL11=%3\nCN1=CNZEV\n"
                          "[PARSET]\nNPAR=2\nPAR(1)=RS0.id\nPAR(2)=RS0.naziv\n"
                          "[GLAVA0]\nNT=2\nT1=Kartica kupca\nT1P=AL,5,10\nT2=Stran #STRAN#\nT2P=AD,5,180\n"
                          "[GLAVA]\nNT=1\nT1=\"Kupec: \"\nT1P=AL,LF,10\nT1V=PAR(2)\n"
                          "[TELO]\nNRS=1\n"
                          "[POLJA1]\nNP=2\nP1='Račun     '\nP2='         Znesek'\nP1D=RS1.st\n"
                          "P2D=RS1.znesek,' #,##0.00',S\nPF=Arial,10\nPX=10\n%4"
                          "[TELO1]\nRS=1\n"
                          "[KONEC0]\nNT=1\nT1=Konec kartic\nT1P=AL,LF,10\n"
                          "[KTELO]\nNRS=0\n")
        .arg(ownPage ? "A" : "B", ownPage ? "DA" : "NE", invoices,
             // A table at a fixed height on a page of its own; below the head where it follows.
             ownPage ? "PY=25\n" : "");
}

// A rich text of numbered paragraphs, long enough to run over three pages.
QString longRichText()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(10);
    for (int i = 1; i <= 150; ++i) {
        if (i > 1)
            c.insertBlock();
        c.insertText(QStringLiteral("Odstavek %1: besedilo pisma, ki teče čez več strani.").arg(i, 3, 10, QLatin1Char('0')), f);
    }
    return QString::fromLatin1(rtf::write(doc));
}

// A letter whose body is the rich text PAR(3), alone or once for each of two customers ahead
// of their invoices.
QString letterDefinition(bool perCustomer)
{
    if (!perCustomer)
        return QStringLiteral("[Ime]\nimeizpisa=Pismo\n"
                              "[NASTAVITVE]\nFORMAT=P\nZG_ROB=10\nLEVI_ROB=10\nNVAR=1\n"
                              "[RS]\nRSNUM=0\n"
                              "[GLAVA]\nNT=2\nT1=Stran #STRAN#\nT1P=AD,5,180\nT2=Zadeva: ponudba\nT2P=AL,25,1\n"
                              "[TELO]\nNRS=0\nNT=1\nT1V=PAR(3),RTF\n"
                              "[KONEC_STRANI]\nNT=1\nT1=Konec pisma\n");
    return QStringLiteral("[Ime]\nimeizpisa=Pisma kupcem\n"
                          "[NASTAVITVE]\nFORMAT=P\nNVAR=2\nVSAKNASVOJOSTRAN=DA\nDEBUG=\n"
                          "[RS]\nRS(0)=LOOP\nRSNUM=1\n"
                          "SQL01=SELECT id, naziv FROM kupci WHERE id < 3 ORDER BY id\nCN0=CNZEV\n"
                          "SQL11=SELECT st, znesek FROM racuni WHERE kupec = #P1# ORDER BY st\nCN1=CNZEV\n"
                          "[PARSET]\nNPAR=2\nPAR(1)=RS0.id\nPAR(2)=RS0.naziv\n"
                          "[GLAVA0]\nNT=1\nT1=Stran #STRAN#\nT1P=AD,5,180\n"
                          "[GLAVA]\nNT=1\nT1=\"Kupec: \"\nT1P=AL,LF,10\nT1V=PAR(2)\n"
                          "[TELO]\nNRS=1\nNT=1\nT1V=PAR(3),RTF\n"
                          "[POLJA1]\nNP=2\nP1='Račun     '\nP2='         Znesek'\nP1D=RS1.st\n"
                          "P2D=RS1.znesek,' #,##0.00',S\nPF=Arial,10\nPX=10\n"
                          "[TELO1]\nRS=1\n"
                          "[KONEC0]\nNT=1\nT1=Konec pisem\nT1P=AL,LF,10\n"
                          "[KTELO]\nNRS=0\n");
}

class LoopRangeTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        db::registerDataShaping();
        // About a hundred invoices per customer: every document runs over more than one page.
        fixture.create("ZEV.MDB", reporttest::salesData(330).sql);
        core::connections().cnZev = fixture.open("ZEV.MDB");
        core::connections().cnZevShape = fixture.open("ZEV.MDB", true);
        const QString sliced = "SELECT racuni.st, racuni.znesek FROM racuni WHERE racuni.kupec=#P1# ORDER BY racuni.st";
        const QString plain = "SELECT st, znesek FROM racuni WHERE kupec = #P1# ORDER BY st";
        write("POR_KARTICE1.INI", cardDefinition(true, sliced));
        write("POR_KARTICE2.INI", cardDefinition(false, sliced));
        write("POR_KARTICE3.INI", cardDefinition(true, plain));
        write("POR_KARTICE4.INI", cardDefinition(false, plain));
        write("POR_KARTICE5.INI", letterDefinition(false));
        write("POR_KARTICE6.INI", letterDefinition(true));
        core::settings().reportsFolder = reports.path() + "/";
        report::handover().ImeIzpisa = "POR_KARTICE";
        params({QStringLiteral("Kartice"), vb::Variant(), vb::Variant(), longRichText()});
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
        for (int i = 0; i < int(print::Printers().size()); ++i)
            if (print::Printers()[size_t(i)].kind == print::PrinterKind::Pdf)
                pdfIndex = i;
    }
    void TearDown() override
    {
        if (auto *z = report::Zaslon::current())
            testsupport::closePreview(z);
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        office::setFileOpener({});
        ReportTest::TearDown();
    }
    void write(const QString &name, const QString &text)
    {
        QString t = text;
        t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        reports.write(name, text::encodeCp1250(t));
    }

    // The window shown with the definition `file`, the PDF printer and the range chosen.
    report::frmOTISK *choose(const QString &file, int from, int to, int copies = 1, bool collated = false)
    {
        auto *w = report::frmOTISK::instance();
        w->Show();
        const int i = int(w->definitionFiles.indexOf(file));
        EXPECT_GE(i, 0) << file.toStdString();
        w->Combotip->setCurrentIndex(i);
        w->Combotip_Click();
        w->Comboprt->setCurrentIndex(pdfIndex);
        w->Comboprt_Click();
        w->Stranod->setText(QString::number(from));
        w->Strando->setText(QString::number(to));
        w->Kopij->setCurrentText(QString::number(copies));
        w->Chkcop->setChecked(collated);
        return w;
    }
    // The pages printed to a PDF through the print button.
    QStringList print(const QString &file, int from, int to, int copies = 1, bool collated = false)
    {
        auto *w = choose(file, from, to, copies, collated);
        const QString pdf = dir.file(QStringLiteral("%1-%2-%3-%4%5.pdf")
                                         .arg(file.section('.', 0, 0))
                                         .arg(from)
                                         .arg(to)
                                         .arg(copies)
                                         .arg(collated ? "z" : ""));
        prompter.clear();
        prompter.answerFile(pdf);
        w->Commandtisk->click();
        EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join('\n').toStdString();
        return pageTexts(pdf);
    }
    // The pages of the preview, each printed from it to a PDF of its own.
    QStringList preview(const QString &file, int from, int to)
    {
        auto *w = choose(file, from, to);
        prompter.clear();
        auto *z = testsupport::openPreview(w, prompter);
        if (!z)
            return {};
        const QStringList out = testsupport::printPreviewPages(
            z, prompter,
            [&](int page) { return dir.file(QStringLiteral("pregled-%1-%2-%3.pdf").arg(from).arg(to).arg(page)); },
            pageTexts);
        testsupport::closePreview(z);
        return out;
    }

    testsupport::TempDir reports;
    dbtest::Fixture fixture;
    ui::ScriptedPrompter prompter;
    ui::PrompterGuard guard{prompter};
    int pdfIndex = -1;
};

// The customer a page belongs to, for the messages.
QString customerOf(const QString &page)
{
    const qsizetype at = page.indexOf("Kupec:");
    return at < 0 ? QStringLiteral("(brez glave)") : page.mid(at, page.indexOf('\n', at) - at).simplified();
}

TEST_F(LoopRangeTest, ARangePrintsThePagesOfTheFullPrintAtThoseNumbers)
{
    ASSERT_GE(pdfIndex, 0);
    for (const QString file : {"POR_KARTICE1.INI", "POR_KARTICE2.INI", "POR_KARTICE3.INI", "POR_KARTICE4.INI"}) {
        SCOPED_TRACE(file.toStdString());
        const QStringList all = print(file, 1, 999);
        const int n = int(all.size());
        ASSERT_GE(n, 4);
        // Inside one document, across documents, a document's pages alone, up to the last page
        // and stopping short of it.
        const std::pair<int, int> ranges[] = {{1, 1}, {2, 2}, {2, 3}, {3, 4}, {2, n - 1}, {1, n - 2},
                                              {n - 1, n - 1}, {3, n}};
        for (const auto &[from, to] : ranges) {
            SCOPED_TRACE(QStringLiteral("strani %1-%2 od %3").arg(from).arg(to).arg(n).toStdString());
            const QStringList got = print(file, from, to);
            ASSERT_EQ(got.size(), to - from + 1);
            for (int p = from; p <= to; ++p)
                EXPECT_EQ(got[p - from], all[p - 1])
                    << "page " << p << ": " << customerOf(got[p - from]).toStdString() << " instead of "
                    << customerOf(all[p - 1]).toStdString();

            const QStringList shown = preview(file, from, to);
            ASSERT_EQ(shown.size(), to - from + 1) << "preview";
            for (int p = from; p <= to; ++p)
                EXPECT_EQ(shown[p - from], all[p - 1]) << "preview page " << p;
        }
    }
}

// Two copies of a range, collated or not: each copy holds the range's pages in order.
TEST_F(LoopRangeTest, EveryCopyOfARangeHoldsItsPages)
{
    ASSERT_GE(pdfIndex, 0);
    for (const QString file : {"POR_KARTICE1.INI", "POR_KARTICE2.INI"}) {
        SCOPED_TRACE(file.toStdString());
        const QStringList all = print(file, 1, 999);
        const int n = int(all.size());
        ASSERT_GE(n, 4);
        const std::pair<int, int> ranges[] = {{2, 3}, {1, 2}, {3, n - 1}, {2, n}};
        for (bool collated : {true, false})
            for (const auto &[from, to] : ranges) {
                SCOPED_TRACE(QStringLiteral("strani %1-%2 od %3, zbrano %4").arg(from).arg(to).arg(n).arg(collated).toStdString());
                const QStringList got = print(file, from, to, 2, collated);
                const int count = to - from + 1;
                ASSERT_EQ(got.size(), 2 * count);
                for (int copy = 0; copy < 2; ++copy)
                    for (int p = from; p <= to; ++p)
                        EXPECT_EQ(got[copy * count + p - from], all[p - 1]) << "copy " << copy + 1 << " page " << p;
            }
    }
}

// Copies of a range from every page on, of every definition whose print runs over a page (found
// in the folder of definitions): each copy, collated or not, holds exactly the pages of the full
// print. The letters' rich-text blocks run over three pages, so a copy's range begins inside one.
TEST_F(LoopRangeTest, CopiesOfARangeFromEveryPageHoldThePagesOfTheFullPrint)
{
    ASSERT_GE(pdfIndex, 0);
    const QStringList files = QDir(reports.path()).entryList({QStringLiteral("POR_KARTICE*.INI")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 6);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QStringList all = print(file, 1, 999);
        const int n = int(all.size());
        ASSERT_GE(n, 3) << "every definition of the folder runs over three pages";
        for (int from = 1; from <= n; ++from) {
            std::vector<int> ends{from};
            if (from < n)
                ends.push_back(n);
            // Two copies collated, three not.
            for (const int to : ends)
                for (const auto &[copies, collated] : {std::pair{2, true}, std::pair{3, false}}) {
                    SCOPED_TRACE(QStringLiteral("strani %1-%2 od %3, %4 kopije, zbrano %5")
                                     .arg(from)
                                     .arg(to)
                                     .arg(n)
                                     .arg(copies)
                                     .arg(collated)
                                     .toStdString());
                    const QStringList got = print(file, from, to, copies, collated);
                    const int count = to - from + 1;
                    ASSERT_EQ(got.size(), copies * count);
                    for (int copy = 0; copy < copies; ++copy)
                        for (int p = from; p <= to; ++p)
                            EXPECT_EQ(got[copy * count + p - from], all[p - 1]) << "copy " << copy + 1 << " page " << p;
                }
        }
    }
}

} // namespace
