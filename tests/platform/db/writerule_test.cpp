// The session's write rule as the database layer enforces it: whatever path writes (a statement,
// an INSERT … SELECT, a recordset's edit, add or delete), a user limited to some cost centres
// changes only rows of their centres, before and after; rows of no centre and the tables of no
// centre stay as they were, and the statement that tried leaves nothing behind.
#include "fixture.h"

#include "platform/db/dberror.h"
#include "platform/db/writerule.h"
#include "platform/vb/error.h"

namespace {

class WriteRule : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = fx.create("OWN.MDB",
                         "CREATE TABLE KAZALNIKI (AOP TEXT, OPIS TEXT, STRM TEXT, KONTO TEXT, PM TEXT);"
                         "INSERT INTO KAZALNIKI VALUES ('010','Prihodki od prodaje','','76','+'),"
                         " ('025','Material v proizvodnji','1','40','+'), ('030','Stroški storitev','11001','41','+'),"
                         " ('040','Trgovina','41001','47','+'), ('050','Mešan','11001','43','+'), ('050','Mešan','41001','43','+');"
                         "CREATE TABLE PARTNER (Idepa INTEGER PRIMARY KEY, Naziv TEXT);"
                         "INSERT INTO PARTNER VALUES (1,'Kovina d.o.o.'), (2,'Trgovec s.p.');"
                         "CREATE TABLE promet (nalog TEXT, znesek REAL);"
                         "INSERT INTO promet VALUES ('11001', 10), ('41001', 20);"
                         "CREATE TABLE opravila (za TEXT, Besedilo TEXT);");
        cn = fx.open("OWN.MDB");
        db::SessionWriteRule rule;
        rule.userName = QStringLiteral("VODJA");
        rule.tables = {{QStringLiteral("PARTNER"), {}},
                       {QStringLiteral("KAZALNIKI"), {QStringLiteral("STRM")}, true, QStringLiteral("AOP")},
                       {QStringLiteral("promet"), {QStringLiteral("strm"), QStringLiteral("nalog")}}};
        rule.centres = {QStringLiteral("1"), QStringLiteral("11001"), QStringLiteral("12002")};
        rule.otherCentres = {QStringLiteral("4"), QStringLiteral("41001")};
        db::setSessionWriteRule(rule);
    }
    void TearDown() override { db::setSessionWriteRule(std::nullopt); }

    QString rows(const QString &table) const
    {
        return dbtest::queryText(file, QStringLiteral("SELECT group_concat(r, ';') FROM (SELECT ") +
                                           (table == QLatin1String("PARTNER") ? QStringLiteral("Idepa||'|'||Naziv")
                                            : table == QLatin1String("promet") ? QStringLiteral("nalog||'|'||znesek")
                                                                               : QStringLiteral("AOP||'|'||STRM||'|'||KONTO")) +
                                           QStringLiteral(" AS r FROM ") + table + QStringLiteral(" ORDER BY rowid)"));
    }

    dbtest::Fixture fx;
    QString file;
    std::shared_ptr<db::Connection> cn;
};

TEST_F(WriteRule, StatementsOutsideTheUsersCentresAreRefusedAndLeaveNothing)
{
    struct Case {
        const char *sql;
        const char *table;
        const char *why; // a word of the refusal
    };
    const Case refused[] = {
        // A company row typed over to the user's own centre, added to, deleted.
        {"UPDATE KAZALNIKI SET STRM='1' WHERE AOP='010'", "KAZALNIKI", "nobenega stroškovnega mesta"},
        {"INSERT INTO KAZALNIKI (AOP, OPIS, STRM, KONTO, PM) VALUES ('010','Prihodki od prodaje','1','76','-')", "KAZALNIKI",
         "oznako AOP 010"},
        {"DELETE FROM KAZALNIKI WHERE AOP='010'", "KAZALNIKI", "nobenega stroškovnega mesta"},
        // Another's row, one of the user's moved to another's centre, a summary centre not wholly theirs.
        {"UPDATE KAZALNIKI SET KONTO='4' WHERE AOP='040'", "KAZALNIKI", "stroškovnim mestom 41001"},
        {"UPDATE KAZALNIKI SET STRM='41001' WHERE AOP='030'", "KAZALNIKI", "stroškovnim mestom 41001"},
        {"INSERT INTO KAZALNIKI (AOP, STRM, KONTO) VALUES ('090', '', '7')", "KAZALNIKI", "nobenega"},
        // The user's own row of an indicator that also adds another's centre.
        {"UPDATE KAZALNIKI SET KONTO='44' WHERE AOP='050' AND STRM='11001'", "KAZALNIKI", "oznako AOP 050"},
        // Every row at once: the user's rows are not changed either.
        {"UPDATE KAZALNIKI SET PM='-'", "KAZALNIKI", "Uporabnik VODJA"},
        {"DELETE FROM promet", "promet", "stroškovnim mestom 41001"},
        {"INSERT INTO promet SELECT nalog, znesek * 2 AS znesek FROM promet", "promet", "41001"},
        // The firm's master data.
        {"DELETE FROM PARTNER WHERE Idepa=2", "PARTNER", "celotno podjetje"},
        {"UPDATE PARTNER SET Naziv='Kovina' WHERE Idepa=1", "PARTNER", "celotno podjetje"},
        {"INSERT INTO PARTNER VALUES (3,'Nov')", "PARTNER", "uporabnik brez omejitve"},
    };
    for (const Case &c : refused) {
        const QString table = QString::fromLatin1(c.table), before = rows(table);
        try {
            cn->Execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "not refused: " << c.sql;
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), db::dberr::NotPermitted) << c.sql;
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.why))) << c.sql << "\n" << e.description().toStdString();
        }
        EXPECT_EQ(rows(table), before) << c.sql;
    }

    // What is the user's passes: their own rows, a new indicator of their centres, an update that
    // leaves a company row as it was, and the tables the rule does not name.
    const char *allowed[] = {
        "UPDATE KAZALNIKI SET KONTO='400' WHERE AOP='025'",
        "UPDATE KAZALNIKI SET STRM='12002' WHERE AOP='030'",
        "INSERT INTO KAZALNIKI (AOP, STRM, KONTO) VALUES ('100', '1', '7')",
        "DELETE FROM KAZALNIKI WHERE AOP='100'",
        "UPDATE KAZALNIKI SET STRM='' WHERE AOP='010'",
        "UPDATE PARTNER SET Naziv=Naziv",
        "UPDATE promet SET znesek=11 WHERE nalog='11001'",
        "INSERT INTO opravila VALUES ('DIREKTOR','Preveri')",
    };
    for (const char *sql : allowed)
        EXPECT_NO_THROW(cn->Execute(QString::fromUtf8(sql))) << sql;
    EXPECT_EQ(rows("KAZALNIKI"), "010||76;025|1|400;030|12002|41;040|41001|47;050|11001|43;050|41001|43");
    EXPECT_EQ(rows("promet"), "11001|11.0;41001|20.0");
}

TEST_F(WriteRule, ARecordsetsEditAddAndDeleteAreRefusedAsTheStatementsAre)
{
    const QString before = rows("KAZALNIKI");
    auto rs = dbtest::openQuery(cn, QStringLiteral("SELECT * FROM KAZALNIKI ORDER BY AOP"));
    // The company row's centre typed over with the user's own.
    rs->Fields("STRM").setValue(vb::Variant(QStringLiteral("1")));
    EXPECT_THROW(rs->Update(), vb::Error);
    rs->CancelUpdate();
    rs->AddNew();
    rs->Fields("AOP").setValue(vb::Variant(QStringLiteral("010")));
    rs->Fields("STRM").setValue(vb::Variant(QStringLiteral("1")));
    EXPECT_THROW(rs->Update(), vb::Error);
    rs->CancelUpdate();
    rs->Requery();
    rs->MoveFirst();
    EXPECT_THROW(rs->Delete(), vb::Error);
    EXPECT_EQ(rows("KAZALNIKI"), before);

    auto partners = dbtest::openQuery(cn, QStringLiteral("SELECT * FROM PARTNER"));
    partners->Fields("Naziv").setValue(vb::Variant(QStringLiteral("Drugo")));
    EXPECT_THROW(partners->Update(), vb::Error);
    EXPECT_EQ(rows("PARTNER"), "1|Kovina d.o.o.;2|Trgovec s.p.");

    // Without the rule (a user without a condition) the same edit is stored.
    db::setSessionWriteRule(std::nullopt);
    partners->CancelUpdate();
    partners->Fields("Naziv").setValue(vb::Variant(QStringLiteral("Drugo")));
    EXPECT_NO_THROW(partners->Update());
    EXPECT_EQ(rows("PARTNER"), "1|Drugo;2|Trgovec s.p.");
}

} // namespace
