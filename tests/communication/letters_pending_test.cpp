// The letters window moves the partner list's cursor: a new partner still open in the editor
// is dropped first, never stored by the move.
#include "commfixture.h"

#include "communication/dopisi.h"

#include <QToolButton>

namespace {

struct LettersPending : commtest::CommFixture {};

TEST_F(LettersPending, ANewPartnerInTheEditorIsDroppedByTheNavigatorAndPrintAll)
{
    partnertest::goTo(*list, "P08");
    auto w = std::make_unique<communication::DOPISI>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    list->novVnos(false);
    w->Adodc1->next->click();
    EXPECT_EQ(firm.column("PARTNER.MDB", "SELECT COUNT(*) FROM PARTNER"), QStringList{"10"});
    EXPECT_FALSE(list->newEntryOpen());

    list->novVnos(false);
    w->VSE_Click();
    EXPECT_EQ(firm.column("PARTNER.MDB", "SELECT COUNT(*) FROM PARTNER WHERE Idepa LIKE '<%'"), QStringList{"0"});
    EXPECT_EQ(firm.column("PARTNER.MDB", "SELECT COUNT(*) FROM PARTNER"), QStringList{"10"});
    EXPECT_EQ(list->rs->Fields("Idepa").Value().toString(), "P10");
    w.reset();
}

} // namespace
