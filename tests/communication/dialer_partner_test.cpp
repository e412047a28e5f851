// The partner list hands its current partner to the dialer, which it loads on first use.
#include "commfixture.h"

#include "communication/dialer.h"
#include "partners/sifstranke.h"
#include "support/fakeclock.h"
#include "support/fakecommcontrol.h"
#include "shell/windowregistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

struct DialerFromList : commtest::CommFixture {
    serial::FakeClock clock;

    // The dialer is deleted while the clock behind its port still exists. Its registration and the
    // port factory are global and have to go too, before the base class closes the list and
    // restores the printers.
    void TearDown() override
    {
        if (QWidget *w = shell::WindowRegistry::instance().openWindow("DIALER"))
            delete w;
        shell::WindowRegistry::instance().remove("DIALER");
        communication::DIALER::setPortFactory({});
        CommFixture::TearDown();
    }
};

TEST_F(DialerFromList, ShowsThePartnersNumbersNameAndPersons)
{
    // The blank second number must not become a list row, which leaves two rows for three fields.
    firm.sql("PARTNER.MDB", "UPDATE PARTNER SET telefon1='03 425 10 00', telefon2=' ', telefon3='041 123 456 GSM',"
                            " konos1='Janez Novak', konos2='Ana Kos' WHERE Idepa='P01'");
    // The list is opened again so that it reads the changed row.
    list.reset();
    list = partnertest::openList();
    partnertest::goTo(*list, "P01");
    // The factory has to be set before KLICI(), which builds the dialer and with it the port.
    communication::DIALER::setPortFactory([this] { return new serial::FakeCommControl(clock); });
    shell::registerWindow("DIALER", [] { return new communication::DIALER; });
    list->KLICI();
    auto *w = qobject_cast<communication::DIALER *>(shell::WindowRegistry::instance().openWindow("DIALER"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(w->List1->count(), 2);
    EXPECT_EQ(w->List1->item(1)->text(), "041 123 456 GSM");
    EXPECT_EQ(w->STEVILKA->text(), "03 425 10 00");
    EXPECT_EQ(w->Lfirma->text(), "Partner 01");
    EXPECT_EQ(w->Loseba->text(), "Janez Novak, Ana Kos, "); // as the list joins the three persons
    EXPECT_EQ(w->TextDAT->text(), "OUT.GSM");

    // P02 has no numbers, so an empty list shows that those of P01 were cleared, not added to.
    partnertest::goTo(*list, "P02");
    list->KLICI(); // the same window, filled anew
    EXPECT_EQ(shell::WindowRegistry::instance().openWindow("DIALER"), w);
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_EQ(w->Lfirma->text(), "Partner 02");
}

} // namespace
