// The commands that close, reopen or replace the program's databases, given on a real display
// while the period statement is being built (its progress window shows "Zapis zbirnih podatkov"
// and the build holds the own database's transaction): Datoteka › Vzdrževanje, the firm switch,
// the OBOL-variant switch, Datoteka › Konec and the main window's close. Each closes nothing under
// the build: the first three are refused in words, the program's end is said to follow the task
// and follows it; the build goes on and its statement holds every row once, as a build left alone makes it; the program stays on its firm,
// variant and files. The same while a plan import (Šifranti › Plan prihodkov in odhodkov, "Uvozi
// iz excela") writes the workbook's rows in the own database's transaction: the plan holds the
// workbook's rows, each once.
#include "xdisplay/answeredboxes.h"
#include "xdisplay/demoprogram.h"
#include "xdisplay/gridtyping.h"

#include "core/globals.h"
#include "core/tols.h"
#include "obol/rukobol.h"
#include "oboledit/bigworkbook.h"
#include "oboledit/sifplan.h"
#include "platform/office/opener.h"
#include "shell/progress.h"
#include "platform/db/connection.h"
#include "platform/vb/datetime.h"
#include "platform/vb/doevents.h"
#include "shell/akazalo.h"
#include "shell/frmupg.h"
#include "shell/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace heldbytask {

const QString kTable = QStringLiteral("Obol_01012025_31032025");
const QString kWriting = QStringLiteral("Zapis zbirnih podatkov");

using xdisplay::AnsweredBoxes;

enum class HeldCommand { Maintenance, FirmSwitch, VariantSwitch, Konec, MainAltF4 };

const char *nameOf(HeldCommand c)
{
    switch (c) {
    case HeldCommand::Maintenance: return "Datoteka > Vzdrzevanje";
    case HeldCommand::FirmSwitch: return "Datoteka > the archive year's firm";
    case HeldCommand::VariantSwitch: return "Datoteka > Izbira obola > Skrajsani OBOL";
    case HeldCommand::Konec: return "Datoteka > Konec";
    case HeldCommand::MainAltF4: return "the main window closed";
    }
    return "";
}

void give(xdisplay::DemoProgram &p, HeldCommand c)
{
    switch (c) {
    case HeldCommand::Maintenance: p.main->action(QStringLiteral("vzdrževanje"))->trigger(); break;
    case HeldCommand::FirmSwitch: p.main->mnufirma[2]->trigger(); break;
    case HeldCommand::VariantSwitch: p.main->mobol[1]->trigger(); break;
    case HeldCommand::Konec: p.main->action(QStringLiteral("konec"))->trigger(); break;
    case HeldCommand::MainAltF4: p.main->close(); break;
    }
}

// The statement's rows: how many, the sum of the amounts, and the doubled rows.
QString statement(const QString &file)
{
    return xdisplay::firstValue(file, QStringLiteral("SELECT count(*) FROM ") + kTable) + QLatin1Char('|')
        + xdisplay::firstValue(file, QStringLiteral("SELECT sum(ZNESEK) FROM ") + kTable);
}

QString integrity(const QString &file)
{
    sqlite3 *db = nullptr;
    QString out;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

bool progressShows(const QString &caption)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == caption)
            return true;
    return false;
}

// Datoteka › Konec and the main window's close are not refused: the end follows the task.
bool endsAfterTask(HeldCommand c) { return c == HeldCommand::Konec || c == HeldCommand::MainAltF4; }

// The words the command is answered with while a task holds the database.
QString heldWords(HeldCommand c)
{
    return endsAfterTask(c) ? QStringLiteral("Program se bo končal, ko se opravilo konča")
                            : QStringLiteral("ni mogoč, dokler drugo opravilo programa");
}

} // namespace heldbytask

using namespace heldbytask;

TEST(HeldByTaskOnRealDisplay, ACommandDuringTheStatementBuildClosesNothingAndTheStatementHoldsEveryRowOnce)
{
    vb::setClockForTesting(QDateTime(QDate(2025, 4, 15), QTime(10, 0)));
    for (const HeldCommand command : {HeldCommand::Maintenance, HeldCommand::FirmSwitch, HeldCommand::VariantSwitch,
                                      HeldCommand::Konec, HeldCommand::MainAltF4}) {
        SCOPED_TRACE(nameOf(command));
        shell::installUpgradeHooks(); // the maintenance command, as the program's start installs it
        xdisplay::DemoProgram p;
        ASSERT_TRUE(p.main->action(QStringLiteral("vzdrževanje"))->isEnabled());
        ASSERT_TRUE(p.loaded);
        const QString firmTitle = p.main->windowTitle();
        // The first showing builds the proposed period (the first quarter): the statement as a
        // build left alone makes it.
        QPointer<obol::RukObol> w = dynamic_cast<obol::RukObol *>(shell::WindowRegistry::instance().show(QStringLiteral("RukObol")));
        ASSERT_TRUE(w);
        w->setSleep([](int) {});
        ASSERT_TRUE(xdisplay::activate(w));
        ASSERT_TRUE(xdisplay::waitUntil([&] { return w->fillCount() > 0; }));
        xdisplay::drain();
        const QString alone = statement(p.file("ZEV.MDB"));
        ASSERT_NE(alone, QString());
        ASSERT_FALSE(alone.startsWith(QLatin1String("0|")));
        const int fills = w->fillCount();

        // Posodobi, "Želiš prekriti stare podatke?" Da; while the build writes, the command.
        bool given = false;
        QTimer user;
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            const auto &cn = core::connections().cnZev;
            if (given || !cn || !cn->isOpen() || sqlite3_get_autocommit(cn->sqliteHandle()) || !progressShows(kWriting))
                return;
            given = true;
            give(p, command);
        });
        {
            AnsweredBoxes boxes({"Return", "Return"});
            user.start();
            xdisplay::click(w->Command1);
            // The click's handler runs the whole build: the wait looks again once it has ended.
            ASSERT_TRUE(xdisplay::waitUntil([&] { return given && !QApplication::activeModalWidget(); }))
                << "the build never showed " << kWriting.toStdString();
            user.stop();
            xdisplay::drain();
            EXPECT_EQ(boxes.texts.size(), 2) << boxes.texts.join('\n').toStdString();
            EXPECT_TRUE(boxes.texts.value(0).contains(QStringLiteral("Želiš prekriti stare podatke?")));
            const QString refusal = boxes.texts.value(1);
            EXPECT_TRUE(refusal.contains(heldWords(command))) << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QStringLiteral("ZEV.MDB"))) << refusal.toStdString();
            // The build's window has a stop button: the end names it, as the window shows it.
            if (endsAfterTask(command))
                EXPECT_TRUE(refusal.contains(QStringLiteral("z gumbom »Prekini«"))) << refusal.toStdString();
            // The end that follows the build may already have closed the window.
            if (!endsAfterTask(command))
                EXPECT_TRUE(w && w->fillCount() > fills) << "the statement was not shown";
        }
        // The statement holds every row once, and the program is where it was.
        EXPECT_EQ(statement(p.file("ZEV.MDB")), alone);
        EXPECT_EQ(integrity(p.file("ZEV.MDB")), QStringLiteral("ok"));
        EXPECT_FALSE(QFileInfo::exists(p.file("ZEV.MDN")));
        if (endsAfterTask(command)) {
            EXPECT_TRUE(xdisplay::waitUntil([&] { return p.exits == 1; })) << "the end did not follow the build";
            delete w;
            continue;
        }
        EXPECT_EQ(p.ownDatabase(), QStringLiteral("ZEV.MDB"));
        EXPECT_EQ(p.main->windowTitle(), firmTitle);
        EXPECT_EQ(p.exits, 0);
        EXPECT_TRUE(p.main->isVisible());
        EXPECT_TRUE(core::connections().cnGK && core::connections().cnGK->isOpen());
        // After the build the command does its work.
        if (command == HeldCommand::Maintenance) {
            AnsweredBoxes boxes({"Return", "Return"});
            give(p, command);
            EXPECT_TRUE(xdisplay::waitUntil([&] { return boxes.texts.size() >= 2 && !QApplication::activeModalWidget(); }));
            EXPECT_EQ(boxes.texts.value(1), QStringLiteral("Vzdrževanje podatkovne baze je končano."));
            EXPECT_EQ(statement(p.file("ZEV.MDB")), alone);
        }
        delete w;
    }
    vb::setClockForTesting(QDateTime());
}

TEST(HeldByTaskOnRealDisplay, ACommandDuringAPlanImportClosesNothingAndThePlanHoldsTheWorkbookOnce)
{
    for (const HeldCommand command : {HeldCommand::Maintenance, HeldCommand::FirmSwitch, HeldCommand::VariantSwitch,
                                      HeldCommand::Konec, HeldCommand::MainAltF4}) {
        SCOPED_TRACE(nameOf(command));
        shell::installUpgradeHooks();
        xdisplay::DemoProgram p;
        ASSERT_TRUE(p.loaded);
        // The workbook is not opened in a spreadsheet program afterwards.
        office::setFileOpener([](const QString &) { return true; });
        const QString firmTitle = p.main->windowTitle();
        const std::vector<bigworkbook::SheetSize> sizes{{120}};
        QFile book(p.file("PLAN.XLS"));
        ASSERT_TRUE(book.open(QIODevice::WriteOnly));
        book.write(bigworkbook::workbook(sizes));
        book.close();
        QPointer<QWidget> w = shell::WindowRegistry::instance().show(QStringLiteral("sifPLAN"));
        auto *plan = dynamic_cast<oboledit::sifPLAN *>(w.data());
        ASSERT_TRUE(plan);
        ASSERT_TRUE(xdisplay::activate(w));
        bool given = false;
        QTimer user;
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            const auto &cn = core::connections().cnZev;
            auto *status = shell::Frmstatus::current();
            if (given || !cn || !cn->isOpen() || sqlite3_get_autocommit(cn->sqliteHandle()) || !status || !status->isVisible())
                return;
            given = true;
            give(p, command);
        });
        {
            AnsweredBoxes boxes({"Return", "Return", "Return"});
            user.start();
            // Šifrant › Uvozi iz excela, with real clicks, as a user asks for the import.
            xdisplay::click(plan->menuBar, plan->menuBar->actionGeometry(plan->mnu->menuAction()).center());
            ASSERT_TRUE(xdisplay::waitUntil([&] { return plan->mnu->isVisible(); }));
            xdisplay::clickMenuEntry(plan->mnu, plan->mnuuvoz);
            ASSERT_TRUE(xdisplay::waitUntil([&] { return given && !QApplication::activeModalWidget(); }))
                << "the import never held the database while it waited";
            user.stop();
            xdisplay::drain();
            const QString all = boxes.texts.join(QLatin1Char('\n'));
            EXPECT_TRUE(all.contains(heldWords(command))) << all.toStdString();
            EXPECT_TRUE(all.contains(QStringLiteral("Letni plan je uvožen"))) << all.toStdString();
            EXPECT_FALSE(all.contains(QStringLiteral("Številka napake"))) << all.toStdString();
        }
        EXPECT_EQ(xdisplay::firstValue(p.file("ZEV.MDB"), QStringLiteral("SELECT count(*) FROM plan")),
                  QString::number(120 * 254));
        EXPECT_EQ(integrity(p.file("ZEV.MDB")), QStringLiteral("ok"));
        if (endsAfterTask(command)) {
            EXPECT_TRUE(xdisplay::waitUntil([&] { return p.exits == 1; })) << "the end did not follow the import";
        } else {
            EXPECT_EQ(p.ownDatabase(), QStringLiteral("ZEV.MDB"));
            EXPECT_EQ(p.main->windowTitle(), firmTitle);
            EXPECT_EQ(p.exits, 0);
            EXPECT_TRUE(p.main->isVisible());
        }
        delete w;
        office::setFileOpener({});
    }
}

// The allocation of the period window (Delitev režijskih stroškov): its run and the rebuild of the
// period's table inside it hold the own database's transaction and let the user work; a command
// given then is refused, and the table holds the allocation's rows once, as an allocation left
// alone makes them.
namespace heldbytask {

// Runs the allocation of the first quarter in the period window of `p`; with `command`, gives it
// whenever the user can reach the main window while the run holds the own database. The boxes'
// texts; `given` tells whether the command was given.
QStringList allocate(xdisplay::DemoProgram &p, const HeldCommand *command, bool &given)
{
    given = false;
    QPointer<obol::RukObol> w = dynamic_cast<obol::RukObol *>(shell::WindowRegistry::instance().show(QStringLiteral("RukObol")));
    if (!w || !xdisplay::activate(w))
        return {QStringLiteral("no window")};
    w->setSleep([](int) {});
    if (!xdisplay::waitUntil([&] { return w->fillCount() > 0; }) || !w->mnuDELITEV->isEnabled())
        return {QStringLiteral("no statement")};
    xdisplay::drain();
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        const auto &cn = core::connections().cnZev;
        // Only when the user can reach the main window: the run lets the user's keys and clicks
        // through (not a repaint that keeps them waiting), and no box of the run is up.
        if (!command || given || !cn || !cn->isOpen() || sqlite3_get_autocommit(cn->sqliteHandle())
            || QApplication::activeModalWidget() || vb::doEventsDepth == 0)
            return;
        given = true;
        give(p, *command);
    });
    AnsweredBoxes boxes({"Return", "Return", "Return", "Return"});
    user.start();
    // Obol › Delitev režijskih stroškov, with real clicks, as a user starts the run.
    xdisplay::click(w->menuBar, w->menuBar->actionGeometry(w->menuobol->menuAction()).center());
    if (!xdisplay::waitUntil([&] { return w->menuobol->isVisible(); }))
        return {QStringLiteral("no menu")};
    xdisplay::clickMenuEntry(w->menuobol, w->mnuDELITEV);
    xdisplay::waitUntil([&] { return !QApplication::activeModalWidget(); });
    user.stop();
    xdisplay::drain();
    delete w;
    return boxes.texts;
}

} // namespace heldbytask

TEST(HeldByTaskOnRealDisplay, ACommandDuringAnAllocationClosesNothingAndTheTableHoldsItsRowsOnce)
{
    vb::setClockForTesting(QDateTime(QDate(2025, 4, 15), QTime(10, 0)));
    QString alone;
    {
        xdisplay::DemoProgram p;
        ASSERT_TRUE(p.loaded);
        bool given = false;
        const QStringList texts = allocate(p, nullptr, given);
        ASSERT_EQ(texts.size(), 2) << texts.join('\n').toStdString();
        ASSERT_TRUE(texts[1].startsWith(QStringLiteral("Zaprto na režijskih mestih"))) << texts[1].toStdString();
        alone = statement(p.file("ZEV.MDB"));
    }
    for (const HeldCommand command : {HeldCommand::Maintenance, HeldCommand::FirmSwitch, HeldCommand::VariantSwitch,
                                      HeldCommand::Konec, HeldCommand::MainAltF4}) {
        SCOPED_TRACE(nameOf(command));
        shell::installUpgradeHooks();
        xdisplay::DemoProgram p;
        ASSERT_TRUE(p.loaded);
        const QString firmTitle = p.main->windowTitle();
        bool given = false;
        const QStringList texts = allocate(p, &command, given);
        ASSERT_TRUE(given) << "the allocation never let the user work while it held the database";
        const QString all = texts.join(QLatin1Char('\n'));
        EXPECT_EQ(texts.size(), 3) << all.toStdString();
        EXPECT_TRUE(texts.value(1).contains(heldWords(command))) << all.toStdString();
        EXPECT_TRUE(texts.value(2).startsWith(QStringLiteral("Zaprto na režijskih mestih"))) << all.toStdString();
        EXPECT_EQ(statement(p.file("ZEV.MDB")), alone);
        EXPECT_EQ(integrity(p.file("ZEV.MDB")), QStringLiteral("ok"));
        if (endsAfterTask(command)) {
            EXPECT_TRUE(xdisplay::waitUntil([&] { return p.exits == 1; })) << "the end did not follow the allocation";
            continue;
        }
        EXPECT_EQ(p.ownDatabase(), QStringLiteral("ZEV.MDB"));
        EXPECT_EQ(p.main->windowTitle(), firmTitle);
        EXPECT_EQ(p.exits, 0);
        EXPECT_TRUE(p.main->isVisible());
    }
    vb::setClockForTesting(QDateTime());
}
