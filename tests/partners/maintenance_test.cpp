// The maintenance commands of the partner list on the demo firm: the delete of inactive
// partners against the partners that no cell of the firm's databases names, its refusal when the
// sales database cannot be opened, and the conversion of eight-character tax numbers.
#include "partnersfixture.h"

#include "core/globals.h"
#include "partners/maintenance.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QDir>
#include <QSet>

namespace {

QStringList sqlColumn(const QString &file, const QString &query)
{
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        return out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char *t = sqlite3_column_text(st, 0);
            out << (t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QString());
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

struct Inactive : ::testing::Test {
    codelisttest::DemoFirm demo;
    ui::TestPrompter prompts;
    QString partnerFile, gkFile, gaxFile;
    void SetUp() override
    {
        partnerFile = demo.dir.file(QStringLiteral("PARTNER.MDB"));
        gaxFile = demo.dir.file(QStringLiteral("GAX.MDB"));
        for (const QString &f : QDir(demo.dir.path()).entryList({QStringLiteral("GK*.MDB")}))
            if (!f.contains(QLatin1String("ARH")))
                gkFile = demo.dir.file(f);
    }
    // The partners no cell of the firm's databases names (the partner's own code and its group's
    // counter aside): read from every column of every table of the files, not from the
    // program's list of the columns that hold partners.
    QStringList oracle(const QString &where)
    {
        QSet<QString> named;
        for (const QString &file : {partnerFile, gkFile, gaxFile, demo.dir.file(QStringLiteral("TOLSIF.MDB"))})
            for (const QString &table : sqlColumn(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"
                                                                        " AND name NOT LIKE 'sqlite%' AND name NOT LIKE '\\_%' ESCAPE '\\'")))
                for (const QString &column : sqlColumn(file, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table))) {
                    const bool own = file == partnerFile
                        && ((table.compare("PARTNER", Qt::CaseInsensitive) == 0 && column.compare("Idepa", Qt::CaseInsensitive) == 0)
                            || (table.compare("PARTSKUP", Qt::CaseInsensitive) == 0
                                && column.compare("zadnji", Qt::CaseInsensitive) == 0));
                    if (own)
                        continue;
                    for (const QString &v : sqlColumn(file, QStringLiteral("SELECT DISTINCT upper(trim(\"%1\")) FROM \"%2\" WHERE "
                                                                           "typeof(\"%1\")='text'")
                                                                .arg(column, table)))
                        named.insert(v);
                }
        QStringList out;
        for (const QString &code :
             sqlColumn(partnerFile, QStringLiteral("SELECT Idepa FROM PARTNER WHERE IFNULL(Idepa,'')<>'' %1 ORDER BY Idepa").arg(where)))
            if (!named.contains(code.trimmed().toUpper()))
                out << code;
        return out;
    }
    QStringList partners() { return sqlColumn(partnerFile, QStringLiteral("SELECT Idepa FROM PARTNER ORDER BY Idepa")); }
    QStringList minus(QStringList a, const QStringList &b)
    {
        for (const QString &x : b)
            a.removeAll(x);
        return a;
    }
};

TEST_F(Inactive, DeletesExactlyThePartnersWithoutActivity)
{
    const QStringList before = partners();
    const QStringList inactive = oracle(QString());
    ASSERT_FALSE(inactive.isEmpty());
    auto list = partnertest::openList();
    prompts.answerNo();
    list->mnupartbrisi_Click();
    EXPECT_EQ(partners(), before);
    prompts.answerYes();
    prompts.answer(ui::vbOK);
    list->mnupartbrisi_Click();
    EXPECT_EQ(partners(), minus(before, inactive));
    ASSERT_EQ(prompts.calls().size(), 3u);
    EXPECT_TRUE(prompts.calls()[1].text.endsWith("\r\nSte prepričani, da želite brisati neaktivne partnerje?"));
}

// The question calls inactive the partners without postings in the ledger and without documents
// or invoices of the sales centre; partners of that kind that other rows name (their contract
// data, phones, another partner's contract) are kept. The user is told how many were deleted, how
// many of those were kept, and which rows keep them.
TEST_F(Inactive, TheUserIsToldHowManyWereDeletedAndWhyTheOthersStay)
{
    const QStringList before = partners();
    const QStringList inactive = oracle(QString());
    // What the question calls activity, read from the files.
    QSet<QString> active;
    for (const auto &[file, query] :
         {std::pair{gkFile, QStringLiteral("SELECT upper(trim(idepa)) FROM promet")},
          std::pair{gaxFile, QStringLiteral("SELECT upper(trim(idepa)) FROM gladok UNION SELECT upper(trim(prevoznik)) "
                                            "FROM gladok UNION SELECT upper(trim(kupec)) FROM racuni UNION "
                                            "SELECT upper(trim(referent)) FROM racuni")}})
        for (const QString &code : sqlColumn(file, query))
            active.insert(code);
    int keptWithoutActivity = 0;
    for (const QString &code : before)
        if (!code.trimmed().isEmpty() && !active.contains(code.trimmed().toUpper()) && !inactive.contains(code))
            ++keptWithoutActivity;
    ASSERT_GT(keptWithoutActivity, 0);

    auto list = partnertest::openList();
    prompts.answerYes();
    prompts.answer(ui::vbOK);
    list->mnupartbrisi_Click();
    ASSERT_EQ(prompts.calls().size(), 2u) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(prompts.calls()[0].text.startsWith(QStringLiteral(
        "Nadaljevanje bo povzročilo brisanje neaktivnih partnerjev. Neaktivni so vsi partnerji ki nimajo prometa v GK "
        "ali Prodajnem centru.")));
    const QString told = prompts.calls()[1].text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("Brisanje neaktivnih partnerjev: %1 izbrisanih, %2 obdržanih, ker jih "
                                               "navajajo druge vrstice, čeprav nimajo prometa v GK ali Prodajnem centru:")
                                    .arg(inactive.size())
                                    .arg(keptWithoutActivity)))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("partnerji: POGODBE.idepa, partnerjeve lastne vrstice (partnerjev: "))) << told.toStdString();
    EXPECT_EQ(partners(), minus(before, inactive));
}

TEST_F(Inactive, ACodeWithPostingsInOtherLetterCaseIsActive)
{
    // The database finds "č1" for "Č1" as it finds "a1" for "A1": both partners stay.
    const auto exec = [](const QString &file, const QString &sql) {
        sqlite3 *db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        char *error = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        const QString message = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        sqlite3_close(db);
        return rc == SQLITE_OK ? QString() : message;
    };
    ASSERT_EQ(exec(partnerFile, QStringLiteral("INSERT INTO PARTNER (Idepa) VALUES ('Č1'), ('A1'), ('Ž9')")), QString());
    ASSERT_EQ(exec(gkFile, QStringLiteral("INSERT INTO promet (idepa) VALUES ('č1'), ('a1')")), QString());
    auto list = partnertest::openList();
    prompts.answerYes();
    prompts.answer(ui::vbOK);
    list->mnupartbrisi_Click();
    const QStringList left = partners();
    EXPECT_TRUE(left.contains(QStringLiteral("Č1")));
    EXPECT_TRUE(left.contains(QStringLiteral("A1")));
    EXPECT_FALSE(left.contains(QStringLiteral("Ž9")));
}

TEST_F(Inactive, AFilteredListDeletesOnlyAmongItsRows)
{
    const QStringList before = partners();
    const QStringList inactive = oracle(QStringLiteral("AND Skupina='DRZ'"));
    auto list = partnertest::openList();
    list->rs->setFilter(QStringLiteral("Skupina='DRZ'"));
    prompts.answerYes();
    prompts.answer(ui::vbOK);
    list->mnupartbrisi_Click();
    EXPECT_EQ(partners(), minus(before, inactive));
}

TEST_F(Inactive, ASalesDatabaseThatCannotBeOpenedDeletesNothing)
{
    core::settings().gaxConnStr = codelisttest::jet(demo.dir.file(QStringLiteral("NI.MDB")));
    core::connections().cnGax.reset();
    const QStringList before = partners();
    auto list = partnertest::openList();
    prompts.answerYes();
    prompts.answer(ui::vbOK);
    list->mnupartbrisi_Click();
    EXPECT_EQ(prompts.calls().size(), 2u);
    EXPECT_EQ(prompts.last().title, "Napaka");
    EXPECT_EQ(partners(), before);
}

// A delete refused half-way through the walk: the partners deleted before it stay deleted, the
// refused one and those after it stay, and the partner database is left free for other writers.
TEST(InactiveWalk, ARefusedDeleteKeepsTheDeletesBeforeIt)
{
    partnertest::PartnerFirm db;
    db.firm.sql("PARTNER.MDB", "INSERT INTO PARTNER (Idepa, naziv) VALUES ('30001','Tri');"
                               "CREATE TRIGGER varuj BEFORE DELETE ON PARTNER WHEN old.Idepa='20001'"
                               " BEGIN SELECT RAISE(ABORT, 'partner je v uporabi'); END;");
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("SELECT * FROM PARTNER ORDER BY Idepa"), core::connections().cnPart, db::adOpenStatic,
             db::adLockOptimistic, db::adCmdText);
    EXPECT_THROW(partners::deleteInactive(*rs, {QStringLiteral("10001")}), vb::Error);
    EXPECT_EQ(db.codes(), (QStringList{"10001", "20001", "30001"}));
    db.firm.sql("PARTNER.MDB", "DELETE FROM PARTNER WHERE Idepa='30001'");
    EXPECT_EQ(db.codes(), (QStringList{"10001", "20001"}));
    rs->Close();
}

// The deletes' commit refused by another reader of the partner file: nothing is deleted, and the
// connection is not left in a transaction that would hold its later writes and the file.
TEST(InactiveWalk, ARefusedCommitLeavesNoTransactionOpen)
{
    partnertest::PartnerFirm db;
    auto cn = core::connections().cnPart;
    cn->setCommandTimeout(1);
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("SELECT * FROM PARTNER ORDER BY Idepa"), cn, db::adOpenStatic, db::adLockOptimistic,
             db::adCmdText);
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.firm.file("PARTNER.MDB").toUtf8().constData(), &reader, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM PARTNER;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_THROW(partners::deleteInactive(*rs, {QStringLiteral("10001")}), vb::Error);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    rs->Close();
    EXPECT_EQ(db.codes(), (QStringList{"10001", "10002", "2", "20001"}));
    // A later write of the connection reaches the file, and another writer gets the file.
    cn->Execute(QStringLiteral("DELETE FROM PARTNER WHERE Idepa='2'"));
    EXPECT_EQ(db.codes(), (QStringList{"10001", "10002", "20001"}));
    db.firm.sql("PARTNER.MDB", "DELETE FROM PARTNER WHERE Idepa='10002'");
    EXPECT_EQ(db.codes(), (QStringList{"10001", "20001"}));
}

// The key folds a-z only, wherever the first small letter stands; a code without one comes back
// as it is.
TEST(InactiveWalk, CodeKeyFoldsEverySmallLetter)
{
    const struct {
        const char *code, *key;
    } cases[] = {
        {"", ""},           {"10001", "10001"},   {"KUP-1", "KUP-1"}, {"a", "A"},
        {"100ab", "100AB"}, {"Ab1c", "AB1C"},     {"zZ{`", "ZZ{`"},  {"čšž-x", "ČŠŽ-X"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(partners::codeKey(QString::fromUtf8(c.code)), QString::fromUtf8(c.key)) << c.code;
    EXPECT_TRUE(partners::codeKey(QString()).isEmpty());
}

TEST(Conversion, EightCharacterTaxNumbersGetThePrefix)
{
    partnertest::PartnerFirm db;
    ui::TestPrompter prompts;
    db.firm.sql("PARTNER.MDB", "DELETE FROM PARTNER; INSERT INTO PARTNER (Idepa, davst) VALUES"
                               " ('1','12345678'), ('2','SI12345678'), ('3','1234567'), ('4','123456789'), ('5',NULL);");
    auto list = partnertest::openList();
    prompts.answerNo();
    list->mnupretvori_Click();
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT davst FROM PARTNER WHERE Idepa='1'"), QStringList{"12345678"});
    prompts.answerYes();
    list->mnupretvori_Click();
    EXPECT_EQ(db.firm.column("PARTNER.MDB", "SELECT IFNULL(davst,'<null>') FROM PARTNER ORDER BY Idepa"),
              (QStringList{"SI12345678", "SI12345678", "1234567", "123456789", "<null>"}));
    EXPECT_EQ(prompts.last().style & 7, ui::vbYesNoCancel);
    EXPECT_TRUE(prompts.last().text.contains("SI.\rSte prepričani, da želite nadaljavati?"));
    list->rs->MoveFirst();
    EXPECT_EQ(list->rs->Fields("davst").Value().toString(), "SI12345678");
    EXPECT_EQ(partners::taxConversionStatement(true),
              "update partner set davst= 'SI' + davst where len(davst + '.')=9 ");
}

} // namespace
