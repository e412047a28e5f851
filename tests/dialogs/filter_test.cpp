// The filter dialog: literals and conditions by field type, sequences of building, undoing and
// saved filters with the filter text and the slot they leave, applying with its rollback, and
// the dialog's life (confirm, cancel, activation, the focus hold).
#include "dialogs/adorfilt.h"
#include "dialogs/filterslots.h"
#include "dialogs/targets.h"
#include "platform/db/ado.h"
#include "platform/db/fixture.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "support/hostilevalues.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

using dialogs::FilterSlot;

TEST(FilterLiteral, ByTheFieldsType)
{
    struct Case {
        int type;
        const char *value;
        const char *literal;
    };
    const Case cases[] = {
        {db::adVarWChar, "AB", "'AB'"},
        {db::adVarWChar, "O'B", "'O''B'"},          // quotes doubled
        {db::adLongVarWChar, "besedilo", "'besedilo'"}, // a memo is text
        {db::adChar, "x", "'x'"},
        {db::adDate, "01.01.2012", "#01.01.2012#"},
        {db::adDBTimeStamp, "01.01.2012", "#01.01.2012#"},
        {db::adInteger, "1000", " 1000"},
        {db::adCurrency, "12,5", " 12.5"},
        {db::adDouble, "-0,25", "-.25"},
        {db::adInteger, "abc", ""},
        {db::adBoolean, "-1", "-1"},
        {-1, "7", " 7"}, // no such field: read as a number
    };
    for (const Case &c : cases)
        EXPECT_EQ(dialogs::filterLiteral(c.type, c.value), c.literal) << c.value;
}

TEST(FilterCondition, OperatorsAndPatterns)
{
    struct Case {
        int type;
        const char *op;
        const char *value;
        const char *result; // operator + "|" + literal
    };
    const Case cases[] = {
        {db::adVarWChar, "=", "AB", "Like|'AB%' "},
        {db::adVarWChar, "=", "AB%", "Like|'AB%'"},
        {db::adVarWChar, "=", "AB  ", "Like|'AB%' "},
        {db::adVarWChar, "=", "", "Like|'%' "},
        {db::adVarWChar, "=", "O'B", "Like|'O''B%' "},
        {db::adVarWChar, "==", "AB", "=|'AB'"},
        {db::adInteger, "=", "5", "=| 5"},
        {db::adInteger, "==", "5", "=| 5"},
        {db::adVarWChar, "<>", "AB", "<>|'AB'"},
        {db::adVarWChar, "Like", "A*", "Like|'A*'"},
    };
    for (const Case &c : cases) {
        const auto p = dialogs::conditionParts(c.type, c.op, c.value);
        EXPECT_EQ(p.op + "|" + p.literal, c.result) << c.op << " " << c.value;
    }
}

// A sequence of the dialog's steps on one slot and the filter text after each.
TEST(FilterSlots, SequencesOfBuildingUndoingAndSavedFilters)
{
    FilterSlot s;
    QString t;
    auto build = [&](int type, const char *field, const char *op, const char *value, const char *logical = "AND") {
        t = dialogs::buildCondition(s, t, type, field, op, value, logical);
        return t;
    };
    bool cleared = false;
    // The example: a text prefix, then a number joined with AND.
    EXPECT_EQ(build(db::adVarWChar, "naziv", "=", "AB"), " naziv Like 'AB%' ");
    EXPECT_EQ(build(db::adInteger, "posta", ">", "1000"), " naziv Like 'AB%' AND  posta >  1000");
    EXPECT_EQ(s.filterConditionCount, 2);
    EXPECT_EQ(s.filterConditions[1], "AND  posta >  1000");
    EXPECT_EQ(build(db::adDate, "datum", ">=", "01.01.2012", "OR"), " naziv Like 'AB%' AND  posta >  1000OR  datum >= #01.01.2012#");
    t = dialogs::undoCondition(s, cleared);
    EXPECT_FALSE(cleared);
    EXPECT_EQ(t, " naziv Like 'AB%' AND  posta >  1000");
    // A hand edit is lost at the next condition built.
    t += " AND x = 1";
    EXPECT_EQ(build(db::adVarWChar, "naziv", "==", "AB"), " naziv Like 'AB%' AND  posta >  1000AND  naziv = 'AB'");
    // Undo to nothing.
    dialogs::undoCondition(s, cleared);
    dialogs::undoCondition(s, cleared);
    dialogs::undoCondition(s, cleared);
    EXPECT_TRUE(cleared);
    EXPECT_EQ(s.filterConditionCount, 0);
    // An empty text starts again without a joining operator, whatever the count.
    s.filterConditionCount = 3;
    t.clear();
    EXPECT_EQ(build(db::adVarWChar, "naziv", "=", "C"), " naziv Like 'C%' ");
    EXPECT_EQ(s.filterConditionCount, 1);

    // Zamenjaj, then a built condition, then undo: only the new one goes.
    t = dialogs::replaceWithSaved(s, "posta > 2000");
    EXPECT_EQ(build(db::adVarWChar, "naziv", "=", "A"), "posta > 2000AND  naziv Like 'A%' ");
    t = dialogs::undoCondition(s, cleared);
    EXPECT_EQ(t, "posta > 2000");
    // Dodaj after built conditions, then undo: the built conditions again.
    t.clear();
    s = FilterSlot{};
    build(db::adVarWChar, "naziv", "=", "A");
    build(db::adInteger, "posta", "<", "3000");
    const QString two = t;
    t = dialogs::addSaved(s, t, "OR", "posta = 4000");
    EXPECT_EQ(t, two + " OR posta = 4000");
    t = dialogs::undoCondition(s, cleared);
    EXPECT_EQ(t, two);
}

TEST(FilterSlots, TheFortySecondConditionReplacesTheFortyFirst)
{
    FilterSlot s;
    QString t;
    for (int i = 0; i < 41; ++i)
        t = dialogs::buildCondition(s, t, db::adInteger, "n", "=", QString::number(i), "AND");
    EXPECT_EQ(s.filterConditionCount, 41);
    EXPECT_TRUE(t.endsWith("AND  n =  40"));
    t = dialogs::buildCondition(s, t, db::adInteger, "n", "=", "99", "AND");
    EXPECT_EQ(s.filterConditionCount, 41);
    EXPECT_TRUE(t.endsWith("AND  n =  39AND  n =  99"));
    bool cleared = false;
    t = dialogs::undoCondition(s, cleared);
    EXPECT_TRUE(t.endsWith("AND  n =  39"));
    EXPECT_EQ(s.filterConditionCount, 40);
}

const char *kSql =
    "CREATE TABLE PARTNER (SIFRA VARCHAR(6) PRIMARY KEY COLLATE NOCASE, NAZIV VARCHAR(40) COLLATE NOCASE,"
    " POSTA INTEGER, DATUM DATETIME, OPIS LONGTEXT COLLATE NOCASE);"
    "INSERT INTO PARTNER VALUES ('1', 'Abeceda', 3000, '2012-01-05', 'stalna stranka'),"
    " ('2', 'Babica', 1000, '2011-06-01', NULL), ('3', 'Abc d.o.o.', 2000, '2012-03-01', 'nova'),"
    " ('4', 'O''Brien', 4000, NULL, 'tuja stranka');";

// A list window: its grid, its navigator and its Filtrira.
class Filter : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs::resetFilterSlots();
        fx.create("PARTNER.MDB", kSql);
        cn = fx.open("PARTNER.MDB");
        auto *l = new QVBoxLayout(&list);
        grid = new grid::DataGrid(&list);
        grid->setObjectName("Tabela");
        nav = new grid::Adodc(&list);
        nav->setObjectName("Adoc1");
        l->addWidget(grid);
        l->addWidget(nav);
        nav->setRecordset(dbtest::openQuery(cn, "SELECT * FROM PARTNER"));
        grid->setDataSource(nav);
        list.show();
        QApplication::setActiveWindow(&list);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (dialogs::ADORfilt::isLoaded())
            dialogs::ADORfilt::instance().Unload();
    }
    dialogs::ADORfilt &filtrira(int slot, const QString &sort = "SIFRA")
    {
        auto &f = dialogs::ADORfilt::instance();
        f.ImePolja->clear();
        for (int i = 0; i < grid->Columns().Count(); ++i)
            f.ImePolja->addItem(grid->Columns(i).DataField());
        if (grid->Col() >= 0 && !grid->Columns(grid->Col()).Value().isNull()) {
            f.ImePolja->setEditText(grid->Columns(grid->Col()).DataField());
            f.Isci->setEditText(grid->Columns(grid->Col()).Value().toString());
        }
        dialogs::targets().filterDataControl = nav;
        dialogs::targets().filterGrid = grid;
        f.Label1->setText("Select * from partner WHERE ");
        f.ast = slot;
        f.SortFilter->setText(sort);
        f.Show();
        QApplication::setActiveWindow(&f);
        QApplication::processEvents();
        return f;
    }
    void condition(dialogs::ADORfilt &f, const QString &field, const QString &op, const QString &value)
    {
        f.ImePolja->setEditText(field);
        f.Operacija->setEditText(op);
        f.Isci->setEditText(value);
        f.Posodobi->click();
    }
    QStringList shown() const
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 0).data().toString();
        return out;
    }
    const std::shared_ptr<db::Recordset> &rs() const { return nav->Recordset(); }

    dbtest::Fixture fx;
    std::shared_ptr<db::Connection> cn;
    QWidget list;
    grid::DataGrid *grid = nullptr;
    grid::Adodc *nav = nullptr;
};

TEST_F(Filter, BuildConfirmAndTheListFollows)
{
    ui::TestPrompter prompts;
    grid->setCol(1);
    auto &f = filtrira(6, "NAZIV DESC");
    EXPECT_EQ(f.ImePolja->currentText(), "NAZIV");
    EXPECT_EQ(f.Isci->currentText(), "Abeceda");
    EXPECT_EQ(f.Operacija->currentText(), "=");
    EXPECT_EQ(f.Logical->currentText(), "AND");
    EXPECT_FALSE(f.Logical->isEnabled());
    condition(f, "NAZIV", "=", "Ab");
    condition(f, "POSTA", ">", "2500");
    EXPECT_TRUE(f.Logical->isEnabled());
    EXPECT_EQ(f.SQLText->toPlainText(), " NAZIV Like 'Ab%' AND  POSTA >  2500");
    f.OK->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(dialogs::ADORfilt::isLoaded()); // hidden, not unloaded
    EXPECT_EQ(shown(), QStringList{"1"});
    EXPECT_EQ(rs()->Filter().toString(), "NAZIV Like 'Ab%' AND  POSTA >  2500");
    EXPECT_EQ(rs()->Sort(), "NAZIV DESC");
    // A date and a memo condition can be built (mended literals).
    auto &g = filtrira(6);
    condition(g, "DATUM", ">=", "1.1.2012");
    g.OK->click();
    EXPECT_EQ(shown(), QStringList{"1"});
    auto &h = filtrira(7);
    condition(h, "OPIS", "=", "stalna");
    h.OK->click();
    EXPECT_EQ(shown(), QStringList{"1"});
    // An empty filter text removes the filter.
    auto &e = filtrira(7);
    e.SQLText->clear();
    e.OK->click();
    EXPECT_EQ(shown().size(), 4);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(Filter, AFilterTheRecordsetRefusesIsRolledBack)
{
    ui::TestPrompter prompts;
    rs()->setSort("POSTA");
    auto &f = filtrira(6, " ");
    f.SQLText->setPlainText("NIMA = 5");
    prompts.answerYes();
    f.OK->click();
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].text, "Ali želiš popraviti filter?");
    EXPECT_EQ(prompts.calls()[0].title, "Filter vsebuje napako!");
    EXPECT_TRUE(f.isVisible()); // Yes: open for correction, the focus held
    EXPECT_TRUE(f.neše);
    EXPECT_EQ(shown().size(), 4);
    EXPECT_EQ(rs()->Sort(), "POSTA"); // " " left the sort as it was
    // A bad sort is refused too, and the old sort comes back.
    f.SQLText->setPlainText("POSTA > 1000");
    f.SortFilter->setText("NIMA");
    prompts.answerNo();
    f.OK->click();
    EXPECT_FALSE(dialogs::ADORfilt::isLoaded()); // No: as "&Prekliči"
    EXPECT_EQ(rs()->Sort(), "POSTA");
    EXPECT_EQ(rs()->Filter().toString(), "0");
    EXPECT_EQ(shown().size(), 4);
}

TEST_F(Filter, CancelTakesBackOnlyWhatThisShowingBuilt)
{
    ui::TestPrompter prompts;
    auto &f = filtrira(6);
    condition(f, "POSTA", ">", "1500");
    f.OK->click();
    ASSERT_EQ(shown().size(), 3);
    // Shown again and cancelled without building: the slot keeps its condition.
    auto &g = filtrira(6);
    EXPECT_EQ(g.SQLText->toPlainText(), " POSTA >  1500");
    g.Prekliči->click();
    EXPECT_FALSE(dialogs::ADORfilt::isLoaded());
    EXPECT_EQ(dialogs::filterSlot(6)->filterConditionCount, 1);
    // Built and cancelled: that condition goes; the list's filter is as it was.
    auto &h = filtrira(6);
    condition(h, "POSTA", "<", "3500");
    EXPECT_EQ(dialogs::filterSlot(6)->filterConditionCount, 2);
    h.Prekliči->click();
    EXPECT_EQ(dialogs::filterSlot(6)->filterConditionCount, 1);
    EXPECT_EQ(shown().size(), 3);
}

TEST_F(Filter, ListsOfOneSlotShareItAndAnotherListBringsItsOwnFields)
{
    ui::TestPrompter prompts;
    auto &f = filtrira(6);
    condition(f, "POSTA", ">", "1500");
    f.OK->click();
    // Another list of slot 6 (here: a list of other fields).
    auto other = dbtest::openQuery(cn, "SELECT SIFRA, POSTA FROM PARTNER");
    grid::DataGrid otherGrid;
    grid::Adodc otherNav;
    otherNav.setRecordset(other);
    otherGrid.setDataSource(&otherNav);
    auto &g = dialogs::ADORfilt::instance();
    g.ImePolja->clear();
    for (int i = 0; i < otherGrid.Columns().Count(); ++i)
        g.ImePolja->addItem(otherGrid.Columns(i).DataField());
    dialogs::targets().filterDataControl = &otherNav;
    dialogs::targets().filterGrid = &otherGrid;
    g.ast = 6;
    g.Show();
    QApplication::processEvents();
    EXPECT_EQ(g.ImePolja->count(), 2);
    EXPECT_EQ(g.SQLText->toPlainText(), " POSTA >  1500");
    condition(g, "POSTA", "<", "3500");
    EXPECT_EQ(g.SQLText->toPlainText(), " POSTA >  1500AND  POSTA <  3500");
    g.OK->click();
    EXPECT_EQ(other->RecordCount(), 2);
}

TEST_F(Filter, SavedFiltersAreKeptOnlyByAConfirmation)
{
    ui::TestPrompter prompts;
    auto &f = filtrira(3);
    EXPECT_FALSE(f.DodajFilter->isEnabled());
    for (int i = 0; i < 22; ++i) {
        f.SQLText->setPlainText(QStringLiteral("POSTA > %1").arg(i));
        f.ShraniFilter->click();
    }
    EXPECT_EQ(f.Sfilterbox->count(), 22);
    EXPECT_TRUE(f.DodajFilter->isEnabled());
    f.OK->click();
    auto *slot = dialogs::filterSlot(3);
    EXPECT_EQ(slot->filterSavedFilters[19], "POSTA > 19");
    EXPECT_EQ(slot->filterSavedFilters[20], "");
    auto &g = filtrira(3);
    EXPECT_EQ(g.Sfilterbox->count(), 20);
    // Saved, then the dialog deactivated and activated again before "&V redu": gone.
    g.SQLText->setPlainText("POSTA > 100");
    g.ShraniFilter->click();
    EXPECT_EQ(g.Sfilterbox->count(), 21);
    QApplication::setActiveWindow(&list);
    QApplication::processEvents();
    QApplication::setActiveWindow(&g);
    QApplication::processEvents();
    EXPECT_EQ(g.Sfilterbox->count(), 20);
    // "Odstrani " without a choice does nothing; with one it removes it.
    g.Sfilterbox->setCurrentIndex(-1);
    g.Command1->click();
    EXPECT_EQ(g.Sfilterbox->count(), 20);
    g.Sfilterbox->setCurrentIndex(0);
    g.Command1->click();
    EXPECT_EQ(g.Sfilterbox->count(), 19);
    // A failing filter may be saved all the same.
    g.SQLText->setPlainText("NIMA > 1");
    prompts.answerYes();
    g.ShraniFilter->click();
    EXPECT_EQ(prompts.last().text, "Ali ga vseeno želiš shraniti?");
    EXPECT_EQ(g.Sfilterbox->count(), 20);
    // Zamenjaj and Dodaj.
    g.Sfilterbox->setEditText("POSTA > 2500");
    g.ZamenjajFilter->click();
    EXPECT_EQ(g.SQLText->toPlainText(), "POSTA > 2500");
    g.Logical->setEditText("OR");
    g.Sfilterbox->setEditText("POSTA < 1500");
    g.DodajFilter->click();
    EXPECT_EQ(g.SQLText->toPlainText(), "POSTA > 2500 OR POSTA < 1500");
    g.OK->click();
    EXPECT_EQ(shown(), (QStringList{"1", "2", "4"}));
}

TEST_F(Filter, KeysTheFocusHoldAndABadSlot)
{
    ui::TestPrompter prompts;
    auto &f = filtrira(5);
    // Enter in the value builds a condition.
    f.ImePolja->setEditText("NAZIV");
    f.Isci->setFocus();
    f.Isci->lineEdit()->selectAll();
    QTest::keyClicks(f.Isci->lineEdit(), "O'B");
    QTest::keyClick(f.Isci->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(f.SQLText->toPlainText(), " NAZIV Like 'O''B%' ");
    f.SortFilter->setFocus(); // leaving the value keeps it in the list
    EXPECT_GE(f.Isci->findText("O'B"), 0);
    // Esc does nothing.
    QTest::keyClick(f.SortFilter, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.grab().save(testsupport::buildDir() + QStringLiteral("/dialogs-adorfilt.png")));
    // Removing the last condition empties the text, disables Logical and holds the focus.
    f.Nazaj->click();
    EXPECT_EQ(f.SQLText->toPlainText(), "");
    EXPECT_FALSE(f.Logical->isEnabled());
    EXPECT_TRUE(f.neše);
    QApplication::setActiveWindow(&list);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
    f.OK->click();
    EXPECT_FALSE(f.neše);
    // A slot outside 0 to 30: the error box, and nothing is built.
    prompts.answer(ui::vbOK);
    auto &g = filtrira(31);
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].title, "Napaka");
    EXPECT_TRUE(prompts.calls()[0].text.startsWith("Številka napake: 9"));
    condition(g, "POSTA", ">", "1");
    EXPECT_EQ(g.SQLText->toPlainText(), "");
}

} // namespace

namespace {

// Names a user may type (or that the rows hold): "==" finds exactly the row of the name, "="
// the rows whose name begins with it; a wildcard, a quote or a bracket of the name stands for
// itself (only a "%" at the end of a "=" value is the prefix's own).
TEST_F(Filter, TypedValuesFindTheirOwnRows)
{
    ui::TestPrompter prompts;
    testsupport::insertKeyed(*cn, QStringLiteral("PARTNER (SIFRA, NAZIV)"), testsupport::hostileTexts() + testsupport::hostileDecoys());
    nav->setRecordset(dbtest::openQuery(cn, "SELECT * FROM PARTNER"));
    // The names the list shows.
    const auto names = [&] {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 1).data().toString();
        out.sort();
        return out;
    };
    const auto rowsWhere = [&](const std::function<bool(const QString &)> &keep) {
        QStringList out;
        auto all = dbtest::openQuery(cn, "SELECT NAZIV FROM PARTNER");
        for (; !all->EOF(); all->MoveNext())
            if (keep(all->Fields("NAZIV").Value().toString()))
                out << all->Fields("NAZIV").Value().toString();
        out.sort();
        return out;
    };
    for (const QString &v : testsupport::hostileTexts()) {
        SCOPED_TRACE(testsupport::shown(v));
        for (const char *op : {"==", "="}) {
            auto &f = filtrira(8);
            f.SQLText->clear(); // a new filter, not joined to the one before
            condition(f, "NAZIV", op, v);
            f.OK->click();
            ASSERT_FALSE(f.isVisible()) << f.SQLText->toPlainText().toStdString();
            const QStringList shownNames = names();
            const QString prefix = v.endsWith('%') ? v.chopped(1) : v;
            EXPECT_EQ(shownNames, rowsWhere([&](const QString &name) {
                          return QString(op) == "==" ? name.compare(v, Qt::CaseInsensitive) == 0
                                                     : name.startsWith(prefix, Qt::CaseInsensitive);
                      })) << op;
        }
    }
    EXPECT_TRUE(prompts.calls().empty());
}

} // namespace

namespace {

// A value typed for a date field is a date or nothing: one that would close the date and go on
// as conditions of its own, or any other text, is refused with a message and the list stays.
TEST_F(Filter, ATypedDateIsADateOrRefused)
{
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    for (const QString &v : QStringList{QStringLiteral("1.1.2030# OR DATUM < #1.1.2030")} + testsupport::hostileTexts()) {
        SCOPED_TRACE(testsupport::shown(v));
        const size_t before = prompts.calls().size();
        auto &f = filtrira(8);
        f.SQLText->clear();
        condition(f, "DATUM", ">=", v);
        prompts.answerNo(); // not to mend it: the condition is taken back
        f.OK->click();
        EXPECT_EQ(shown(), (QStringList{"1", "2", "3", "4"}));
        EXPECT_GT(prompts.calls().size(), before);
    }
    auto &f = filtrira(8);
    f.SQLText->clear();
    condition(f, "DATUM", ">=", "1.1.2012");
    f.OK->click();
    EXPECT_EQ(shown(), (QStringList{"1", "3"}));
}

} // namespace

namespace {

// A value typed for a number field is read by the one rule of typed numbers: one the field's type
// cannot hold, or no number at all, is refused by the field's name in a plain box, the focus back
// in the value box, and no condition is made of it (never "POSTA =" that the list then refuses).
TEST_F(Filter, ATypedNumberIsANumberTheFieldHoldsOrRefusedByTheFieldsName)
{
    ui::TestPrompter prompts;
    auto &f = filtrira(9);
    f.SQLText->clear();
    for (const char *v : {"abc", "", "99999999999999999999", "1E400", "-1E400", "NaN", "3000000000", "1,2,3"}) {
        SCOPED_TRACE(v);
        const size_t before = prompts.calls().size();
        prompts.answer(ui::vbOK);
        condition(f, "POSTA", ">=", QString::fromLatin1(v));
        ASSERT_EQ(prompts.calls().size(), before + 1);
        EXPECT_EQ(prompts.last().title, "NAPAKA!");
        EXPECT_TRUE(prompts.last().text.contains("\"POSTA\"")) << prompts.last().text.toStdString();
        EXPECT_TRUE(f.SQLText->toPlainText().isEmpty()) << f.SQLText->toPlainText().toStdString();
        EXPECT_TRUE(f.Isci->lineEdit()->hasFocus());
    }
    condition(f, "POSTA", ">=", "2000");
    f.OK->click();
    EXPECT_EQ(shown(), (QStringList{"1", "3", "4"}));
}

} // namespace
