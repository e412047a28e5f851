// The letters and envelopes windows move the partner list's cursor while the partner window
// holds a typed, not yet written change of the partner and another program holds the partner
// database longer than the lock wait: the change is written first, with the question "Poskusi znova" /
// "Prekliči"; on "Prekliči" the cursor stays on the typed partner and nothing is stored.
#include "commfixture.h"

#include "communication/dopisi.h"
#include "communication/kuverta.h"
#include "partners/frmvstranke.h"
#include "platform/db/connection.h"
#include "platform/grid/datagrid.h"
#include "support/actingprompter.h"
#include "support/otherprogram.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

using testsupport::ActingPrompter;


struct LettersLocked : commtest::CommFixture {};

// A window that moves the list's cursor: how it opens and how the user moves to the next partner.
struct Mover {
    const char *name;
    std::function<QWidget *()> open;
    std::function<void(QWidget &)> next;
};

TEST_F(LettersLocked, ATypedPartnerIsWrittenBeforeTheNavigatorMoves)
{
    testsupport::EnvGuard home("ZEV_HOME", firm.dir.path()); // the envelopes' program folder
    const std::vector<Mover> movers{
        {"Dopisi", [] { return new communication::DOPISI; },
         [](QWidget &w) { static_cast<communication::DOPISI &>(w).Adodc1->next->click(); }},
        {"kuverta", [] { return new communication::kuverta; },
         [](QWidget &w) {
             auto &k = static_cast<communication::kuverta &>(w);
             k.RECPOZ->setValue(k.RECPOZ->value() + 1);
         }},
    };
    for (const Mover &m : movers) {
        SCOPED_TRACE(m.name);
        firm.sql("PARTNER.MDB", "UPDATE PARTNER SET naziv='Partner 03' WHERE Idepa='P03';");
        list->rs->Requery();
        // The partner's name retyped in the partner window and left for the next field: the
        // list's row holds it, not yet written.
        partnertest::goTo(*list, "P03");
        list->mnupostavke_Click();
        partners::frmVStranke *ed = list->editor();
        QApplication::setActiveWindow(ed);
        ed->Naziv->setFocus();
        QApplication::processEvents();
        ed->Naziv->selectAll();
        QTest::keyClicks(ed->Naziv, QStringLiteral("NABAVA"));
        ed->Ulica->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_NE(list->rs->EditMode(), 0);

        std::unique_ptr<QWidget> w(m.open());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        core::connections().cnPart->setCommandTimeout(1);
        ActingPrompter acting;
        acting.cancelAfter = 8;
        auto other = std::make_unique<testsupport::OtherWriter>(firm.file("PARTNER.MDB"));
        ASSERT_TRUE(other->holding()) << other->output().toStdString();

        const char *stored = "SELECT naziv FROM PARTNER WHERE Idepa='P03'";
        acting.answer(ui::vbCancel);
        m.next(*w);
        QApplication::processEvents();
        ASSERT_EQ(acting.calls().size(), 1u) << acting.texts().join("\n").toStdString() << " | stored "
                                             << firm.column("PARTNER.MDB", stored).join(',').toStdString() << " | at "
                                             << list->rs->Fields("Idepa").Value().toString().toStdString() << " "
                                             << list->rs->Fields("naziv").Value().toString().toStdString();
        EXPECT_EQ(acting.last().style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_EQ(firm.column("PARTNER.MDB", stored), QStringList{"Partner 03"});
        EXPECT_EQ(list->rs->Fields("Idepa").Value().toString(), "P03");
        EXPECT_EQ(list->rs->Fields("naziv").Value().toString(), "NABAVA");

        acting.onMessage = [&] { other->release(); };
        acting.answer(ui::vbRetry);
        m.next(*w);
        QApplication::processEvents();
        EXPECT_EQ(acting.calls().size(), 2u) << acting.texts().join("\n").toStdString();
        EXPECT_EQ(firm.column("PARTNER.MDB", stored), QStringList{"NABAVA"});
        EXPECT_EQ(firm.column("PARTNER.MDB", "SELECT naziv FROM PARTNER WHERE Idepa='P04'"), QStringList{"Partner 04"});
        EXPECT_EQ(list->rs->Fields("Idepa").Value().toString(), "P04");
        other.reset();
        w.reset();
        ed->unload();
        QApplication::processEvents();
    }
}

} // namespace
