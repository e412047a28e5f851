// Two postings another program wrote, each an amount but whose sum no amount holds: the graphs
// window draws nothing of them and says so in a plain box naming the column and the rows.
#include "graphs/rukgrafi.h"

#include "graphfixture.h"

#include "core/globals.h"
#include "platform/vb/datetime.h"
#include "shell/windowregistry.h"
#include "support/testprompter.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(GraphsLedgerSums, AmountsThatCannotBeAddedAreRefusedByColumnAndRows)
{
    graphs::registerWindows();
    graphtest::Ledger ledger;
    ledger.current(
        "ALTER TABLE PROMET ADD COLUMN stevdok VARCHAR(20);"
        "INSERT INTO NALOGI VALUES ('1001', 'Livarna', NULL);"
        "INSERT INTO KONTI VALUES ('4100', 'Material', '101', NULL);"
        "INSERT INTO OBOLVSP VALUES ('101', 'Material', 'O', NULL, NULL);"
        "INSERT INTO PROMET (konto, strm, dur, temeljnica, sitdebet, sitkredit, stevdok) VALUES"
        " ('4100', '1001', '2011-03-10', 'T1', 500000000000000, 0, 'VEL1'),"
        " ('4100', '1001', '2011-04-10', 'T1', 500000000000000, 0, 'VEL2');");
    core::settings().workingYear = 2011;
    vb::setClockForTesting(QDateTime(QDate(2012, 1, 10), QTime(9, 0)));
    ui::TestPrompter prompter;
    prompter.answer(ui::vbOK);
    auto *w = static_cast<graphs::RUKGRAFI *>(shell::WindowRegistry::instance().show(QStringLiteral("RUKGRAFI")));
    ASSERT_TRUE(w);
    prompter.answer(ui::vbOK);
    w->Command2->click(); // asked for again: the same words
    ASSERT_EQ(prompter.calls().size(), 2u) << prompter.texts().join(" | ").toStdString();
    for (const auto &c : prompter.calls()) {
        EXPECT_EQ(c.title, "Napaka");
        EXPECT_TRUE(c.text.startsWith("Vsota stolpca \"Debet\"")) << c.text.toStdString();
        EXPECT_TRUE(c.text.contains("VEL1") && c.text.contains("VEL2")) << c.text.toStdString();
    }
    EXPECT_TRUE(w->Command2->isEnabled());
    delete w;
    vb::setClockForTesting(QDateTime());
}
