// Every code list that saves what the user typed, while another program holds its database
// longer than the lock wait: the user is asked "Poskusi znova" / "Prekliči" and the typing stays.
#include "codelists/sifnal.h"
#include "codelists/sifposte.h"
#include "codelists/vmaticni.h"
#include "codelistsfixture.h"

#include "platform/db/connection.h"
#include "platform/grid/datagrid.h"
#include "support/otherprogram.h"
#include "support/actingprompter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using codelisttest::Firm;

using testsupport::ActingPrompter;

// One window of the walk: its database, how it is opened, and the cell the user retypes in the
// first row (its field and the typed text).
struct SavingWindow {
    const char *name;
    const char *database;
    std::function<std::unique_ptr<codelists::CodeListWindow>()> open;
    int column;
    const char *field;
    const char *query; // the stored value of that cell
    Qt::Key leave;     // the key that leaves what was typed and so saves it
};

void typeInto(codelists::CodeListWindow &w, int column, const QString &text)
{
    w.rs->MoveFirst();
    w.Tabela->setFocus();
    w.Tabela->setCol(column);
    QApplication::processEvents();
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

TEST(LockedSave, EveryCodeListAsksAgainAndKeepsTheTyping)
{
    const std::vector<SavingWindow> windows{
        {"sifNAL", "TOLSIF.MDB", [] { return std::make_unique<codelists::sifNAL>(); }, 1, "opis",
         "SELECT opis FROM NALOGI WHERE nalog='100'", Qt::Key_Tab},
        {"sifposte", "PARTNER.MDB", [] { return std::make_unique<codelists::sifposte>(); }, 1, "Kraj",
         "SELECT Kraj FROM KRAJI WHERE Posta='1000'", Qt::Key_Down},
    };
    for (const SavingWindow &sw : windows) {
        for (const bool retry : {true, false}) {
            SCOPED_TRACE(std::string(sw.name) + (retry ? " Poskusi znova" : " Prekliči"));
            Firm firm;
            firm.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis) VALUES ('100','Uprava');");
            firm.sql("PARTNER.MDB", "INSERT INTO KRAJI (Posta, Kraj) VALUES ('1000','Uprava');");
            for (const auto &cn : {core::connections().cnTol, core::connections().cnPart})
                cn->setCommandTimeout(1);
            ActingPrompter prompts;
            auto w = sw.open();
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->show();
            QApplication::setActiveWindow(w.get());
            QApplication::processEvents();

            auto other = std::make_unique<testsupport::OtherWriter>(firm.file(sw.database));
            ASSERT_TRUE(other->holding()) << other->output().toStdString();
            if (retry)
                prompts.onMessage = [&] { other->release(); };
            prompts.answer(retry ? ui::vbRetry : ui::vbCancel);

            typeInto(*w, sw.column, QStringLiteral("Nabava"));
            // The user leaves the cell (the cost centres save each cell) or the row.
            QTest::keyClick(QApplication::focusWidget(), sw.leave);
            QApplication::processEvents();

            ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
            EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
            EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("zaklenjena"))) << prompts.last().text.toStdString();
            EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Poskusim znova shraniti?")));
            EXPECT_EQ(firm.column(sw.database, sw.query), QStringList{retry ? "Nabava" : "Uprava"});
            if (!retry) {
                // Kept in the window: once the other program is done, the next save takes it.
                EXPECT_EQ(w->rs->Fields(QString::fromLatin1(sw.field)).Value().toString(), QStringLiteral("Nabava"));
                other->release();
                w->rs->Update();
                EXPECT_EQ(firm.column(sw.database, sw.query), QStringList{"Nabava"});
            }
            w->Tabela->setDataChanged(false);
            w->close();
        }
    }
}

// The company data window: its "Zapri" saves the form.
TEST(LockedSave, TheCompanyDataAskAgainAndKeepTheTyping)
{
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "Poskusi znova" : "Prekliči");
        Firm firm;
        firm.sql("TOLSIF.MDB", "INSERT INTO maticni (Naziv, posta, kraj, zavezanec, faktorddv) VALUES ('Stara','1000','Ljubljana',0,1);");
        auto &s = core::settings();
        s.iniFile = firm.file("ZEV.ini");
        s.firmSection = "FIRMA1";
        core::connections().cnTol->setCommandTimeout(1);
        ActingPrompter prompts;
        auto w = std::make_unique<codelists::Vmaticni>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();

        auto other = std::make_unique<testsupport::OtherWriter>(firm.file("TOLSIF.MDB"));
        ASSERT_TRUE(other->holding()) << other->output().toStdString();
        if (retry)
            prompts.onMessage = [&] { other->release(); };
        prompts.answer(retry ? ui::vbRetry : ui::vbCancel);
        w->Naziv->selectAll();
        QTest::keyClicks(w->Naziv, QStringLiteral("Nova"));
        QTest::mouseClick(w->zapri, Qt::LeftButton);
        QApplication::processEvents();

        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
        EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT Naziv FROM maticni"), QStringList{retry ? "Nova" : "Stara"});
        EXPECT_EQ(w->isVisible(), !retry);
        if (!retry) {
            // Kept in the window: "Zapri" once the other program is done saves it.
            EXPECT_EQ(w->Naziv->text(), QStringLiteral("Nova"));
            other->release();
            QTest::mouseClick(w->zapri, Qt::LeftButton);
            EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT Naziv FROM maticni"), QStringList{"Nova"});
        }
        w->close();
    }
}

} // namespace
