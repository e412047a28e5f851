// The agreements window saving while another program holds the partner database longer than the
// lock wait: the user is asked "Poskusi znova" / "Prekliči" and the typed text stays.
#include "commfixture.h"

#include "communication/dogovori.h"
#include "support/actingprompter.h"
#include "support/otherprogram.h"

#include <QPushButton>
#include <QTextCursor>

namespace {

using commtest::CommFixture;

using testsupport::ActingPrompter;

struct AgreementsLocked : CommFixture {};

TEST_F(AgreementsLocked, AnEditedTextIsAskedAgainAndKept)
{
    // Both passes work on this one row; its text starts as NULL, and the second pass finds what
    // the first one stored.
    firm.sql("PARTNER.MDB", "INSERT INTO DOGOVORI (KLJUC, idepa, datum, opis, ur, Text) VALUES "
                            "(57,'P03','2012-03-01 10:00:00','Dobava',2,NULL);");
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "Poskusi znova" : "Prekliči");
        partnertest::goTo(*list, "P03");
        auto w = std::make_unique<communication::Dogovori>();
        // The unique_ptr owns the window, so close() at the end of the pass must not delete it as
        // well.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
        core::connections().cnPart->setCommandTimeout(1);

        ActingPrompter acting;
        // The lock is taken only after the window has loaded. Without a held lock the save would
        // go through unasked, hence the assertion.
        auto other = std::make_unique<testsupport::OtherWriter>(firm.file("PARTNER.MDB"));
        ASSERT_TRUE(other->holding()) << other->output().toStdString();
        // The lock is let go while the question is up, so the repeated write succeeds; on the
        // cancel pass it stays held.
        if (retry)
            acting.onMessage = [&] { other->release(); };
        acting.answer(retry ? ui::vbRetry : ui::vbCancel);
        // The text differs per pass: "Prvo." is already stored when the second pass checks that
        // its own text is not.
        const QString typed = retry ? QStringLiteral("Prvo.") : QStringLiteral("Drugo.");
        QTextCursor c = w->klavzula->RACTXT->textCursor();
        c.movePosition(QTextCursor::End);
        w->klavzula->RACTXT->setTextCursor(c);
        w->klavzula->RACTXT->setFocus();
        QTest::keyClicks(w->klavzula->RACTXT, typed);
        w->OK->click();

        ASSERT_EQ(acting.calls().size(), 1u) << acting.texts().join("\n").toStdString();
        EXPECT_EQ(acting.last().style, ui::vbRetryCancel | ui::vbExclamation);
        // The expected value is retry itself: stored after a retry, absent after a cancel. IFNULL
        // covers a text still NULL.
        EXPECT_EQ(firm.column("PARTNER.MDB", "SELECT IFNULL(Text,'') FROM DOGOVORI WHERE KLJUC=57").value(0).contains(typed), retry);
        if (!retry) {
            // Kept in the window: once the other program is done, OK stores it.
            EXPECT_TRUE(w->klavzula->RACTXT->toPlainText().contains(typed));
            other->release();
            w->OK->click();
            EXPECT_TRUE(firm.column("PARTNER.MDB", "SELECT Text FROM DOGOVORI WHERE KLJUC=57").value(0).contains(typed));
        }
        w->close();
    }
}

} // namespace
