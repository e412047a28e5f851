// Partner codes from the group counters, the check before a save, and the duplicate warnings.
#include "partnersfixture.h"

#include "partners/numbering.h"

namespace {

using partnertest::PartnerFirm;

// The counter is counted up as text: leading zeros are kept, so "0099" gives "0100", and the code
// grows by a digit only when the carry runs out of room, as "99" gives "100". The 21-digit case is
// beyond a 64-bit integer, so a conversion to a number would break it.
TEST(Counter, NextCodeKeepsTheCounterLength)
{
    const std::pair<const char *, const char *> cases[] = {
        {"0099", "0100"}, {"99", "100"}, {"0", "1"}, {"00000", "00001"}, {"10262", "10263"},
        {"99999999", "100000000"}, {"123456789012345678901", "123456789012345678902"}};
    for (const auto &[prev, next] : cases)
        EXPECT_EQ(partners::nextCounterCode(QString::fromLatin1(prev)), QString::fromLatin1(next)) << prev;
    // The stored counter is trimmed but keeps its zeros. Null, empty and non-numeric counters
    // start at "0", which makes the first code of such a group "1".
    EXPECT_EQ(partners::counterStart(vb::Variant(QStringLiteral(" 0099 "))), "0099");
    for (const vb::Variant &v : {vb::Variant::null(), vb::Variant(QStringLiteral("ABC")), vb::Variant(QString())})
        EXPECT_EQ(partners::counterStart(v), "0");
    // Codes in use are passed over.
    const QStringList taken{"0100", "0101"};
    // The lambda plays the lookup of codes in use: 0100 and 0101 are refused one after the other,
    // and 0102 is the first that passes.
    EXPECT_EQ(partners::nextFreeCode(QStringLiteral("0099"), [&](const QString &c) { return taken.contains(c); }),
              "0102");
}

// The members are destroyed in reverse order, so the list window goes before the prompter and the
// database declared above it. The ed pointer owns nothing; it is null until startNew has run.
struct Save : ::testing::Test {
    PartnerFirm db;
    ui::TestPrompter prompts;
    std::unique_ptr<partners::sifStranke> list;
    partners::frmVStranke *ed = nullptr;
    void SetUp() override { list = partnertest::openList(); }
    void TearDown() override
    {
        // The editor is asked from the list again, because ed would dangle if the window had
        // already gone. Pending events are then handled while the list and the database still
        // exist.
        if (ed && list->editor())
            list->editor()->unload();
        QApplication::processEvents();
    }
    void startNew(const QString &group)
    {
        // The editor is fetched only after novVnos has opened the new entry. The group is set as
        // edit text, so a test can also enter one that the combo box does not offer.
        list->novVnos(false);
        ed = list->editor();
        ed->Naziv->setText(QStringLiteral("Nova stranka"));
        ed->Skupina->setEditText(group);
    }
};

TEST_F(Save, NewPartnerTakesTheNextCodeOfItsCountingGroup)
{
    // KD has KUP in its stevilci column, so the code comes from the counter of KUP: 10262 becomes
    // 10263 there, while KD's own counter stays empty.
    startNew(QStringLiteral("KD"));
    ed->Dodaj_Click();
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join('|').toStdString();
    EXPECT_TRUE(db.codes().contains("10263"));
    EXPECT_EQ(db.counter("KUP"), "10263");
    EXPECT_EQ(db.counter("KD"), "");
    EXPECT_FALSE(ed->Novi);
    EXPECT_TRUE(ed->Idepa->isReadOnly());
    EXPECT_EQ(ed->windowTitle(), "AŽURIRANJE PODATKOV");
    // "<auto>" holds the place of the code in an unsaved row; the save must replace it in the
    // file.
    EXPECT_FALSE(db.codes().contains("<auto>"));
    // Saving the same partner again is no new entry: no message, still one row.
    ed->Ulica->setText(QStringLiteral("Nova ulica 3"));
    ed->Dodaj_Click();
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(db.codes().count("10263"), 1);
}

TEST_F(Save, CodesInUseAreSkippedAndTheCounterFollows)
{
    db.firm.sql("PARTNER.MDB", "UPDATE PARTSKUP SET zadnji='0099' WHERE skup='ZAP';"
                               "INSERT INTO PARTNER (Idepa, naziv, Skupina) VALUES ('0100','a','ZAP'), ('0101','b','ZAP');");
    startNew(QStringLiteral("ZAP"));
    ed->Dodaj_Click();
    EXPECT_TRUE(db.codes().contains("0102"));
    // The counter takes the code really given, 0102, and not 0100, so the next save does not walk
    // over the used codes again.
    EXPECT_EQ(db.counter("ZAP"), "0102");
}

TEST_F(Save, AFailedNumberingRollsBackAndTheNextSaveSucceeds)
{
    // The code after 99999999 is 100000000, one digit longer, and the save with it is expected to
    // fail.
    db.firm.sql("PARTNER.MDB", "UPDATE PARTSKUP SET zadnji='99999999' WHERE skup='ZAP';");
    startNew(QStringLiteral("ZAP"));
    prompts.answer(ui::vbOK);
    ed->Dodaj_Click();
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().title, "NAPAKA!");
    // After the failure the counter is back at its old value, the row still carries "<auto>" and
    // the editor still counts as new, so the same entry can be saved again without being retyped.
    EXPECT_EQ(db.counter("ZAP"), "99999999");
    EXPECT_EQ(list->rs->Fields("Idepa").Value().toString(), "<auto>");
    EXPECT_TRUE(ed->Novi);
    db.firm.sql("PARTNER.MDB", "UPDATE PARTSKUP SET zadnji='80000' WHERE skup='ZAP';");
    ed->Dodaj_Click();
    EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('|').toStdString();
    EXPECT_TRUE(db.codes().contains("80001"));
    EXPECT_FALSE(db.codes().contains("<auto>"));
}

TEST_F(Save, RefusalsWithTheirMessages)
{
    struct Case {
        const char *group;
        const char *code;
        const char *message;
    };
    // X is numbered through NIC, a group that does not exist; this sets up the third refusal
    // below.
    db.firm.sql("PARTNER.MDB", "INSERT INTO PARTSKUP (skup, stevilci) VALUES ('X','NIC');");
    const Case cases[] = {{" ", "<auto>", "SKUPINA PARTNERJEV MORA BITI DEFINIRANA!"},
                          {"NEZNANA", "<auto>", "DEFINIRANA SKUPINA PARTNERJEV VEČ NE OBSTAJA!"},
                          {"X", "", "DEFINIRANA SKUPINA ZA ŠTEVILČENJE NE OBSTAJA!"},
                          {"KUP", "10001", "Na vnešeni šifri že obstaja drug partner!!"}};
    startNew(QStringLiteral("KUP"));
    // One editor goes through all the cases, so each sets both group and code, and the prompter is
    // cleared to make the count of one message hold per case.
    for (const Case &c : cases) {
        prompts.clear();
        prompts.answer(ui::vbOK);
        ed->Skupina->setEditText(QString::fromLatin1(c.group));
        ed->Idepa->setText(QString::fromLatin1(c.code));
        EXPECT_FALSE(ed->kontrola()) << c.group;
        ASSERT_EQ(prompts.calls().size(), 1u) << c.group;
        EXPECT_EQ(prompts.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(prompts.last().title, "NAPAKA PRI DODAJANJU ZAPISA");
    }
    // A typed code that is free is saved as typed; the counter stays.
    prompts.clear();
    ed->Idepa->setText(QStringLiteral("777"));
    ed->Skupina->setEditText(QStringLiteral("KUP"));
    ed->Dodaj_Click();
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_TRUE(db.codes().contains("777"));
    EXPECT_EQ(db.counter("KUP"), "10262");
}

TEST_F(Save, WarningsAreGivenOncePerEditWithQuotesInTheTexts)
{
    // Both partners share the address and the tax number, so each warning has two to list. The
    // doubled quotes store the street as Pot 'A'.
    db.firm.sql("PARTNER.MDB", "INSERT INTO PARTNER (Idepa, naziv, ulica, kraj, davst, Skupina) VALUES"
                               " ('30001','Prvi','Pot ''A''','Celje','SI1','KUP'), ('30002','Drugi','Pot ''A''','Celje','SI1','KUP');");
    startNew(QStringLiteral("KUP"));
    ed->Ulica->setText(QStringLiteral("Pot 'A'"));
    ed->ImeKraja->setEditText(QStringLiteral("Celje"));
    prompts.answer(ui::vbOK);
    ed->kontrola_NASLOVA();
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().title, "Opozorilo");
    EXPECT_EQ(prompts.last().text,
              "NA ENAKEM NASLOVU ŽE OBSTAJAJO PARTNERJI: \r\n30001 Prvi\r\n30002 Drugi\r\n");
    // No answer is queued for this repeated check, and the count stays at one: the warning was
    // already given for this edit.
    ed->kontrola_NASLOVA();
    EXPECT_EQ(prompts.calls().size(), 1u);
    ed->Davst->setText(QStringLiteral("SI1"));
    prompts.answer(ui::vbOK);
    ed->kontrola_DAVCNE();
    EXPECT_EQ(prompts.calls().size(), 2u);
    EXPECT_TRUE(prompts.last().text.startsWith("Z ENAKO DAVČNO ŠTEVILKO ŽE OBSTAJAJO PARTNERJI: \r\n"));
    // After a save both can be given again.
    ed->Dodaj_Click();
    prompts.clear();
    prompts.answer(ui::vbOK);
    ed->kontrola_NASLOVA();
    EXPECT_EQ(prompts.calls().size(), 1u);
    // Code and street are trimmed, quotes in the values are doubled, and the partner's own code is
    // excluded so that it is not reported as its own duplicate.
    EXPECT_EQ(partners::addressWarningQuery(" 1 ", " Pot 'A' ", "Celje"),
              "SELECT IDEPA,NAZIV FROM PARTNER WHERE IDEPA<>'1' AND ULICA='Pot ''A''' AND KRAJ='Celje' ");
}

} // namespace
