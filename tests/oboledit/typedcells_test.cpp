// What a user types into the cells of the direct postings and of the annual plan, key by key
// through the grid's own editor, and what the table holds afterwards: a date column takes the
// whole "dd.mm.yyyy", an amount is held by the range of its value and not by a count of
// characters, and the first key of a new row is kept.
#include "editfixture.h"

#include "oboledit/sifobol.h"
#include "oboledit/sifplan.h"
#include "platform/vb/typeddate.h"

#include <QTest>

using edittest::Editors;

namespace {

// Each character as a real key to whatever widget has the focus (the grid, then its editor).
void keys(const QString &text)
{
    for (const QChar c : text) {
        QWidget *to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, c.toLatin1());
        QApplication::processEvents();
    }
}

void key(Qt::Key k)
{
    QWidget *to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, k);
    QApplication::processEvents();
}

struct TypedCells : Editors {
};

// The direct postings opened afresh: the new row started by "Novi" or by Down from the last row,
// its date, cost centre, kind and amount typed with keys and Tab, the row left with Up.
TEST_F(TypedCells, ADirectPostingKeepsTheDateAndTheAmountTyped)
{
    const struct {
        const char *date, *amount, *storedDate, *storedAmount;
    } cases[] = {
        {"15.11.2026", "1000", "15.11.2026", "1000"},
        {"15.11.2026", "123456789", "15.11.2026", "123456789"},
        {"1.2.2026", "999400,55", "1.2.2026", "999400,55"},
    };
    for (const bool byDown : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(byDown ? "Down " : "Novi ") + c.date + " " + c.amount);
            firm.sql("ZEV.MDB", "DELETE FROM obol; INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, PO) VALUES"
                                " ('2025-03-05','2001','401',100,'Plače uprave','O');");
            auto w = open<oboledit::sifobol>();
            w->Tabela->setFocus();
            if (byDown) {
                w->rs->MoveLast();
                w->Tabela->setCol(0);
                QApplication::processEvents();
                key(Qt::Key_Down);
            } else {
                w->Novi();
            }
            QApplication::processEvents();
            ASSERT_EQ(w->Tabela->Col(), 0);
            keys(QString::fromLatin1(c.date));
            key(Qt::Key_Tab);
            keys(QStringLiteral("2001"));
            key(Qt::Key_Tab);
            keys(QStringLiteral("201"));
            key(Qt::Key_Tab);
            keys(QString::fromLatin1(c.amount));
            key(Qt::Key_Tab);
            key(Qt::Key_Up);
            QApplication::processEvents();
            EXPECT_EQ(rows("SELECT Datum, Strm, VS, Znesek FROM obol WHERE Opis <> 'Plače uprave'"),
                      QStringList{QStringLiteral("%1|2001|201|%2").arg(c.storedDate, c.storedAmount)})
                << prompts.texts().join("/").toStdString();
            EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join("/").toStdString();
            w->Tabela->setDataChanged(false);
            w->close();
            prompts.clear();
        }
    }
}

// A row already there: its date typed over with keys, the row left upwards or down to the new
// row (Down in a lookup column opens its list instead, so the date column is left directly).
TEST_F(TypedCells, ADateTypedOverAStoredOneIsStoredWhole)
{
    for (const Qt::Key leave : {Qt::Key_Up, Qt::Key_Down}) {
        SCOPED_TRACE(leave == Qt::Key_Up ? "Up" : "Down");
        firm.sql("ZEV.MDB", "DELETE FROM obol; INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, PO) VALUES"
                            " ('2025-03-05','2001','401',100,'Plače uprave','O'),"
                            " ('2025-03-06','2001','201',5,'Material','O');");
        auto w = open<oboledit::sifobol>();
        w->Tabela->setFocus();
        w->rs->MoveLast();
        w->Tabela->setCol(0);
        QApplication::processEvents();
        keys(QStringLiteral("15.11.2026"));
        key(leave);
        QApplication::processEvents();
        EXPECT_EQ(rows("SELECT Datum FROM obol WHERE Znesek = 100"), QStringList{"15.11.2026"})
            << prompts.texts().join("/").toStdString();
        w->Tabela->setDataChanged(false);
        w->close();
    }
}

// A date that does not exist, one whose year is a digit short and one of seven digits are refused
// by the column's name in the words of the one reader of typed dates alone (no error number before
// them), on a stored row and on a new one; nothing is stored.
TEST_F(TypedCells, ADateThatIsNoDateIsRefusedByName)
{
    for (const bool newRow : {false, true}) {
        for (const char *typed : {"31.02.2026", "15.11.202", "1506262"}) {
            SCOPED_TRACE(std::string(newRow ? "new row " : "stored row ") + typed);
            firm.sql("ZEV.MDB", "DELETE FROM obol; INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, PO) VALUES"
                                " ('2025-03-05','2001','401',100,'Plače uprave','O');");
            prompts.clear();
            auto w = open<oboledit::sifobol>();
            w->Tabela->setFocus();
            if (newRow) {
                w->Novi();
            } else {
                w->rs->MoveFirst();
                w->Tabela->setCol(0);
            }
            QApplication::processEvents();
            keys(QString::fromLatin1(typed));
            key(Qt::Key_Tab);
            ASSERT_FALSE(prompts.calls().empty());
            const QString words = vb::typedDateRefusal(vb::readTypedDate(QString::fromLatin1(typed)), "Datum",
                                                       QString::fromLatin1(typed));
            ASSERT_FALSE(words.isEmpty());
            EXPECT_EQ(prompts.calls().front().text, words) << prompts.texts().join("/").toStdString();
            EXPECT_EQ(w->Tabela->Col(), 0);
            w->Tabela->setDataChanged(false);
            w->close();
            EXPECT_EQ(rows("SELECT Datum FROM obol"), QStringList{"5.3.2025"});
        }
    }
}

// A posting whose cost centre is refused: the cell stays current, so the kind and the amount
// typed on land in it and are refused too. A new row asked for then (Insert) does not carry the
// half-typed row on: the user drops it and types the next posting whole, or keeps it and stays
// in its refused cell. Only what was typed as one row is stored.
TEST_F(TypedCells, ANewRowAfterARefusedCellTakesNothingOfTheRowLeftHalfTyped)
{
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "dropped" : "kept");
        firm.sql("ZEV.MDB", "DELETE FROM obol; INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, PO) VALUES"
                            " ('2025-03-05','2001','401',100,'Plače uprave','O');");
        prompts.clear();
        auto w = open<oboledit::sifobol>();
        w->Tabela->setFocus();
        w->Novi();
        QApplication::processEvents();
        for (const char *cell : {"23.07.2025", "9999", "201", "4635,27"}) {
            keys(QString::fromLatin1(cell));
            key(Qt::Key_Tab);
        }
        ASSERT_EQ(w->Tabela->Col(), 1) << prompts.texts().join("/").toStdString();
        prompts.clear();
        prompts.answer(ui::vbOK); // the refusal once more
        prompts.answer(drop ? ui::vbYes : ui::vbNo);
        key(Qt::Key_Insert);
        QApplication::processEvents();
        ASSERT_EQ(prompts.calls().size(), 2u) << prompts.texts().join("/").toStdString();
        EXPECT_EQ(prompts.calls()[0].text, "Stroškovno mesto ne obstaja!");
        EXPECT_EQ(prompts.calls()[1].text, "Sprememba ni shranjena. Začnem novo vrstico brez nje?");
        if (drop) {
            EXPECT_EQ(w->Tabela->Col(), 0);
            for (const char *cell : {"08.03.2026", "2001", "201", "1000"}) {
                keys(QString::fromLatin1(cell));
                key(Qt::Key_Tab);
            }
            key(Qt::Key_Up);
            QApplication::processEvents();
            EXPECT_EQ(rows("SELECT Datum, Strm, VS, Znesek FROM obol WHERE Opis <> 'Plače uprave'"),
                      QStringList{"8.3.2026|2001|201|1000"})
                << prompts.texts().join("/").toStdString();
        } else {
            // Kept: the refused cell is current again, its text selected for the next try.
            EXPECT_EQ(w->Tabela->Col(), 1);
            EXPECT_TRUE(w->Tabela->EditActive());
            EXPECT_EQ(w->Tabela->Text(), "4635,27");
            w->Tabela->setDataChanged(false);
        }
        w->close();
        EXPECT_EQ(rows("SELECT count(*) FROM obol WHERE Datum = '2025-07-23'"), QStringList{"0"});
    }
}

// The annual plan: an amount of nine digits and one with cents, typed into a row's amount.
TEST_F(TypedCells, APlanAmountIsHeldByItsValueNotItsLength)
{
    for (const auto &c : {std::pair{"123456789", "123456789"}, std::pair{"999400,55", "999400,55"}}) {
        SCOPED_TRACE(c.first);
        firm.sql("ZEV.MDB", "DELETE FROM plan; INSERT INTO plan (Strm, vsp, znesek, opis, PO) VALUES"
                            " ('2001','401',100,'Plače uprave','O'), ('2001','201',5,'Material','O');");
        auto w = open<oboledit::sifPLAN>();
        w->Tabela->setFocus();
        w->rs->MoveFirst();
        w->Tabela->setCol(2);
        QApplication::processEvents();
        keys(QString::fromLatin1(c.first));
        key(Qt::Key_Tab);
        key(Qt::Key_Down);
        EXPECT_TRUE(rows("SELECT znesek FROM plan").contains(QString::fromLatin1(c.second)))
            << rows("SELECT znesek FROM plan").join("/").toStdString() << " " << prompts.texts().join("/").toStdString();
        w->close();
    }
}

} // namespace
