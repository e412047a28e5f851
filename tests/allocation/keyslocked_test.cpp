// The allocation keys editor while another program holds the code-list database longer than
// the lock wait: a retyped key row saved by leaving the row, or by choosing an overhead centre
// in the box above the list, asks "Poskusi znova" / "Prekliči" and keeps the typing.
#include "allocation/keyseditor.h"
#include "codelists/codelistsfixture.h"

#include "codelists/dropdowncombo.h"
#include "platform/db/connection.h"
#include "platform/grid/datagrid.h"
#include "support/actingprompter.h"
#include "support/otherprogram.h"

#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

using testsupport::ActingPrompter;

using allocation::sifDELITEV;
using codelisttest::Firm;


TEST(KeysLocked, ARetypedKeyRowIsAskedAgainAndKept)
{
    enum class Leave { Row, Box };
    for (const Leave leave : {Leave::Row, Leave::Box}) {
        for (const bool retry : {true, false}) {
            SCOPED_TRACE(std::string(leave == Leave::Row ? "row" : "box") + (retry ? " Poskusi znova" : " Prekliči"));
            Firm firm;
            firm.sql("TOLSIF.MDB",
                     "INSERT INTO NALOGI (nalog, opis, rezija) VALUES ('9100','UPRAVA',-1), ('9200','NABAVA',-1),"
                     " ('1010','PROIZVODNJA A',0);"
                     "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('9100','1010',0.6,'A'),"
                     " ('9200','1010',1,'B');");
            core::connections().cnTol->setCommandTimeout(1);
            ActingPrompter prompts;
            auto w = std::make_unique<sifDELITEV>();
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->show();
            QApplication::setActiveWindow(w.get());
            QApplication::processEvents();

            auto other = std::make_unique<testsupport::OtherWriter>(firm.file("TOLSIF.MDB"));
            ASSERT_TRUE(other->holding()) << other->output().toStdString();
            if (retry)
                prompts.onMessage = [&] { other->release(); };
            prompts.answer(retry ? ui::vbRetry : ui::vbCancel);

            // The first row's description retyped.
            w->rs->MoveFirst();
            w->Tabela->setFocus();
            w->Tabela->setCol(3);
            QApplication::processEvents();
            // Each key goes where the focus is (the first one opens the cell).
            for (const char c : std::string("nabava"))
                QTest::keyClick(QApplication::focusWidget(), c);
            if (leave == Leave::Row) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            } else {
                // The user clicks into the box, types the other centre and leaves for the grid.
                w->Strm->setFocus(Qt::MouseFocusReason);
                QApplication::processEvents();
                w->Strm->lineEdit()->selectAll();
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9200"));
                w->Tabela->setFocus(Qt::MouseFocusReason);
            }
            QApplication::processEvents();
            QApplication::processEvents();

            const char *query = "SELECT opis FROM Delitev WHERE rstrm='9100'";
            ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
            EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
            EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("zaklenjena"))) << prompts.last().text.toStdString();
            EXPECT_EQ(firm.column("TOLSIF.MDB", query), QStringList{retry ? "NABAVA" : "A"});
            if (leave == Leave::Box) {
                // The list is narrowed to the other centre only once the row is stored.
                if (retry)
                    EXPECT_EQ(w->rs->Filter().toString().trimmed(), QStringLiteral("RSTRM='9200'"));
                else
                    EXPECT_FALSE(w->rs->Filter().isString());
            }
            if (!retry) {
                // Kept in the window: once the other program is done, the next save takes it.
                EXPECT_EQ(w->rs->Fields(QStringLiteral("opis")).Value().toString(), QStringLiteral("NABAVA"));
                other->release();
                w->rs->Update();
                EXPECT_EQ(firm.column("TOLSIF.MDB", query), QStringList{"NABAVA"});
            }
            other.reset();
            w->Tabela->setDataChanged(false);
            w->close();
        }
    }
}

} // namespace
