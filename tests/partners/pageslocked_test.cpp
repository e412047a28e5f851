// The pages of the partner window that write at once ("Posodobi" of the other data, of the
// pictures and texts and of the contract; the departments as they are left) while another
// program holds the partner database longer than the lock wait: the user is asked "Poskusi
// znova" / "Prekliči"; on "Prekliči" nothing is stored and the typing stays, a second save with
// "Poskusi znova" after the other program lets go stores it.
#include "partnersfixture.h"

#include "platform/db/connection.h"
#include "support/actingprompter.h"
#include "support/otherprogram.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <functional>

namespace {

using testsupport::ActingPrompter;

using partnertest::PartnerFirm;


// One page: its tab, how the user types and saves, what the page shows and what is stored.
struct Page {
    const char *name;
    // Index of the page in SSTab1.
    int tab;
    std::function<void(partners::frmVStranke &)> type;
    // The action that writes the page. It runs twice, first against the lock and then after its
    // release, so it must work again without new typing.
    std::function<void(partners::frmVStranke &)> save;
    std::function<QString(partners::frmVStranke &)> shown;
    const char *stored;
};

void click(QPushButton *b)
{
    // Sends a real press and release, so the button's own click handling runs, and then lets
    // queued events finish.
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
}

TEST(PartnerPagesLocked, EachPageAsksAgainAndKeepsTheTyping)
{
    const std::vector<Page> pages{
        {"Posodobi, drugi podatki", 2,
         [](partners::frmVStranke &ed) {
             ed.www->setFocus();
             QApplication::processEvents();
             // Selecting everything first makes the keystrokes replace the old "stara" instead of
             // adding to it.
             ed.www->selectAll();
             QTest::keyClicks(ed.www, QStringLiteral("www.mlinar.si"));
         },
         [](partners::frmVStranke &ed) { click(ed.Command2); },
         [](partners::frmVStranke &ed) { return ed.www->text(); }, "SELECT www FROM PARTNER WHERE Idepa='10001'"},
        {"oddelki, ob odhodu", 2,
         [](partners::frmVStranke &ed) {
             ed.oddelki->setFocus();
             QApplication::processEvents();
             ed.oddelki->selectAll();
             QTest::keyClicks(ed.oddelki, QStringLiteral("www.mlinar.si"));
         },
         [](partners::frmVStranke &ed) {
             // The departments are written when the field loses the focus. The first attempt has
             // already moved it away, so it is put back here; otherwise the second attempt would
             // have nothing to leave.
             ed.oddelki->setFocus();
             QApplication::processEvents();
             ed.www->setFocus(Qt::TabFocusReason);
             QApplication::processEvents();
         },
         [](partners::frmVStranke &ed) { return ed.oddelki->toPlainText(); },
         "SELECT oddelki FROM PARTNER WHERE Idepa='10001'"},
        {"Posodobi, besedila in slike", 3,
         [](partners::frmVStranke &ed) { ed.ORTF->setPlainText(QStringLiteral("www.mlinar.si")); },
         [](partners::frmVStranke &ed) { click(ed.Command3); },
         [](partners::frmVStranke &ed) { return ed.ORTF->toPlainText(); },
         "SELECT CASE WHEN OBJEKTI LIKE '%www.mlinar.si%' THEN 'www.mlinar.si' ELSE 'ne' END FROM PARTNER "
         "WHERE Idepa='10001'"},
        {"Posodobi, pogodba", 1,
         [](partners::frmVStranke &ed) {
             ed.Tipnaslova[1]->click();
             QApplication::processEvents();
             ed.Pnaslovnik->setFocus();
             QApplication::processEvents();
             ed.Pnaslovnik->selectAll();
             QTest::keyClicks(ed.Pnaslovnik, QStringLiteral("www.mlinar.si"));
         },
         [](partners::frmVStranke &ed) { click(ed.Pposodobi); },
         [](partners::frmVStranke &ed) { return ed.Pnaslovnik->text(); },
         "SELECT naslovnik FROM POGODBE WHERE idepa='10001'"},
    };
    for (const Page &page : pages) {
        SCOPED_TRACE(page.name);
        PartnerFirm db;
        // The old values differ from the typed text, so a store that happened too early would
        // show. The contract row is needed because its query must find one row even before the
        // save.
        db.firm.sql("PARTNER.MDB", "UPDATE PARTNER SET www='stara', oddelki='stara', OBJEKTI=NULL WHERE Idepa='10001';"
                                   "INSERT INTO POGODBE (idepa, placnik, naslovnik) VALUES ('10001','10002','stara');");
        // Shortens the wait for the lock, so the question comes soon while the other program still
        // holds the file.
        core::connections().cnPart->setCommandTimeout(1);
        ActingPrompter prompts;
        prompts.cancelAfter = 8;
        auto list = partnertest::openList();
        partnertest::goTo(*list, QStringLiteral("10001"));
        list->mnupostavke_Click();
        partners::frmVStranke *ed = list->editor();
        // Focus events reach the fields only in the active window, and the departments page
        // depends on them.
        QApplication::setActiveWindow(ed);
        ed->SSTab1->setCurrentIndex(page.tab);
        QApplication::processEvents();
        const QStringList before = db.firm.column("PARTNER.MDB", page.stored);
        ASSERT_EQ(before.size(), 1);

        // The lock is taken only now, after the windows are open and the old value is read, so
        // that the save is what meets it.
        auto other = std::make_unique<testsupport::OtherWriter>(db.firm.file("PARTNER.MDB"));
        ASSERT_TRUE(other->holding()) << other->output().toStdString();

        // The answer is queued before typing and saving, because the question is asked and
        // answered inside those calls.
        prompts.answer(ui::vbCancel);
        page.type(*ed);
        page.save(*ed);
        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
        EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("zaklenjena"))) << prompts.last().text.toStdString();
        // On cancel the file keeps the old value while the field keeps the new text, which the
        // second save relies on.
        EXPECT_EQ(db.firm.column("PARTNER.MDB", page.stored), before);
        EXPECT_EQ(page.shown(*ed), QStringLiteral("www.mlinar.si"));

        // The other program lets go while the question is being shown, so the retry chosen there
        // finds the file free. One further question, two in all, shows that a single retry was
        // enough.
        prompts.onMessage = [&] { other->release(); };
        prompts.answer(ui::vbRetry);
        page.save(*ed);
        EXPECT_EQ(prompts.calls().size(), 2u) << prompts.texts().join("\n").toStdString();
        EXPECT_EQ(db.firm.column("PARTNER.MDB", page.stored), QStringList{"www.mlinar.si"});

        other.reset();
        prompts.allowUnusedAnswers();
        // The editor is unloaded before its list closes, and its events are handled while the
        // database of this round still exists.
        ed->unload();
        QApplication::processEvents();
        list->close();
    }
}

} // namespace
