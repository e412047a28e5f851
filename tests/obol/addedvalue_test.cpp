// The added value's company total below 0: the statement grid leaves its cell blank (the grid's
// rule), and what takes the grid out of the window, the print recordset of the total column and
// the spreadsheet transfer, takes the figure itself.
#include "obolfixture.h"

#include "core/export.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/db/recordset.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/vb/convert.h"
#include "support/xlsxcontent.h"

#include <QPushButton>
#include <QRadioButton>

using namespace oboltest;

namespace {

// Two cost centres whose sales (marked "+") fall short of their material (marked "-"): added
// values of -30 and -20, -50 for the company.
struct ShortFirm : WindowFirm {
    ShortFirm()
    {
        sql("GK.MDB", "DELETE FROM OBOLVSP; INSERT INTO OBOLVSP (vsp, Opis, PO, TIP, izbran) VALUES"
                      " ('101','Prodaja','P','1','+'), ('201','Material','O','1','-')");
        posting("2012-03-05", "7600", "1100", 0, 50);
        posting("2012-03-06", "4000", "1100", 80, 0);
        posting("2012-03-07", "7600", "2001", 0, 10);
        posting("2012-03-08", "4000", "2001", 30, 0);
        office::setFileOpener([](const QString &) { return true; });
    }
    ~ShortFirm()
    {
        office::setFileOpener({});
        core::setExportFolder(QString());
    }
    // The window at "Analitično" on March 2012 (built where the window builds).
    template <class W>
    std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
        w->datumod->setMaskedText(QStringLiteral("01.03.2012"));
        w->datumdo->setMaskedText(QStringLiteral("31.03.2012"));
        if constexpr (std::is_same_v<W, obol::RukObol>) {
            w->setSleep([](int) {});
            w->prviPrikaz = false;
            w->Command1_Click();
        } else {
            w->Form_Activate();
            w->kreiraj->click();
        }
        w->Option1->setChecked(true);
        w->Option1_Click();
        return w;
    }
    testsupport::TempDir out;
};

int rowOf(const grid::FlexGrid &g, const QString &caption)
{
    for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 1) == caption)
            return r;
    return -1;
}

// The added value of the print recordset of the total column ("Skupaj podjetje").
template <class W>
vb::Currency totalSheetFigure(W &w)
{
    const grid::FlexGrid &g = *w.Gridpod;
    const int row = rowOf(g, QStringLiteral("DODANA VREDNOST"));
    EXPECT_GT(row, 0);
    EXPECT_EQ(g.TextMatrix(row, g.Cols() - 1).trimmed(), QString()); // blank for display
    w.Gridpod->setCol(g.Cols() - 1);
    int n = 1;
    w.kreiraj_RS(n, QStringLiteral("SKUPAJ"));
    EXPECT_EQ(n, 1);
    for (w.Rs0->MoveFirst(); !w.Rs0->EOF(); w.Rs0->MoveNext())
        if (w.Rs0->Fields("Opis").Value().toString() == QLatin1String("DODANA VREDNOST"))
            return vb::CCur(w.Rs0->Fields("Z1").Value());
    ADD_FAILURE() << "no added value in the sheet";
    return {};
}

} // namespace

TEST(AddedValueTotal, ThePrintRecordsetOfTheTotalColumnTakesTheFigure)
{
    ShortFirm f;
    {
        auto w = f.open<obol::RukObol>();
        EXPECT_EQ(totalSheetFigure(*w), vb::Currency::fromDouble(-50)) << "period window";
        w->close();
    }
    auto w = f.open<obol::ZevObol>();
    EXPECT_EQ(totalSheetFigure(*w), vb::Currency::fromDouble(-50)) << "cumulative window";
    w->close();
}

TEST(AddedValueTotal, TheSpreadsheetTakesTheFigure)
{
    ShortFirm f;
    auto w = f.open<obol::ZevObol>();
    const grid::FlexGrid &g = *w->Gridpod;
    const int total = g.Cols() - 1;
    ASSERT_EQ(g.TextMatrix(rowOf(g, QStringLiteral("DODANA VREDNOST")), total).trimmed(), QString());
    core::setExportFolder(f.out.path());
    w->mnuexcel->trigger();
    const auto sheet = testsupport::readXlsx(w->lastExport());
    ASSERT_TRUE(sheet.valid) << w->lastExport().toStdString();
    QString ref;
    for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it)
        if (it.key().startsWith(QLatin1Char('B')) && it.value().value == QLatin1String("DODANA VREDNOST"))
            ref = QString(QChar(u'A' + total)) + it.key().mid(1);
    ASSERT_FALSE(ref.isEmpty());
    EXPECT_DOUBLE_EQ(sheet.cells.value(ref).value.toDouble(), -50.0) << ref.toStdString();
    w->close();
}
