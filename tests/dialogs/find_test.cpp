// The find dialog: the criterion by field type, the four directions, no match, and how the
// dialog lives (Enter, Esc, its list of texts, closing when another window becomes active).
#include "dialogs/adofind.h"
#include "dialogs/findsearch.h"
#include "dialogs/targets.h"
#include "platform/db/ado.h"
#include "platform/db/fixture.h"
#include "platform/grid/datagrid.h"
#include "support/hostilevalues.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(FindCriterion, ByTheFieldsType)
{
    struct Case {
        int type;
        const char *text;
        const char *criterion;
    };
    const Case cases[] = {
        {db::adVarWChar, "ab", "NAZIV LIKE 'ab*'"},
        {db::adVarWChar, "O'B", "NAZIV LIKE 'O''B*'"},
        {db::adLongVarWChar, "x", "NAZIV LIKE 'x*'"},
        {db::adBoolean, "da", "NAZIV = TRUE"},
        {db::adBoolean, "True", "NAZIV = TRUE"},
        {db::adBoolean, "t", "NAZIV = TRUE"},
        {db::adBoolean, "ne", "NAZIV = false "},
        {db::adBoolean, "", "NAZIV = false "},
        {db::adCurrency, "25,5", "NAZIV = 25.5"},
        {db::adInteger, "3000", "NAZIV = 3000"},
        {db::adInteger, "abc", "NAZIV = abc"},
        // A date is read as every date field reads it: in full, eight digits, a two-digit year
        // of this century; a year a digit short or a month without its day is no date.
        {db::adDate, "1.3.2012", "NAZIV = #01.03.2012#"},
        {db::adDate, "15062026", "NAZIV = #15.06.2026#"},
        {db::adDate, "15.6.26", "NAZIV = #15.06.2026#"},
        {db::adDate, "30.6.30", "NAZIV = #30.06.2030#"},
        {db::adDBDate, " 1.3.2012 ", "NAZIV = #01.03.2012#"},
        {db::adDate, "15.11.202", "NAZIV = 15.11.202"},
        {db::adDate, ".06.2026", "NAZIV = .06.2026"},
        {db::adDate, "1.3.1930", "NAZIV = 1.3.1930"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dialogs::findCriterion(c.type, "NAZIV", c.text), c.criterion) << c.text;
}

const char *kSql =
    "CREATE TABLE PARTNER (SIFRA VARCHAR(6) PRIMARY KEY COLLATE NOCASE, NAZIV VARCHAR(40) COLLATE NOCASE,"
    " ZNESEK CURRENCY, AKTIVEN BIT, DATUM DATETIME);"
    "INSERT INTO PARTNER VALUES ('1', 'Abeceda', 10, -1, '2026-06-15'), ('2', 'Babica', 25.5, 0, '2026-11-15'),"
    " ('3', 'Abc d.o.o.', 30, -1, '2026-06-01'), ('4', 'O''Brien', 25.5, 0, '2030-06-30'), ('5', 'Zebra', 40, -1, NULL);";

class Find : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.create("PARTNER.MDB", kSql);
        cn = fx.open("PARTNER.MDB");
        rs = dbtest::openQuery(cn, "SELECT * FROM PARTNER ORDER BY SIFRA");
        auto *l = new QVBoxLayout(&list);
        grid = new grid::DataGrid(&list);
        grid->setObjectName("Tabela");
        l->addWidget(grid);
        grid->setRecordset(rs);
        list.show();
        QApplication::setActiveWindow(&list);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (dialogs::ADOFind::isLoaded())
            dialogs::ADOFind::instance().Unload();
    }
    // The list's Najdi.
    dialogs::ADOFind &najdi(int column)
    {
        grid->setCol(column);
        dialogs::targets().findGrid = grid;
        dialogs::targets().findRecordset = rs;
        auto &f = dialogs::ADOFind::instance();
        f.IsciText->setEditText(" ");
        f.Show();
        QApplication::setActiveWindow(&f);
        QApplication::processEvents();
        return f;
    }
    // Types a text, chooses a direction and presses "&Naslednji"; the row after it.
    long search(dialogs::ADOFind &f, const QString &text, const QString &direction)
    {
        f.IsciText->setEditText(text);
        f.Kriterij->setEditText(direction);
        f.OK->click();
        return rs->AbsolutePosition();
    }

    dbtest::Fixture fx;
    std::shared_ptr<db::Connection> cn;
    std::shared_ptr<db::Recordset> rs;
    QWidget list;
    grid::DataGrid *grid = nullptr;
};

TEST_F(Find, FourDirectionsOnATextColumn)
{
    ui::TestPrompter prompts;
    auto &f = najdi(1);
    EXPECT_EQ(f.windowTitle(), "Iskanje");
    EXPECT_EQ(f.Label1->text(), "NAZIV =");
    EXPECT_EQ(f.Label2->text(), "Išči:");
    EXPECT_EQ(f.Kriterij->currentText(), "Dol");
    EXPECT_EQ(search(f, "Ab", "Z vrha navzdol"), 1); // the first row itself
    EXPECT_EQ(search(f, "Ab", "Z vrha navzdol"), 1); // always from the top
    EXPECT_EQ(search(f, "Ab", "Dol"), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2); // the grid follows
    EXPECT_EQ(search(f, "Ab", "Gor"), 1);
    EXPECT_EQ(search(f, "Ab", "Z dna navzgor"), 3);
    EXPECT_EQ(search(f, "Zebra", "Z dna navzgor"), 5); // the last row itself
    EXPECT_TRUE(prompts.calls().empty());
    // A prefix only: "b" is not found in "Abeceda"; the message, and the row stays.
    prompts.answer(ui::vbOK);
    EXPECT_EQ(search(f, "eceda", "Z vrha navzdol"), 5);
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].text, "V bazi ni podobnega zapisa!");
    EXPECT_EQ(prompts.calls()[0].title, "Ne najdem!");
    EXPECT_EQ(prompts.calls()[0].style, ui::vbOKOnly);
    // "Dol" on the last row.
    prompts.answer(ui::vbOK);
    EXPECT_EQ(search(f, "Z", "Dol"), 5);
    // An apostrophe in the text.
    EXPECT_EQ(search(f, "O'B", "Z vrha navzdol"), 4);
    // A text typed as the direction searches nothing and says nothing.
    EXPECT_EQ(search(f, "Ab", "xx"), 4);
    EXPECT_EQ(prompts.calls().size(), 2u);
    EXPECT_TRUE(f.isVisible()); // the message did not close the dialog
}

TEST_F(Find, NumberAndBooleanColumns)
{
    ui::TestPrompter prompts;
    auto &f = najdi(2); // ZNESEK, currency
    EXPECT_EQ(search(f, "25,5", "Z vrha navzdol"), 2);
    EXPECT_EQ(search(f, "25,5", "Dol"), 4);
    prompts.answer(ui::vbOK);
    EXPECT_EQ(search(f, "abc", "Z vrha navzdol"), 4); // cannot be a number: no match, no stop
    EXPECT_EQ(prompts.calls().size(), 1u);
    f.Unload();

    auto &b = najdi(3); // AKTIVEN
    rs->MoveFirst();
    EXPECT_EQ(search(b, "ne", "Dol"), 2);
    EXPECT_EQ(search(b, "Da", "Dol"), 3);
    EXPECT_EQ(search(b, "true", "Dol"), 5);
    EXPECT_EQ(search(b, "T", "Gor"), 3);
    EXPECT_EQ(search(b, "nekaj", "Z dna navzgor"), 4);
}

// A text the field cannot hold is refused by the field's name and why; the row stays and the
// text stays selected for the next try. A date is read as every date field reads it.
TEST_F(Find, ATextTheFieldCannotHoldIsRefusedInWords)
{
    ui::TestPrompter prompts;
    grid->Columns(4).setCaption("Datum pogodbe");
    auto &f = najdi(4);
    EXPECT_EQ(search(f, "15062026", "Z vrha navzdol"), 1);
    EXPECT_EQ(search(f, "15.11.26", "Z vrha navzdol"), 2);
    EXPECT_EQ(search(f, "30.6.30", "Z vrha navzdol"), 4);
    EXPECT_TRUE(prompts.calls().empty());
    const struct {
        const char *text, *words;
    } refused[] = {
        {"15.11.202", "Datum v polju \"Datum pogodbe\" ni pravilen: \"15.11.202\"."},
        {".06.2026", "Datum v polju \"Datum pogodbe\" ni pravilen: \".06.2026\"."},
        {"31.02.2026", "Datum v polju \"Datum pogodbe\" ni pravilen: \"31.02.2026\"."},
        {"1.3.1930", "Leto datuma v polju \"Datum pogodbe\" mora biti med 1990 in "},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.text);
        prompts.clear();
        prompts.answer(ui::vbOK);
        EXPECT_EQ(search(f, c.text, "Z vrha navzdol"), 4);
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_TRUE(prompts.calls()[0].text.startsWith(QString::fromUtf8(c.words))) << prompts.calls()[0].text.toStdString();
        EXPECT_EQ(f.IsciText->lineEdit()->selectedText(), c.text);
    }
    f.Unload();
    // A number field: a text that is no number.
    auto &z = najdi(2);
    prompts.clear();
    prompts.answer(ui::vbOK);
    EXPECT_EQ(search(z, "abc", "Z vrha navzdol"), 4);
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].text, "Polje \"ZNESEK\" mora vsebovati število!");
}

TEST_F(Find, AnEmptyListIsNotSearched)
{
    ui::TestPrompter prompts;
    rs->setFilter("SIFRA = 'nič'");
    auto &f = najdi(1);
    search(f, "a", "Z vrha navzdol");
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(Find, KeysTextsAndClosing)
{
    ui::TestPrompter prompts;
    auto &f = najdi(1);
    // Typed straight after the dialog is shown: the list's blank is selected, so it is replaced,
    // not searched along.
    EXPECT_TRUE(QApplication::focusWidget() == f.IsciText || QApplication::focusWidget() == f.IsciText->lineEdit());
    EXPECT_EQ(f.IsciText->lineEdit()->selectedText(), " ");
    QTest::keyClicks(QApplication::focusWidget(), "Bab");
    EXPECT_EQ(f.IsciText->currentText(), "Bab");
    QTest::keyClick(f.IsciText->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.OK); // Enter moves on to the button
    EXPECT_EQ(f.IsciText->findText("Bab"), 0); // the searched text is kept
    QTest::keyClick(f.OK, Qt::Key_Return); // and presses it
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    // The same text is listed once; an empty text never.
    f.IsciText->setFocus();
    f.OK->setFocus();
    f.IsciText->setEditText("");
    f.IsciText->setFocus();
    f.OK->setFocus();
    EXPECT_EQ(f.IsciText->count(), 1);
    // Esc does nothing.
    QTest::keyClick(f.OK, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.grab().save(testsupport::buildDir() + QStringLiteral("/dialogs-adofind.png")));
    // A message box of its own does not count as another window: it stays, with its direction.
    f.Kriterij->setEditText("Gor");
    {
        QMessageBox box(QMessageBox::Information, "Ne najdem!", "V bazi ni podobnega zapisa!");
        box.show();
        QApplication::setActiveWindow(&box);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(f.isVisible());
    }
    QApplication::setActiveWindow(&f);
    QApplication::processEvents();
    EXPECT_EQ(f.Kriterij->currentText(), "Gor");
    // Another window of the program becomes active: the dialog closes.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(dialogs::ADOFind::isLoaded());
}

} // namespace

namespace {

// A text typed is the beginning of a name: the search lands on a row that begins with it, not
// on one its wildcards or brackets would take, which stand before it in the list.
TEST_F(Find, ATypedTextLandsOnARowBeginningWithIt)
{
    ui::TestPrompter prompts;
    testsupport::insertKeyed(*cn, QStringLiteral("PARTNER (SIFRA, NAZIV)"), testsupport::hostileDecoys() + testsupport::hostileTexts());
    rs = dbtest::openQuery(cn, "SELECT * FROM PARTNER ORDER BY SIFRA");
    grid->setRecordset(rs);
    auto &f = najdi(1);
    for (const QString &v : testsupport::hostileTexts()) {
        SCOPED_TRACE(testsupport::shown(v));
        search(f, v, "Z vrha navzdol");
        EXPECT_TRUE(rs->Fields("NAZIV").Value().toString().startsWith(v, Qt::CaseInsensitive))
            << testsupport::shown(rs->Fields("NAZIV").Value().toString());
    }
    EXPECT_TRUE(prompts.calls().empty());
}

} // namespace
