// A cost centre renamed on the demo firm as the start-up leaves it: afterwards not one cell of any
// database file in the firm's folder holds the old code. The files are taken from the folder
// (every SQLite file below it), the tables and columns from each file's schema: none of them
// from the program's own list of databases.
#include "codelists/codecatalogue.h"
#include "codelists/renamecascade.h"
#include "demorename.h"

#include "platform/grid/toolbar.h"

#include <algorithm>

namespace {

using codelisttest::cellsHolding;
using codelisttest::filesOf;
using codelisttest::keysHolding;
using codelisttest::listed;
using codelisttest::referencesTo;
using codelisttest::total;

struct RenameOnTheDemoFirm : codelisttest::DemoFirmTest {};

TEST_F(RenameOnTheDemoFirm, NoDatabaseFileOfTheFolderKeepsTheOldCode)
{
    // The centre of the partners' contracts found most often in the firm's databases.
    QString oldCode;
    QMap<QString, int> before;
    oldCode = testsupport::SqliteReader(QDir(home).filePath("PARTNER.MDB"))
                  .rows("SELECT trim(Strm) FROM POGODBE WHERE trim(Strm)<>'' GROUP BY trim(Strm) ORDER BY count(*) DESC, 1")
                  .value(0);
    ASSERT_FALSE(oldCode.isEmpty());
    const QString newCode = QStringLiteral("49999");
    smallInventory(oldCode);
    // The balance forms' last stored computation, of the centre, in both years' ledgers: the
    // table the forms make at their first stored computation.
    for (const char *ledger : {"GK.MDB", "GKARH.MDB"})
        sql(ledger, QStringLiteral("CREATE TABLE izppostobracun (obrazec VARCHAR(15), datumod DATETIME, datumdo DATETIME, "
                                   "strm VARCHAR(15), stropis VARCHAR(50));"
                                   "INSERT INTO izppostobracun VALUES ('IPI', '2025-01-01', '2025-03-31', '%1', 'Mesto');")
                        .arg(oldCode));
    before = cellsHolding(home, oldCode);
    ASSERT_TRUE(cellsHolding(home, newCode).isEmpty());
    // The code stands in the databases the rename used to leave: the contracts, the archive
    // year's ledger and own database, and the small inventory.
    const QStringList files = filesOf(before);
    for (const char *f : {"PARTNER.MDB", "GKARH.MDB", "ZEVARH.MDB", "REZ.MDB", "TOLSIF.MDB", "GK.MDB", "ZEV.MDB"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(f))) << f << " " << files.join(' ').toStdString();

    openCentresAt(oldCode);
    ui::TestPrompter prompts;
    prompts.answerYes();
    retype(newCode);
    EXPECT_EQ(w->Tabela->Col(), 1) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.texts(), QStringList{"Ali želite spremeniti stroškovno mesto/DN v vseh tabelah."});

    const auto left = cellsHolding(home, oldCode);
    EXPECT_TRUE(left.isEmpty()) << listed(left).toStdString();
    // Every cell that held the old code holds the new one, and no other cell took it.
    const auto after = cellsHolding(home, newCode);
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_EQ(total(after), total(before));
}

// A centre that heads others ("1" heads 11, 11001 ...) is read with them by the indicators, the
// statement's levels and the users' limits: renaming it alone would leave the indicator of the
// group on a code no centre begins with. The rename is refused as its delete is, naming the group
// and the rows that read it; nothing anywhere changes.
TEST_F(RenameOnTheDemoFirm, AGroupHeadIsNotRenamedAlone)
{
    const testsupport::SqliteReader tol(QDir(home).filePath("TOLSIF.MDB"));
    const QString head = tol.rows("SELECT n.nalog FROM NALOGI n WHERE length(n.nalog)=1 AND EXISTS (SELECT 1 FROM "
                                  "NALOGI m WHERE length(m.nalog)>1 AND substr(m.nalog,1,1)=n.nalog) ORDER BY 1")
                             .value(0);
    ASSERT_FALSE(head.isEmpty());
    const QString members = tol.rows(QStringLiteral("SELECT count(*) FROM NALOGI WHERE length(nalog)>1 AND "
                                                    "substr(nalog,1,1)='%1'")
                                         .arg(head))
                                .value(0);
    // An indicator adds the group.
    const testsupport::SqliteReader own(QDir(home).filePath("ZEV.MDB"));
    ASSERT_NE(own.rows(QStringLiteral("SELECT count(*) FROM KAZALNIKI WHERE trim(STRM)='%1'").arg(head)).value(0), "0");
    const QString newCode = QStringLiteral("Q");
    ASSERT_TRUE(cellsHolding(home, newCode).isEmpty()) << listed(cellsHolding(home, newCode)).toStdString();
    const auto before = cellsHolding(home, head);

    openCentresAt(head);
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    prompts.answer(ui::vbOK);
    retype(newCode);
    ASSERT_EQ(prompts.texts().size(), 1) << prompts.texts().join('\n').toStdString();
    const QString told = prompts.texts().front();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Šifre %1 ni mogoče spremeniti, ker je v uporabi:\r\nskupina "
                                               "stroškovnih mest %1: ")
                                    .arg(head)))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("(vrstic: %1)").arg(members))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("KAZALNIKI.STRM"))) << told.toStdString();
    EXPECT_EQ(w->Tabela->Col(), 0); // the cell keeps the typed code for correction

    EXPECT_TRUE(cellsHolding(home, newCode).isEmpty()) << listed(cellsHolding(home, newCode)).toStdString();
    EXPECT_EQ(cellsHolding(home, head), before);
}

// The small inventory's centre and kinds are kept in the settings (REZSTRM, REZVPP, REZVPO of every
// firm section): a renamed centre is carried into them, and neither a centre nor a kind they hold is
// deleted. The scan of every cell of every file takes in every key of every settings file.
TEST_F(RenameOnTheDemoFirm, SettingsKeysFollowARenameAndHoldADelete)
{
    const testsupport::SqliteReader tol(QDir(home).filePath("TOLSIF.MDB"));
    // A centre that heads nothing.
    const QString oldCode = tol.rows("SELECT n.nalog FROM NALOGI n WHERE length(n.nalog)=5 AND NOT EXISTS (SELECT 1 "
                                     "FROM NALOGI m WHERE m.nalog<>n.nalog AND substr(m.nalog,1,5)=n.nalog) ORDER BY 1")
                                .value(0);
    ASSERT_FALSE(oldCode.isEmpty());
    const QString newCode = QStringLiteral("49999");
    smallInventory(oldCode);
    setKey("REZSTRM", oldCode);
    ASSERT_EQ(keysHolding(home, oldCode).size(), 4) << listed(keysHolding(home, oldCode)).toStdString();
    const auto before = referencesTo(home, oldCode);

    openCentresAt(oldCode);
    {
        ui::TestPrompter prompts;
        prompts.answerYes();
        retype(newCode);
        EXPECT_EQ(w->Tabela->Col(), 1) << prompts.texts().join('\n').toStdString();
    }
    EXPECT_TRUE(referencesTo(home, oldCode).isEmpty()) << listed(referencesTo(home, oldCode)).toStdString();
    const auto after = referencesTo(home, newCode);
    EXPECT_EQ(after.keys().size(), before.keys().size()) << listed(after).toStdString();
    EXPECT_EQ(total(after), total(before));
    EXPECT_EQ(core::settings().rezStrm, newCode);
}

TEST_F(RenameOnTheDemoFirm, ACentreTheSettingsHoldIsNotDeleted)
{
    // A centre nothing but the settings names.
    const QString code = QStringLiteral("88888");
    sql("TOLSIF.MDB", QStringLiteral("INSERT INTO NALOGI (nalog, opis) VALUES ('88888', 'Drobni inventar')"));
    setKey("REZSTRM", code);
    openCentresAt(code);
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    w->Gumbi->click(*w->Gumbi->buttonByDescription(QStringLiteral("Brisanje")));
    ASSERT_EQ(prompts.texts().size(), 1);
    EXPECT_TRUE(prompts.texts().front().startsWith(QStringLiteral("Šifre 88888 ni mogoče brisati, ker je v uporabi:")))
        << prompts.texts().front().toStdString();
    EXPECT_TRUE(prompts.texts().front().contains(QStringLiteral("nastavitve ZEV.ini: [FIRMA1] REZSTRM")))
        << prompts.texts().front().toStdString();
    EXPECT_EQ(testsupport::SqliteReader(QDir(home).filePath("TOLSIF.MDB"))
                  .rows("SELECT count(*) FROM NALOGI WHERE nalog='88888'")
                  .value(0),
              "1");
}

// The catalogue's settings keys against the settings file the demo writer makes: each is a key of
// every firm section (no name misspelt), in the file the catalogue names, and stands for a list
// of the catalogue.
TEST_F(RenameOnTheDemoFirm, EverySettingsKeyOfTheCatalogueIsAKeyOfEveryFirmSection)
{
    QFile f(QDir(home).filePath("ZEV.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const ini::Document doc = ini::Document::parse(f.readAll());
    QStringList firms;
    for (const auto &line : doc.lines())
        if (const auto name = ini::Document::sectionOf(line.text); name && doc.value(*name, "tolsif"))
            firms << *name;
    ASSERT_GE(firms.size(), 3);
    QStringList keys;
    for (const codelists::SettingsKey &k : codelists::settingsKeys()) {
        EXPECT_EQ(k.file, "ZEV.ini");
        keys << k.key;
        EXPECT_TRUE(std::any_of(codelists::codeListCatalogue().begin(), codelists::codeListCatalogue().end(),
                                [&](const codelists::CatalogueList &l) {
                                    return codelists::catalogueTableMatches(k.list, l.table);
                                }))
            << k.list.toStdString();
    }
    for (const codelists::ConditionReference &c : codelists::conditionReferences())
        if (c.table.isEmpty())
            keys << c.column;
    for (const QString &section : firms)
        for (const QString &key : keys)
            EXPECT_TRUE(doc.value(section, key).has_value()) << section.toStdString() << " " << key.toStdString();
}

// A condition that names a centre as a literal (a user's limit of centres, the firm's filter in the
// settings) is a text the rename does not rewrite: the rename is refused naming each condition, and
// the centre and the conditions keep their code.
TEST_F(RenameOnTheDemoFirm, ACentreAConditionNamesIsNotRenamed)
{
    const struct {
        const char *user, *filter, *named;
    } cases[] = {
        {"nalog='21002' or nalog like '4%'", "", "šifranti: UPORABNIKI.text1 (vrstic: 1)"},
        {"", "nalog like '21002%'", "nastavitve ZEV.ini: [FIRMA1] DNFILTER"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.named);
        sql("TOLSIF.MDB", QStringLiteral("DELETE FROM UPORABNIKI WHERE uporabnik='OMEJEN';"
                                         "INSERT INTO UPORABNIKI (uporabnik, nivo, text1, TIP) VALUES "
                                         "('OMEJEN', '05', '%1', 'ZE')")
                              .arg(QString::fromUtf8(c.user).replace("'", "''")));
        setKey("DNFILTER", QString::fromUtf8(c.filter));
        const auto before = cellsHolding(home, "21002");
        openCentresAt("21002");
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        retype("21009");
        ASSERT_EQ(prompts.texts().size(), 1) << prompts.texts().join('\n').toStdString();
        const QString told = prompts.texts().front();
        EXPECT_TRUE(told.startsWith(QStringLiteral("Šifre 21002 ni mogoče spremeniti, ker jo navajajo pogoji:\r\n")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.named))) << told.toStdString();
        EXPECT_EQ(cellsHolding(home, "21002"), before);
        EXPECT_TRUE(cellsHolding(home, "21009").isEmpty());
        unload();
    }
}

} // namespace
