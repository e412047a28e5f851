/*
 * Loads the main window on ini files and small databases written for the case, then checks its
 * menus, buttons, title and grid together with the global state in core::settings(), core::user()
 * and core::connections(). The files have to exist before load(), which reads them. Where a
 * message box is expected, a ui::TestPrompter gets its answers before the step that raises the box
 * and is asked afterwards what was shown. Windows opened from the menus are found by name in
 * shell::WindowRegistry. Closing, resizing and maximising are followed by processEvents() where
 * the result shows only once Qt has handled the events.
 */
#include "shellfixture.h"

#include "core/commondialog.h"
#include "core/inifile.h"
#include "support/testprompter.h"
#include "shell/frmlogin.h"
#include "shell/tasksgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

using shelltest::Firm;
using shelltest::Shell;

namespace {

// The extra lines land inside [PROGRAM] because nothing before them opens another section. The
// closing newline lets a caller append a section header straight away: program("IZBRANO=4") ends
// in "IZBRANO=4\n", so "[FIRMA2]" added to it starts on a line of its own.
QString program(const QString &extra = {})
{
    return QStringLiteral("[PROGRAM]\nfirma=Glavna firma\n") + extra + QLatin1Char('\n');
}

} // namespace

TEST(MainWindowLoad, FirmMenuFromTheSectionsThatHaveACaption)
{
    Shell s;
    // The numbers have a gap and are out of order, and FIRMA3 has a year but no firma key. Entries
    // 2 and 5 must show, 3 must not, and entry 0 takes its text from firma in [PROGRAM].
    s.ini(QStringLiteral("ZEV.ini"), program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")) +
                                         QStringLiteral("[FIRMA2]\nfirma=Druga\n[FIRMA5]\nfirma=Peta\n[FIRMA3]\nleto=2020\n"));
    ASSERT_TRUE(s.load());
    QStringList visible;
    // Collecting the visible numbers and comparing the whole list also catches an entry that shows
    // without a section, such as 1 or 4.
    for (int i = 0; i <= 10; ++i)
        if (s.main->mnufirma[i]->isVisible()) visible << QString::number(i);
    EXPECT_EQ(visible, QStringList({"0", "2", "5"}));
    EXPECT_EQ(s.main->mnufirma[0]->text(), QStringLiteral("Glavna firma"));
    EXPECT_TRUE(s.main->crta1->isVisible());
    EXPECT_TRUE(s.main->mnufirma[0]->isChecked());
    // The title uses the caption from [POTI] ("Pot"), while menu entry 0 shows the one from
    // [PROGRAM] ("Glavna firma"). Between caption and program title stand exactly 23 blanks.
    EXPECT_EQ(s.main->windowTitle(), QStringLiteral("Pot") + QString(23, QLatin1Char(' ')) + core::programTitle());
    EXPECT_EQ(core::user().programCode, QStringLiteral("ZE"));
    EXPECT_FALSE(core::user().userName.isEmpty());
    EXPECT_EQ(s.main->pos(), QPoint(0, 0));
    // No OBOL.ini: no variant submenu, the plain own database.
    EXPECT_FALSE(s.main->mnuomenu->menuAction()->isVisible());
    EXPECT_TRUE(core::connections().cnZev->databaseFile().endsWith(QStringLiteral("ZEV.MDB")));
    EXPECT_TRUE(core::settings().envelopeFont);
}

TEST(MainWindowLoad, WithoutFirmSectionsTheFirmMenuStaysHidden)
{
    Shell s;
    // IZBRANO=4 makes FIRMA4 the firm to load, so that section has to be there with its databases;
    // it gets an empty caption, which keeps it out of the menu.
    s.ini(QStringLiteral("ZEV.ini"), program(QStringLiteral("IZBRANO=4\nOS=XPSP2\nVISTAKBD=da")) +
                                         Firm::firmSection(QStringLiteral("FIRMA4"), QString()) +
                                         Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
    ASSERT_TRUE(s.load());
    // Entry 0 is hidden too, although [PROGRAM] has a caption: with no numbered firm on show there
    // is no menu to head.
    for (int i = 0; i <= 10; ++i)
        EXPECT_FALSE(s.main->mnufirma[i]->isVisible()) << i;
    EXPECT_FALSE(s.main->crta1->isVisible());
    // FIRMA4 has no caption of its own: the program's caption stands in.
    EXPECT_TRUE(s.main->windowTitle().startsWith(QStringLiteral("Glavna firma   ")));
    // The ini holds a lower-case "da", which must read as true.
    EXPECT_TRUE(core::settings().vistaKbd);
    EXPECT_TRUE(core::settings().indexColumnCache);
}

TEST(MainWindowLoad, SettingsFileFromTheCommandLineAlwaysInTheProgramFolder)
{
    Shell s;
    s.ini(QStringLiteral("FIRME.INI"), program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Iz ukazne")));
    // The argument has a leading blank and a tail after the semicolon; both must go, leaving
    // FIRME.INI. No ZEV.ini is written here, so the title below can only come from the named file.
    ASSERT_TRUE(s.load(QStringLiteral(" FIRME.INI;x")));
    EXPECT_EQ(core::settings().iniFile, s.dir.file(QStringLiteral("FIRME.INI")));
    EXPECT_TRUE(s.main->windowTitle().startsWith(QStringLiteral("Iz ukazne")));
}

TEST(MainWindowLoad, ObolVariantMenu)
{
    Shell s;
    // The ini selects variant 2, whose database is ZEV2.MDB; it must exist before load() or the
    // load would end in an error box instead.
    s.sql(QStringLiteral("ZEV2.MDB"), "CREATE TABLE obol (VSP VARCHAR(10));");
    s.ini(QStringLiteral("ZEV.ini"), program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
    // OBOL2 is the selected variant but has an empty caption, so its entry stays hidden while its
    // database is still the one opened.
    s.ini(QStringLiteral("OBOL.ini"), QStringLiteral("[OBOL]\nIZBRANI=2\nOBOL0=Osnovni\nOBOL1=Prvi\nOBOL2=\n"));
    ASSERT_TRUE(s.load());
    EXPECT_EQ(core::settings().obolIzbrani, QStringLiteral("2"));
    EXPECT_TRUE(s.main->mnuomenu->menuAction()->isVisible());
    EXPECT_TRUE(s.main->mobol[0]->isVisible());
    EXPECT_TRUE(s.main->mobol[1]->isVisible());
    EXPECT_FALSE(s.main->mobol[2]->isVisible());
    // The selected variant 2 has no visible entry, so no entry the user can see may carry the
    // check mark.
    for (QAction *a : s.main->mobol)
        EXPECT_FALSE(a->isVisible() && a->isChecked());
    EXPECT_TRUE(core::connections().cnZev->databaseFile().endsWith(QStringLiteral("ZEV2.MDB")));
    // The variant number is appended to the table name as well as to the database name: 2 gives
    // OBOLVSP2 and ZEV2.MDB.
    EXPECT_EQ(core::settings().obolVspTable, QStringLiteral("OBOLVSP2"));

    // Switching to variant 0 goes back to ZEV.MDB and is remembered.
    s.main->mobol_Click(0);
    // Variant 0 has two forms: an empty string in the settings, but "0" in OBOL.ini, as the read
    // below shows. Code that compares obolIzbrani with "0" would miss it.
    EXPECT_TRUE(core::settings().obolIzbrani.isEmpty());
    EXPECT_TRUE(s.main->mobol[0]->isChecked());
    EXPECT_TRUE(core::connections().cnZev->databaseFile().endsWith(QStringLiteral("ZEV.MDB")));
    EXPECT_EQ(core::ReadIni(QStringLiteral("OBOL"), QStringLiteral("IZBRANI"), s.dir.file(QStringLiteral("OBOL.ini"))),
              QStringLiteral("0"));

    // A variant whose database is missing: the switch shows the load's error box.
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    s.main->mobol_Click(1);
    ASSERT_EQ(p.calls().size(), 1u);
    EXPECT_TRUE(p.last().text.startsWith(QStringLiteral("Številka napake: ODPRIBAZE"))) << p.last().text.toStdString();
    // The failed switch is not rolled back: entry 1 stays checked and the settings keep "1", even
    // though ZEV1.MDB could not be opened.
    EXPECT_TRUE(s.main->mobol[1]->isChecked());
    EXPECT_FALSE(s.main->mobol[0]->isChecked());
    EXPECT_EQ(core::settings().obolIzbrani, QStringLiteral("1"));
}

TEST(MainWindowLoad, EveryFailingStepIsShownWithItsLabelAndTheLoadGoesOn)
{
    Shell s;
    // Only the partner database is pointed at a file that does not exist, so the first box must
    // name that database and no other step adds a box of its own.
    s.ini(QStringLiteral("ZEV.ini"),
          program() + QStringLiteral("[POTI]\nfirma=Pot\npartner=%1\n").arg(shelltest::jet(QStringLiteral("NIMA.MDB"))));
    ui::TestPrompter p;
    // One answer for each expected box: first the failed step, then the refusal to log in.
    p.answer(ui::vbOK);
    p.answer(ui::vbOK);
    // The main window is not shown: nobody can log in without the code-list database.
    EXPECT_FALSE(s.load());
    // The failed load asks for the program's end exactly once.
    EXPECT_EQ(s.exits, 1);
    // The failed step, naming the database and the settings file it comes from; then why the
    // program ends. No rights are given.
    ASSERT_EQ(p.calls().size(), 2u);
    EXPECT_TRUE(p.calls()[1].text.startsWith(QStringLiteral("Prijava ni mogoča"))) << p.calls()[1].text.toStdString();
    EXPECT_TRUE(p.calls()[1].text.contains(s.dir.file(QStringLiteral("ZEV.ini")))) << p.calls()[1].text.toStdString();
    const QString text = p.calls()[0].text;
    EXPECT_EQ(p.calls()[0].title, QStringLiteral("Napaka"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Številka napake: ODPRIBAZE"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("NIMA.MDB"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("partnerjev"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[POTI]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s.dir.file(QStringLiteral("ZEV.ini")))) << text.toStdString();
    // After a failed load the level must be the one without rights, not an empty string: the level
    // test below shows that an empty level leaves the restricted entries enabled.
    EXPECT_EQ(core::user().userLevel, core::kNoRightsLevel);
    EXPECT_FALSE(s.action("mnuUporabniki")->isEnabled());
    EXPECT_FALSE(s.main->Command2->isEnabled());
}

TEST(MainWindowLoad, MissingSettingsFileIsNamedInTheErrorBox)
{
    // No ini file is written, so both boxes below come from reading settings that are not there.
    Shell s;
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    p.answer(ui::vbOK);
    EXPECT_FALSE(s.load());
    ASSERT_EQ(p.calls().size(), 2u);
    EXPECT_TRUE(p.calls()[1].text.startsWith(QStringLiteral("Prijava ni mogoča")));
    EXPECT_TRUE(p.calls()[0].text.contains(s.dir.file(QStringLiteral("ZEV.ini"))));
    EXPECT_TRUE(p.calls()[0].text.contains(QStringLiteral("partnerjev")));
    // The error number follows the step's label without a blank, so the text begins with
    // "ODPRIBAZE53".
    EXPECT_TRUE(p.calls()[0].text.startsWith(QStringLiteral("Številka napake: ODPRIBAZE53")));
    // With no caption to read, the title keeps its 23 blanks and starts with them.
    EXPECT_EQ(s.main->windowTitle(), QString(23, QLatin1Char(' ')) + core::programTitle());
}

TEST(UserLevels, MenusAndButtonsByLevelAndVgp)
{
    // The order matters: each case below disables the first so many entries of this list. Moving a
    // name changes what every case expects.
    const std::vector<const char *> restricted = {"vzdrževanje", "mnuUporabniki", "mnuvdatum", "stroskovniplan",
                                                  "mnukazalniki", "mnugrafi"};
    struct Case {
        const char *level;
        // Levels are compared as text, not as numbers: "01" disables two entries but "1" disables
        // six, and "03" disables six but "003" none. An empty or unknown zero level such as "0"
        // disables nothing.
        int disabledEntries; // how many of `restricted`, in order, are disabled
    } cases[] = {{"00", 0}, {"01", 2}, {"02", 3}, {"03", 6}, {"1", 6}, {"1A", 6}, {"", 0}, {"0", 0}, {"003", 0}};
    for (const Case &c : cases) {
        for (bool vgp : {false, true}) {
            // A new Shell for each pair of level and VGP, so that entries disabled by one case
            // cannot carry over into the next.
            Shell s;
            s.ini(QStringLiteral("ZEV.ini"),
                  program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot"),
                                                vgp ? QStringLiteral("VGP=Da") : QString()));
            ASSERT_TRUE(s.load());
            // The level is applied directly, without a login, which lets the test use texts such
            // as "1A" that need no user record.
            s.main->ApplyUserLevel(QString::fromLatin1(c.level));
            EXPECT_EQ(core::user().userLevel, QString::fromLatin1(c.level));
            // For level "02" disabledEntries is 3, so entries 0 to 2 must be disabled and 3 to 5
            // enabled.
            for (int i = 0; i < int(restricted.size()); ++i)
                EXPECT_EQ(s.action(restricted[i])->isEnabled(), i >= c.disabledEntries) << c.level << " " << restricted[i];
            // The three buttons have no steps in between: they go off only for the levels that
            // disable all six entries, so "02" still leaves them on.
            const bool buttons = c.disabledEntries < 6;
            EXPECT_EQ(s.main->Command3->isEnabled(), buttons) << c.level;
            EXPECT_EQ(s.main->Command2->isEnabled(), buttons) << c.level;
            EXPECT_EQ(s.main->Command7->isEnabled(), buttons) << c.level;
            EXPECT_TRUE(s.main->Command1->isEnabled());
            // VGP hides these two entries, whatever the level; it has no influence on what is
            // enabled.
            EXPECT_EQ(s.action("prodaja")->isVisible(), !vgp) << c.level;
            EXPECT_EQ(s.action("mnusifdel")->isVisible(), !vgp) << c.level;
            EXPECT_TRUE(s.action("mnuvsp")->isEnabled());
            // This entry stays disabled for each level, the unrestricted "00" included.
            EXPECT_FALSE(s.action("mnuprilivi")->isEnabled());
        }
    }
}

TEST(MenuWindows, EntriesAndButtonsOpenTheirWindowsOnce)
{
    Shell s;
    s.ini(QStringLiteral("ZEV.ini"), program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot"),
                                                                   QStringLiteral("delitev=komunala\nGUMBOBOL=kum")));
    ASSERT_TRUE(s.load());
    auto &reg = shell::WindowRegistry::instance();

    s.action("mnuobol")->trigger();
    EXPECT_TRUE(reg.openWindow(QStringLiteral("RukObol"))); // "komunala" is not "KOMUNALA"
    // Checked before the button is clicked, because the button opens this same window and would
    // hide a wrong choice by the menu entry.
    EXPECT_FALSE(reg.openWindow(QStringLiteral("ZevObol")));
    s.main->Command4->click(); // GUMBOBOL "kum" reads as "KUM"
    EXPECT_TRUE(reg.openWindow(QStringLiteral("ZevObol")));

    // The variant is changed after the load, so the entry must read the setting when it is
    // triggered and not keep what it saw at start.
    core::settings().delitevVariant = QStringLiteral("KOMUNALA");
    // The window opened by Command4 has to be gone first; otherwise the check after the trigger
    // would find the old one and say nothing about the menu entry.
    reg.openWindow(QStringLiteral("ZevObol"))->close();
    QApplication::processEvents();
    s.action("mnuobol")->trigger();
    EXPECT_TRUE(reg.openWindow(QStringLiteral("ZevObol")));

    s.action("mnukupci")->trigger();
    QWidget *kupci = reg.openWindow(QStringLiteral("sifKUPZ"));
    ASSERT_TRUE(kupci);
    // The blank at the end belongs to the expected title.
    EXPECT_EQ(kupci->windowTitle(), QStringLiteral("ODPRTE POSTAVKE KUPCEV "));
    s.main->Command5->click();
    EXPECT_EQ(reg.openWindow(QStringLiteral("sifKUPZ")), kupci); // the open one comes to the front

    // isVisibleTo() asks whether the button would show if the main window did, so the answer does
    // not depend on the main window being on screen.
    EXPECT_FALSE(s.main->PISIGUMB->isVisibleTo(s.main.get()));
    s.action("mnuceniki")->trigger();
    EXPECT_TRUE(s.main->PISIGUMB->isVisibleTo(s.main.get()));
    EXPECT_EQ(s.main->PISIGUMB->text(), QStringLiteral("Skl. liste, ceniki, inventurni izpisi"));
    reg.openWindow(QStringLiteral("Izpisi_invliste"))->close();
    QApplication::processEvents();
    // The button appears after mnuceniki has opened its window, takes a text for it and opens the
    // same window again once that has been closed.
    s.main->PISIGUMB->click();
    EXPECT_TRUE(reg.openWindow(QStringLiteral("Izpisi_invliste")));

    // Button numbers and windows follow no common order, so each pair is listed. Command4 and
    // Command5 are covered above.
    const std::vector<std::pair<QPushButton *, const char *>> buttons = {
        {s.main->Command1, "sifStranke"}, {s.main->Command3, "vplan"}, {s.main->Command6, "sifdobZ"},
        {s.main->Command7, "RUKGRAFI"}, {s.main->Command2, "RUKKazalniki"}};
    for (const auto &[button, window] : buttons) {
        button->click();
        EXPECT_TRUE(reg.openWindow(QString::fromLatin1(window))) << window;
    }
}

TEST(MenuWindows, WindowsNotYetBuiltLeaveTheirEntriesDisabled)
{
    // A bare Firm and a window built by hand are used here instead of Shell, and load() is never
    // called: what is checked is the state right after construction.
    Firm f;
    f.ini(QStringLiteral("ZEV.ini"), program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
    // The hooks are global, so any set by an earlier test would still be in force; they are
    // emptied before the window is built.
    shell::hooks() = shell::ShellHooks{};
    shell::AKazalo main;
    EXPECT_FALSE(main.action(QStringLiteral("mnuvsp"))->isEnabled());
    EXPECT_FALSE(main.action(QStringLiteral("vzdrževanje"))->isEnabled());
    EXPECT_FALSE(main.Command1->isEnabled());
    // These two entries must work even with no windows registered, so that the user can still
    // leave the program.
    EXPECT_TRUE(main.action(QStringLiteral("konec"))->isEnabled());
    EXPECT_TRUE(main.action(QStringLiteral("Vizitka"))->isEnabled());
}

TEST(FirmSwitch, ArchiveFirmsAreNotRememberedAndFailuresAreShown)
{
    Shell s;
    // Three outcomes in one ini: FIRMA1 is an archive, FIRMA2 an ordinary firm with a zopra text,
    // and FIRMA3 points at a database that does not exist.
    s.ini(QStringLiteral("ZEV.ini"),
          program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")) +
              Firm::firmSection(QStringLiteral("FIRMA1"), QStringLiteral("Arhiv 2010")) +
              Firm::firmSection(QStringLiteral("FIRMA2"), QStringLiteral("FIRMA B"), QStringLiteral("zopra=Prodaja")) +
              QStringLiteral("[FIRMA3]\nfirma=Pokvarjena\npartner=%1\n").arg(shelltest::jet(QStringLiteral("NIMA.MDB"))));
    ASSERT_TRUE(s.load());
    const QString ini = core::settings().iniFile;
    // Reads the file anew on each call, so it shows what a switch has written to disk and not what
    // the settings hold in memory.
    auto izbrano = [&] { return core::ReadIni(QStringLiteral("PROGRAM"), QStringLiteral("IZBRANO"), ini); };

    s.main->mnufirma_Click(1);
    EXPECT_TRUE(s.main->windowTitle().startsWith(QStringLiteral("Arhiv 2010")));
    EXPECT_TRUE(s.main->mnufirma[1]->isChecked());
    EXPECT_FALSE(s.main->mnufirma[0]->isChecked());
    // Firm 1 is open and checked in the menu, yet IZBRANO is "0": the next start must not open the
    // archive.
    EXPECT_EQ(izbrano(), QStringLiteral("0"));

    s.main->mnufirma_Click(2);
    EXPECT_EQ(izbrano(), QStringLiteral("2"));
    EXPECT_EQ(core::settings().firmSection, QStringLiteral("FIRMA2"));
    EXPECT_EQ(s.main->Labelarh->text(), QStringLiteral("Prodaja"));
    EXPECT_TRUE(core::connections().cnTol->isOpen());

    // Set up only now, so the one call counted below belongs to the switch to FIRMA3. Unlike a
    // failed load, a failed switch shows no second box about the login.
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    s.main->mnufirma_Click(3);
    ASSERT_EQ(p.calls().size(), 1u);
    EXPECT_TRUE(p.calls()[0].text.startsWith(QStringLiteral("Številka napake: ODPRIBAZE")));
}

TEST(Shutdown, KonecClosesWindowsThenConnections)
{
    Shell s;
    s.ini(QStringLiteral("ZEV.ini"), program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
    ASSERT_TRUE(s.load());
    s.main->show();
    // Starts as false, so the check at the end fails both when the connection was closed too early
    // and when closeEvent() never ran.
    bool closedWithConnectionsOpen = false;
    // Takes the place of the window behind the "strm" entry. It holds a pointer to the local flag
    // above, so it has to be closed before the test returns.
    shell::registerWindow(QStringLiteral("sifNAL"), [&] {
        struct W : QWidget {
            bool *flag;
            explicit W(bool *f) : flag(f) {}
            void closeEvent(QCloseEvent *e) override
            {
                *flag = core::connections().cnTol->isOpen();
                QWidget::closeEvent(e);
            }
        };
        return new W(&closedWithConnectionsOpen);
    });
    s.action("strm")->trigger();
    s.action("konec")->trigger();
    EXPECT_TRUE(closedWithConnectionsOpen);
    EXPECT_EQ(s.exits, 1);
    EXPECT_FALSE(core::connections().cnTol->isOpen());
    EXPECT_FALSE(core::connections().cnPart->isOpen());
    EXPECT_FALSE(core::connections().cnZev->isOpen());
}

TEST(MainWindowLayout, ResizeWidensOnlyTheTextColumnAndScreenshot)
{
    Shell s;
    // The task must be in the table before load().
    s.sql(QStringLiteral("TOLSIF.MDB"),
          "INSERT INTO opravila (za, od, Besedilo, Datum, potrjeno) VALUES ('Marko', 'Ana', "
          "'Pripravi obračun za november', '2026-11-30', '');");
    s.ini(QStringLiteral("ZEV.ini"), program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Demo d.o.o.")));
    ASSERT_TRUE(s.load());
    s.main->resize(1000, 600);
    s.main->show();
    QApplication::processEvents();
    QTableView *grid = s.main->Tabela;
    ASSERT_TRUE(grid->isVisible());
    int sum = 0;
    for (int i = 0; i < 5; ++i)
        sum += grid->columnWidth(i);
    // The five columns fill the viewport to the pixel, with neither a gap at the right nor a part
    // out of view.
    EXPECT_EQ(sum, grid->viewport()->width());
    // Columns 0, 1, 3 and 4, without the text column 2. The window then shrinks from 1000 to 800
    // and their sum must stay the same, so column 2 alone gives up the width.
    const int others = grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(3) + grid->columnWidth(4);
    s.main->resize(800, 500);
    QApplication::processEvents();
    EXPECT_EQ(grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(3) + grid->columnWidth(4), others);
    // Back to the first size, so that the saved picture is taken at 1000 x 600 and not at the
    // reduced size.
    s.main->resize(1000, 600);
    QApplication::processEvents();
    EXPECT_TRUE(s.main->grab().save(testsupport::buildDir() + QStringLiteral("/shell-main-window.png")));
}

TEST(MenuWindows, AWindowThatFailsWhileItLoadsReportsItsErrorAndTheProgramGoesOn)
{
    Shell s;
    s.ini(QStringLiteral("ZEV.ini"), program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
    ASSERT_TRUE(s.load());
    // The return type is written out because the body only throws: without it the lambda would
    // return void and could not serve as a function that gives a widget.
    shell::registerWindow(QStringLiteral("sifNAL"), []() -> QWidget * {
        throw vb::Error(3078, QStringLiteral("db.Recordset"), QStringLiteral("Tabele NALOGI ni."));
    });
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    s.action("strm")->trigger();
    ASSERT_EQ(p.calls().size(), 1u);
    EXPECT_EQ(p.last().title, QStringLiteral("Napaka"));
    EXPECT_TRUE(p.last().text.startsWith(QStringLiteral("Številka napake: 3078"))) << p.last().text.toStdString();
    // A window that failed must leave no entry behind, or the next trigger would try to bring
    // forward something that was never built.
    EXPECT_FALSE(shell::WindowRegistry::instance().openWindow(QStringLiteral("sifNAL")));
    // The next try opens it when it can.
    shell::registerWindow(QStringLiteral("sifNAL"), [] { return new QWidget; });
    s.action("strm")->trigger();
    EXPECT_TRUE(shell::WindowRegistry::instance().openWindow(QStringLiteral("sifNAL")));
}

TEST(MainWindowLoad, VariantSwitchWithSharedConnectionsReopensEachOnce)
{
    Shell s;
    s.sql(QStringLiteral("ZEV1.MDB"), "CREATE TABLE obol (VSP VARCHAR(10));");
    s.ini(QStringLiteral("ZEV.ini"), program(QStringLiteral("MDBINDEX=ne")) +
                                         Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
    s.ini(QStringLiteral("OBOL.ini"), QStringLiteral("[OBOL]\nIZBRANI=0\nOBOL0=Osnovni\nOBOL1=Prvi\n"));
    ASSERT_TRUE(s.load());
    // No answer is queued: the switch is expected to show no box at all.
    ui::TestPrompter p;
    s.main->mobol_Click(1);
    EXPECT_TRUE(p.calls().empty()) << (p.calls().empty() ? "" : p.last().text.toStdString());
    const auto &c = core::connections();
    // Each pair is two names for one connection. A switch that treated the names separately would
    // reopen the same connection twice, which is what this test guards against.
    EXPECT_EQ(c.cnGK, c.cnGKShape);
    EXPECT_EQ(c.cnZev, c.cnZevShape);
    EXPECT_TRUE(c.cnGK->isOpen());
    EXPECT_TRUE(c.cnZev->isOpen());
    EXPECT_TRUE(c.cnZev->databaseFile().endsWith(QStringLiteral("ZEV1.MDB")));
    // MDBINDEX=ne is the only key added to [PROGRAM]; there is no OS line, and the flag must be
    // set all the same.
    EXPECT_TRUE(core::settings().osXpsp2);
}

TEST(MainWindowLoad, ItsCommonDialogIsTheOneOtherWindowsBorrow)
{
    Shell s;
    // The dialog is tied to the window's lifetime, not to load(), so the window is only built here
    // and then destroyed.
    s.main = std::make_unique<shell::AKazalo>();
    auto *dialog = s.main->findChild<core::CommonDialog *>(QStringLiteral("Dialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(&core::mainDialog(), dialog);
    s.main.reset();
    // The old pointer is compared but never followed, as its dialog went with the window.
    EXPECT_NE(&core::mainDialog(), dialog);
}

namespace {

// The tasks grid's columns fill its visible width exactly: Datum and Potrjeno are in view.
void expectColumnsFit(const shell::AKazalo &main, const char *when)
{
    const QTableView *grid = main.Tabela;
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(grid->isVisible()) << when;
    int sum = 0;
    for (int i = 0; i < 5; ++i) {
        // The sum alone would also be right if one column had shrunk to nothing and another had
        // taken its width.
        EXPECT_GT(grid->columnWidth(i), 0) << when;
        sum += grid->columnWidth(i);
    }
    EXPECT_EQ(sum, grid->viewport()->width()) << when;
    // The position of the last column includes any horizontal scrolling, so this catches a grid
    // that has the right total width but is scrolled sideways.
    EXPECT_EQ(grid->columnViewportPosition(4) + grid->columnWidth(4), grid->viewport()->width()) << when;
}

void loadWithATask(Shell &s)
{
    s.sql(QStringLiteral("TOLSIF.MDB"),
          "INSERT INTO opravila (za, od, Besedilo, Datum, potrjeno) VALUES ('Marko', 'Ana', "
          "'Pripravi obračun za november', '2026-11-30', '');");
    s.ini(QStringLiteral("ZEV.ini"), program() + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Demo d.o.o.")));
    ASSERT_TRUE(s.load());
    s.main->show();
    QApplication::processEvents();
}

} // namespace

TEST(MainWindowLayout, ColumnsFitAgainAfterMaximiseAndRestore)
{
    Shell s;
    loadWithATask(s);
    expectColumnsFit(*s.main, "normal");
    const QSize normal = s.main->size();
    s.main->showMaximized();
    QApplication::processEvents();
    // If the platform did not enlarge the window, the next check would only repeat the normal
    // case, so the test stops here.
    ASSERT_GT(s.main->width(), normal.width());
    expectColumnsFit(*s.main, "maximised");
    s.main->showNormal();
    QApplication::processEvents();
    ASSERT_EQ(s.main->size(), normal);
    expectColumnsFit(*s.main, "restored");
    EXPECT_TRUE(s.main->grab().save(testsupport::buildDir() + QStringLiteral("/shell-main-window-restored.png")));
    // A grid narrower than the design: the columns shrink alike, none goes out of view.
    s.main->resize(620, s.main->height());
    QApplication::processEvents();
    expectColumnsFit(*s.main, "narrow");
}

// At 200 % display scaling (a 1920 x 1080 screen, scale factor 2): the test runs itself again in
// a child process with that scaling, where it does the checks.
TEST(MainWindowLayout, ColumnsFitAtDoubleScale)
{
    // The variable marks the child process. Without this branch each run would start another copy
    // of itself without end.
    if (qEnvironmentVariableIsSet("ZEV_TEST_DOUBLE_SCALE")) {
        // Makes sure the scaling reached Qt; at a ratio of 1 the checks below would pass without
        // testing anything new.
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        Shell s;
        loadWithATask(s);
        expectColumnsFit(*s.main, "scale 2");
        s.main->showMaximized();
        QApplication::processEvents();
        s.main->showNormal();
        QApplication::processEvents();
        expectColumnsFit(*s.main, "scale 2, restored");
        EXPECT_TRUE(s.main->grab().save(testsupport::buildDir() + QStringLiteral("/shell-main-window-scale2.png")));
        return;
    }
    testsupport::TempDir dir;
    // The screen itself has a ratio of 1, and the factor 2 comes from QT_SCALE_FACTOR. In Qt's own
    // units the 1920 x 1080 screen is then 960 x 540.
    const QString config = dir.write(QStringLiteral("screen.json"),
                                      R"({"screens": [{"name": "zaslon", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    QProcess child;
    // Begins with the parent's environment, so the child still finds its libraries, and changes
    // only the three variables below.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    env.insert(QStringLiteral("ZEV_TEST_DOUBLE_SCALE"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter repeats this test's suite and name as text and has to be changed along with them.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=MainWindowLayout.ColumnsFitAtDoubleScale")});
    // Waits up to 120000 ms, two minutes; the result is also false when the child could not be
    // started.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code is not enough: googletest also ends with 0 when the filter matches no test.
    // This line shows that the one test did run.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
