// Company master data: the row an empty table gets, the proposed rate, saving the row with
// Firma.txt, the currency and the firm's name (and stopping at the first failure), the postal
// pickers, the letterhead texts in rich text, and the keys of the form.
#include "codelists/companydata.h"
#include "codelists/dropdowncombo.h"
#include "codelists/vmaticni.h"
#include "codelistsfixture.h"

#include "codelists/register.h"
#include "core/inifile.h"
#include "shell/windowregistry.h"
#include "dialogs/gridr.h"
#include "platform/grid/toolbar.h"
#include "platform/rtf/rtf.h"
#include "platform/text/codepage.h"
#include "platform/vb/error.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

namespace {

using codelisttest::Firm;

TEST(CompanyData, PostalPickAndHomeCurrency)
{
    using codelists::postalPick;
    // A blank gives no filter and the order by code, so the whole list shows.
    EXPECT_EQ(postalPick(" ", false).filter, "");
    EXPECT_EQ(postalPick(" ", false).sort, "Pošta");
    // Digits are taken as a postal code, letters as a place name; the field chosen decides both
    // the filter and the sort.
    EXPECT_EQ(postalPick("1000", false).filter, "Pošta >='1000' ");
    EXPECT_EQ(postalPick("Lj", false).filter, "kraj >='Lj' ");
    EXPECT_EQ(postalPick("Lj", false).sort, "Kraj");
    // With true as the second argument the text is taken as a place, even when it is all digits.
    EXPECT_EQ(postalPick("1000", true).filter, "kraj >='1000' ");
    // The trailing space is trimmed and the apostrophe doubled, since a single one would end the
    // quoted value inside the filter.
    EXPECT_EQ(postalPick("O'Hara ", true).filter, "kraj >='O''Hara' ");
    // The two dates are the last day of one currency and the first day of the next, so a shift of
    // the limit by one day fails here.
    EXPECT_EQ(codelists::homeCurrencyFor(QDate(2006, 12, 31)), "SIT");
    EXPECT_EQ(codelists::homeCurrencyFor(QDate(2007, 1, 1)), "EUR");
}

TEST(CompanyData, FirmaTxtBytesAndAnyLetterCase)
{
    testsupport::TempDir dir;
    const QString path = codelists::companyFile(dir.path(), "Firma.txt");
    EXPECT_EQ(path, dir.file("Firma.txt"));
    QString error;
    ASSERT_TRUE(codelists::writeFirmaTxt(path, QString::fromUtf8("KOVINA LIPA d.o.o.\nŠmarje pri Jelšah"), &error));
    // The line feed is written as CR LF, and Š and š are one byte each in Windows-1250, 8A and 9A.
    // The literal is cut before "ah" because the compiler would read the "a" as a further hex
    // digit of \x9a.
    EXPECT_EQ(dir.read("Firma.txt"), QByteArray("KOVINA LIPA d.o.o.\r\n\x8amarje pri Jel\x9a" "ah"));
    EXPECT_EQ(codelists::readFirmaTxt(path), QString::fromUtf8("KOVINA LIPA d.o.o.\nŠmarje pri Jelšah"));
    // An existing file of another letter case is the one used.
    dir.write("FIRMAC.RTF", "{\\rtf1 x}");
    EXPECT_EQ(codelists::companyFile(dir.path(), "firmac.rtf"), dir.file("FIRMAC.RTF"));
    // A missing file reads as empty text, not as an error.
    EXPECT_TRUE(codelists::readFirmaTxt(dir.file("none.txt")).isEmpty());
}

// Each test gets its own firm on disk and opens the form itself, after it has set up the rows it
// needs. The form reads its data while it opens, so later changes made by SQL do not show in the
// boxes.
struct Maticni : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;
    std::unique_ptr<codelists::Vmaticni> w;
    void SetUp() override
    {
        // Mengeš has a low code but is inserted last, so neither the order by code nor the one by
        // place is the order of insertion. The picker tests count on these five rows.
        firm.sql("PARTNER.MDB", "INSERT INTO KRAJI (Posta, Kraj) VALUES ('1000','Ljubljana'), ('2000','Maribor'),"
                                " ('3000','Celje'), ('4000','Kranj'), ('1234','Mengeš');");
        auto &s = core::settings();
        s.iniFile = firm.file("ZEV.ini");
        s.firmSection = "FIRMA1";
        // No test types this name, so finding it again later proves that a save never reached the
        // settings key.
        core::WriteIniString("FIRMA1", "firma", s.iniFile, "Staro ime");
    }
    void TearDown() override
    {
        // "Opusti": a change a test leaves is dropped without the question of a close.
        if (w)
            w->cancel();
        w.reset();
    }
    // Adds the one row of the table. The defaults suit most tests; a test that needs other values
    // passes the whole list, in the order of the columns named below.
    void row(const char *values = "'KOVINA LIPA d.o.o.','Industrijska 12','3000','Celje',-1,1,0,239.64")
    {
        firm.sql("TOLSIF.MDB", QStringLiteral("INSERT INTO maticni (Naziv, Naslov, posta, kraj, zavezanec, faktorddv,"
                                              " zastopnikddv, EURTECAJ) VALUES (%1);")
                                   .arg(QString::fromUtf8(values)));
    }
    // Tests call this again to see what was really stored: the new form is built from the files
    // and the database, and the form before it is deleted.
    void open()
    {
        w.reset(new codelists::Vmaticni);
        // The unique_ptr owns the form. Were it also deleted on close, the pointer would dangle
        // and the reset would delete it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        // Focus checks work only in an active window, and showing and activating take effect
        // through events, hence the round of event processing.
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
    }
    // Gives the first value of the query's first column, read straight from the database and not
    // from the form.
    QString tol(const char *q) { return firm.column("TOLSIF.MDB", q).value(0); }
    QString ini() { return core::ReadIni("FIRMA1", "firma", core::settings().iniFile); }
};

TEST_F(Maticni, AnEmptyTableGetsItsRowEvenWhenCancelled)
{
    open();
    // The joined text is rows/zavezanec/faktorddv. The database writes the factor as 1.0, while
    // the box below shows the same number as 1.
    EXPECT_EQ(tol("SELECT count(*) || '/' || zavezanec || '/' || faktorddv FROM maticni"), "1/0/1.0");
    EXPECT_EQ(w->Faktorddv->text(), "1");
    EXPECT_FALSE(w->Zavezanec->isChecked());
    // The ledger's empty currency table gets today's currency at once.
    EXPECT_EQ(firm.column("GK.MDB", "SELECT EURSIT FROM eursit"), QStringList({"EUR"}));
    EXPECT_EQ(w->EURSIT->currentText(), "EUR");
    w->Naziv->setText("Opuščeno");
    w->Preklici->click();
    // The row was added when the form opened, so cancelling leaves it there; the typed name is
    // dropped and the column is still null.
    EXPECT_EQ(tol("SELECT count(*) || '/' || ifnull(Naziv,'<null>') FROM maticni"), "1/<null>");
    EXPECT_EQ(ini(), "Staro ime");
    EXPECT_FALSE(QFile::exists(firm.file("Firma.txt")));
}

TEST_F(Maticni, AMissingRateIsProposedAndStoredOnlyBySaving)
{
    row("'A','B','3000','Celje',0,1,0,NULL");
    open();
    // The box shows the proposal with a decimal comma while the column is still null, as the check
    // after the cancel proves.
    EXPECT_EQ(w->eurtecaj->text(), "239,64");
    w->cancel();
    EXPECT_EQ(tol("SELECT ifnull(EURTECAJ,'<null>') FROM maticni"), "<null>");
    open();
    // Nothing is typed here, so the save has to write what the box shows, not only what the user
    // changed.
    EXPECT_TRUE(w->save());
    EXPECT_EQ(tol("SELECT EURTECAJ FROM maticni"), "239.64");
}

TEST_F(Maticni, SaveWritesRowNameBlockCurrencyAndSettings)
{
    row();
    firm.sql("GK.MDB", "INSERT INTO eursit VALUES ('EUR');");
    // The setting starts in step with the table's EUR, so the switch to SIT below must change
    // both.
    core::settings().eurSit = true;
    open();
    EXPECT_EQ(w->Naziv->text(), "KOVINA LIPA d.o.o.");
    EXPECT_EQ(w->imekraja->currentText(), "Celje");
    EXPECT_TRUE(w->Zavezanec->isChecked());
    // The outer spaces tell two rules apart: the row stores the name just as typed, the settings
    // key gets it trimmed.
    w->Naziv->setText("  Kovina Lipa, Šmarje d.o.o.  ");
    w->Faktorddv->setText("0,85");
    w->Zavezanec->setChecked(false);
    // This box is what goes to Firma.txt; the name in the row plays no part in that file.
    w->logo->setPlainText(QString::fromUtf8("Kovina Lipa d.o.o.\nŠmarska 3"));
    w->EURSIT->setCurrentText("SIT");
    EXPECT_TRUE(w->save());
    EXPECT_FALSE(w->isVisible());
    // The factor typed as 0,85 is stored as the number 0.85, and the address, which was not
    // touched, keeps its old value.
    EXPECT_EQ(tol("SELECT Naziv || '/' || faktorddv || '/' || zavezanec || '/' || Naslov FROM maticni"),
              QString::fromUtf8("  Kovina Lipa, Šmarje d.o.o.  /0.85/0/Industrijska 12"));
    EXPECT_EQ(firm.dir.read("Firma.txt"), QByteArray("Kovina Lipa d.o.o.\r\n\x8amarska 3"));
    EXPECT_EQ(firm.column("GK.MDB", "SELECT EURSIT FROM eursit"), QStringList({"SIT"}));
    EXPECT_FALSE(core::settings().eurSit);
    EXPECT_EQ(ini(), QString::fromUtf8("Kovina Lipa, Šmarje d.o.o."));
}

// The number boxes follow the rule of every editor: letters are refused by the field's name,
// nothing of the row is stored and the box gets the focus back.
TEST_F(Maticni, LettersInANumberBoxAreRefusedByName)
{
    row();
    // The boxes are given as member pointers because each round opens a new form; a plain pointer
    // to a box would belong to a form already deleted.
    const struct {
        QLineEdit *codelists::Vmaticni::*box;
        const char *typed, *named;
    } cases[] = {{&codelists::Vmaticni::Faktorddv, "abc", "Faktor odb.DDV"},
                 {&codelists::Vmaticni::eurtecaj, "x1", "Menjalni tečaj"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        open();
        prompts.clear();
        w->Naziv->setText("Drugo ime");
        QLineEdit *box = (*w).*c.box;
        box->setFocus();
        // With the old number selected, the typed letters replace it instead of being added to it.
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        // The answer has to be ready before the save, which puts its question while it runs.
        prompts.answer(ui::vbOK);
        EXPECT_FALSE(w->save());
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_TRUE(prompts.last().text.contains(QString::fromUtf8(c.named))) << prompts.last().text.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), box);
        // The name was valid and changed, yet it is not stored either: one refused box holds back
        // the whole row.
        EXPECT_EQ(tol("SELECT Naziv || '/' || faktorddv || '/' || EURTECAJ FROM maticni"), "KOVINA LIPA d.o.o./1.0/239.64");
        w->cancel();
    }
}

TEST_F(Maticni, ABlankNameLeavesTheSettingsKey)
{
    row();
    open();
    w->Naziv->setText("   ");
    // A blank name does not stop the save. Only the settings key is skipped; Firma.txt is still
    // written, and it is empty because the text box behind it is empty.
    EXPECT_TRUE(w->save());
    EXPECT_EQ(ini(), "Staro ime");
    EXPECT_TRUE(QFile::exists(firm.file("Firma.txt")));
    EXPECT_TRUE(firm.dir.read("Firma.txt").isEmpty());
}

TEST_F(Maticni, AFailureStopsTheSaveWhereItHappened)
{
    row();
    firm.sql("GK.MDB", "INSERT INTO eursit VALUES ('EUR');");
    core::settings().eurSit = true;
    // A factor that is not a number: nothing is saved and the form stays open.
    open();
    // The bad factor is met before anything is written, so the new name stays out of the table as
    // well.
    w->Faktorddv->setText("abc");
    w->Naziv->setText("Novo");
    prompts.answer(ui::vbOK);
    EXPECT_FALSE(w->save());
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].title, "NAPAKA !");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(tol("SELECT Naziv FROM maticni"), "KOVINA LIPA d.o.o.");
    w->cancel();

    // Firma.txt cannot be written: the row is saved, the currency and the key are not.
    QDir(firm.dir.path()).mkdir("Firma.txt");
    open();
    w->Naziv->setText("Novo ime");
    w->EURSIT->setCurrentText("SIT");
    prompts.clear();
    prompts.answer(ui::vbOK);
    EXPECT_FALSE(w->save());
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_TRUE(prompts.calls()[0].text.contains("Firma.txt"));
    // This shows the order of the steps: row, Firma.txt, currency, settings key. The row is not
    // taken back when the file fails, and the steps after the file are not run.
    EXPECT_EQ(tol("SELECT Naziv FROM maticni"), "Novo ime");
    EXPECT_EQ(firm.column("GK.MDB", "SELECT EURSIT FROM eursit"), QStringList({"EUR"}));
    EXPECT_TRUE(core::settings().eurSit);
    EXPECT_EQ(ini(), "Staro ime");
}

TEST_F(Maticni, AnOldSchemaWithoutRateOrCurrencyTable)
{
    // The table is made again without EURTECAJ, and below the currency table goes too, so the form
    // has to load and save with both absent.
    firm.sql("TOLSIF.MDB", "DROP TABLE maticni; CREATE TABLE maticni (Naziv VARCHAR(50), Naslov VARCHAR(50),"
                           " posta VARCHAR(15), kraj VARCHAR(50), davcna VARCHAR(10), maticna VARCHAR(13),"
                           " dejavnost VARCHAR(10), ziro VARCHAR(150), direktor VARCHAR(35), odgovorni VARCHAR(35),"
                           " drugi_podatki LONGTEXT, zavezanec BIT, faktorddv DOUBLE, zastopnikddv BIT,"
                           " stmedija VARCHAR(15), potvorbo VARCHAR(255));"
                           "INSERT INTO maticni (Naziv, faktorddv) VALUES ('Stara', 1);");
    firm.sql("GK.MDB", "DROP TABLE eursit;");
    // The connections are opened anew so that the form works on the changed tables.
    codelisttest::openAll(firm.file("PARTNER.MDB"), firm.file("TOLSIF.MDB"), firm.file("GK.MDB"), firm.file("GAX.MDB"));
    core::settings().eurSit = false;
    open();
    // What cannot be stored is disabled rather than hidden, and the currency box shows SIT, in
    // step with the setting.
    EXPECT_FALSE(w->frameTecaj->isEnabled());
    EXPECT_FALSE(w->EURSIT->isEnabled());
    EXPECT_EQ(w->EURSIT->currentText(), "SIT");
    w->Naziv->setText("Nova");
    // The save has to pass over the missing column and table and still store the rest, leaving the
    // currency setting as it was.
    EXPECT_TRUE(w->save());
    EXPECT_EQ(tol("SELECT Naziv FROM maticni"), "Nova");
    EXPECT_FALSE(core::settings().eurSit);
}

TEST_F(Maticni, PostalCodeCheckAndPickers)
{
    row();
    open();
    // Setting the text from code moves no focus, so the check is called by hand. A known code
    // passes and fills in the place.
    w->Postnestevilke->setEditText("1000");
    EXPECT_TRUE(w->Postnestevilke_Validate());
    EXPECT_EQ(w->imekraja->currentText(), "Ljubljana");
    // A blank code is accepted, so the user can leave the box without choosing one.
    w->Postnestevilke->setEditText(" ");
    EXPECT_TRUE(w->Postnestevilke_Validate());

    // An unknown code keeps the focus and opens the picker over the codes from it on.
    w->Postnestevilke->setEditText("1100");
    EXPECT_FALSE(w->Postnestevilke_Validate());
    QApplication::processEvents();
    auto &p = dialogs::GridR::instance();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(w->krajiList->Sort(), "Pošta");
    // The filter is Pošta >= '1100': of the five codes 1000 drops out, and 1234, 2000, 3000 and
    // 4000 remain.
    EXPECT_EQ(w->krajiList->RecordCount(), 4);
    p.Unload();

    // Leaving the box with an unknown code: the picker opens and stays open.
    QApplication::setActiveWindow(w.get());
    // This time the focus really moves, so the check is reached through the form's own events and
    // not by a direct call.
    w->Postnestevilke->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w->Postnestevilke->hasFocus());
    w->Postnestevilke->setEditText("1100");
    w->davcna->setFocus(Qt::TabFocusReason);
    // Two rounds, so that work queued while the first one runs is carried out as well.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(p.isVisible());
    // The refused code must keep the focus from settling in the next box while the picker is open.
    EXPECT_FALSE(w->davcna->hasFocus());
    p.Unload();

    // Letters list the places from them on, by place; a move writes code and place back.
    w->Postnestevilke->setEditText("Lj");
    // The filter kraj >= 'Lj' leaves Ljubljana, Maribor and Mengeš in that order, so one move
    // forward lands on Maribor, code 2000.
    w->openPostalPicker();
    EXPECT_EQ(w->krajiList->Sort(), "Kraj");
    EXPECT_EQ(p.rs->Fields("Kraj").Value().toString(), "Ljubljana");
    p.rs->MoveNext();
    QApplication::processEvents();
    EXPECT_EQ(w->Postnestevilke->currentText(), "2000");
    EXPECT_EQ(w->imekraja->currentText(), "Maribor");
    p.Unload();

    // The place picker works the other way round.
    w->imekraja->setEditText("Me");
    // From "Me" on only Mengeš is left, as Maribor sorts before it. The first row is written to
    // both boxes at once, without a move.
    w->openPlacePicker();
    EXPECT_EQ(w->imekraja->currentText(), QString::fromUtf8("Mengeš"));
    EXPECT_EQ(w->Postnestevilke->currentText(), "1234");
    p.Unload();
}

TEST_F(Maticni, CodesAddedInThePostalCodesWindowCanBePicked)
{
    row();
    // The button opens the window through the registry, which has to know the window's name first.
    codelists::registerWindows();
    open();
    w->Poste->click();
    // The flag marks the list of codes as out of date. It stays set while the other window is used
    // and is cleared when the postal box next gets the focus.
    EXPECT_TRUE(w->Posteosvezi);
    auto *poste = shell::WindowRegistry::instance().openWindow("sifposte");
    ASSERT_TRUE(poste);
    poste->close();
    QApplication::processEvents();
    firm.sql("PARTNER.MDB", "INSERT INTO KRAJI (Posta, Kraj) VALUES ('6000','Koper');");
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    // The focus goes to another box first; setting it on a box that already has it raises no
    // event, and the list would not be read again.
    w->Naziv->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w->Naziv->hasFocus());
    w->Postnestevilke->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w->Posteosvezi);
    // The five rows of the fixture and Koper. A list not read again would still count 5.
    EXPECT_EQ(w->krajiList->RecordCount(), 6);
}

TEST_F(Maticni, LetterheadTextsAreEditedAndSavedAsRichText)
{
    row();
    // The file is stored under an upper-case name, and \'9a is the letter š in code page 1250, so
    // both the name search and the decoding are tried.
    firm.dir.write("FIRMAC.RTF", "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Glava \\'9amarska\\par}");
    open();
    EXPECT_TRUE(w->glava->isChecked());
    EXPECT_TRUE(w->RACTXT->toPlainText().startsWith(QString::fromUtf8("Glava šmarska")));

    // "Glava" made bold with the button and saved with "Shrani": the file of any letter case
    // holds it, and it comes back bold.
    QTextCursor c(w->RACTXT->document());
    // Positions 0 to 5 span just the five letters of "Glava", which leaves the rest of the line
    // plain for the comparison after reloading.
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    w->RACTXT->setTextCursor(c);
    auto *krepko = w->KLavtlb->buttonByDescription("Krepko");
    krepko->action()->trigger();
    EXPECT_TRUE(krepko->action()->isChecked());
    w->KLavtlb->click(*w->KLavtlb->buttonByDescription("Shrani"));
    // Saving must write to the file found at loading. Where letter case counts in file names, a
    // second file in lower case would appear here if the fixed name were used.
    EXPECT_FALSE(QFile::exists(firm.file("firmac.rtf")));
    w->cancel();

    open();
    QTextCursor b(w->RACTXT->document());
    // A cursor reports the format of the character before it: position 2 lies in "Glava", position
    // 8 in the word after it.
    b.setPosition(2);
    EXPECT_TRUE(b.charFormat().fontWeight() >= QFont::Bold);
    b.setPosition(8);
    EXPECT_FALSE(b.charFormat().fontWeight() >= QFont::Bold);

    // A selection that mixes bold and plain leaves the button as it was.
    krepko = w->KLavtlb->buttonByDescription("Krepko");
    krepko->action()->setChecked(false);
    QTextCursor mixed(w->RACTXT->document());
    // Characters 2 to 8 take in the end of the bold word and the start of the plain one.
    mixed.setPosition(2);
    mixed.setPosition(9, QTextCursor::KeepAnchor);
    w->RACTXT->setTextCursor(mixed);
    QApplication::processEvents();
    EXPECT_FALSE(w->KLavtlb->buttonByDescription("Krepko")->action()->isChecked());

    // No reg.rtf: the header stays in the box, and "Shrani" writes it as the register data.
    w->registracija->setChecked(true);
    EXPECT_TRUE(w->RACTXT->toPlainText().startsWith("Glava"));
    // The save goes to the file of the chosen option, now the register data, although the text
    // came from the header.
    w->Gumb_RTFshrani();
    QTextDocument doc;
    ASSERT_TRUE(rtf::readFile(firm.file("reg.rtf"), doc).ok);
    EXPECT_TRUE(doc.toPlainText().startsWith(QString::fromUtf8("Glava šmarska")));

    // "Shrani in zapri" leaves the rich-text files alone.
    const QByteArray before = firm.dir.read("reg.rtf");
    w->RACTXT->setPlainText("Drugo");
    EXPECT_TRUE(w->save());
    EXPECT_EQ(firm.dir.read("reg.rtf"), before);
}

TEST_F(Maticni, EditorColoursFontsAndSizes)
{
    row();
    open();
    EXPECT_EQ(w->Barve->count(), 4);
    EXPECT_EQ(w->Barve->itemText(1), "Modro");
    // The text starts at size 10, and the list of sizes ends at 72.
    EXPECT_EQ(w->CmbFontsize->currentText(), "10");
    EXPECT_EQ(w->CmbFontsize->itemText(w->CmbFontsize->count() - 1), "72");
    // The fonts differ from machine to machine, so only the upper limit of the list is checked.
    EXPECT_LE(w->cmbFontName->count(), 61);
    EXPECT_EQ(codelists::editorColour(1), QColor(0, 0, 255));
    w->RACTXT->setPlainText("Modro besedilo");
    w->RACTXT->selectAll();
    w->Barve->setCurrentIndex(1);
    // Qt sends activated only when a user picks an entry, not when code sets the index, so the
    // signal is sent by hand.
    Q_EMIT w->Barve->activated(1);
    QTextCursor c(w->RACTXT->document());
    c.setPosition(3);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 0, 255));
}

TEST_F(Maticni, KeysOfTheForm)
{
    row();
    open();
    // Enter moves on; "." in the factor is a decimal comma; Esc closes without saving.
    w->Naziv->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w->Naziv, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(w->Naslov->hasFocus());
    w->Faktorddv->setFocus();
    w->Faktorddv->clear();
    // The characters are typed one by one because the point is turned into a comma as the key is
    // pressed; setText would pass that by.
    QTest::keyClicks(w->Faktorddv, "0.5");
    EXPECT_EQ(w->Faktorddv->text(), "0,5");
    w->Naziv->setText("Ne shrani");
    // Esc with a change asks first; "Ne" closes without saving.
    prompts.answer(ui::vbNo);
    QTest::keyClick(w->Faktorddv, Qt::Key_Escape);
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().text, "Podatki podjetja so spremenjeni. Jih shranim?");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(tol("SELECT Naziv FROM maticni"), "KOVINA LIPA d.o.o.");
}

TEST_F(Maticni, CopyAndPasteBetweenBoxes)
{
    row();
    open();
    w->Naziv->setFocus();
    // The first six characters are "KOVINA".
    w->Naziv->setSelection(0, 6);
    w->EditCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), "KOVINA");
    w->Naslov->setFocus();
    // "Industrijska" is twelve characters long, so the paste replaces just that word and " 12"
    // stays behind it.
    w->Naslov->setSelection(0, 12);
    w->EditPaste();
    EXPECT_EQ(w->Naslov->text(), "KOVINA 12");
    // Nothing selected: the clipboard is left empty.
    w->Naziv->deselect();
    w->Naziv->setFocus();
    w->EditCopy();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(Maticni, ATableThatCannotBeOpenedFailsTheLoad)
{
    firm.sql("TOLSIF.MDB", "DROP TABLE maticni;");
    // The constructor itself throws, so no half-loaded form exists. The fixture's pointer stays
    // null, which the teardown allows for.
    EXPECT_THROW(codelists::Vmaticni{}, vb::Error);
}

TEST_F(Maticni, ScreenshotOnTheDemoFirm)
{
    // The demo firm takes the place of the fixture's firm, so the form opened next shows its data
    // and no row has to be added.
    codelisttest::DemoFirm demo;
    open();
    EXPECT_EQ(w->Naziv->text(), "KOVINA LIPA d.o.o.");
    EXPECT_TRUE(w->logo->toPlainText().startsWith("KOVINA LIPA d.o.o.\nIndustrijska"));
    EXPECT_TRUE(w->RACTXT->toPlainText().contains("KOVINA LIPA"));
    EXPECT_TRUE(w->grab().save(testsupport::buildDir() + "/codelists-vmaticni.png"));
}

} // namespace
