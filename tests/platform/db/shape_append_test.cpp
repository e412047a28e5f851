// SHAPE ... APPEND ... RELATE: the project overview, the plan header, the open items, CALC
// columns, nesting, edits written back, chapters following the parent, and refused commands.
#include "shape_fixture.h"

#include "platform/db/dberror.h"
#include "support/vberror.h"

using namespace shapetest;

using testsupport::errorOf;

namespace {

// The adjacent literals join into one command with no line breaks added, so the spaces inside the
// quotes are what separate its words. The child selects strm because RELATE matches it to the
// parent's NALOG; it is listed twice there, and the relation must still resolve. The two sums
// refer to the chapter as RSP while it is named rsp, so names have to match in any letter case.
const char *kProjects =
    "SHAPE { select * from nalogi }"
    "APPEND ( {select konto,strm, sitdebet, sitkredit, year(dur) as leto, month(dur) as mesec, "
    " strm "
    " from promet where  "
    "  not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' "
    " and (konto like '4%' or konto like '7%') "
    " and not konto like '49%' "
    " and not konto like '700%' and not konto like '720%' and not konto like '730%' "
    "  } RELATE NALOG TO STRM ) as rsp, "
    " sum(RSP.sitdebet) as stroski,sum(RSP.sitkredit) as prihodki ";

// The date is spliced in between single quotes for datevalue, so it must be day.month.year text
// such as 31.3.2012. ZAPADLO is 0 for a debit due after that day and debit minus credit otherwise.
// Groups are keyed by the alias idp, while any(rs.idepa) gives each group an idepa column again,
// which the outer RELATE needs to find the partner's name.
QString openItems(const QString &today)
{
    return "SHAPE( SHAPE {SELECT  promet.*, idepa as idp,iif(sitdebet>0 and valuta>datevalue('" + today
        + "'),0,SITDEBET-SITKREDIT) AS ZAPADLO, sitdebet-sitkredit as saldo from promet where konto like '12%'} as rs"
          " COMPUTE rs, min(rs.dur) as sdur,max(rs.valuta) as svaluta,any(rs.stevdok) as sstevdok, any(rs.strm) as sstrm,"
          " max(rs.stevrac) as sstevrac,sum(rs.sitdebet) as znesek,SUM(RS.ZAPADLO) AS SZAPADLO,sum(rs.sitkredit) as ssitkredit, sum(rs.saldo) as ssaldo,"
          " any(rs.idepa) as idepa BY idp,konto) as rscom"
          " APPEND ({select idepa,naziv from partner} relate idepa to idepa) as rsap, any(rsap.naziv) as naziv";
}

} // namespace

TEST_F(ShapeTest, ProjectOverviewSumsPostingsPerCostCentreInParentOrder)
{
    // Rows are expected in the order NALOGI gives them, so a change that groups or sorts the
    // parents by the relation key would break this.
    auto rs = openQuery(gk, kProjects);
    // Project 30 has no postings, so its sums are Null and not 0. The Null in 2A is its own
    // pstroski; its sums of 50 and 40 come from its two postings.
    EXPECT_EQ(rows(*rs, {"nalog", "opis", "pstroski", "stroski", "prihodki"}),
              QStringList({"10|Gradbišče Kranj|200|207,3|500", "2A|Projekt Šentvid|<null>|50|40",
                           "30|Brez prometa|50|<null>|<null>"}));
    // The sum keeps the money type of the column it adds up.
    EXPECT_EQ(rs->Fields("stroski").Type(), db::adCurrency);
    // Every parent column of NALOGI comes first, then the chapter and the sums.
    EXPECT_EQ(rs->Fields(rs->Fields().Count() - 3).Name(), "rsp");
    // A comparison with Null is not true, so 2A, whose planned amounts are Null, drops out, while
    // 200 and 50 keep projects 10 and 30. The blanks at the end of the filter text must be
    // accepted.
    rs->setFilter("PSTROSKI > 0 OR PPRIHODKI > 0  ");
    EXPECT_EQ(rows(*rs, {"nalog"}), QStringList({"10", "30"}));
}

TEST_F(ShapeTest, EditsOfTheParentAreWrittenBackToTheTable)
{
    auto rs = openQuery(gk, kProjects);
    rs->MoveFirst();
    rs->MoveNext(); // 2A
    // Currency counts ten-thousandths, so raw 123450 is 12.345, the text the query on the file
    // returns.
    rs->Fields("pstroski").setValue(vb::Variant(vb::Currency::fromRaw(123450)));
    rs->Fields("izbran").setValue(vb::Variant("+"));
    rs->MoveNext(); // moving off the changed row saves it
    // The value is read from the database file and not from rs, which would show the edit even if
    // it had never been saved.
    EXPECT_EQ(dbtest::queryText(fx.path("GK.MDB"), "SELECT izbran || '/' || pstroski FROM NALOGI WHERE NALOG='2A'"),
              "+/12.345");
    // A computed column is not a column of any table: it cannot be saved.
    rs->MoveFirst();
    rs->Fields("stroski").setValue(vb::Variant(1));
    // Only the presence of an error is required here, not a particular number.
    EXPECT_NE(errorOf([&] { rs->Update(); }), 0);
    // The refused value is still pending after the failed Update, and this drops it.
    rs->CancelUpdate();
}

TEST_F(ShapeTest, ChapterFieldFollowsTheParentRow)
{
    auto rs = openQuery(gk, kProjects);
    rs->MoveFirst();
    // The child object is kept in first so that its identity can be compared after the parent has
    // moved away and back.
    auto first = chapter(*rs, "rsp");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->RecordCount(), 6);
    EXPECT_EQ(rows(*first, {"konto", "sitdebet"}).first(), "4100|100,1");
    rs->MoveNext();
    auto second = chapter(*rs, "RSP");
    // leto and mesec are computed by the child query from dur, so a chapter can hold columns that
    // no table has.
    EXPECT_EQ(rows(*second, {"konto", "strm", "leto", "mesec"}),
              QStringList({"4100|2A|2012|3", "7600|2A|2012|9"}));
    rs->MoveNext();
    // A parent without postings gives an empty recordset, not a null pointer, so callers can ask
    // for its count directly.
    EXPECT_EQ(chapter(*rs, "rsp")->RecordCount(), 0);
    // The same row gives the same child object (its position is kept).
    rs->MoveFirst();
    auto again = chapter(*rs, "rsp");
    // Pointers are compared, not contents: a new recordset with equal rows would fail here,
    // because it would lose the position and sort set on the first one.
    EXPECT_EQ(again.get(), first.get());
    // Children are recordsets with the usual behaviour.
    first->setSort("sitdebet DESC");
    // Sorting is followed by MoveFirst so that both the cell check and the Find start at the top
    // row.
    first->MoveFirst();
    EXPECT_EQ(cell(*first, "sitdebet"), "100,1");
    first->Find("strm = '10'");
    EXPECT_FALSE(first->EOF());
}

TEST_F(ShapeTest, PlanHeaderTakesColumnsOfTheAttachedCodeList)
{
    // The alias given here is the prefix in tolsif.nalogi, so the database must be attached before
    // the SHAPE text is opened. The parent rows then come from one file and the child rows from
    // another.
    zev->AttachDatabase("tolsif", fx.path("GK.MDB"));
    const QString text = "shape {Select stroskovniplan.* from stroskovniplan } "
                         " append ( {select plandatum,pprihodki, uporabnik,nalog from tolsif.nalogi} relate projekt to nalog ) as rsdn,"
                         " any(rsdn.plandatum) as rok, any(rsdn.pprihodki) as vrednostpog, any(rsdn.uporabnik) as vodja ";
    auto rs = openQuery(zev, text);
    // Project 2A has a matching row whose date and amount are Null, so only vodja is filled.
    // Project 77 has no match at all, and any() over its empty chapter gives Null in all three
    // columns.
    EXPECT_EQ(rows(*rs, {"projekt", "naziv", "rok", "vrednostpog", "vodja"}),
              QStringList({"10|Plan Kranj|31.12.2012|1000|janez", "2A|Plan Šentvid|<null>|<null>|miha",
                           "77|Plan brez projekta|<null>|<null>|<null>"}));
    // The column is a date although two of the three rows are Null, so the type cannot depend on
    // every row having a value.
    EXPECT_EQ(rs->Fields("rok").Type(), db::adDate);
    // The plan's own columns are edited through the header and written to stroskovniplan.
    rs->MoveFirst();
    rs->Fields("naziv").setValue(vb::Variant("Plan Kranj II"));
    rs->Update();
    // The parent comes from ZEV.MDB, so the edit must land in that file even though the command
    // also reads GK.MDB.
    EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT naziv FROM stroskovniplan WHERE projekt='10'"), "Plan Kranj II");
}

TEST_F(ShapeTest, PlainShapeAroundASelectIsAnEditableRecordset)
{
    auto lines = openQuery(zev, "shape {Select * from porabamateriala where nalog = '10'} ");
    EXPECT_EQ(rows(*lines, {"opis", "vrednost"}), QStringList({"Beton|120,5", "Opeka|79,5"}));
    lines->AddNew();
    // The command's WHERE does not fill in nalog for a new row. Without this value the sum below
    // would not count the row.
    lines->Fields("nalog").setValue(vb::Variant("10"));
    lines->Fields("opis").setValue(vb::Variant("Pesek"));
    lines->Fields("vrednost").setValue(vb::Variant(vb::Currency::fromRaw(50000)));
    lines->Update();
    auto sum = openQuery(zev, "shape {Select sum(vrednost) as vsota from porabamateriala where nalog = '10'} ");
    // 120,5 + 79,5 + 5 = 205, where raw 50000 is the 5 of the added row.
    EXPECT_EQ(cell(*sum, "vsota"), "205");
    // A sum over no rows still returns one row, and its value is Null.
    auto none = openQuery(zev, "shape {Select sum(vrednost) as vsota from porabamateriala where nalog = 'XX'} ");
    EXPECT_EQ(cell(*none, "vsota"), "<null>");
}

TEST_F(ShapeTest, OpenItemsNestComputeInsideAppend)
{
    // The fixed date decides what is overdue: P9's item was due on 20.1.2012, so its 12,5 counts
    // in SZAPADLO, while P1's balance of 30,3 is not yet due and counts as 0.
    auto rs = openQuery(gk, openItems("31.3.2012"));
    // Parents of the outer APPEND keep the order of the inner COMPUTE (by partner, account).
    EXPECT_EQ(rows(*rs, {"idp", "konto", "znesek", "ssitkredit", "ssaldo", "SZAPADLO", "sdur", "svaluta", "naziv"}),
              QStringList({"P1|1200|130,4|100,1|30,3|0|1.2.2012|1.1.2099|Zidar d.o.o.",
                           "P2|1200|0,3|0,3|0|0|2.2.2012|10.2.2012|O'Brien d.o.o.",
                           "P9|1200|12,5|0|12,5|12,5|10.1.2012|20.1.2012|<null>"}));
    rs->MoveFirst();
    // The raw value checks the balance exactly: 30,3 is 303000 ten-thousandths.
    EXPECT_EQ(vb::CCur(rs->Fields("ssaldo").Value()).raw, 303000);
    // The chapter made by the inner COMPUTE stays reachable through the outer APPEND, next to the
    // chapter rsap that the outer one adds.
    EXPECT_EQ(chapter(*rs, "rs")->RecordCount(), 3);
    EXPECT_EQ(rows(*chapter(*rs, "rsap"), {"naziv"}), QStringList({"Zidar d.o.o."}));
    // The window's display: sorted by name, only what is owed or overdue.
    rs->setSort("NAZIV");
    rs->setFilter("ssaldo > 0 or szapadlo > 0");
    // P2 is settled, with both amounts 0, and is filtered out. P9 has no partner row, so its name
    // is Null, and Null sorts before any text.
    EXPECT_EQ(rows(*rs, {"idp"}), QStringList({"P9", "P1"}));
}

TEST_F(ShapeTest, PerDocumentItemsOfOneCustomer)
{
    // Grouping by konto and STEVDOK splits the customer's postings by document. The partner is no
    // longer part of the key, so the WHERE limits the rows to P1, and any(rs.idepa) still supplies
    // the column for the outer relation.
    const QString text =
        "SHAPE( SHAPE {SELECT  promet.*, idepa as idp,iif(sitdebet>0 and valuta>datevalue('31.3.2012'),0,"
        "SITDEBET-SITKREDIT) AS ZAPADLO, sitdebet-sitkredit as saldo from promet where IDEPA='P1' AND konto like '12%'} as rs"
        " COMPUTE rs, min(rs.dur) as DATUM,max(rs.valuta) as svaluta,any(rs.stevdok) as sstevdok, any(rs.strm) as sstrm,"
        " max(rs.stevrac) as sstevrac,ANY(RS.strm)AS STM, sum(rs.sitdebet) as znesek,SUM(RS.ZAPADLO) AS SZAPADLO,"
        "sum(rs.sitkredit) as ssitkredit, sum(rs.saldo) as ssaldo,"
        " any(rs.idepa) as idepa BY konto,STEVDOK) as rscom"
        " APPEND ({select idepa,naziv from partner} relate idepa to idepa) as rsap, any(rsap.naziv) as naziv";
    auto rs = openQuery(gk, text);
    // The balances 0 and 30,3 add up to the 30,3 that P1 shows when its items are grouped by
    // account.
    EXPECT_EQ(rows(*rs, {"konto", "STEVDOK", "STM", "ssaldo", "naziv"}),
              QStringList({"1200|R1|10|0|Zidar d.o.o.", "1200|R2|10|30,3|Zidar d.o.o."}));
    rs->setFilter("ssaldo<>0");
    // RecordCount counts only the rows that pass the filter, so the settled R1 is left out.
    EXPECT_EQ(rs->RecordCount(), 1);
}

TEST_F(ShapeTest, CalcColumnsEvaluateVbExpressionsPerRow)
{
    // The last CALC uses razred, the result of an earlier CALC in the same list, so the columns
    // have to be evaluated in an order that makes it available. Commas inside the parentheses
    // separate arguments, those outside separate columns.
    const QString text =
        "SHAPE {select nalog, opis, pstroski, plandatum from nalogi} "
        "APPEND CALC(iif(isnull(pstroski), 'brez plana', iif(pstroski>100,'velik','majhen'))) AS razred, "
        "CALC(Mid(opis, 1, 3) & \"-\" & UCase(nalog)) as oznaka, "
        "CALC(Year(plandatum) + 1) AS leto, CALC(Nz(pstroski, 0) * 2 + Len(razred)) AS tocke";
    auto rs = openQuery(gk, text);
    // tocke for project 10 is 200 * 2 + 5, the length of 'velik', so 405. For 2A, Nz turns the
    // Null plan into 0 and 'brez plana' adds 10. Year of a Null date stays Null after adding 1, so
    // leto is Null for 2A and 30.
    EXPECT_EQ(rows(*rs, {"nalog", "razred", "oznaka", "leto", "tocke"}),
              QStringList({"10|velik|Gra-10|2013|405", "2A|brez plana|Pro-2A|<null>|10", "30|majhen|Bre-30|<null>|106"}));

    // Over the groups of a COMPUTE as well, with the aggregates at hand.
    auto grouped = openQuery(gk, "SHAPE {select strm, sitdebet, sitkredit from promet where konto like '4%' or konto like '7%'} as rsp "
                                 "COMPUTE rsp, sum(rsp.sitdebet) as d, sum(rsp.sitkredit) as k, "
                                 "CALC(iif(k > d, 'P', 'S')) as stran BY strm");
    // The first group has an empty strm, printed as nothing, where a Null would print as <null>. S
    // is also what iif gives when the comparison is Null.
    EXPECT_EQ(rows(*grouped, {"strm", "stran"}), QStringList({"|S", "10|S", "2A|S"}));
}

TEST_F(ShapeTest, ComputeOverAnAppendedChapter)
{
    // n.rsp.sitdebet goes down two levels, from the group to its projects and on to their
    // postings. SUM(n.stroski) instead adds the sums already made per project, so both must give
    // the same total.
    const QString text =
        "SHAPE (SHAPE {select nalog, status from nalogi} "
        "APPEND ({select strm, sitdebet from promet where konto='4100'} RELATE nalog TO strm) AS rsp, "
        "SUM(rsp.sitdebet) AS stroski) AS n "
        "COMPUTE n, SUM(n.stroski) AS skupaj, SUM(n.rsp.sitdebet) AS vse, COUNT(n) AS projektov BY status";
    auto rs = openQuery(gk, text);
    // For status A both ways give 1206,3 + 50 = 1256,3. COUNT(n) counts projects, not postings, so
    // Z has 1 although its sums are Null.
    EXPECT_EQ(rows(*rs, {"status", "skupaj", "vse", "projektov"}), QStringList({"A|1256,3|1256,3|2", "Z|<null>|<null>|1"}));
    rs->MoveFirst();
    auto projects = chapter(*rs, "n");
    EXPECT_EQ(rows(*projects, {"nalog", "stroski"}), QStringList({"10|1206,3", "2A|50"}));
    projects->MoveFirst();
    // A project reached through a group still has its own chapter of postings.
    EXPECT_EQ(chapter(*projects, "rsp")->RecordCount(), 6);
}

TEST_F(ShapeTest, SeveralRelationsAndTwoColumnRelations)
{
    // The first relation must match on both columns. The comma after the first TO konto continues
    // that relation, while the comma after AS postavke starts the next item of the APPEND.
    const QString text =
        "SHAPE {select distinct konto, strm from promet where konto='1200'} "
        "APPEND ({select konto, strm, sitdebet from promet} AS p RELATE konto TO konto, strm TO strm) AS postavke, "
        "({select konto, naziv from konti} RELATE konto TO konto) AS konti, "
        "COUNT(postavke) AS n, ANY(konti.naziv) AS naziv";
    auto rs = openQuery(gk, text);
    // SELECT DISTINCT promises no order, so the sort makes the comparison below stable.
    rs->setSort("strm");
    // Matching on konto alone would give both parents the same 7 postings instead of 4 and 3.
    EXPECT_EQ(rows(*rs, {"strm", "n", "naziv"}), QStringList({"10|4|Kupci", "2A|3|Kupci"}));
}

TEST_F(ShapeTest, TranslatedServerTextStillRuns)
{
    // Upper-cased as the server translation leaves it, with the CALC's iif kept in lower case.
    auto rs = openQuery(gk, "SHAPE {SELECT KONTO, SITDEBET AS A FROM PROMET WHERE KONTO='4100' AND STRM='2A'} "
                            "APPEND CALC(iif(A>0,1,2)) AS Z");
    // The posting's 50 is greater than 0, so the CALC over the alias A gives 1.
    EXPECT_EQ(rows(*rs, {"KONTO", "Z"}), QStringList({"4100|1"}));
}

TEST_F(ShapeTest, MalformedCommandsAndUnknownNamesAreReported)
{
    // Text that cannot be parsed gives SyntaxError, and so does an unknown function in a CALC. A
    // well-formed command that names a missing column, alias or field gives ItemNotFound.
    struct Case {
        const char *text;
        long number;
    } cases[] = {
        {"SHAPE {select * from nalogi", db::dberr::SyntaxError},
        {"SHAPE {select * from nalogi} APPEND ({select * from promet} nalog TO strm) AS x", db::dberr::SyntaxError},
        {"SHAPE {select * from nalogi} COMPUTE", db::dberr::SyntaxError},
        {"SHAPE {select * from promet} AS p COMPUTE p BY neobstaja", db::adoerr::ItemNotFound},
        {"SHAPE {select * from promet} AS p COMPUTE drugo BY konto", db::adoerr::ItemNotFound},
        {"SHAPE {select * from nalogi} APPEND ({select * from promet} RELATE neobstaja TO strm) AS x",
         db::adoerr::ItemNotFound},
        {"SHAPE {select * from nalogi} APPEND CALC(opis +) AS x", db::dberr::SyntaxError},
        {"SHAPE {select * from nalogi} APPEND CALC(neznana(opis)) AS x", db::dberr::SyntaxError},
        {"SHAPE {select * from nalogi} APPEND CALC(neobstaja * 2) AS x", db::adoerr::ItemNotFound},
        {"SHAPE {select * from nalogi} extra", db::dberr::SyntaxError},
    };
    for (const Case &c : cases) {
        QString description;
        // Each case gets a new recordset, so the closed state checked below is the result of its
        // own failed Open.
        auto rs = std::make_shared<db::Recordset>();
        EXPECT_EQ(errorOf([&] { rs->Open(c.text, gk, db::adOpenStatic, db::adLockOptimistic); }, &description), c.number)
            << c.text;
        EXPECT_FALSE(description.isEmpty());
        EXPECT_EQ(rs->State(), db::adStateClosed) << c.text;
    }
    // An error of the inner statement comes through as the database's error.
    auto rs = std::make_shared<db::Recordset>();
    // The number comes from the database here, so the test only requires that there is one.
    EXPECT_NE(errorOf([&] { rs->Open("SHAPE {select * from neobstaja} AS a COMPUTE a", gk); }), 0);
}

// A relation whose chapters are only summed is summed by the database, its rows read when a
// chapter is opened. Its sums, counts and chapters equal those of the same relation read whole
// (a MAX over the chapter keeps it whole): keys that differ in case (Ž and ž as well), Null keys
// and parents without postings.
TEST_F(ShapeTest, RelationSummedByTheDatabaseEqualsTheWholeRead)
{
    // These rows must be in place before either recordset is opened. They add keys that differ
    // from the parent only in case, a Null key and a Null amount.
    dbtest::runPlainSql(fx.path("GK.MDB"),
                        "INSERT INTO NALOGI (NALOG, OPIS) VALUES ('žx', 'Žaga');"
                        "INSERT INTO PROMET (TEMELJNICA, KONTO, STRM, SITDEBET, SITKREDIT) VALUES"
                        " ('T8', '4100', 'ŽX', 1.25, NULL), ('T8', '4100', 'žx', 2, 3), ('T8', '4100', '2a', 4, 0),"
                        " ('T8', '4100', NULL, 8, 8);");
    const QString summed = "SHAPE {select nalog, opis from nalogi} "
                           "APPEND ({select strm, konto, sitdebet, sitkredit from promet} RELATE nalog TO strm) AS rsp, "
                           "SUM(rsp.sitdebet) AS d, SUM(rsp.sitkredit) AS k, COUNT(rsp) AS n, COUNT(rsp.sitkredit) AS nk";
    auto fast = openQuery(gk, summed);
    // The added MAX is the only difference between the two commands, so any other difference in
    // the results comes from the way the relation is read.
    auto whole = openQuery(gk, summed + ", MAX(rsp.konto) AS m");
    const QStringList fields{"nalog", "d", "k", "n", "nk"};
    const QStringList sums = rows(*fast, fields);
    EXPECT_EQ(sums, rows(*whole, fields));
    // Both ŽX and žx belong to this parent: 1,25 + 2 = 3,25. The Null credit is skipped by SUM and
    // by COUNT(rsp.sitkredit), which gives 1, while COUNT(rsp) counts both rows.
    EXPECT_TRUE(sums.contains("žx|3,25|3|2|1"));
    // Without postings the sums are Null but the counts are 0.
    EXPECT_TRUE(sums.contains("30|<null>|<null>|0|0"));
    // Equal texts could hide different types, so the types of a sum and of a count are compared as
    // well.
    for (const char *f : {"d", "n"})
        EXPECT_EQ(fast->Fields(f).Type(), whole->Fields(f).Type()) << f;
    fast->MoveFirst();
    whole->MoveFirst();
    while (!fast->EOF() && !whole->EOF()) {
        // Opening the chapter makes the fast recordset read its rows. The lists are compared in
        // order, so both ways must also return the rows in the same sequence.
        EXPECT_EQ(rows(*chapter(*fast, "rsp"), {"strm", "konto", "sitdebet", "sitkredit"}),
                  rows(*chapter(*whole, "rsp"), {"strm", "konto", "sitdebet", "sitkredit"}))
            << cell(*fast, "nalog").toStdString();
        fast->MoveNext();
        whole->MoveNext();
    }
}

// The child query of a relation is read on a connection of its own while the parent is read; the
// chapters are those it would give read after the parent. A relation only summed afterwards
// stays with the parent's connection (the database may sum it per key).
TEST_F(ShapeTest, ARelationsChildIsReadBesideTheParent)
{
    const QString text = "SHAPE {select nalog, opis from nalogi} "
                         "APPEND ({select strm, sitdebet from promet where konto = '4100' and status <> 'S'} "
                         "RELATE nalog TO strm) AS p";
    {
        // The log has to exist before the query opens to catch its statements. The block ends it
        // before the second log starts on the same connection.
        dbtest::StatementLog log(gk);
        auto rs = openQuery(gk, text);
        // Only the child query mentions sitdebet, so its absence from the log of gk shows that the
        // child was read on another connection.
        EXPECT_FALSE(log.statements.join('\n').contains("sitdebet", Qt::CaseInsensitive))
            << log.statements.join('\n').toStdString();
        rs->MoveFirst();
        EXPECT_EQ(rows(*chapter(*rs, "p"), {"strm", "sitdebet"}), QStringList({"10|100,1", "10|0,2", "10|999", "10|10", "10|20"}));
        rs->MoveNext();
        EXPECT_EQ(rows(*chapter(*rs, "p"), {"strm", "sitdebet"}), QStringList({"2A|50"}));
    }
    dbtest::StatementLog log(gk);
    auto summed = openQuery(gk, text + ", SUM(p.sitdebet) AS vsota");
    EXPECT_TRUE(log.statements.join('\n').contains("sitdebet", Qt::CaseInsensitive));
    // 100,1 + 0,2 + 999 + 10 + 20 = 1129,3, the sum of the five rows listed above for project 10.
    EXPECT_EQ(rows(*summed, {"nalog", "vsota"}), QStringList({"10|1129,3", "2A|50", "30|<null>"}));
}
