// The period statement window on the demo firm: its figures against the cumulative window's for
// the same whole months, the realization report printed to PDF and read back, and pictures of
// the window at two sizes and with the comparison grid under the build folder for review.
#include "obolfixture.h"

#include "obol/rukobol.h"
#include "obol/statementexport.h"
#include "obol/zevobol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "support/testprompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/demofirm.h"
#include "support/pdfprinter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

// The demo firm with an own database of its own per test (the builds add tables to it).
struct PeriodDemo {
    PeriodDemo()
    {
        // The handover and the print dialog instance are shared by the whole process, so
        // parameters left by an earlier test are cleared before this one begins.
        report::resetHandover();
        QFile::copy(QDir(testsupport::sharedDemoFirm()).filePath("ZEV.MDB"), own.file("ZEV.MDB"));
        // Only ZEV.MDB comes from the private folder. The firm folder and the report definitions
        // are those of the shared demo firm, so a test here must not change them.
        testsupport::openDemoFirm(testsupport::sharedDemoFirm(), own.file("ZEV.MDB"), [](core::Settings &s) {
            s.reportsFolder = testsupport::sharedDemoFirm() + QStringLiteral("/");
        });
        // Answers true without opening anything, so a finished PDF starts no viewer.
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
        // Lets a test queue an answer to a question that may not come, such as the yes the first
        // test queues for one month as well as for three.
        prompter.allowUnusedAnswers();
    }
    ~PeriodDemo()
    {
        // The dialog outlives a test that stops at a failed ASSERT, so it is closed here rather
        // than at the end of each test.
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        office::setFileOpener({});
        report::resetHandover();
        // The destructor body runs before the members are destroyed, so the firm is closed while
        // the folder of its database still exists.
        testsupport::closeDemoFirm();
    }
    // Opens the window at the analytic level, with one column per full cost centre code. The dates
    // go in first because Command1_Click requests the statement for them; Option1_Click then shows
    // it by that level. The caller owns the window.
    std::unique_ptr<obol::RukObol> period(const char *od, const char *dd)
    {
        auto w = std::make_unique<obol::RukObol>();
        // The unique_ptr owns the window; with delete-on-close left on, close() would delete it a
        // second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
        w->setSleep([](int) {});
        // The load leaves this set for the first activation, which opens the default period. Once
        // cleared, a later show() keeps the period asked for here.
        w->prviPrikaz = false;
        w->datumod->setMaskedText(QString::fromLatin1(od));
        w->datumdo->setMaskedText(QString::fromLatin1(dd));
        w->Command1_Click();
        // setChecked emits no clicked(), so the handler is called by hand.
        w->Option1->setChecked(true);
        w->Option1_Click();
        return w;
    }
    testsupport::TempDir own;
    // Closing a window saves its entries to ZE_FORME.INI in this folder, so the dates of one test
    // do not come back in another. It must be declared before windirEnv, which takes its path.
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
};


// Amounts of a grid by kind code (or summary label) and column header.
QHash<QString, QHash<QString, vb::Currency>> figures(const grid::FlexGrid &g)
{
    QHash<QString, QHash<QString, vb::Currency>> out;
    for (int r = 1; r < g.Rows(); ++r) {
        // Kind rows carry their code in column 0. Summary rows leave it empty and are keyed by the
        // label in column 1, such as "PRIHODKI SKUPAJ"; rows with neither are skipped.
        const QString key = g.TextMatrix(r, 0).isEmpty() ? g.TextMatrix(r, 1) : g.TextMatrix(r, 0);
        if (key.trimmed().isEmpty())
            continue;
        auto &row = out[key];
        // Amounts start at column 2. Keying them by header text lets two grids be compared even if
        // their columns stand in a different order.
        for (int c = 2; c < g.Cols(); ++c)
            row.insert(g.TextMatrix(0, c), obol::cellAmount(g.TextMatrix(r, c)));
    }
    return out;
}

} // namespace

TEST(RukObolDemo, PeriodFiguresEqualTheCumulativeOnesForWholeMonths)
{
    const struct {
        const char *od, *dd;
    } periods[] = {{"01.03.2025", "31.03.2025"}, {"01.01.2025", "31.03.2025"}};
    for (const auto &p : periods) {
        // A fresh fixture for each period, so that tables built for March alone are not there when
        // January to March is built.
        PeriodDemo f;
        obol::ZevObol z;
        z.setAttribute(Qt::WA_DeleteOnClose, false);
        z.setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
        z.prviPrikaz = false;
        z.datumod->setMaskedText(QString::fromLatin1(p.od));
        z.datumdo->setMaskedText(QString::fromLatin1(p.dd));
        f.prompter.answerYes(); // several months are built month by month
        z.Option1->setChecked(true);
        z.kreirajTAB(true);
        z.Option1_Click();
        auto w = f.period(p.od, p.dd);

        // Every kind row, cell by cell, equals the cumulative window's row of that kind.
        const auto cumulative = figures(*z.Gridpod);
        const auto period = figures(*w->Gridpod);
        int kinds = 0;
        for (int r = 1; r < w->Gridpod->Rows(); ++r) {
            const QString code = w->Gridpod->TextMatrix(r, 0);
            if (code.isEmpty())
                continue;
            // Stops here because a missing kind would otherwise read as a row of zero amounts
            // below.
            ASSERT_TRUE(cumulative.contains(code)) << p.od << " " << code.toStdString();
            const auto &cells = cumulative[code];
            const auto &mine = period[code];
            // Goes by the period window's columns. A column the cumulative grid lacks reads as
            // zero, so it matches only a zero amount.
            for (auto c = mine.constBegin(); c != mine.constEnd(); ++c)
                EXPECT_EQ(cells.value(c.key()), c.value())
                    << p.od << "-" << p.dd << " " << code.toStdString() << " / " << c.key().toStdString();
            ++kinds;
        }
        // Guards against a nearly empty grid, for which the loop above would pass with little
        // compared.
        EXPECT_GT(kinds, 3) << p.od;
        // The revenue, expense and profit totals against the month rows summed directly.
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        // MESEC is compared as yyyymm text. The lower bound joins the year to characters 3 and 4
        // of the start date, so "01.03.2025" gives 202503 and "01.01.2025" gives 202501. The upper
        // bound is fixed because both periods end in March.
        rs->Open(QStringLiteral("SELECT SPO, SUM(ZNESEK) AS Z FROM OBOL_KUMULATIVNI WHERE MESEC>='%1' AND MESEC<='%2' "
                                "GROUP BY SPO ORDER BY SPO")
                     .arg(vb::Format(vb::Variant(d(1, 1, 2025)), "yyyy") + QString::fromLatin1(p.od).mid(3, 2),
                          QStringLiteral("202503")),
                 core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly);
        // The conditional below yields a reference, so each group is added to one of these two:
        // SPO "P" to the revenue, the rest to the expense.
        vb::Currency revenue, expense;
        for (; !rs->EOF(); rs->MoveNext())
            (rs->Fields("SPO").Value().toString() == "P" ? revenue : expense) += vb::CCur(rs->Fields("Z").Value());
        EXPECT_EQ(period.value("PRIHODKI SKUPAJ").value("SKUPAJ"), revenue) << p.od;
        EXPECT_EQ(period.value("ODHODKI SKUPAJ").value("SKUPAJ"), expense) << p.od;
        EXPECT_EQ(period.value(QStringLiteral("DOBIČEK")).value("SKUPAJ"), revenue - expense) << p.od;
        // Both windows were declared after the fixture, so they are also destroyed before it
        // closes the firm.
        z.close();
        w->close();
    }
}

TEST(RukObolDemo, RealizationPrintedToPdf)
{
    PeriodDemo f;
    auto w = f.period("01.03.2025", "31.03.2025");
    w->mnurealizacija_Click();
    auto *rp = report::frmOTISK::instance();
    ASSERT_TRUE(rp->isLoaded());
    ASSERT_TRUE(rp->definitionPath.endsWith("POR_realizacija.INI")) << rp->definitionPath.toStdString() << " " << rp->definitionFiles.join(",").toStdString() << " " << core::settings().reportsFolder.toStdString();

    const int pdfIndex = testsupport::pdfPrinterIndex();
    ASSERT_GE(pdfIndex, 0);
    rp->Comboprt->setCurrentIndex(pdfIndex);
    // Choosing an entry from code does not emit activated(), so the handler is run directly.
    rp->Comboprt_Click();
    testsupport::TempDir dir;
    const QString pdf = dir.file("realizacija.pdf");
    // Queued before the click, because the file name is asked for while the report runs.
    f.prompter.answerFile(pdf);
    rp->Commandtisk->click();
    ASSERT_EQ(rp->lastResult, report::RunResult::Done) << f.prompter.texts().join('\n').toStdString();

    const QString text = testsupport::pdfText(pdf, QStringLiteral("POR_realizacija"));
    EXPECT_TRUE(text.contains("REALIZACIJA PO STROŠKOVNIH MESTIH")) << text.toStdString();
    EXPECT_TRUE(text.contains("Obdobje od 01.03.2025 do 31.03.2025")) << text.toStdString();

    // The revenue from outside of each cost centre, as the cumulative window's realization counts
    // it: not the allocation's kinds nor the internal revenue.
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    // The table name holds both dates as ddmmyyyy, so 01.03.2025 to 31.03.2025 gives
    // Obol_01032025_31032025.
    rs->Open("SELECT STRM, SUM(ZNESEK) AS Z FROM Obol_01032025_31032025 WHERE SPO='P' AND SKONTO NOT IN "
             "(SELECT vsp FROM GK.OBOLVSP WHERE TIP IN ('R','S','K') OR Opis LIKE 'INTER%') "
             "GROUP BY STRM ORDER BY STRM",
             core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly);
    // Without rows the loop below would check nothing and still pass.
    ASSERT_FALSE(rs->EOF());
    vb::Currency total;
    for (; !rs->EOF(); rs->MoveNext()) {
        const QString code = rs->Fields("STRM").Value().toString();
        const QString sum = vb::Format(rs->Fields("Z").Value(), "#,##0.00");
        total += vb::CCur(rs->Fields("Z").Value());
        // The code must stand between white space, so 110 is not found inside 1100.
        EXPECT_TRUE(text.contains(QRegularExpression("(^|\\s)" + QRegularExpression::escape(code) + "\\s")))
            << code.toStdString();
        EXPECT_TRUE(text.contains(sum)) << code.toStdString() << " " << sum.toStdString();
    }
    // The grand total is that sum, and no line of a kind left out is printed.
    const QString grand = vb::Format(vb::Variant(total), "#,##0.00");
    // Any run of white space is accepted between label and amount, since text read back from a PDF
    // does not keep the exact spacing.
    EXPECT_TRUE(text.contains(QRegularExpression("Skupaj realizacija\\s+" + QRegularExpression::escape(grand))))
        << grand.toStdString() << "\n" << text.toStdString();
    rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    // The same condition as in the subquery above, this time selecting the kinds left out.
    rs->Open("SELECT vsp FROM GK.OBOLVSP WHERE (TIP IN ('R','S','K') OR Opis LIKE 'INTER%')",
             core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly);
    ASSERT_FALSE(rs->EOF());
    for (; !rs->EOF(); rs->MoveNext()) {
        const QString kind = rs->Fields("vsp").Value().toString();
        EXPECT_FALSE(text.contains(QRegularExpression("(^|\\s)" + QRegularExpression::escape(kind) + "\\s")))
            << kind.toStdString();
    }
    w->close();
}

TEST(RukObolDemo, WindowAtTwoSizesAndWithTheComparison)
{
    PeriodDemo f;
    auto w = f.period("01.03.2025", "31.03.2025");
    w->show();
    w->resize(1200, 720);
    // Lets the pending layout and resize events run before the geometry is read.
    QCoreApplication::processEvents();
    auto *g = w->Gridpod;
    EXPECT_EQ(g->TextMatrix(0, g->Cols() - 1), "SKUPAJ");
    // The list column and the grid end at the window's right and bottom edges.
    EXPECT_LE(w->tdbgrids2->geometry().right(), w->width());
    EXPECT_LE(g->geometry().bottom(), w->height());
    EXPECT_LT(g->geometry().right(), w->tdbgrids2->x());
    EXPECT_TRUE(w->grab().save(testsupport::shotFile("RukObol-Analiticno-1200")));

    // Option3 groups the cost centres by their first character, so 1100 falls under "1".
    w->Option3->setChecked(true);
    w->Option3_Click();
    w->resize(760, 480);
    QCoreApplication::processEvents();
    EXPECT_LT(g->geometry().right(), w->tdbgrids2->x());
    EXPECT_TRUE(w->grab().save(testsupport::shotFile("RukObol-Enomestno-760")));

    w->resize(1000, 600);
    // The comparison dates must be in place before Check3 is clicked; without them the click only
    // moves the focus and fills nothing.
    w->datumodP->setMaskedText("01.02.2025");
    w->datumdop->setMaskedText("28.02.2025");
    w->ChKPLAN->setChecked(true);
    w->Check3->click();
    // The code, the label and the period's amount come first, then two columns each for the
    // comparison and the plan. The column after "Primerjava" is a percentage: 5,00 against 4,00
    // shows 125,00.
    EXPECT_EQ(g->Cols(), 7);
    EXPECT_EQ(g->TextMatrix(0, 3), "Primerjava");
    EXPECT_EQ(g->TextMatrix(0, 5), "Plan");
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(testsupport::shotFile("RukObol-Primerjava-Plan")));
    w->close();
}
