// Every list of the menu whose "Brisanje" deletes the current row, on the demo firm, while another
// program (a real process) holds the list's database longer than the lock wait: the question
// "Poskusi znova" / "Prekliči" comes up as for a save; on "Prekliči" the row stays, in the list and
// in the database; deleting again, the other program lets go while the question is up and
// "Poskusi znova" deletes the row.
#include "app/allwindows.h"
#include "codelists/codelistwindow.h"
#include "platform/db/connection.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "shell/windowregistry.h"
#include "support/actingprompter.h"
#include "support/demofirm.h"
#include "support/otherprogram.h"
#include "support/testsupport.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// How many rows the list's query gives in the database now.
long storedRows(const codelists::CodeListWindow &list)
{
    auto rs = list.rs->ActiveConnection()->ExecuteRecordset(list.rs->Source());
    return rs->RecordCount();
}

// The delete was refused because rows elsewhere carry the row's code.
bool inUse(const testsupport::ActingPrompter &prompts)
{
    return prompts.texts().join('\n').contains(QStringLiteral("ni mogoče brisati, ker je v uporabi"));
}

void closeAll()
{
    for (QWidget *open : shell::WindowRegistry::instance().openWindows()) {
        if (auto *list = dynamic_cast<codelists::CodeListWindow *>(open))
            list->Tabela->setDataChanged(false);
        open->close();
    }
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(DeletingWindows, EachAsksAgainWhileAnotherProgramHoldsItsDatabase)
{
    testsupport::TempDir firm;
    testsupport::writeDemoFirm(firm.path(), 300);
    testsupport::openDemoFirm(firm.path(), [&](core::Settings &s) {
        s.partnerConnStr = testsupport::demoJet(QDir(firm.path()).filePath(QStringLiteral("PARTNER.MDB")));
        s.gaxConnStr = testsupport::demoJet(QDir(firm.path()).filePath(QStringLiteral("GAX.MDB")));
    });
    auto &cn = core::connections();
    cn.cnPart = testsupport::openDemoFile(firm.path(), "PARTNER.MDB", false);
    // Another program is waited for one second.
    for (const auto &c : {cn.cnTol, cn.cnPart, cn.cnGK, cn.cnGKShape, cn.cnZev, cn.cnZevShape})
        c->setCommandTimeout(1);
    app::registerAllWindows();
    auto &registry = shell::WindowRegistry::instance();

    QStringList exercised;
    for (const QString &name : registry.names()) {
        testsupport::ActingPrompter prompts;
        prompts.allowUnusedAnswers();
        prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
        auto *list = dynamic_cast<codelists::CodeListWindow *>(registry.show(name));
        grid::ToolbarButton *brisanje = list ? list->Gumbi->buttonByDescription(QStringLiteral("Brisanje")) : nullptr;
        if (!brisanje || !list->rs || list->rs->RecordCount() < 2) {
            closeAll();
            continue;
        }
        SCOPED_TRACE(name.toStdString());
        exercised << name;
        const QString file = list->rs->ActiveConnection()->databaseFile();
        ASSERT_FALSE(file.isEmpty());
        QApplication::setActiveWindow(list);
        QApplication::processEvents();
        // The grid has the focus first (a window may narrow its list when a box above it is left).
        list->Tabela->setFocus();
        QApplication::processEvents();
        list->rs->MoveFirst();
        const long shown = list->rs->RecordCount();
        const long stored = storedRows(*list);
        const QString first = list->rs->Fields(0).Value().toString();

        // The stock list deletes a row of the sales and stock program: it asks first.
        const bool asks = name == QLatin1String("sifzaloge");
        auto other = std::make_unique<testsupport::OtherWriter>(file);
        ASSERT_TRUE(other->holding()) << other->output().toStdString();
        prompts.clear();
        prompts.cancelAfter = 4;
        if (asks)
            prompts.answer(ui::vbYes);
        prompts.answer(ui::vbCancel);
        list->Gumbi->click(*brisanje);
        QApplication::processEvents();
        ASSERT_EQ(prompts.calls().size(), asks ? 2u : 1u) << prompts.texts().join('\n').toStdString();
        if (asks)
            EXPECT_EQ(prompts.calls().front().style & 0xF, ui::vbYesNo);
        if (inUse(prompts)) {
            // Rows elsewhere carry the code, and the database could be read beside the other
            // program: nothing is deleted, and the user is told where the code is used.
            EXPECT_EQ(storedRows(*list), stored);
            closeAll();
            continue;
        }
        EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("zaklenjena"))) << prompts.last().text.toStdString();
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Poskusim znova izbrisati?")))
            << prompts.last().text.toStdString();
        EXPECT_EQ(list->rs->RecordCount(), shown);
        EXPECT_EQ(list->rs->Fields(0).Value().toString(), first);
        EXPECT_EQ(storedRows(*list), stored);

        // Deleted again: the other program lets go while the question is up.
        prompts.clear();
        prompts.onMessage = [&] { other->release(); };
        if (asks)
            prompts.answer(ui::vbYes);
        prompts.answer(ui::vbRetry);
        list->Gumbi->click(*brisanje);
        QApplication::processEvents();
        prompts.onMessage = nullptr;
        // A code other rows carry is then refused, the user told where it is used.
        const bool refused = inUse(prompts);
        EXPECT_EQ(prompts.calls().size(), refused ? 2u : 1u) << prompts.texts().join('\n').toStdString();
        EXPECT_EQ(storedRows(*list), refused ? stored : stored - 1);
        closeAll();
    }
    // The lists of the code lists, partners, allocation keys, indicators and OBOL data are among them
    // (a list the demo firm leaves with fewer than two rows would drop out unseen).
    for (const char *name : {"sifDELITEV", "sifKAZALNIK", "sifNAL", "sifPLAN", "sifStranke", "sifVSP", "sifkonti",
                             "sifobol", "sifposte", "sifskupine", "sifuporabniki", "sifzaloge"})
        EXPECT_TRUE(exercised.contains(QString::fromLatin1(name))) << name << " in " << exercised.join(' ').toStdString();
    testsupport::closeDemoFirm();
}
