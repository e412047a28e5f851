// The drop-down picker under a combo box and the lookup list over a grid cell: their geometry,
// type-ahead, write-back on every move, keys and closing.
#include "dialogs/gridr.h"
#include "dialogs/gridt.h"
#include "dialogs/pickergeometry.h"
#include "dialogs/typeahead.h"
#include "platform/db/fixture.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/twips.h"
#include "platform/keys/poster.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using dialogs::PickerGeometry;
using dialogs::PickerInput;

// ---- geometry ---------------------------------------------------------------------------------

struct GeometryCase {
    const char *what;
    // Filled by position: left, top, levo, maxw, maxh, the summed column widths, the row height
    // and the number of rows. Reordering the members of PickerInput would shift these numbers
    // without a compile error.
    PickerInput in;
    int left, width, height;
    bool levo;
};

// A maxw or maxh of 0 sets no limit. Otherwise the picker ends there: 7000 - 5000 leaves 2000 of
// width, 4000 - 3000 leaves 1000 of height. With levo set, the given left is the picker's right
// edge: 8000 - 3600 = 4400, while 2000 - 3600 would be negative, so left stops at 0 and the width
// shrinks to 2000. Two rows give 350 + 200 x 3 = 950.
TEST(PickerGeometry, ComboPickerSizeAndPlace)
{
    // 600 + 3000 wide; 350 + 200 x (1 + 10) high.
    const GeometryCase cases[] = {
        {"plain", {5000, 3000, false, 0, 0, 3000, 200, 10}, 5000, 3600, 2550, false},
        {"cut at maxw", {5000, 3000, false, 7000, 0, 3000, 200, 10}, 5000, 2000, 2550, false},
        {"maxw not reached", {5000, 3000, false, 9000, 0, 3000, 200, 10}, 5000, 3600, 2550, false},
        {"cut at maxh", {5000, 3000, false, 0, 4000, 3000, 200, 10}, 5000, 3600, 1000, false},
        {"to the left", {8000, 3000, true, 1000, 0, 3000, 200, 10}, 4400, 3600, 2550, true},
        {"to the left, screen edge", {2000, 3000, true, 0, 0, 3000, 200, 10}, 0, 2000, 2550, true},
        {"a short list is a small picker", {5000, 3000, false, 0, 0, 3000, 200, 2}, 5000, 3600, 950, false},
    };
    for (const auto &c : cases) {
        const PickerGeometry g = dialogs::comboPickerGeometry(c.in);
        EXPECT_EQ(g.left, c.left) << c.what;
        EXPECT_EQ(g.width, c.width) << c.what;
        EXPECT_EQ(g.height, c.height) << c.what;
        EXPECT_EQ(g.top, c.in.top) << c.what;
        EXPECT_EQ(g.levo, c.levo) << c.what;
    }
}

// It turns left when the full width would pass maxw and the room on the right is no more than on
// the left. The right edge then lines up with that of the cell: 6000 + 1500 - 4600 = 2900.
TEST(PickerGeometry, CellLookupTurnsLeftWithoutRoomOnTheRight)
{
    // maxw 10000; 600 + 4000 = 4600 wide.
    const GeometryCase cases[] = {
        {"room", {3000, 1000, false, 10000, 0, 4000, 200, 5}, 3000, 4600, 1550, false},
        {"more room right than left: cut", {4000, 1000, false, 10000, 0, 4000, 200, 5}, 4000, 4600, 1550, false},
        {"cut at maxw", {5000, 1000, false, 10000, 0, 4000, 200, 5}, 5000, 4600, 1550, false},
        // 6000 + 4600 > 10000 and 4000 <= 6000: from the cell's right edge (+1500) to the left.
        {"turns left", {6000, 1000, false, 10000, 0, 4000, 200, 5}, 2900, 4600, 1550, true},
    };
    for (const auto &c : cases) {
        const PickerGeometry g = dialogs::cellLookupGeometry(c.in, 1500);
        EXPECT_EQ(g.left, c.left) << c.what;
        EXPECT_EQ(g.width, c.width) << c.what;
        EXPECT_EQ(g.height, c.height) << c.what;
        EXPECT_EQ(g.levo, c.levo) << c.what;
    }
    // Room right is cut when it is more than the room to the left.
    const PickerGeometry cut = dialogs::cellLookupGeometry({3000, 0, false, 7000, 0, 4000, 200, 5}, 1500);
    // 3000 + 4600 passes maxw 7000, but the 4000 on the right is more than the 3000 on the left,
    // so the list keeps its place and loses 600 of its width.
    EXPECT_EQ(cut.width, 4000);
    EXPECT_FALSE(cut.levo);
}

TEST(PickerGeometry, NoPickerIsSmallerThanOneRowOrOutsideTheScreen)
{
    // Top below maxh: the height would be negative.
    PickerGeometry g = dialogs::comboPickerGeometry({1000, 9000, false, 0, 8000, 3000, 200, 10});
    // 8000 - 9000 = -1000: the geometry functions do not guard against this, so the result has to
    // go through clampToScreen before it is used for a window.
    EXPECT_LT(g.height, 0);
    g = dialogs::clampToScreen(g, 200, 0, 0, 19200, 10800);
    // The smallest height is the heading and one row: 350 + 200 x 2.
    EXPECT_EQ(g.height, 750);
    // Past the right edge it is cut; when too little is left, moved in.
    g = dialogs::clampToScreen({18000, 1000, 3000, 2000, false}, 200, 0, 0, 19200, 10800);
    EXPECT_EQ(g.left, 18000);
    // 18000 + 3000 passes the edge at 19200, and the 1200 that remain are enough to keep the
    // place.
    EXPECT_EQ(g.width, 1200);
    g = dialogs::clampToScreen({18900, 10500, 3000, 2000, false}, 200, 0, 0, 19200, 10800);
    // Only 300 remain in both directions here, so the full size is kept and the place moves in:
    // 19200 - 3000 across and 10800 - 2000 down.
    EXPECT_EQ(g.left, 16200);
    EXPECT_EQ(g.top, 8800);
}

// ---- type-ahead -------------------------------------------------------------------------------

class TypeAheadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rows in memory, without a database. Three codes share the prefix "1" and two share "12",
        // so a longer prefix has to lead to a different row; ST is there for the search that fails
        // on a number.
        rs = db::Recordset::fromRows(
            {col("KODA", db::adVarWChar), col("ST", db::adInteger)},
            {{vb::Variant("100"), vb::Variant::lng(1)}, {vb::Variant("120"), vb::Variant::lng(2)},
             {vb::Variant("125"), vb::Variant::lng(3)}, {vb::Variant("200"), vb::Variant::lng(4)},
             {vb::Variant("O'KEEFE"), vb::Variant::lng(5)}});
    }
    static db::ColumnDef col(const char *name, int type)
    {
        db::ColumnDef c;
        c.name = QString::fromLatin1(name);
        c.type = type;
        c.definedSize = 20;
        return c;
    }
    QString current() const { return rs->Fields("KODA").Value().toString(); }

    std::shared_ptr<db::Recordset> rs;
    dialogs::TypeAhead ta;
};

TEST_F(TypeAheadTest, LettersWithinASecondMakeAPrefix)
{
    // The time is passed in as seconds, so the test needs no waiting. What is remembered is the
    // rounded second: 100.2 is kept as 100 and, below, 102.6 as 103.
    EXPECT_TRUE(ta.type('1', 100.2, *rs, "KODA"));
    EXPECT_EQ(current(), "100");
    EXPECT_EQ(ta.lastKey(), 100);
    EXPECT_TRUE(ta.type('2', 101.0, *rs, "KODA")); // 101.0 - 100 <= 1
    EXPECT_EQ(ta.buffer(), "12");
    EXPECT_EQ(current(), "120");
    // More than a second by the whole-second clock: "2" alone.
    EXPECT_TRUE(ta.type('2', 102.6, *rs, "KODA"));
    // 102.6 - 101 = 1.6 is over the limit, so the old "12" is dropped before the letter is added.
    EXPECT_EQ(ta.buffer(), "2");
    EXPECT_EQ(current(), "200");
    EXPECT_EQ(ta.lastKey(), 103);
    // A control key empties the buffer; it does not take one letter off.
    ta.clear();
    // 103.1 is still within a second of 103, so without the clear the buffer would have become
    // "21". The match also lies above the current row 200, so the search is not limited to the
    // rows below it.
    EXPECT_TRUE(ta.type('1', 103.1, *rs, "KODA"));
    EXPECT_EQ(ta.buffer(), "1");
}

TEST_F(TypeAheadTest, NoMatchOrAFailedSearchKeepsTheRow)
{
    // Positions count from 1, so this is "125", a row that a search falling back to the first or
    // last row would leave.
    rs->setAbsolutePosition(3);
    EXPECT_FALSE(ta.type('9', 10, *rs, "KODA"));
    EXPECT_EQ(current(), "125");
    // A numeric column cannot be searched with LIKE: no match, the row stays.
    EXPECT_FALSE(ta.type('x', 20, *rs, "ST"));
    EXPECT_EQ(current(), "125");
    // Quotes are doubled in the criterion.
    EXPECT_EQ(dialogs::TypeAhead::criterion("KODA", "O'K"), "KODA LIKE 'O''K*' ");
    // The same second for all three keys builds "O", "O'" and "O'K"; the quote typed in the middle
    // must not break the criterion.
    EXPECT_TRUE(ta.type('O', 30, *rs, "KODA"));
    EXPECT_TRUE(ta.type('\'', 30, *rs, "KODA"));
    EXPECT_TRUE(ta.type('K', 30, *rs, "KODA"));
    EXPECT_EQ(current(), "O'KEEFE");
}

// ---- the drop-down picker ---------------------------------------------------------------------

const char *kKontiSql =
    "CREATE TABLE KONTI (KONTO VARCHAR(8) PRIMARY KEY COLLATE NOCASE, NAZIV VARCHAR(40) COLLATE NOCASE);"
    "INSERT INTO KONTI VALUES ('1000', 'Blagajna'), ('1100', NULL), ('1200', 'Banka'), ('1210', 'Banka 2'),"
    " ('1300', 'Čeki'), ('2000', 'Dobavitelji');";

class Pickers : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.create("TOLSIF.MDB", kKontiSql);
        cn = fx.open("TOLSIF.MDB");
        rs = dbtest::openQuery(cn, "SELECT * FROM KONTI ORDER BY KONTO");
        form.setObjectName("form");
        auto *l = new QVBoxLayout(&form);
        // Creation order sets the tab order, and a label takes no focus by default, so a Tab from
        // the combo lands in the line edit. The tests of Enter and double click depend on this.
        konto = new QComboBox(&form);
        konto->setObjectName("konto");
        konto->setEditable(true);
        opis = new QLabel(&form);
        opis->setObjectName("opis");
        next = new QLineEdit(&form);
        next->setObjectName("next");
        l->addWidget(konto);
        l->addWidget(opis);
        l->addWidget(next);
        form.move(100, 100);
        form.show();
        QApplication::setActiveWindow(&form);
        konto->setFocus();
        QApplication::processEvents();
        // The type-ahead inside the picker reads this clock, so keys typed by a test fall into the
        // same second however slowly it runs.
        vb::setClockForTesting(QDateTime(QDate(2012, 5, 1), QTime(10, 0, 0)));
    }
    void TearDown() override
    {
        vb::setClockForTesting(QDateTime());
        // The picker is one instance shared by all tests and points to the combo and label of this
        // fixture. Left open, it would keep those pointers after the form is destroyed.
        if (dialogs::GridR::instance().isVisible())
            dialogs::GridR::instance().Unload();
        // Keys still queued would otherwise be delivered to the next test.
        keys::flush();
    }
    dialogs::GridR &open()
    {
        auto &p = dialogs::GridR::instance();
        // The list and its targets must be set before Show, because activation already writes the
        // current row into them.
        p.rs = rs;
        p.xcombo = konto;
        p.Xfield = "konto";
        p.xtext = opis;
        p.Tfield = "naziv";
        p.Tabela->ClearFields();
        p.Tabela->setRecordset(p.rs);
        p.setTop(grid::toTwips(form.y() + konto->y() + konto->height()) + 300);
        p.setLeft(grid::toTwips(form.x() + konto->x()) + 50);
        p.Show();
        QApplication::setActiveWindow(&p);
        p.Tabela->setFocus();
        // Lets the activation run, so that on return the first row is already in the combo and the
        // label.
        QApplication::processEvents();
        return p;
    }
    void key(QWidget *w, Qt::Key k) { QTest::keyClick(w, k); }

    dbtest::Fixture fx;
    std::shared_ptr<db::Connection> cn;
    std::shared_ptr<db::Recordset> rs;
    QWidget form;
    QComboBox *konto = nullptr;
    QLabel *opis = nullptr;
    QLineEdit *next = nullptr;
};

TEST_F(Pickers, OpeningWritesTheFirstRowAndEveryMoveWritesAgain)
{
    // Leaves 1200, 1210, 1300 and 2000, so the three moves below end on the last row.
    rs->setFilter("KONTO >= '12'");
    auto &p = open();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(konto->currentText(), "1200");
    EXPECT_EQ(opis->text(), "Banka");
    EXPECT_EQ(p.Tabela->Columns().Count(), 2);
    // The 600 of the geometry tests plus the column widths, since no maxw was given.
    EXPECT_EQ(p.Width(), 600 + p.Tabela->Columns(0).Width() + p.Tabela->Columns(1).Width());
    key(p.Tabela, Qt::Key_Down);
    key(p.Tabela, Qt::Key_Down);
    key(p.Tabela, Qt::Key_Down);
    EXPECT_EQ(konto->currentText(), "2000");
    EXPECT_EQ(opis->text(), "Dobavitelji");
    // Esc closes; nothing is undone.
    key(p.Tabela, Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(konto->currentText(), "2000");
    // The members the picker forgets, and those it keeps.
    auto &again = dialogs::GridR::instance();
    // Letting go of the list and the combo is what keeps the later MoveFirst from writing. The
    // field names survive, so a caller that does not set them gets those of the caller before.
    EXPECT_FALSE(again.rs);
    EXPECT_FALSE(again.xcombo);
    EXPECT_EQ(again.maxw, 0);
    EXPECT_EQ(again.Xfield, "konto");
    EXPECT_EQ(again.Tfield, "naziv");
    // The list moved by its owner after the picker closed writes nothing.
    rs->MoveFirst();
    EXPECT_EQ(konto->currentText(), "2000");
}

TEST_F(Pickers, ANullDescriptionLeavesTheLabel)
{
    auto &p = open();
    EXPECT_EQ(opis->text(), "Blagajna");
    key(p.Tabela, Qt::Key_Down); // 1100 has no description
    EXPECT_EQ(konto->currentText(), "1100");
    // Only the code moves on; the label still shows the description of 1000. The caller has to
    // reckon with a text that belongs to another row.
    EXPECT_EQ(opis->text(), "Blagajna");
}

TEST_F(Pickers, TypeAheadInTheGridWithTheClock)
{
    auto &p = open();
    QTest::keyClick(p.Tabela, '1');
    // One second later still extends the prefix: "12" finds 1200, then "121" finds 1210.
    vb::setClockForTesting(QDateTime(QDate(2012, 5, 1), QTime(10, 0, 1)));
    QTest::keyClick(p.Tabela, '2');
    EXPECT_EQ(konto->currentText(), "1200");
    QTest::keyClick(p.Tabela, '1');
    EXPECT_EQ(konto->currentText(), "1210");
    QTest::keyClick(p.Tabela, '9'); // no "1219": back to 1210
    EXPECT_EQ(konto->currentText(), "1210");
    // Two seconds after the last key, so "2" starts a new prefix.
    vb::setClockForTesting(QDateTime(QDate(2012, 5, 1), QTime(10, 0, 3)));
    QTest::keyClick(p.Tabela, '2');
    EXPECT_EQ(konto->currentText(), "2000");
    key(p.Tabela, Qt::Key_Backspace);
    // Backspace leaves a single space in the buffer, neither the old "2" nor an empty string.
    EXPECT_EQ(p.typeAhead().buffer(), " ");
    EXPECT_EQ(rs->EditMode(), db::adEditNone); // typing never edits the list
}

TEST_F(Pickers, EnterSendsTheFocusOnFromTheCombo)
{
    int checks = 0;
    struct Validate : QObject {
        int *n;
        explicit Validate(int *c) : n(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Counts each time the combo loses the focus, which is when a form would check the
            // code. Returning false passes the event on, so the combo behaves as usual.
            if (e->type() == QEvent::FocusOut)
                ++*n;
            return false;
        }
    } validate(&checks);
    auto &p = open();
    key(p.Tabela, Qt::Key_Down);
    // Installed only now because opening the picker had already taken the focus from the combo,
    // and that loss must not be counted.
    konto->installEventFilter(&validate);
    key(p.Tabela, Qt::Key_Return);
    // Enter only queues the key that moves on; the focus reaches the next field once the queue is
    // delivered.
    keys::flush();
    QApplication::processEvents();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(konto->currentText(), "1100");
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(checks, 1); // the combo was left once, after the code was in it
}

TEST_F(Pickers, DoubleClickAndLosingTheFocus)
{
    auto &p = open();
    key(p.Tabela, Qt::Key_Down);
    // The click must hit the current row, otherwise it would select another one first. It ends
    // like Enter, with the focus in the field after the combo.
    QTest::mouseDClick(p.Tabela->viewport(), Qt::LeftButton, {}, p.Tabela->visualRect(p.Tabela->currentIndex()).center());
    keys::flush();
    QApplication::processEvents();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), next);
    // Opened again and left for another control: it closes.
    auto &q = open();
    // Without this the last check would also pass if the picker had never opened a second time.
    ASSERT_TRUE(q.isVisible());
    QApplication::setActiveWindow(&form);
    next->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(q.isVisible());
}

TEST_F(Pickers, AnEmptyListWritesNothing)
{
    rs->setFilter("KONTO = 'nič'");
    // Set before opening, so that a write on activation would show as a changed text. The key
    // typed later searches a list without rows and must leave it alone too.
    konto->setEditText("99");
    auto &p = open();
    EXPECT_EQ(konto->currentText(), "99");
    QTest::keyClick(p.Tabela, '1');
    EXPECT_EQ(konto->currentText(), "99");
}

TEST_F(Pickers, PickerScreenshot)
{
    auto &p = open();
    key(p.Tabela, Qt::Key_Down);
    // Checks only that the picture could be saved; its content is not compared with anything.
    EXPECT_TRUE(p.grab().save(testsupport::buildDir() + QStringLiteral("/dialogs-gridr.png")));
}

} // namespace
