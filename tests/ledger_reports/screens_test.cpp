// Pictures of every window on the demo firm, for looking at (build/ledger-reports-screens).
#include "ledger_reports/izpis_bilobrazcev.h"
#include "ledger_reports/izpis_odprtih.h"
#include "ledger_reports/izpis_salodprtih.h"
#include "ledger_reports/openitems.h"
#include "ledgerfixture.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/twips.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

using namespace ledger_reports;

namespace {

// Shows a window and saves its picture as a PNG under the build directory. The tests check that a
// picture was made and written, not what it looks like.
class ScreensTest : public ledgertest::LedgerTest {
protected:
    void save(QWidget *w, const QString &name)
    {
        // Showing the window and running the pending events lets it lay itself out and paint
        // before it is grabbed.
        w->show();
        QApplication::processEvents();
        const QString out = testsupport::buildDir() + "/ledger-reports-screens";
        QDir().mkpath(out);
        const QImage image = w->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(out + "/" + name + ".png"));
    }
};

} // namespace

TEST_F(ScreensTest, RequestWindows)
{
    auto *a = new Izpis_odprtih;
    // The text is set from code, so validateNow is called to have the entry checked before the
    // picture is taken.
    a->konto->combo->setEditText("1200");
    a->konto->combo->validateNow();
    a->Skl->combo->setEditText("USD");
    a->Skl->combo->validateNow();
    save(a, "Izpis_odprtih");
    delete a;
    auto *b = new Izpis_salodprtih;
    b->konto->combo->setEditText("1200");
    b->konto->combo->validateNow();
    save(b, "Izpis_salodprtih");
    delete b;
    auto *c = new Izpis_salprometa;
    c->konto->combo->validateNow();
    c->konto2->combo->validateNow();
    save(c, "Izpis_salprometa");
    delete c;
    auto *d = new Izpis_bilobrazcev;
    d->obrazec->combo->setEditText("BS");
    d->obrazec->combo->validateNow();
    d->datumdo->setMaskedText("31.12.2025");
    save(d, "Izpis_bilobrazcev");
    delete d;
}

TEST_F(ScreensTest, OpenItemsWindows)
{
    // A fixed day keeps whatever depends on today the same in each run.
    vb::setClockForTesting(QDateTime(QDate(2025, 6, 30), QTime(9, 0)));
    auto *z = new OpenItemsWindow(Side::Customers);
    save(z, "sifKUPZ");
    // Enlarged to the screens directors use: every column, "RAČUNOV" included, in view.
    for (const QSize screen : {QSize(1024, 768), QSize(1280, 1024)}) {
        z->resize(screen);
        save(z, QString("sifKUPZ-%1x%2").arg(screen.width()).arg(screen.height()));
        // The last column, index 6, must end inside the visible area. Column positions are in
        // twips and the viewport in pixels, so the width is converted before comparing.
        const grid::Column &last = z->Tabela->Columns(6);
        EXPECT_LE(last.Left() + last.Width(), grid::toTwips(z->Tabela->viewport()->width()));
    }
    // postavke opens the documents of the current record, so the cursor is first put on a row. The
    // assertion then stops the test before save would use a null window.
    z->rs->MoveFirst();
    z->postavke();
    ASSERT_TRUE(z->documents());
    save(z->documents(), "sifKUPA");
    delete z;
    auto *s = new OpenItemsWindow(Side::Suppliers);
    save(s, "sifdobZ");
    delete s;
}
