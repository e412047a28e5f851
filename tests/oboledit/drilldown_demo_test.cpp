// The drill-down on the demo firm: a double-click on figures of the cumulative statement of a
// built month lists postings whose amounts add up to the figure.
#include "obol/builtmonth.h"

#include "core/tols.h"
#include "obol/zevobol.h"
#include "oboledit/register.h"
#include "oboledit/sifknjizbe.h"
#include "oboledit/sifobol.h"
#include "oboledit/sifplan.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"
#include "platform/vb/convert.h"
#include "shell/windowregistry.h"
#include "support/demofirm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace oboltest;

namespace {

// The demo firm in a temporary folder, open for as long as the object lives. Members are
// constructed before the constructor body runs, so ZEV_WINDIR and the prompter are in place when
// the firm is opened. The destructor body closes the firm before the folders are removed.
struct DemoFirm {
    QTemporaryDir dir;
    DemoFirm()
    {
        testsupport::writeDemoFirm(dir.path());
        testsupport::openDemoFirm(dir.path());
    }
    ~DemoFirm() { testsupport::closeDemoFirm(); }
    testsupport::TempDir windir;
    // Must stay below windir, whose path it takes when it is constructed.
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
};

// Adds up one amount field over all rows; a missing or empty recordset gives zero. The recordset
// is the viewer's own, so the position goes back to the first row afterwards.
vb::Currency total(const std::shared_ptr<db::Recordset> &rs, const char *field)
{
    vb::Currency sum;
    if (!rs || rs->RecordCount() == 0)
        return sum;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
        sum += core::NzCurrency(rs->Fields(QString::fromLatin1(field)).Value());
    rs->MoveFirst();
    return sum;
}

} // namespace

TEST(DrillDownDemo, PostingsAddUpToTheFigure)
{
    DemoFirm f;
    f.prompter.allowUnusedAnswers();
    oboledit::registerWindows();
    obol::ZevObol w;
    buildMonth(w, "01.03.2025", "31.03.2025");
    ASSERT_TRUE(w.state().obolOdprt);
    auto *g = w.Gridpod;
    int checked = 0, withMaterial = 0, withDirect = 0;
    // Single cost centres, then cost centres by their first character.
    for (QRadioButton *level : {w.Option1, w.Option3}) {
        // Checking the button alone does not emit clicked, hence the direct call of the matching
        // handler.
        level->setChecked(true);
        if (level == w.Option1)
            w.Option1_Click();
        else
            w.Option3_Click();
        ASSERT_GT(g->Cols(), 3);
        // The limit of 25 figures applies to each level separately: if the first ends at 25, the
        // second may go on to 50.
        const int before = checked;
        for (int r = 1; r < g->Rows() && checked - before < 25; ++r) {
            const QString vs = g->TextMatrix(r, 0).trimmed();
            // Only rows that start with a numeric kind can be drilled into here; blank and text
            // rows are passed over.
            if (vs.isEmpty() || !vs.at(0).isDigit())
                continue;
            // Figures start at column 2 and the last column is left out: with five columns, 2 and
            // 3 are tried.
            for (int c = 2; c < g->Cols() - 1 && checked - before < 25; ++c) {
                const QString cell = g->TextMatrix(r, c).trimmed();
                if (cell.isEmpty() || !vb::IsNumeric(vb::Variant(cell)))
                    continue;
                g->setRow(r);
                g->setCol(c);
                w.gridpod_SelChange(); // the click before the double-click moves the list
                Q_EMIT g->DblClick();
                QApplication::processEvents();
                auto *v = oboledit::sifknjizbe::current();
                ASSERT_NE(v, nullptr);
                const vb::Currency shown = w.Mccur(cell);
                // A figure may be spread over ledger, direct postings and material, so the three
                // are added before comparing: 150 from the ledger and 7 direct must match a cell
                // of 157,00. The direct postings name their amount field differently.
                const vb::Currency found = total(v->rs, "SZNESEK") + total(v->RSOBOL, "Znesek") + total(v->RSMAT, "SZNESEK");
                EXPECT_EQ(found, shown) << "VS " << vs.toStdString() << " column " << g->TextMatrix(0, c).toStdString()
                                        << ": " << vb::CStr(vb::Variant(found)).toStdString() << " <> "
                                        << cell.toStdString();
                withMaterial += v->RSMAT->RecordCount() > 0;
                withDirect += v->RSOBOL->RecordCount() > 0;
                // withMaterial stays at 1 while later figures have no material, so the row count
                // is tested too. The picture is thus taken once, on the material tab.
                if (v->RSMAT->RecordCount() > 0 && withMaterial == 1) {
                    v->SSTab1->setCurrentIndex(1);
                    v->resize(1000, 420);
                    EXPECT_TRUE(v->grab().save(testsupport::shotFile(QStringLiteral("sifknjizbe-demo-material"))));
                }
                ++checked;
            }
        }
        // Without this, a level whose cells were all skipped would pass with nothing compared.
        EXPECT_GT(checked - before, 5);
    }
    // The window's entries open the editors.
    ASSERT_TRUE(w.mnusibobol->isEnabled());
    ASSERT_TRUE(w.Poste->isEnabled());
    w.mnusibobol->trigger();
    w.Poste->click();
    QApplication::processEvents();
    for (const char *name : {"sifobol", "sifPLAN"}) {
        QWidget *e = shell::WindowRegistry::instance().openWindow(QString::fromLatin1(name));
        ASSERT_NE(e, nullptr) << name;
        e->close();
    }
    std::cout << "figures checked " << checked << ", with material " << withMaterial << ", with direct postings "
              << withDirect << "\n";
    // The viewer has stayed open since the last figure, and the handler outlives the test, so both
    // are removed here for the tests that follow.
    delete oboledit::sifknjizbe::current();
    obol::setDrillDownHandler({});
    w.close();
}

TEST(EditorsDemo, ScreenshotsOfTheDemoFirm)
{
    DemoFirm f;
    {
        oboledit::sifobol w;
        // The window is a local variable, so closing it must not delete it.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(760, 520);
        w.show();
        // Lets the pending show and layout events run before the picture is taken.
        QApplication::processEvents();
        EXPECT_GT(w.rs->RecordCount(), 0);
        EXPECT_TRUE(w.grab().save(testsupport::shotFile(QStringLiteral("sifobol-demo"))));
    }
    {
        oboledit::sifPLAN w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(760, 520);
        w.show();
        QApplication::processEvents();
        EXPECT_GT(w.rs->RecordCount(), 0);
        // Called directly, in place of a user leaving the box; the picture then shows the narrowed
        // list.
        ASSERT_TRUE(w.Strm_Validate()); // the first row's cost centre: its rows only
        EXPECT_TRUE(w.grab().save(testsupport::shotFile(QStringLiteral("sifPLAN-demo"))));
    }
}
