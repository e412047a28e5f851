// A code list open in two windows on the same databases (the same list of another firm entry on
// the same files, or of another user): a row deleted in one and then changed or deleted in the
// other. The second window tells which row is gone, writes nothing and reads its list again, so
// the row no longer shows; no error number, no box raised twice, and the window closes.
#include "codelists/sifkonti.h"
#include "codelists/sifnal.h"
#include "codelists/sifposte.h"
#include "codelists/sifuporabniki.h"
#include "codelists/sifvsp.h"
#include "demorename.h"
#include "indicators/sifkazalnik.h"
#include "partners/sifskupine.h"
#include "partners/sifstranke.h"
#include "platform/grid/datagrid.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace {

struct RowGone : codelisttest::DemoFirmTest {
    RowGone()
    {
        postings = 300;
        archive = false;
    }
};

template <class W>
std::unique_ptr<codelists::CodeListWindow> goneRowWindow()
{
    auto w = std::make_unique<W>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    return w;
}

// The window's list at the row `find` finds; false when it is not there.
bool goneRowAt(codelists::CodeListWindow &w, const QString &find)
{
    w.rs->MoveFirst();
    w.rs->Find(find);
    return !w.rs->EOF();
}

} // namespace

TEST_F(RowGone, ARowDeletedInAnotherWindowIsToldByNameAndTheListIsReadAgain)
{
    const struct {
        const char *name;
        const char *file, *insert; // the row, written before the firm loads
        const char *find;          // the row in the list
        const char *code;          // the words that name it
        int col;                   // a column of it the user types into (-1: the list is not typed into)
        std::function<std::unique_ptr<codelists::CodeListWindow>()> open;
    } lists[] = {
        {"Stroškovna mesta", "TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis) VALUES ('77777','Začasno mesto')",
         "nalog='77777'", "77777", 1, [] { return goneRowWindow<codelists::sifNAL>(); }},
        {"Kontni načrt", "TOLSIF.MDB", "INSERT INTO KONTI (Konto, Naziv) VALUES ('9998','Začasni konto')",
         "Konto='9998'", "9998", 1, [] { return goneRowWindow<codelists::sifkonti>(); }},
        {"Vrste prihodkov in odhodkov", "GK.MDB", "INSERT INTO OBOLVSP (vsp, Opis, PO) VALUES ('777','Začasna vrsta','O')",
         "vsp='777'", "777", 1, [] { return goneRowWindow<codelists::sifVSP>(); }},
        {"Pošte", "PARTNER.MDB", "INSERT INTO KRAJI (Posta, Kraj) VALUES ('9999','Začasni kraj')", "Posta='9999'",
         "9999", 1, [] { return goneRowWindow<codelists::sifposte>(); }},
        {"Skupine partnerjev", "PARTNER.MDB", "INSERT INTO PARTSKUP (skup, opis) VALUES ('ZZ','Začasna skupina')",
         "skup='ZZ'", "ZZ", 1, [] { return goneRowWindow<partners::sifskupine>(); }},
        {"Uporabniki", "TOLSIF.MDB",
         "INSERT INTO UPORABNIKI (uporabnik, geslo, nivo, TIP) VALUES ('ZACASNI','x','03','ZE')",
         "uporabnik='ZACASNI'", "ZACASNI", 1, [] { return goneRowWindow<codelists::sifuporabniki>(); }},
        {"Partnerji", "PARTNER.MDB", "INSERT INTO PARTNER (Idepa, naziv) VALUES ('99998','Začasni partner')",
         "Idepa='99998'", "99998", -1, [] { return goneRowWindow<partners::sifStranke>(); }},
        {"Definicija kazalnikov", "ZEV.MDB",
         "INSERT INTO KAZALNIKI (AOP, IZVOR, OPIS) VALUES ('Z77','GK','Začasni kazalnik')", "AOP='Z77'", "Z77", 2,
         [] { return goneRowWindow<indicators::sifKAZALNIK>(); }},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.name);
        sql(l.file, QString::fromUtf8(l.insert));
        load();
        for (const bool deleting : {false, true}) try {
            SCOPED_TRACE(deleting ? "deleted again" : "changed");
            if (!deleting && l.col < 0)
                continue;
            auto mine = l.open();
            ASSERT_TRUE(goneRowAt(*mine, QString::fromUtf8(l.find)));
            {
                // The other window deletes the row.
                auto other = l.open();
                ASSERT_TRUE(goneRowAt(*other, QString::fromUtf8(l.find)));
                ui::TestPrompter prompts;
                prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
                prompts.answerYes();
                prompts.allowUnusedAnswers();
                ASSERT_TRUE(other->deleteCurrent()) << prompts.texts().join('\n').toStdString();
                other->close();
            }
            ui::TestPrompter prompts;
            prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
            QApplication::setActiveWindow(mine.get());
            mine->Tabela->setFocus();
            if (deleting) {
                EXPECT_FALSE(mine->deleteCurrent());
                QApplication::processEvents();
            } else {
                // Typed into a cell of the row and the row left with Down.
                mine->Tabela->setCol(l.col);
                QApplication::processEvents();
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                QApplication::processEvents();
            }
            EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n---\n").toStdString();
            const QString told = prompts.texts().value(0);
            EXPECT_TRUE(told.contains(QString::fromUtf8(l.code))) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("izbrisal"))) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("-2147217864"))) << told.toStdString();
            // The list shows the rows as they are: the row is gone from it.
            EXPECT_FALSE(goneRowAt(*mine, QString::fromUtf8(l.find)));
            const size_t told1 = prompts.calls().size();
            EXPECT_TRUE(mine->close());
            EXPECT_EQ(prompts.calls().size(), told1) << prompts.texts().join("\n---\n").toStdString();
            // Put back for the next way round.
            if (!deleting) {
                unload();
                sql(l.file, QString::fromUtf8(l.insert));
                load();
            }
        } catch (const std::exception &e) {
            ADD_FAILURE() << (deleting ? "deleted again: " : "changed: ") << e.what();
            unload();
            sql(l.file, QString::fromUtf8(l.insert));
            load();
        }
        unload();
    }
}
