// Every run that reads the key table checks its keys the same way before it writes, and a key
// whose factors add up to 1 within the tolerance hands on its whole amount.
#include "allocation/keytablerun.h"
#include "allocation/utilityruns.h"
#include "utilityfixture.h"

#include "platform/db/connection.h"

#include <functional>

using alloctest::StubHost;
using alloctest::UtilityFirm;

namespace {

struct UtilityRun {
    const char *name;
    std::function<void(allocation::Host &)> run;
};

const UtilityRun kUtilityRuns[] = {
    {"monthly revenue", [](allocation::Host &h) { allocation::utilityMonthly(h, allocation::UtilityBasis::Revenue); }},
    {"monthly cost", [](allocation::Host &h) { allocation::utilityMonthly(h, allocation::UtilityBasis::Cost); }},
    {"year to date", [](allocation::Host &h) { allocation::utilityYearToDate(h, false); }},
    {"one month of the year", [](allocation::Host &h) { allocation::utilityYearToDate(h, true); }},
};

// March 2011: the key group 7100 costs 500; 510 and the productive centres have revenue.
void march(UtilityFirm &f)
{
    f.month("7100", "201", "S", nullptr, 500);
    f.month("510", "201", "S", nullptr, 300);
    f.month("1010", "101", "P", nullptr, 400);
    f.month("1020", "101", "P", nullptr, 100);
}

} // namespace

// Keys these runs cannot hand on: the general key "*2" (which they do not know) and a centre that
// does not exist. The question of the key-table run comes before anything is written; No keeps
// everything, Yes runs.
TEST(KeyCheck, UtilityRunsAskAboutBadKeysBeforeWriting)
{
    for (const UtilityRun &r : kUtilityRuns) {
        SCOPED_TRACE(r.name);
        UtilityFirm f;
        march(f);
        f.sql("TOLSIF.MDB", "DELETE FROM Delitev;"
                            "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('7100','1010',0.5,''),"
                            " ('7100','*2',0.3,''), ('7100','99999',0.2,'');");
        const QStringList before = f.snapshot();
        StubHost host;
        {
            ui::TestPrompter p;
            p.answerNo();
            r.run(host);
            ASSERT_EQ(p.calls().size(), 1u) << p.texts().join('\n').toStdString();
            const QString q = p.calls()[0].text;
            EXPECT_TRUE(q.startsWith("Ključi delitve se ne izidejo:\r\n7100: ")) << q.toStdString();
            EXPECT_TRUE(q.contains("splošnega ključa *2 ta delitev ne pozna")) << q.toStdString();
            EXPECT_TRUE(q.contains("stroškovno mesto 99999 ne obstaja")) << q.toStdString();
            EXPECT_TRUE(q.contains("nerazdeljeno bi ostalo 250,00")) << q.toStdString();
            EXPECT_EQ(p.calls()[0].style, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
            EXPECT_EQ(f.snapshot(), before);
            EXPECT_TRUE(host.calls.isEmpty());
        }
        {
            ui::TestPrompter p;
            p.answerYes();
            r.run(host);
            // What the question called unallocated stays on 7100: no share on "*2" or 99999.
            EXPECT_EQ(f.rows("SELECT Strm FROM obol WHERE Opis='PO KLJUČU(7100)'"), QStringList{"1010"});
        }
    }
}

// The question is asked while no lock is held: another user writes meanwhile. When the keys
// change before the answer, the run asks again about what it would now write.
TEST(KeyCheck, TheQuestionHoldsNoLockAndAChangeMeanwhileIsAskedAgain)
{
    UtilityFirm f;
    march(f);
    f.sql("TOLSIF.MDB", "DELETE FROM Delitev;"
                        "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('7100','1010',0.5,'');");
    // On the first question another user writes into the own database and changes the key.
    struct Prompter : ui::TestPrompter {
        UtilityFirm *f = nullptr;
        int asked = 0;
        bool otherWrote = false;
        int msgBox(const QString &text, int style, const QString &title) override
        {
            if (++asked == 1) {
                sqlite3 *other = nullptr;
                sqlite3_open(f->file("ZEV.MDB").toUtf8().constData(), &other);
                sqlite3_busy_timeout(other, 0);
                otherWrote = sqlite3_exec(other, "INSERT INTO obol (Strm, VS, Znesek, Opis) VALUES ('1020','201',1,'drug')",
                                          nullptr, nullptr, nullptr) == SQLITE_OK;
                sqlite3_close(other);
                f->sql("TOLSIF.MDB", "UPDATE Delitev SET Faktor=0.4 WHERE rstrm='7100'");
            }
            return ui::TestPrompter::msgBox(text, style, title);
        }
    } p;
    p.f = &f;
    p.answerYes();
    p.answerYes();
    StubHost host;
    allocation::utilityMonthly(host, allocation::UtilityBasis::Revenue);
    EXPECT_TRUE(p.otherWrote);
    ASSERT_EQ(p.calls().size(), 2u) << p.texts().join('\n').toStdString();
    EXPECT_TRUE(p.calls()[0].text.contains("nerazdeljeno bi ostalo 250,00"));
    EXPECT_TRUE(p.calls()[1].text.contains("nerazdeljeno bi ostalo 300,00"));
    EXPECT_EQ(f.obol("Opis='PO KLJUČU(7100)'"), QStringList{"31.03.2011|1010|606|200.00|PO KLJUČU(7100)|S|NULL|NULL"});
}

// Three thirds of 0,33333 add up to 1 within the tolerance: no question, and the whole amount
// reaches the receivers (the remainder with the largest share), in the key-table run and in the
// utility run alike.
TEST(KeyCheck, AKeyWithinTheToleranceHandsOnItsWholeAmount)
{
    {
        SCOPED_TRACE("key table");
        alloctest::Firm f;
        f.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis, rezija) VALUES ('91','UPRAVA',-1), ('A','A',0),"
                            " ('B','B',0), ('C','C',0);"
                            "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('91','A',0.33333,''),"
                            " ('91','B',0.33333,''), ('91','C',0.33333,'');");
        f.month("91", "201", "S", nullptr, 1000);
        StubHost host;
        ui::TestPrompter p;
        p.answer(ui::vbOK); // the totals
        allocation::KVTDELITEV(host);
        EXPECT_EQ(p.texts(), QStringList{"Zaprto na režijskih mestih: 1.000,00    Razdeljeno: 1.000,00"});
        EXPECT_EQ(f.count("SELECT * FROM obol WHERE VS='602'"), 3);
        EXPECT_EQ(f.rows("SELECT sum(Znesek) FROM obol WHERE VS='602'"), QStringList{"1000"});
    }
    {
        SCOPED_TRACE("utility");
        UtilityFirm f;
        march(f);
        f.sql("TOLSIF.MDB", "DELETE FROM Delitev;"
                            "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('7100','1010',0.33333,''),"
                            " ('7100','1020',0.33333,''), ('7100','3010',0.33333,'');");
        StubHost host;
        ui::TestPrompter p;
        allocation::utilityMonthly(host, allocation::UtilityBasis::Revenue);
        EXPECT_TRUE(p.calls().empty()) << p.texts().join('\n').toStdString();
        EXPECT_EQ(f.rows("SELECT sum(Znesek) FROM obol WHERE Opis='PO KLJUČU(7100)'"), QStringList{"500"});
    }
}
