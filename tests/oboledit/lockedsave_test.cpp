// The direct postings saving while another program holds the own database
// longer than the lock wait: the user is asked "Poskusi znova" / "Prekliči", and the typed row
// stays in the window.
#include "editfixture.h"

#include "oboledit/sifobol.h"
#include "platform/db/connection.h"
#include "support/otherprogram.h"
#include "support/actingprompter.h"

#include <QTest>

#include <functional>

using edittest::Editors;

namespace {

using testsupport::ActingPrompter;

struct DirectPostingsLocked : Editors {
    void SetUp() override
    {
        firm.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, PO, izvor) VALUES"
                            " ('2025-03-05','2001','401',100,'Plače uprave','O',NULL);");
    }
    QStringList opis() const { return rows("SELECT Opis FROM obol"); }
};

// The user retypes the row's description and then either leaves the row (the grid saves it) or
// chooses a cost centre in the box above the list (the row is saved before the list is filtered).
TEST_F(DirectPostingsLocked, ARowSavedWhileAnotherProgramHoldsTheDatabaseIsAskedAgainAndKept)
{
    enum class Leave { Row, CostCentre };
    for (const Leave leave : {Leave::Row, Leave::CostCentre}) {
        for (const bool retry : {true, false}) {
            SCOPED_TRACE(std::string(leave == Leave::Row ? "row" : "cost centre") + (retry ? " Poskusi znova" : " Prekliči"));
            firm.sql("ZEV.MDB", "UPDATE obol SET Opis='Plače uprave';");
            auto w = open<oboledit::sifobol>();
            core::connections().cnZev->setCommandTimeout(1);
            ActingPrompter acting;
            auto other = std::make_unique<testsupport::OtherWriter>(firm.file("ZEV.MDB"));
            ASSERT_TRUE(other->holding()) << other->output().toStdString();
            if (retry)
                acting.onMessage = [&] { other->release(); };
            acting.answer(retry ? ui::vbRetry : ui::vbCancel);

            w->rs->MoveFirst();
            w->Tabela->setFocus();
            QApplication::processEvents();
            ASSERT_TRUE(type(w->Tabela, 4, QStringLiteral("Nabava"), 3));
            if (leave == Leave::Row) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            } else {
                // The cost centre typed into the box above the list and confirmed.
                w->Strm->setEditText(QStringLiteral("2001"));
                EXPECT_EQ(w->Strm_Validate(), retry);
            }
            QApplication::processEvents();

            ASSERT_EQ(acting.calls().size(), 1u) << acting.texts().join("\n").toStdString();
            EXPECT_EQ(acting.last().style, ui::vbRetryCancel | ui::vbExclamation);
            EXPECT_TRUE(acting.last().text.contains(QStringLiteral("zaklenjena"))) << acting.last().text.toStdString();
            EXPECT_EQ(opis(), QStringList{retry ? "Nabava" : "Plače uprave"});
            // The list is filtered by the cost centre only once the row is stored.
            if (leave == Leave::CostCentre && retry) {
                EXPECT_EQ(w->rs->Filter().toString(), QStringLiteral("strm='2001'"));
            }
            if (leave == Leave::CostCentre && !retry) {
                EXPECT_FALSE(w->rs->Filter().isString());
            }
            if (!retry) {
                // Kept in the window: once the other program is done, the next save takes it.
                EXPECT_EQ(w->rs->Fields(QStringLiteral("Opis")).Value().toString(), QStringLiteral("Nabava"));
                other->release();
                w->rs->Update();
                EXPECT_EQ(opis(), QStringList{"Nabava"});
            }
            other.reset();
            w->Tabela->setDataChanged(false);
            w->close();
        }
    }
}

} // namespace
