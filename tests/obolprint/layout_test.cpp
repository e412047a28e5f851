// The OBOL printouts of the cumulative window on the demo firm printed to PDF and read back: no
// texts printed over each other, no text crossed by a rule, nothing outside the printable area,
// from one cost centre per sheet to the widest sheet the dialog accepts.
#include "demofirm.h"

#include "obol/printhooks.h"
#include "obolprint/izpisobol.h"
#include "obolprint/izpisobolpor.h"
#include "obolprint/menus.h"
#include "obolprint/register.h"
#include "platform/grid/datacontrol.h"
#include "support/layoutcheck.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

using namespace printtest;

namespace {

struct LayoutFixture {
    LayoutFixture()
    {
        obolprint::registerWindows();
        obolprint::PrintFrame::setWaitInterval(5);
        prompter.allowUnusedAnswers();
        w = builtZevObol("01.03.2025", "31.03.2025");
        w->Option1->setChecked(true);
        w->Option1_Click();
    }
    ~LayoutFixture()
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        w->close();
        obol::setPrintEntryHook({});
        obolprint::PrintFrame::setWaitInterval(1000);
    }
    // The faults of the sheet the report printer shows, printed to `name`.pdf.
    QStringList faults(const QString &name)
    {
        const QString pdf = printToPdf(prompter, out.file(name + ".pdf"));
        const QString keep = testsupport::buildDir() + "/layout-pdf";
        QDir().mkpath(keep);
        QFile::remove(keep + "/" + name + ".pdf");
        QFile::copy(pdf, keep + "/" + name + ".pdf");
        return testsupport::pdfLayoutFaults(pdf, name);
    }
    DemoFirm f;
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
    std::unique_ptr<obol::ZevObol> w;
    testsupport::TempDir out;
};

} // namespace

TEST(ObolLayout, StatementSheetsFromOneToAllCostCentres)
{
    LayoutFixture x;
    auto list = x.w->DATA2->Recordset();
    // The widest sheet the demo firm gives: all its cost centres (the dialog takes up to 16).
    const int all = std::min(16, int(list->RecordCount()));
    ASSERT_GE(all, 10);
    std::vector<int> counts{1, 5, 6, 10};
    for (int n = 11; n <= all; ++n) // every width of the widest sheets
        counts.push_back(n);
    for (const int n : counts) {
        SCOPED_TRACE(n);
        list->MoveFirst();
        x.w->menutiskaj->trigger();
        auto *d = obolprint::IzpisObol::instance(true, nullptr);
        ASSERT_TRUE(d->isVisible());
        d->Combo1->setEditText(QString::number(n));
        d->Dodaj->click();
        ASSERT_TRUE(report::frmOTISK::instance()->isLoaded());
        ASSERT_EQ(report::handover().ImeIzpisa, "POR_OBOL1");
        const QStringList f = x.faults(QStringLiteral("POR_OBOL1-%1").arg(n));
        EXPECT_TRUE(f.isEmpty()) << f.size() << " faults, the first ones:\n" << f.mid(0, 12).join('\n').toStdString();
        // Every cost centre of the sheet prints its column.
        const QString text = testsupport::pdfText(x.out.file(QStringLiteral("POR_OBOL1-%1.pdf").arg(n)));
        EXPECT_EQ(text.count("STRM:"), n) << text.left(1500).toStdString();
        report::frmOTISK::instance()->close();
        QCoreApplication::processEvents();
    }
}

TEST(ObolLayout, ComparisonAndPlanSheet)
{
    LayoutFixture x;
    x.w->datumodP->setMaskedText("01.03.2025"); // a built month: one not built is refused
    x.w->datumdop->setMaskedText("31.03.2025");
    x.w->Check3->click();
    x.w->menutiskaj->trigger();
    auto *d = obolprint::IzpisObol::instance(true, nullptr);
    d->Dodaj->click();
    ASSERT_TRUE(report::frmOTISK::instance()->isLoaded());
    ASSERT_EQ(report::handover().ImeIzpisa, "POR_OBOLP");
    const QStringList f = x.faults("POR_OBOLP");
    EXPECT_TRUE(f.isEmpty()) << f.size() << " faults, the first ones:\n" << f.mid(0, 12).join('\n').toStdString();
    x.w->Check3->click();
}

TEST(ObolLayout, FixedReportGivesEachCostCentreAPageWithItsHeading)
{
    LayoutFixture x;
    x.w->mnuportisk->trigger();
    auto *d = obolprint::IzpisObolPor::instance(nullptr);
    ASSERT_TRUE(d->isVisible());
    d->nalog[1]->setEditText("99999");
    d->Dodaj->click();
    ASSERT_TRUE(report::frmOTISK::instance()->isLoaded());
    const auto rs = report::handover().Rs0;
    ASSERT_GT(rs->RecordCount(), 13);
    QStringList codes;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
        if (rs->Fields("zap").Value().toInteger() == 1)
            codes << rs->Fields("NALOG").Value().toString();
    QStringList sorted = codes;
    sorted.sort();
    EXPECT_EQ(codes, sorted); // the blocks follow the codes
    rs->MoveFirst();
    const QStringList f = x.faults("POR_OBOLPOR");
    EXPECT_TRUE(f.isEmpty()) << f.size() << " faults, the first ones:\n" << f.mid(0, 12).join('\n').toStdString();
    // A page per cost centre, headed by its code, its thirteen lines on it.
    const QString text = testsupport::pdfText(x.out.file("POR_OBOLPOR.pdf"));
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), codes.size()) << text.left(3000).toStdString();
    for (int i = 0; i < codes.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QRegularExpression("Stroškovno mesto: +" + QRegularExpression::escape(codes[i]))))
            << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains("Obračunani prihodki") && pages[i].contains("Uspešnost SM(c-3-8-9)"))
            << pages[i].toStdString();
    }
    d->close();
}

TEST(ObolLayout, RealizationReport)
{
    LayoutFixture x;
    x.w->mnurealizacija->trigger();
    ASSERT_TRUE(report::frmOTISK::instance()->isLoaded());
    ASSERT_EQ(report::handover().ImeIzpisa, "POR_Krealizacija");
    const QStringList f = x.faults("POR_Krealizacija");
    EXPECT_TRUE(f.isEmpty()) << f.size() << " faults, the first ones:\n" << f.mid(0, 12).join('\n').toStdString();
}
