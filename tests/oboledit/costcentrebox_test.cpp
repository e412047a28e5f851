// The cost-centre box above the direct postings and the annual plan, driven as a user does:
// typing into the box and leaving it for the grid checks the code and narrows the list; Enter
// leaves the box; the box takes upper-case codes of at most 12 characters.
#include "editfixture.h"

#include "oboledit/sifobol.h"
#include "oboledit/sifplan.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

using edittest::Editors;

namespace {

struct CostCentreBox : Editors {
    void SetUp() override
    {
        firm.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, PO, izvor) VALUES"
                            " ('2025-03-05','2001','401',100,'Plače uprave','O',NULL),"
                            " ('2025-03-06','1100','101',50,'Prodaja','P',NULL);"
                            "INSERT INTO plan (Strm, vsp, znesek, opis, PO) VALUES ('1100','201',1200,'Material','O'),"
                            " ('2001','101',5000,'Prodaja','P');");
    }
    // Both windows share the box: each is opened by one of these.
    struct Window {
        const char *name;
        std::function<std::unique_ptr<oboledit::ObolListWindow>(CostCentreBox &)> open;
    };
    static std::vector<Window> windows()
    {
        return {{"sifobol", [](CostCentreBox &t) -> std::unique_ptr<oboledit::ObolListWindow> { return t.open<oboledit::sifobol>(); }},
                {"sifPLAN", [](CostCentreBox &t) -> std::unique_ptr<oboledit::ObolListWindow> { return t.open<oboledit::sifPLAN>(); }}};
    }
    // The user clicks into the box, selects what it shows and types `text`.
    static void typeIntoBox(oboledit::ObolListWindow &w, const QString &text)
    {
        w.Strm->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        w.Strm->lineEdit()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        else
            QTest::keyClicks(QApplication::focusWidget(), text);
    }
    static void leaveForTheGrid(oboledit::ObolListWindow &w)
    {
        w.Tabela->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

TEST_F(CostCentreBox, LeavingTheBoxChecksTheCodeAndNarrowsTheList)
{
    for (const Window &win : windows()) {
        SCOPED_TRACE(win.name);
        prompts.clear();
        auto w = win.open(*this);
        const int all = w->rs->RecordCount();
        ASSERT_EQ(all, 2);
        const int strmCol = w->strmColumn();

        // A known cost centre: its rows only, its name beside the box, the column hidden.
        typeIntoBox(*w, QStringLiteral("2001"));
        leaveForTheGrid(*w);
        EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join("/").toStdString();
        EXPECT_EQ(w->rs->Filter().toString().trimmed(), QStringLiteral("strm='2001'"));
        EXPECT_EQ(w->rs->RecordCount(), 1);
        EXPECT_FALSE(w->Tabela->Columns(strmCol).Visible());
        EXPECT_EQ(QApplication::focusWidget(), w->Tabela);

        // An unknown one: the message, the focus back in the box, the list as it was.
        typeIntoBox(*w, QStringLiteral("7777"));
        leaveForTheGrid(*w);
        EXPECT_EQ(prompts.texts(), QStringList{"Strm/nalog ne obstaja v šifrantu!"});
        if (!prompts.calls().empty()) {
            EXPECT_EQ(prompts.last().title, QStringLiteral("Napaka"));
        }
        EXPECT_EQ(QApplication::focusWidget(), w->Strm);
        EXPECT_EQ(w->rs->Filter().toString().trimmed(), QStringLiteral("strm='2001'"));

        // Emptied: the whole list again, the column shown, the grid focused.
        typeIntoBox(*w, QString());
        leaveForTheGrid(*w);
        EXPECT_EQ(prompts.calls().size(), 1u);
        EXPECT_FALSE(w->rs->Filter().isString());
        EXPECT_EQ(w->rs->RecordCount(), all);
        EXPECT_TRUE(w->Tabela->Columns(strmCol).Visible());
        EXPECT_EQ(QApplication::focusWidget(), w->Tabela);
        w->close();
    }
}

// The user retypes a row's description, and without leaving the cell clicks into the box and
// chooses another cost centre: the row is written as it was typed, and the text goes to no
// other row.
TEST_F(CostCentreBox, ACellBeingTypedIsWrittenToItsOwnRowBeforeTheListIsNarrowed)
{
    for (const Window &win : windows()) {
        SCOPED_TRACE(win.name);
        prompts.clear();
        const bool plan = std::string(win.name) == "sifPLAN";
        auto w = win.open(*this);
        w->rs->MoveFirst();
        const QString first = w->rs->Fields(QStringLiteral("Strm")).Value().toString();
        const QString other = first == QStringLiteral("1100") ? QStringLiteral("2001") : QStringLiteral("1100");
        const QString select = QStringLiteral("SELECT Opis FROM %1 WHERE Strm='%2'").arg(plan ? "plan" : "obol");
        const QStringList otherBefore = rows(select.arg(other).toUtf8().constData());

        w->Tabela->setFocus();
        w->Tabela->setCol(plan ? 3 : 4);
        QApplication::processEvents();
        for (const char c : std::string("NABAVA"))
            QTest::keyClick(QApplication::focusWidget(), c);
        typeIntoBox(*w, other);
        leaveForTheGrid(*w);

        EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join("/").toStdString();
        EXPECT_EQ(rows(select.arg(first).toUtf8().constData()), QStringList{"NABAVA"});
        EXPECT_EQ(rows(select.arg(other).toUtf8().constData()), otherBefore);
        EXPECT_EQ(w->rs->Filter().toString().trimmed(), QStringLiteral("strm='%1'").arg(other));
        EXPECT_FALSE(w->Tabela->DataChanged());
        w->Tabela->setDataChanged(false);
        w->close();
    }
}

// Keys typed into the box: letters upper-cased, at most 12 characters unless some are selected,
// and Enter leaves the box like Tab (so the code is checked).
TEST_F(CostCentreBox, KeysOfTheBox)
{
    auto w = open<oboledit::sifobol>();
    typeIntoBox(*w, QStringLiteral("ab"));
    EXPECT_EQ(w->Strm->currentText(), QStringLiteral("AB"));

    typeIntoBox(*w, QStringLiteral("1234567890123"));
    EXPECT_EQ(w->Strm->currentText(), QStringLiteral("123456789012"));
    w->Strm->lineEdit()->setSelection(0, 1);
    QTest::keyClick(QApplication::focusWidget(), '9');
    EXPECT_EQ(w->Strm->currentText(), QStringLiteral("923456789012"));

    typeIntoBox(*w, QStringLiteral("1100"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), w->Strm);
    EXPECT_EQ(w->rs->Filter().toString().trimmed(), QStringLiteral("strm='1100'"));
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join("/").toStdString();
    w->close();
}

} // namespace
