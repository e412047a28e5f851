// What a user types into a code list's grid: a cell still being typed when the window closes is
// written with its row (or, refused by a check, the user chooses to stay or drop it), and the
// typing stops where the column's check or size does.
#include "codelists/sifkonti.h"
#include "codelists/sifnal.h"
#include "codelists/sifvsp.h"
#include "codelistsfixture.h"

#include "platform/grid/datagrid.h"

#include <QLineEdit>
#include <QTest>

namespace {

using codelisttest::Firm;

struct CellEditing : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;
    void SetUp() override
    {
        firm.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis) VALUES ('100','Uprava'), ('11003','Projekt');"
                               "INSERT INTO KONTI (Konto, Naziv) VALUES ('1','Razred 1'), ('12','Skupina');");
        firm.sql("GK.MDB", "INSERT INTO OBOLVSP (vsp, Opis, PO) VALUES ('101','Prihodki','P'), ('201','Material','O');");
    }
    template <class W>
    std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }
    // Puts the cursor on a cell of the row found and types into it key by key (the first key
    // opens the cell), leaving the cell open.
    static void typeInto(codelists::CodeListWindow &w, const QString &find, int col, const QString &text)
    {
        w.rs->MoveFirst();
        w.rs->Find(find);
        w.Tabela->setFocus();
        w.Tabela->setCol(col);
        QApplication::processEvents();
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    QString cell(const char *file, const char *sql) const { return firm.column(file, sql).value(0); }
};

// The window closed (Alt+F4, X, "Zapri") with a cell still open: the cell and its row are
// written as if the cell had been left, in every code list.
TEST_F(CellEditing, ACellStillBeingTypedIsWrittenWhenTheWindowCloses)
{
    {
        auto w = open<codelists::sifNAL>();
        typeInto(*w, "nalog='11003'", 2, "3.3.2027");
        ASSERT_TRUE(w->Tabela->EditActive());
        EXPECT_TRUE(w->close());
        EXPECT_EQ(cell("TOLSIF.MDB", "SELECT substr(plandatum,1,10) FROM NALOGI WHERE nalog='11003'"), "2027-03-03");
    }
    {
        auto w = open<codelists::sifVSP>();
        typeInto(*w, "vsp='201'", 1, "Material in blago");
        EXPECT_TRUE(w->close());
        EXPECT_EQ(cell("GK.MDB", "SELECT Opis FROM OBOLVSP WHERE vsp='201'"), "Material in blago");
    }
    {
        auto w = open<codelists::sifkonti>();
        typeInto(*w, "Konto='12'", 1, "Nova skupina");
        EXPECT_TRUE(w->close());
        EXPECT_EQ(cell("TOLSIF.MDB", "SELECT Naziv FROM KONTI WHERE Konto='12'"), "Nova skupina");
    }
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join('\n').toStdString();
}

// A cell its check refuses on closing: the check's box, then the question; "Ne" keeps the
// window open with the typed text, "Da" closes it and stores nothing.
TEST_F(CellEditing, ACellRefusedOnClosingAsksWhetherToDropIt)
{
    auto w = open<codelists::sifVSP>();
    prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    typeInto(*w, "vsp='201'", 2, "X");
    prompts.answer(ui::vbOK);
    prompts.answer(ui::vbNo);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_EQ(prompts.calls()[0].text, "Vnesi P-prihodek, O - odhodek");
    EXPECT_EQ(prompts.calls()[1].text, "Sprememba ni shranjena. Zaprem okno brez nje?");
    EXPECT_EQ(w->Tabela->Text(), "X");

    prompts.clear();
    prompts.answer(ui::vbOK);
    prompts.answer(ui::vbYes);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(cell("GK.MDB", "SELECT PO FROM OBOLVSP WHERE vsp='201'"), "O");
}

// Typing stops where the check of the column does (Kontni načrt: code 8, name 40, kind 7; the
// kinds' code 7), and elsewhere at the size of the column's field.
TEST_F(CellEditing, TypingStopsWhereTheColumnsCheckOrSizeDoes)
{
    const QString fifty(50, QLatin1Char('A'));
    {
        auto w = open<codelists::sifkonti>();
        const struct {
            int col;
            int typed, kept;
        } cases[] = {{0, 12, 8}, {1, 50, 40}, {10, 10, 7}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.col);
            prompts.clear();
            typeInto(*w, "Konto='12'", c.col, QString(c.typed, QLatin1Char('1')));
            EXPECT_EQ(w->Tabela->Text().size(), c.kept);
            w->Tabela->setDataChanged(false);
        }
    }
    {
        auto w = open<codelists::sifVSP>();
        typeInto(*w, "vsp='201'", 0, QStringLiteral("1234567890"));
        EXPECT_EQ(w->Tabela->Text(), "1234567");
        w->Tabela->setDataChanged(false);
        typeInto(*w, "vsp='201'", 1, fifty + QStringLiteral("BBBBB"));
        EXPECT_EQ(w->Tabela->Text(), fifty);
        w->Tabela->setDataChanged(false);
    }
}

} // namespace
