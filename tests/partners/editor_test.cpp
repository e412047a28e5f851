// The partner editor: binding that follows the list, the defaults of the VAT flags, the
// departments text of a new partner, the rich text kept as stored, an old database without
// the newer columns, the picker rules, the contract page and the phones page.
#include "partnersfixture.h"

#include "partners/numbering.h"
#include "partners/pickerrules.h"
#include "dialogs/gridr.h"
#include "platform/grid/maskeddatebox.h"

#include <QTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QDir>
#include <QRadioButton>

namespace {

using partnertest::PartnerFirm;

// Works the partner editor the way a user does: SetUp opens the list, edit() puts it on a partner
// and opens the editor, and the tests then fill widgets or call their handlers and read the result
// back from PARTNER.MDB with SQL. Messages go to the scripted prompter, so an answer has to be
// queued before the click that raises the question. The editor is borrowed from the list, and the
// list is declared after the database and the prompter, so it is destroyed before them. The picker
// rules and the old table are tested without this fixture.
struct Editor : ::testing::Test {
    PartnerFirm db;
    ui::TestPrompter prompts;
    std::unique_ptr<partners::sifStranke> list;
    partners::frmVStranke *ed = nullptr;
    void SetUp() override { list = partnertest::openList(); }
    void TearDown() override
    {
        // A test may end with the editor still open, and the list refuses to close in that state.
        // It is unloaded here, while the list, the prompter and the database still exist.
        if (list->editor()->isLoadedEditor())
            list->editor()->unload();
        // Lets events already queued by the test run before the fixture's members are destroyed.
        QApplication::processEvents();
    }
    void edit(const QString &code)
    {
        // The editor opens on the list's current row, so the list has to be moved first. The
        // pointer is fetched on each call because some tests replace the list, which makes the old
        // pointer useless.
        partnertest::goTo(*list, code);
        list->mnupostavke_Click();
        ed = list->editor();
    }
};

TEST_F(Editor, FollowsTheListAndKeepsItsLabels)
{
    edit("10001");
    EXPECT_EQ(ed->windowTitle(), "AŽURIRANJE PODATKOV ");
    EXPECT_TRUE(ed->Idepa->isReadOnly());
    EXPECT_EQ(ed->Naziv->text(), "Mlinar d.o.o.");
    // Vazur follows the open editor: true here, and false again after the unload below.
    EXPECT_TRUE(list->Vazur);
    // Only the list is moved. The editor must show the new partner without being opened again.
    partnertest::goTo(*list, "10002");
    EXPECT_EQ(ed->Naziv->text(), "Modri val");
    EXPECT_FALSE(ed->Zavezanec->isChecked());
    EXPECT_EQ(ed->LabelFunkcija1->text(), "Funkcija :");
    EXPECT_EQ(ed->LabelFunkcija2->text(), "Funkcija:");
    // The list refuses to close while the editor is open.
    list->close();
    EXPECT_TRUE(list->isVisible());
    ed->unload();
    EXPECT_FALSE(list->Vazur);

    // The file stays empty, so its mere presence in the working folder turns labels 2 and 3 into
    // the two STOP labels. It is created while the editor is closed, and the labels are compared
    // after the next opening.
    QFile f(QDir(core::settings().delovniImenik).filePath("limit.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    edit("10001");
    EXPECT_EQ(ed->LabelFunkcija2->text(), "Zapadlo STOP");
    EXPECT_EQ(ed->LabelFunkcija3->text(), "Limit STOP");
}

TEST_F(Editor, NullVatFlagBecomesTrueOnLeavingTheGroup)
{
    edit("2");
    // The handler is called directly, so the test does not depend on real focus changes between
    // windows.
    ed->Skupina_LostFocus();
    EXPECT_TRUE(ed->Zavezanec->isChecked());
    ed->Dodaj_Click();
    // True is stored as -1, as Access does, so SQL that compares the flag with 1 would not find
    // this partner. The second flag gets 0 in the same save: the two do not share a default.
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT Zavezanec FROM PARTNER WHERE Idepa='2'"), QStringList{"-1"});
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT iracdavcna FROM PARTNER WHERE Idepa='2'"), QStringList{"0"});
}

TEST_F(Editor, GroupFieldNamesTheGroupInTheCaption)
{
    edit("10001");
    ed->Skupina->setEditText(QStringLiteral("KD"));
    EXPECT_TRUE(ed->Skupina_Validate());
    // The plain caption already ends in a blank and the group part begins with one, hence the two
    // blanks before the dash. The next check, with KUP, shows that the group part is replaced and
    // not appended.
    EXPECT_EQ(ed->windowTitle(), "AŽURIRANJE PODATKOV  - Skupina: KD Kupci drugi");
    ed->Skupina->setEditText(QStringLiteral("KUP"));
    EXPECT_TRUE(ed->Skupina_Validate());
    EXPECT_EQ(ed->windowTitle(), "AŽURIRANJE PODATKOV  - Skupina: KUP Kupci");
    // An empty text, a blank and an unknown group are all refused. The apostrophe in the last one
    // would end a quoted literal if it were not doubled, so it also checks that the lookup copes
    // with it.
    for (const char *bad : {"", " ", "NI'TA"}) {
        ed->Skupina->setEditText(QString::fromLatin1(bad));
        EXPECT_FALSE(ed->Skupina_Validate()) << bad;
    }
    QApplication::processEvents(); // the group picker opens
    // The picker is one instance shared by all tests, so one left open would still be there for
    // the next test.
    dialogs::GridR::instance().Unload();
}

TEST_F(Editor, EscInANewEntryLeavesNoRow)
{
    // The list stands on 10002 before the new entry begins, and this is the row it has to return
    // to after Esc.
    partnertest::goTo(*list, "10002");
    list->novVnos(false);
    ed = list->editor();
    // Qt gives keyboard focus only to a widget of the active window, so the window is activated
    // before the focus is set and the key is sent.
    QApplication::setActiveWindow(ed);
    ed->Naziv->setFocus();
    QApplication::processEvents();
    // Gives the entry something to lose, so that Esc is tested on a changed record and not on an
    // untouched one.
    ed->Naziv->setText(QStringLiteral("Ne shrani"));
    QTest::keyClick(ed->Naziv, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(ed->isLoadedEditor());
    EXPECT_EQ(list->rs->Fields("Idepa").Value().toString(), "10002");
    EXPECT_EQ(db.codes().size(), 4);
    EXPECT_FALSE(list->Vazur);
}

TEST_F(Editor, EmailEmptiedIsOneBlankAndDescriptionsKeepCrLf)
{
    edit("10001");
    ed->Email->setText(QStringLiteral("   "));
    ed->Email_LostFocus();
    // The text widget separates lines with a bare line feed, while the column must receive CR LF:
    // "prva\ndruga" is stored as "prva\r\ndruga".
    ed->Opismemo->setPlainText(QStringLiteral("prva\ndruga"));
    ed->Dodaj_Click();
    // The brackets tell one blank from an empty text, which would read "[]". A Null would make the
    // whole concatenation Null.
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT '[' || email || ']' FROM PARTNER WHERE Idepa='10001'"),
              QStringList{"[ ]"});
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT opis FROM PARTNER WHERE Idepa='10001'"),
              QStringList{"prva\r\ndruga"});
}

TEST_F(Editor, ANewPartnerStoresNothingBeforeItsFirstSave)
{
    list->novVnos(false);
    ed = list->editor();
    EXPECT_EQ(ed->windowTitle(), "VNOS PODATKOV ");
    // The contract page (1) and the phones page (4) store rows under the partner's code, which a
    // new partner gets only at its first save. Until then both stay disabled.
    EXPECT_FALSE(ed->SSTab1->isTabEnabled(1));
    EXPECT_FALSE(ed->SSTab1->isTabEnabled(4));
    ed->Ulica->setText(QStringLiteral("Nova pot 1"));
    ed->oddelki->setPlainText(QStringLiteral("Nabava"));
    ed->oddelki_LostFocus();
    // Saving the departments now must not create the row early. The text waits in the editor and
    // is written by Dodaj_Click below.
    ed->Command2_Click();
    EXPECT_EQ(db.codes().size(), 4);
    // The placeholder shown instead of a code must never reach the table.
    EXPECT_FALSE(db.codes().contains("<auto>"));
    ed->Skupina->setEditText(QStringLiteral("KUP"));
    ed->Dodaj_Click();
    EXPECT_EQ(db.codes().size(), 5);
    // The first save assigns the code 10263, and the departments typed before it are stored under
    // that code.
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT oddelki FROM PARTNER WHERE Idepa='10263'"), QStringList{"Nabava"});
    EXPECT_TRUE(ed->SSTab1->isTabEnabled(1));
    // Esc of a new entry leaves no row and returns to the row before.
    partnertest::goTo(*list, "10002");
    list->novVnos(false);
    list->editor()->Preklici_Click();
    EXPECT_EQ(list->rs->Fields("Idepa").Value().toString(), "10002");
    EXPECT_EQ(db.codes().size(), 5);
}

TEST_F(Editor, StoredRichTextWithObjectsStaysByteForByte)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\f0 Zvok: "
                                       "{\\object\\objemb{\\*\\objclass Package}{\\*\\objdata 0102ab}}\\par}");
    db.firm.sql("PARTNER.MDB", QStringLiteral("UPDATE PARTNER SET OBJEKTI='%1' WHERE Idepa='10001'").arg(rtf));
    // The list from SetUp was opened before the UPDATE, so a new one is opened that reads the
    // changed row.
    list = partnertest::openList();
    edit("10001");
    // Shows the rich text page, then leaves the partner and comes back, so the text is loaded into
    // the widget again. Loading alone must not count as a change, or the save below would write
    // the widget's own version and lose the object.
    ed->SSTab1->setCurrentIndex(3);
    partnertest::goTo(*list, "10002");
    partnertest::goTo(*list, "10001");
    ed->Command3_Click(); // nothing changed: nothing written
    ed->unload();
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT OBJEKTI FROM PARTNER WHERE Idepa='10001'"), QStringList{rtf});
    // A changed text asks first; No keeps the stored one.
    edit("10001");
    // Plain text replaces the whole content, embedded object included, so this save would destroy
    // stored data and has to ask first.
    ed->ORTF->setPlainText(QStringLiteral("nova besedila"));
    prompts.answerNo();
    ed->Command3_Click();
    EXPECT_EQ(prompts.last().text, "Besedilo vsebuje vdelane predmete, ki se pri shranjevanju izgubijo. Shranim?");
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT OBJEKTI FROM PARTNER WHERE Idepa='10001'"), QStringList{rtf});
}

// Letters typed into a number field of the contract page: "Posodobi" names the field and stores
// nothing; the field keeps the focus with its text selected. A number is then stored.
TEST_F(Editor, LettersInANumberFieldOfTheContractAreRefusedByName)
{
    db.firm.sql("PARTNER.MDB", "INSERT INTO POGODBE (idepa, rabat) VALUES ('10001', 3);");
    edit("10001");
    ed->SSTab1->setCurrentIndex(1);
    QApplication::setActiveWindow(ed);
    ed->Prabat->setFocus();
    ed->Prabat->selectAll();
    QTest::keyClicks(ed->Prabat, "abc");
    prompts.answer(ui::vbOK);
    QTest::mouseClick(ed->Pposodobi, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_TRUE(prompts.last().text.contains("Rabat(%)")) << prompts.last().text.toStdString();
    EXPECT_EQ(QApplication::focusWidget(), ed->Prabat);
    EXPECT_EQ(ed->Prabat->selectedText(), "abc");
    // Ten times the value as an integer avoids comparing the text form of a floating-point number:
    // 3 reads as "30", and 12.5 further down as "125".
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT CAST(rabat * 10 AS INTEGER) FROM POGODBE WHERE idepa='10001'"), QStringList{"30"});

    // No new selection is needed: after the refusal "abc" is still selected, so the typing
    // replaces it. The decimal separator is a comma.
    QTest::keyClicks(ed->Prabat, "12,5");
    QTest::mouseClick(ed->Pposodobi, Qt::LeftButton);
    // Still the one call from the refusal, so the valid number was stored without a message.
    EXPECT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT CAST(rabat * 10 AS INTEGER) FROM POGODBE WHERE idepa='10001'"), QStringList{"125"});
}

// An amount with which the column's stored amounts could no longer all be added is refused by the
// field's name, as in every other editor; the stored value stays.
TEST_F(Editor, AContractAmountThatWouldMakeItsColumnUnsummableIsRefusedByName)
{
    // Either amount fits a double by itself, but 1e308 + 1e308 = 2e308 is beyond its largest value
    // of about 1.8e308. The large amount belongs to another partner, so the check must look at the
    // column and not just at the edited row.
    db.firm.sql("PARTNER.MDB", "INSERT INTO POGODBE (idepa, rabat) VALUES ('10001', 3), ('10002', 1e308);");
    edit("10001");
    ed->SSTab1->setCurrentIndex(1);
    QApplication::setActiveWindow(ed);
    ed->Prabat->setFocus();
    ed->Prabat->selectAll();
    QTest::keyClicks(ed->Prabat, "1E308");
    prompts.answer(ui::vbOK);
    QTest::mouseClick(ed->Pposodobi, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(prompts.texts(), QStringList{"Število v polju \"Rabat(%)\" je preveliko!"});
    EXPECT_EQ(QApplication::focusWidget(), ed->Prabat);
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT CAST(rabat * 10 AS INTEGER) FROM POGODBE WHERE idepa='10001'"),
              QStringList{"30"});
}

// Every number and date box of the contract page under one rule: a number its column cannot
// hold is refused by the field's name, whole (never cut to what the column took while typing),
// and nothing of the row is stored; the box keeps the focus. A date that is no date keeps the
// focus in its box, so "Posodobi" is not reached and nothing is stored either.
TEST_F(Editor, EveryNumberAndDateBoxOfTheContractIsCheckedByName)
{
    db.firm.sql("PARTNER.MDB", "INSERT INTO POGODBE (idepa, klavzula1, klavzula2, rokplacila, datumpog, Pogodba) VALUES"
                               " ('10001', 10, 2.5, 30, '2020-01-15', 'P-1');");
    // One Null operand would make the whole concatenation Null, so each column that may be empty
    // is shown as "-". The dates are cut to their first ten characters, which leaves out a time
    // part.
    const char *stored = "SELECT IFNULL(klavzula1,'-') || '|' || IFNULL(klavzula2,'-') || '|' || IFNULL(rokplacila,'-')"
                         " || '|' || IFNULL(substr(datumpog,1,10),'-') || '|' || IFNULL(substr(Zapade,1,10),'-')"
                         " || '|' || IFNULL(Pogodba,'-') FROM POGODBE WHERE idepa='10001'";
    const QStringList before{"10|2.5|30|2020-01-15|-|P-1"};
    edit("10001");
    ed->SSTab1->setCurrentIndex(1);
    QApplication::setActiveWindow(ed);
    // "3x" begins with a digit, so a conversion that stops at the first letter would wrongly take
    // it as 3. "31.02.2026" has a possible day and a possible month, but together they are no
    // date.
    const struct {
        QWidget *box;
        const char *typed;
        const char *named;
    } cases[] = {
        {ed->tipIZD, "40000", "Cassaskonto dni"},
        {ed->tipIZD, "99999", "Cassaskonto dni"},
        {ed->tipIZD, "3x", "Cassaskonto dni"},
        {ed->casaproc, "abc", "Cassaskonto %"},
        {ed->prok, "70000", "Plačilni rok"},
        {ed->pdatumpog, "32.13.2026", "Datum pogodbe"},
        {ed->Pzapade, "31.02.2026", "Zapade"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.clear();
        // Drops what the previous case left in the boxes, so each case starts from the stored row.
        ed->Ppreklici_Click();
        QApplication::processEvents();
        // Another box changed too: the refusal stores none of the row.
        ed->Ppogodba->setFocus();
        ed->Ppogodba->selectAll();
        QTest::keyClicks(ed->Ppogodba, "P-2");
        QWidget *typeInto = c.box;
        // An editable combo box takes typing in its inner line edit, which passes its focus on to
        // the combo. That is why the focus is compared with the box itself further down.
        if (auto *combo = qobject_cast<QComboBox *>(c.box))
            typeInto = combo->lineEdit();
        typeInto->setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(typeInto)) {
            e->selectAll();
            // The masked box is selected through its own positions: dd.mm.yyyy is ten characters,
            // so the typing starts at the first digit and covers the whole date.
            if (auto *d = qobject_cast<grid::MaskedDateBox *>(typeInto))
                d->setSelStart(0), d->setSelLength(10);
        }
        QTest::keyClicks(typeInto, c.typed);
        prompts.answer(ui::vbOK);
        QTest::mouseClick(ed->Pposodobi, Qt::LeftButton);
        QApplication::processEvents();
        // A date box names its field as a number box does.
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_TRUE(prompts.last().text.contains(QString::fromUtf8(c.named))) << prompts.last().text.toStdString();
        // The refusal must be the field's own message and not a general error report with an error
        // number.
        EXPECT_FALSE(prompts.last().text.contains("Številka napake")) << prompts.last().text.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), c.box);
        EXPECT_EQ(db.firm.column("PARTNER.MDB", stored), before);
    }
    // Values that fit are stored.
    prompts.clear();
    // Also discards the "P-2" typed in the last case, which is why the final row still shows P-1.
    ed->Ppreklici_Click();
    QApplication::processEvents();
    ed->tipIZD->setFocus();
    ed->tipIZD->selectAll();
    QTest::keyClicks(ed->tipIZD, "32000");
    ed->casaproc->setFocus();
    ed->casaproc->selectAll();
    QTest::keyClicks(ed->casaproc, "1,5");
    QTest::mouseClick(ed->Pposodobi, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(prompts.calls().empty());
    // Only the first two columns change, 10 to 32000 and 2.5 to 1.5. The others keep their values,
    // and the empty date stays Null.
    EXPECT_EQ(db.firm.column("PARTNER.MDB", stored), QStringList{"32000|1.5|30|2020-01-15|-|P-1"});
}

// A text box of the contract takes no more characters than its column holds.
TEST_F(Editor, ContractTextBoxesStopAtTheirColumnsSize)
{
    edit("10001");
    ed->SSTab1->setCurrentIndex(1);
    QApplication::setActiveWindow(ed);
    ed->Prevoznik->setFocus();
    // Twelve characters are typed and the first eight stay. In the combo box below, fifteen of
    // twenty stay.
    QTest::keyClicks(ed->Prevoznik, "123456789012");
    EXPECT_EQ(ed->Prevoznik->text(), "12345678");
    ed->Pporaba->setFocus();
    QTest::keyClicks(ed->Pporaba->lineEdit(), "12345678901234567890");
    EXPECT_EQ(ed->Pporaba->currentText(), "123456789012345");
}

// The currency list renamed away: the currency picker says which table of which database it
// misses instead of never opening.
TEST_F(Editor, AMissingCurrencyTableIsNamedByThePicker)
{
    // Only the table is missing. The database still opens, so the message comes from the picker
    // and not from a failed connection.
    db.firm.sql("PARTNER.MDB", "ALTER TABLE Valute RENAME TO Valute_stare;");
    list = partnertest::openList();
    edit("10001");
    QApplication::setActiveWindow(ed);
    prompts.answer(ui::vbOK);
    QTest::mouseClick(ed->Command1, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(prompts.calls().size(), 1u);
    const QString text = prompts.last().text;
    EXPECT_TRUE(text.startsWith("Tabele Valute v bazi partnerjev ")) << text.toStdString();
    EXPECT_TRUE(text.contains("PARTNER.MDB", Qt::CaseInsensitive)) << text.toStdString();
    // The message replaces the picker: no empty grid may open beside it.
    EXPECT_FALSE(dialogs::GridR::instance().isVisible());
}

TEST_F(Editor, ContractOptionsAndDates)
{
    // The contract holds both a payer code and a written name and address. The payer decides the
    // option, so the page opens on option 0 with the name box disabled.
    db.firm.sql("PARTNER.MDB", "INSERT INTO POGODBE (idepa, placnik, naslovnik, Ulica, posta, Kraj) VALUES"
                               " ('10001','10002','Mlinar račun','Pot 9','2000','Maribor');");
    edit("10001");
    ed->SSTab1->setCurrentIndex(1);
    EXPECT_TRUE(ed->Tipnaslova[0]->isChecked());
    EXPECT_FALSE(ed->Pnaslovnik->isEnabled());
    ed->pdatumpog->setMaskedText(QStringLiteral("15.03.2012"));
    ed->Pposodobi_Click();
    // Saving under option 0 empties the name and address left in the row. They become empty texts
    // and not Null, since a Null would make the whole result Null. The date typed as 15.03.2012 is
    // stored as 2012-03-15.
    EXPECT_EQ(db.firm.column("PARTNER.MDB",
                             "SELECT placnik || '|' || naslovnik || '|' || Ulica || '|' || posta || '|' || Kraj || '|' "
                             "|| substr(datumpog,1,10) FROM POGODBE WHERE idepa='10001'"),
              QStringList{"10002|||||2012-03-15"});
    // A date emptied by the user clears the column, as the box shows it; option 1 empties the payer.
    ed->pdatumpog->setMaskedText(QString());
    // setChecked does not emit a click, so the click handler is called separately.
    ed->Tipnaslova[1]->setChecked(true);
    ed->Tipnaslova_Click(1);
    ed->Pnaslovnik->setText(QStringLiteral("Račun za"));
    ed->Pposodobi_Click();
    EXPECT_EQ(db.firm.column("PARTNER.MDB",
                             "SELECT placnik || '|' || naslovnik || '|' || ifnull(datumpog, 'Null') FROM POGODBE WHERE idepa='10001'"),
              QStringList{"|Račun za|Null"});
    // A partner without a contract opens on option 2 and stores nothing by itself.
    partnertest::goTo(*list, "10002");
    // Leaving the page and entering it again loads it for the new partner. The name shown comes
    // from the partner's own record, and leaving once more must not turn it into a contract row.
    ed->SSTab1->setCurrentIndex(0);
    ed->SSTab1->setCurrentIndex(1);
    EXPECT_TRUE(ed->Tipnaslova[2]->isChecked());
    EXPECT_EQ(ed->Pnaslovnik->text(), "Modri val");
    EXPECT_FALSE(ed->Pnaslovnik->isEnabled());
    ed->SSTab1->setCurrentIndex(0);
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT COUNT(*) FROM POGODBE"), QStringList{"1"});
}

TEST_F(Editor, PhoneRowsCarryThePartnerCode)
{
    edit("10001");
    ed->SSTab1->setCurrentIndex(4);
    ASSERT_TRUE(ed->Tabela->isEnabled());
    // Only the number and the description are typed. The partner code in the stored row has to
    // come from the editor, as the user is never asked for it.
    ed->AddPhoneRow();
    QApplication::processEvents();
    ed->Tabela->Columns(0).setText(QStringLiteral("041 111 222"));
    // The current column is moved off each cell after its text is set, so both cells have been
    // left before Update stores the row.
    ed->Tabela->setCol(1);
    ed->Tabela->Columns(1).setText(QStringLiteral("MOB"));
    ed->Tabela->setCol(0);
    ed->rsTelefoni->Update();
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT idepa || '|' || telefon || '|' || opis FROM telefoni"),
              QStringList{"10001|041 111 222|MOB"});
}

TEST(PickerRules, FiltersAndSorts)
{
    struct Case {
        const char *typed;
        bool referent;
        const char *filter, *sort;
    };
    // Text before a blank is matched against Skupina; the rest goes to Šifra if it is a number and
    // to NAZIV if it is not. With referent set, NAZIV takes the place of Šifra. A lone "#" filters
    // nothing, and an apostrophe is doubled so that it does not end the literal. Blanks inside the
    // filters count, as the strings are compared exactly.
    const Case cases[] = {
        {"K1 abc", false, "Skupina LIKE '*K1*' and  NAZIV LIKE '*abc*' ", "naziv"},
        {"K 12", false, "Skupina LIKE '*K*' and Šifra >='12' ", "Šifra"},
        {"K 12", true, "Skupina LIKE '*K*' and NAZIV >='12' ", "naziv"},
        {"?123", false, "Šifra >='123' ", "Šifra"},
        {"?123", true, " NAZIV LIKE '*123*' ", "naziv"},
        {"#12", false, "Šifra >='12' ", "Šifra"},
        {"Ma", false, "NAZIV >='Ma' ", "naziv"},
        {"#", false, "", ""},
        {"O'Br", false, " NAZIV LIKE '*O''Br*' ", "naziv"},
    };
    for (const Case &c : cases) {
        const partners::PickerQuery q = partners::partnerPicker(QString::fromUtf8(c.typed), c.referent);
        EXPECT_EQ(q.filter, QString::fromUtf8(c.filter)) << c.typed;
        EXPECT_EQ(q.sort, QString::fromUtf8(c.sort)) << c.typed;
    }
    // Digits search by post code and letters by place. A blank gives no filter but still a sort
    // order, so the picker opens on the full, ordered list.
    EXPECT_EQ(partners::postCodePicker("9999").filter, "Pošta >='9999' ");
    EXPECT_EQ(partners::postCodePicker("Ljub").sort, "Kraj");
    EXPECT_EQ(partners::postCodePicker(" ").filter, "");
    EXPECT_EQ(partners::postCodePicker(" ").sort, "Pošta");
    EXPECT_EQ(partners::costCentrePicker("5").filter, "STRM >='5' ");
    EXPECT_EQ(partners::costCentrePicker("Tr").filter, "opis >='Tr' ");
    EXPECT_EQ(partners::placePicker("").sort, "Kraj");
}

TEST_F(Editor, PostCodeCheckAndPickers)
{
    edit("10001");
    ed->PostneStevilke->setEditText(QStringLiteral("2000"));
    EXPECT_TRUE(ed->PostneStevilke_Validate());
    EXPECT_EQ(ed->ImeKraja->currentText(), "Maribor");
    ed->PostneStevilke->setEditText(QStringLiteral("8888"));
    EXPECT_FALSE(ed->PostneStevilke_Validate());
    // A code added meanwhile in the postal codes' window is found.
    db.firm.sql("PARTNER.MDB", "INSERT INTO KRAJI (Posta, Kraj) VALUES ('8888','Testno');");
    // The same text is checked again without reopening the editor, so the check must not rely on
    // codes it read earlier.
    EXPECT_TRUE(ed->PostneStevilke_Validate());
    EXPECT_EQ(ed->ImeKraja->currentText(), "Testno");
    // The currency picker positions on the code and filters nothing.
    ed->Valuta->setEditText(QStringLiteral("eur"));
    ed->openPicker(partners::frmVStranke::Picker::Valuta);
    // "eur" finds EUR whatever the case, and the box takes over the stored spelling. All three
    // records remain, which shows that the picker moved to the row and did not filter.
    EXPECT_EQ(ed->rsValute->Fields("Sifra").Value().toString(), "EUR");
    EXPECT_EQ(ed->rsValute->RecordCount(), 3);
    EXPECT_EQ(ed->Valuta->currentText(), "EUR");
    dialogs::GridR::instance().Unload();
}

TEST(OldSchema, AnEditorOnAPartnerTableWithoutTheNewerColumns)
{
    codelisttest::Firm firm;
    ui::TestPrompter prompts;
    // The table lacks, among others, the departments, rich text and iracdavcna columns that the
    // other tests read.
    firm.sql("PARTNER.MDB", "DROP TABLE PARTNER; CREATE TABLE PARTNER (Idepa VARCHAR(8), naziv VARCHAR(40), naziv1 "
                            "VARCHAR(50), konos1 VARCHAR(20), funkcija1 VARCHAR(20), konos2 VARCHAR(20), funkcija2 "
                            "VARCHAR(20), konos3 VARCHAR(20), funkcija3 VARCHAR(20), ulica VARCHAR(30), posta "
                            "VARCHAR(15), kraj VARCHAR(50), Drzava VARCHAR(50), ziro VARCHAR(60), davst VARCHAR(25), "
                            "Zavezanec BIT, Valuta VARCHAR(15), telefon1 VARCHAR(20), telefon2 VARCHAR(20), telefon3 "
                            "VARCHAR(20), fax VARCHAR(20), email VARCHAR(40), Sektor VARCHAR(50), Oznaka VARCHAR(15), "
                            "opis LONGTEXT, Skupina VARCHAR(15), nacin VARCHAR(5));"
                            "INSERT INTO PARTNER (Idepa, naziv, Skupina) VALUES ('1','Star','KUP');");
    // The connections are closed and opened again so that the program works on the table just
    // created and not on the one dropped.
    codelisttest::closeAll();
    codelisttest::openAll(firm.file("PARTNER.MDB"), firm.file("TOLSIF.MDB"), firm.file("GK.MDB"), firm.file("GAX.MDB"));
    auto list = partnertest::openList();
    list->mnupostavke_Click();
    partners::frmVStranke *ed = list->editor();
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(ed->Naziv->text(), "Star");
    // Controls whose columns are missing are disabled, while the rest of the record can still be
    // edited and saved, as the changed name shows.
    EXPECT_FALSE(ed->FrameOddelki->isEnabled());
    EXPECT_FALSE(ed->DRZ->isEnabled());
    ed->Naziv->setText(QStringLiteral("Stari"));
    ed->Dodaj_Click();
    EXPECT_EQ(firm.column("PARTNER.MDB", "SELECT naziv FROM PARTNER"), QStringList{"Stari"});
    // There is no fixture here to unload the editor, so it is done before the list goes out of
    // scope.
    ed->unload();
}

} // namespace

// The cost-centre picker of the contract page offers a user limited to some cost centres only
// theirs; the director every centre.
TEST_F(Editor, TheContractsCostCentrePickerOffersTheUsersCentres)
{
    db.firm.sql("TOLSIF.MDB", "DELETE FROM NALOGI; INSERT INTO NALOGI (nalog, opis) VALUES ('12001','Proizvodnja'), "
                              "('41001','Trgovina'), ('42001','Prodajalna');");
    const struct {
        const char *condition;
        // The condition is an SQL fragment on nalog: "4%" leaves the two centres that begin with
        // 4, and an empty condition limits nothing.
        QStringList offered;
    } cases[] = {{"nalog like '4%'", {"41001", "42001"}}, {"", {"12001", "41001", "42001"}}};
    // A No is queued in each round, but the question about the emptied box need not come up every
    // time. An answer left over is therefore no failure.
    prompts.allowUnusedAnswers();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.condition);
        // The condition belongs to the global user, so it is set before the editor and its picker
        // are opened.
        core::user().costCondition = QString::fromLatin1(c.condition);
        edit("10001");
        ed->SSTab1->setCurrentIndex(1);
        QApplication::processEvents();
        // The box is emptied so that the picker has no typed text to search by and only the user's
        // condition limits it.
        ed->Pstrm->setEditText(QString());
        ed->openPicker(partners::frmVStranke::Picker::Pstrm);
        ASSERT_TRUE(ed->rsStrm);
        QStringList offered;
        for (ed->rsStrm->MoveFirst(); !ed->rsStrm->EOF(); ed->rsStrm->MoveNext())
            offered << ed->rsStrm->Fields("STRM").Value().toString().trimmed();
        // Only the set of centres matters here, not the order in which the picker shows them.
        offered.sort();
        EXPECT_EQ(offered, c.offered);
        dialogs::GridR::instance().Unload();
        prompts.answer(ui::vbNo); // the emptied box is not kept
        ed->SSTab1->setCurrentIndex(0);
        ed->unload();
        QApplication::processEvents();
    }
    // The user object outlives the fixture, so a condition left in it would limit the tests that
    // follow.
    core::user().costCondition.clear();
}
