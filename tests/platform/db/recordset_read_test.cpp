// Reading a client recordset: fields and their types, moving, bookmarks, Find, Filter, Sort,
// Clone, Requery, events.
#include "platform/db/recordset_fixture.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"
#include "support/vberror.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <vector>

using namespace db;

using testsupport::errorOf;

namespace {

// Each test opens a recordset on a newly created ledger database, drives it through moves,
// searches, filters, sorts or edits, and compares positions and values with results worked out by
// hand from the fixture's rows. The cursor carries state from step to step, so the order of calls
// within a test matters: a search or a full read leaves it somewhere else. Rows added through the
// connection or by direct SQL are seen only after an open or a Requery. Edits are checked by
// reading the database file or a clone, and events through a listener that logs them in order.
class RecordsetRead : public dbtest::LedgerTest {
protected:
    // Reads one field from the rows visible under the current filter, in the current sort order.
    // It moves the recordset's own cursor and leaves it at EOF, so a caller that needs a current
    // row afterwards must move first.
    static QStringList column(Recordset &rs, const QString &field)
    {
        QStringList out;
        if (rs.RecordCount() == 0)
            return out;
        rs.MoveFirst();
        while (!rs.EOF()) {
            const vb::Variant v = rs.Fields(field).Value();
            // The marker keeps Null apart from an empty text, which would otherwise both come out
            // as "" in the list.
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            rs.MoveNext();
        }
        return out;
    }
};

} // namespace

TEST_F(RecordsetRead, FieldsHaveAdoTypesSizesAndValues)
{
    // The first row, 1000, has a value in every column, so the variant types below can be checked
    // on it; a Null would hide the type of its column.
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    ASSERT_EQ(rs->Fields().Count(), 10);
    struct Case {
        const char *name;
        int type;
        long size;
        // Names are given in mixed case on purpose: the lookup of a field ignores case, while
        // Name() returns the spelling of the table.
        vb::VarType varType;
    } cases[] = {
        {"konto", adVarWChar, 8, vb::VarType::String},     {"NAZIV", adVarWChar, 50, vb::VarType::String},
        {"Znesek", adCurrency, 8, vb::VarType::Currency},  {"DATUM", adDate, 8, vb::VarType::Date},
        {"AKTIVEN", adBoolean, 2, vb::VarType::Boolean},   {"STEVEC", adSmallInt, 2, vb::VarType::Integer},
        {"KOLICINA", adDouble, 8, vb::VarType::Double},    {"OPIS", adLongVarWChar, 536870910, vb::VarType::String},
        {"ID", adInteger, 4, vb::VarType::Long},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Field f = rs->Fields(QString::fromUtf8(c.name));
        EXPECT_EQ(f.Type(), c.type);
        EXPECT_EQ(f.DefinedSize(), c.size);
        EXPECT_EQ(f.Value().type(), c.varType);
    }
    EXPECT_EQ(rs->Fields(0).Name(), "KONTO");
    // Currency is held as an integer scaled by 10000, so 100.5 is raw 1005000 and, further down,
    // 1234.5678 is raw 12345678.
    EXPECT_EQ(rs->Fields("ZNESEK").Value().currencyValue(), vb::Currency::fromRaw(1005000));
    EXPECT_EQ(rs->Fields("DATUM").Value().dateValue(), vb::DateSerial(2011, 3, 5));
    EXPECT_TRUE(rs->Fields("AKTIVEN").Value().boolValue());
    EXPECT_EQ(errorOf([&] { rs->Fields("NIMAM"); }), adoerr::ItemNotFound);
    // Indexes start at 0, so with ten fields 10 is the first one out of range.
    EXPECT_EQ(errorOf([&] { rs->Fields(10); }), adoerr::ItemNotFound);

    rs->MoveNext(); // 1100: Nulls stay Null, empty texts stay texts
    EXPECT_TRUE(rs->Fields("KOLICINA").Value().isNull());
    EXPECT_TRUE(rs->Fields("OPIS").Value().isNull());
    EXPECT_FALSE(rs->Fields("AKTIVEN").Value().boolValue());
    rs->MoveLast(); // 4000
    EXPECT_TRUE(rs->Fields("ZNESEK").Value().isNull());
    // Row 4000 stores '' in OPIS where row 1100 stores NULL; the two must not be merged into one
    // when read.
    EXPECT_TRUE(rs->Fields("OPIS").Value().isString());
    EXPECT_EQ(rs->Fields("OPIS").Value().stringValue(), "");
    rs->MovePrevious(); // 2000 with a time of day
    EXPECT_EQ(vb::toIsoText(rs->Fields("DATUM").Value().dateValue()), "2011-12-31 10:30:00");
    EXPECT_EQ(rs->Fields("ZNESEK").Value().currencyValue(), vb::Currency::fromRaw(12345678));
}

TEST_F(RecordsetRead, StoredDatesReadAsTheRuntimeReadsThem)
{
    // The list mixes plain dates, dates with a time, and texts that are no valid date. In VB's
    // date serials 1899-12-30 is day zero, and for days before it the time still counts away from
    // zero: 1899-12-29 06:00 is -1.25.
    const char *texts[] = {"1900-01-01", "1899-12-30", "1899-12-29 06:00:00", "2000-02-29", "2100-03-01",
                           "9999-12-31 23:59:59", "2011-07-15 00:00:01", "2011-07-15T08:30", "2011-02-29",
                           "2011-13-01", "15.7.2011", ""};
    cn->Execute("CREATE TABLE datumi (N INTEGER, D DATETIME)");
    // N numbers the texts in insertion order, and the query sorts by it, so the second loop can
    // walk the array and the recordset side by side.
    int n = 0;
    for (const char *t : texts)
        dbtest::runSql(fx.path("GK.MDB"), QStringLiteral("INSERT INTO datumi VALUES (%1, '%2')").arg(n++).arg(QString::fromUtf8(t)));
    auto rs = open("SELECT D FROM datumi ORDER BY N");
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        const vb::Variant v = rs->Fields("D").Value();
        // The expectation comes from the runtime's own parser, so the test proves that the two
        // readings agree, not that a given serial is right. When the parser gives no date, the
        // field must come back as the original text.
        const auto expected = vb::fromIsoText(QString::fromUtf8(t));
        if (expected) {
            ASSERT_EQ(v.type(), vb::VarType::Date);
            EXPECT_EQ(v.dateValue().serial, expected->serial);
        } else {
            ASSERT_EQ(v.type(), vb::VarType::String); // kept as written rather than lost
            EXPECT_EQ(v.stringValue(), QString::fromUtf8(t));
        }
        rs->MoveNext();
    }
}

TEST_F(RecordsetRead, ExpressionColumnsAreTypedByTheirValues)
{
    // On row 1000 the expressions give 1 * 2 = 2, 2.5 / 4 = 0.625 and "Blagajna!", one whole
    // number, one fraction and one text.
    auto rs = open("SELECT KONTO, ID * 2 AS DVA, KOLICINA / 4 AS CETRT, NAZIV & '!' AS TXT FROM KONTI ORDER BY KONTO");
    EXPECT_EQ(rs->Fields("DVA").Type(), adInteger);
    EXPECT_EQ(rs->Fields("CETRT").Type(), adDouble);
    EXPECT_EQ(rs->Fields("TXT").Type(), adVarWChar);
    EXPECT_EQ(rs->Fields("TXT").Value().toString(), "Blagajna!");
}

// An expression column has no declared type: dates and money are typed as Jet types them, from
// the function that gives the value or the column an aggregate is taken of.
TEST_F(RecordsetRead, DateAndMoneyExpressionsReadAsDateAndCurrency)
{
    struct Case {
        const char *sql;
        int type;
        const char *value; // the first row's value as CStr gives it
    };
    // Expected values follow from the fixture's rows. SUM(ZNESEK) is 100.5 - 20 + 0 + 1234.5678 =
    // 1315.0678, with the Null of 4000 left out; COUNT(DATUM) is 4 because 1200 has no date;
    // DATESERIAL(2011, 2, 30) runs two days past 28 February into 2 March. A # literal is read
    // month first, so #3/5/2011# is 5 March.
    const Case cases[] = {
        {"SELECT MAX(DATUM) AS D FROM KONTI", adDate, "31.12.2011 10:30:00"},
        {"SELECT MIN(DATUM) FROM KONTI", adDate, "1.2.2010"},
        {"SELECT OBOL, MAX(DATUM) AS D FROM KONTI GROUP BY OBOL ORDER BY OBOL DESC", adDate, "5.3.2011"},
        {"SELECT DATEADD('m', 1, DATUM) AS D FROM KONTI WHERE KONTO = '1000'", adDate, "5.4.2011"},
        {"SELECT DATEVALUE('1.2.2010') AS D FROM KONTI WHERE KONTO = '1000'", adDate, "1.2.2010"},
        {"SELECT DATEVALUE(DATUM) AS D FROM KONTI WHERE KONTO = '2000'", adDate, "31.12.2011"},
        {"SELECT DATESERIAL(2011, 2, 30) AS D FROM KONTI WHERE KONTO = '1000'", adDate, "2.3.2011"},
        {"SELECT #3/5/2011# AS D FROM KONTI WHERE KONTO = '1000'", adDate, "5.3.2011"},
        {"SELECT MAX(DATEADD('d', 1, DATUM)) AS D FROM KONTI", adDate, "1.1.2012 10:30:00"},
        {"SELECT SUM(ZNESEK) AS S FROM KONTI", adCurrency, "1315,0678"},
        {"SELECT OBOL, SUM(ZNESEK) AS S FROM KONTI GROUP BY OBOL ORDER BY OBOL", adCurrency, "1234,5678"},
        {"SELECT MIN(ZNESEK) AS S FROM KONTI", adCurrency, "-20"},
        {"SELECT MAX(KONTI.ZNESEK) FROM KONTI", adCurrency, "1234,5678"},
        {"SELECT CCUR(KOLICINA) AS S FROM KONTI WHERE KONTO = '1000'", adCurrency, "2,5"},
        // Not dates or money: the value decides, as before.
        {"SELECT SUM(KOLICINA) AS S FROM KONTI", adDouble, "1001,5"},
        {"SELECT MAX(NAZIV) AS S FROM KONTI", adVarWChar, "Stroški"},
        {"SELECT COUNT(DATUM) AS N FROM KONTI", adInteger, "4"},
        {"SELECT FORMAT(DATUM, 'yyyy-mm-dd') AS T FROM KONTI WHERE KONTO = '1000'", adVarWChar, "2011-03-05"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        auto rs = open(QString::fromUtf8(c.sql), adLockReadOnly);
        ASSERT_FALSE(rs->EOF());
        // The expression is the last column in every case: the grouped queries put OBOL before it,
        // and some have no alias to look it up by.
        Field f = rs->Fields(rs->Fields().Count() - 1);
        EXPECT_EQ(f.Type(), c.type);
        EXPECT_EQ(f.Value().toString(), QString::fromUtf8(c.value));
        // The field's type and the type of its value are separate answers, and the text alone
        // would not show a date or an amount delivered as a plain string or double.
        if (c.type == adDate) {
            EXPECT_EQ(f.Value().type(), vb::VarType::Date);
        } else if (c.type == adCurrency) {
            EXPECT_EQ(f.Value().type(), vb::VarType::Currency);
        }
    }
    // An empty group: Null, still of the hinted type.
    auto rs = open("SELECT MAX(DATUM) AS D, SUM(ZNESEK) AS S FROM KONTI WHERE KONTO = 'x'", adLockReadOnly);
    // An aggregate without GROUP BY returns one row even when WHERE matches nothing, so there is a
    // current row to read the Null from. With no value to judge by, the type can only come from
    // the expression.
    EXPECT_TRUE(rs->Fields("D").Value().isNull());
    EXPECT_EQ(rs->Fields("D").Type(), adDate);
    EXPECT_EQ(rs->Fields("S").Type(), adCurrency);
}

TEST_F(RecordsetRead, MovingThroughRowsAndPositions)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_FALSE(rs->BOF());
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    // Stepping back from the first row is allowed and lands on BOF; only a further step from there
    // raises. The end behaves the same way with EOF.
    rs->MovePrevious();
    EXPECT_TRUE(rs->BOF());
    EXPECT_EQ(rs->AbsolutePosition(), adPosBOF);
    EXPECT_EQ(errorOf([&] { rs->MovePrevious(); }), adoerr::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->Fields("KONTO").Value(); }), adoerr::NoCurrentRecord);
    rs->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 5);
    rs->MoveNext();
    EXPECT_TRUE(rs->EOF());
    EXPECT_EQ(rs->AbsolutePosition(), adPosEOF);
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), adoerr::NoCurrentRecord);
    rs->MoveFirst();
    rs->Move(2);
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "1200");
    rs->Move(-1);
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "1100");
    // Counted from the first row, one step gives row 2, which is 1100. The cursor already stands
    // on 1100, so counting from the current row would have given 1200 instead.
    rs->Move(1, vb::Variant::lng(adBookmarkFirst));
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "1100");
    // Move past the end stops at EOF without an error, unlike setAbsolutePosition(6) below, which
    // raises for a position beyond the five rows.
    rs->Move(10);
    EXPECT_TRUE(rs->EOF());
    rs->setAbsolutePosition(4);
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "2000");
    EXPECT_EQ(errorOf([&] { rs->setAbsolutePosition(6); }), adoerr::BadArguments);

    // With no rows BOF and EOF are both true and the position is neither of their two constants.
    // MoveFirst is accepted here and raises nothing.
    auto empty = open("SELECT * FROM KONTI WHERE KONTO = 'x'");
    EXPECT_TRUE(empty->BOF());
    EXPECT_TRUE(empty->EOF());
    EXPECT_EQ(empty->RecordCount(), 0);
    EXPECT_EQ(empty->AbsolutePosition(), adPosUnknown);
    empty->MoveFirst();
    EXPECT_TRUE(empty->EOF());
}

TEST_F(RecordsetRead, BookmarksSurviveSortAndFilter)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    // Three steps from row 1 reach row 4. Under NAZIV DESC the same account is in second place, so
    // the bookmark has to name the row and not its position.
    rs->Move(3); // 2000
    const vb::Variant mark = rs->Bookmark();
    rs->setSort("NAZIV DESC");
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "2000"); // the current row stays current
    rs->MoveFirst();
    rs->setBookmark(mark);
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "2000");
    rs->setFilter("OBOL = 'P'");
    rs->setBookmark(mark);
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "2000");
    rs->setFilter("OBOL = 'S'");
    EXPECT_EQ(errorOf([&] { rs->setBookmark(mark); }), adoerr::BadArguments); // filtered out
    // Clearing the filter makes the bookmark valid again: the failed attempt did not spoil it, and
    // the row had only been hidden.
    rs->setFilter("");
    rs->setBookmark(mark);
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Dobavitelji");
}

TEST_F(RecordsetRead, FindWithSkipDirectionAndStart)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    // OBOL reads S, S, P, P, S down the rows. Starting at row 2 with skip 1, the search looks at
    // 3, 4 and 5 and stops at 5; backward from 5 with skip 1 it looks at 4, 3 and 2 and stops at
    // 2.
    struct Case {
        const char *criterion;
        long skip;
        int direction;
        int startEnum; // -1: from the current row
        long startPos; // current row before the search (1-based)
        long expected; // 1-based position, or adPosEOF / adPosBOF
    } cases[] = {
        {"OBOL = 'S'", 0, adSearchForward, -1, 1, 1},      // the current row counts with skip 0
        {"OBOL = 'S'", 1, adSearchForward, -1, 1, 2},      // "next": from the row after
        {"OBOL = 'S'", 1, adSearchForward, -1, 2, 5},
        {"OBOL = 'S'", 1, adSearchForward, -1, 5, adPosEOF},
        {"OBOL = 'S'", 1, adSearchBackward, -1, 5, 2},
        {"OBOL = 'S'", 1, adSearchBackward, -1, 1, adPosBOF},
        {"NAZIV LIKE 'č*'", 0, adSearchForward, adBookmarkFirst, 4, 2},
        {"NAZIV LIKE 'B*'", 0, adSearchBackward, adBookmarkLast, 1, 3},
        {"ZNESEK > 100", 0, adSearchForward, adBookmarkFirst, 3, 1},
        {"KONTO = '2000'", 0, adSearchForward, adBookmarkFirst, 5, 4},
        {"KONTO = 'nič'", 0, adSearchForward, adBookmarkFirst, 5, adPosEOF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.criterion);
        // The position is set anew for each case, as the search before may have ended at EOF or
        // BOF. Where a start is given, this row is chosen elsewhere: 'č*' begins with the cursor
        // on row 4, yet must find row 2.
        rs->setAbsolutePosition(c.startPos);
        // An empty variant leaves the start out, so the search begins at the current row.
        rs->Find(QString::fromUtf8(c.criterion), c.skip, c.direction,
                 c.startEnum < 0 ? vb::Variant() : vb::Variant::lng(c.startEnum));
        EXPECT_EQ(rs->AbsolutePosition(), c.expected);
    }
    rs->MoveFirst();
    rs->MoveNext();
    const vb::Variant mark = rs->Bookmark(); // 1100
    rs->MoveLast();
    // Skip 1 from the mark on 1100 starts at 1200 and finds 4000. Counted from the current row,
    // the last one, the same search would run off the end.
    rs->Find("OBOL = 'S'", 1, adSearchForward, mark);
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "4000");
    EXPECT_EQ(errorOf([&] { rs->Find("NEZNANO = 1"); }), adoerr::ItemNotFound);
}

// Every start row, both directions, skip 0 and 1, each criterion searched twice (the second
// time its text has been seen before): the row found is the nearest matching row at or past
// the start, EOF or BOF when there is none.
TEST_F(RecordsetRead, FindGivesTheNearestMatchingRowFromEveryStart)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO"); // 1000 1100 1200 2000 4000
    // The positions are written out by hand from the fixture. They also fix how values are read:
    // an unquoted 2000 matches a text field, 100,5 has a decimal comma, and 1.1.2011 is a date
    // without # signs. Rows with Null drop out of comparisons, so KOLICINA < 1 gives rows 4 and 5
    // but not row 2.
    struct Case {
        const char *criterion;
        std::vector<long> matching; // 1-based positions
    } cases[] = {
        {"KONTO = '2000'", {4}},
        {"KONTO = 2000", {4}},
        {"KONTO = 'nič'", {}},
        {"NAZIV = 'banka'", {3}},
        {"NAZIV = 'ČEKI'", {2}},
        {"NAZIV > 'c'", {2, 4, 5}},   // Slovenian order: c before č
        {"NAZIV LIKE '*ka'", {3}},
        {"NAZIV LIKE 'b*'", {1, 3}},
        {"ZNESEK IS NULL", {5}},
        {"DATUM IS NOT NULL", {1, 2, 4, 5}},
        {"OPIS = ''", {4, 5}},
        {"OPIS <> 'a'", {3, 4, 5}},    // Null meets no comparison
        {"ZNESEK = 100,5", {1}},
        {"ZNESEK > 0", {1, 4}},
        {"KOLICINA < 1", {4, 5}},
        {"STEVEC >= 3", {3, 5}},
        {"AKTIVEN = TRUE", {1, 3, 5}},
        {"DATUM >= #1/1/2011#", {1, 2, 4}},
        {"DATUM < 1.1.2011", {5}},
    };
    const long n = 5;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.criterion);
        const QString criterion = QString::fromUtf8(c.criterion);
        auto matches = [&](long p) { return std::find(c.matching.begin(), c.matching.end(), p) != c.matching.end(); };
        // Each criterion is searched 40 times: two rounds, two directions, two skips and five
        // start rows.
        for (int round = 0; round < 2; ++round)
            for (int direction : {adSearchForward, adSearchBackward})
                for (long skip : {0L, 1L})
                    for (long start = 1; start <= n; ++start) {
                        const long step = direction == adSearchForward ? 1 : -1;
                        long expected = direction == adSearchForward ? adPosEOF : adPosBOF;
                        // A plain scan works out the answer independently of Find. For rows {1,
                        // 3}, backward from 3 with skip 1, it begins at 2 and gives 1. Forward
                        // from 5 with skip 1 it begins at 6, never runs, and EOF stands.
                        for (long p = start + skip * step; p >= 1 && p <= n; p += step)
                            if (matches(p)) {
                                expected = p;
                                break;
                            }
                        rs->setAbsolutePosition(start);
                        rs->Find(criterion, skip, direction);
                        EXPECT_EQ(rs->AbsolutePosition(), expected) << "start " << start << " skip " << skip
                                                                    << " direction " << direction;
                    }
    }
}

// A criterion seen before is still read against the recordset's fields of now: bad texts and
// unknown fields raise every time, another source finds its own rows, and a date without a
// year is read in the year of the search.
TEST_F(RecordsetRead, FindReadsARepeatedCriterionAsTheFirstTime)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    for (int round = 0; round < 2; ++round) {
        // A criterion that failed in the first round must fail with the same error in the second,
        // so a failure may not be remembered as something usable.
        EXPECT_EQ(errorOf([&] { rs->Find("KONTO = "); }), adoerr::BadArguments);
        EXPECT_EQ(errorOf([&] { rs->Find("NEZNANO = 1"); }), adoerr::ItemNotFound);
        EXPECT_EQ(errorOf([&] { rs->Find("ZNESEK = abc"); }), adoerr::BadArguments);
    }
    // No account has the amount 10, so this ends at EOF. The same text is then searched on OBOL,
    // whose first row holds 10.
    rs->Find("ZNESEK = 10", 0, adSearchForward, vb::Variant::lng(adBookmarkFirst));
    EXPECT_TRUE(rs->EOF());
    rs->Close();
    // In KONTI the field ZNESEK is at index 3, here at index 0. The same object is reopened, so a
    // criterion still bound to the old index would compare the wrong column.
    rs->Open("SELECT * FROM OBOL", cn, adOpenStatic, adLockOptimistic); // ZNESEK is its first field
    rs->Find("ZNESEK = 10", 0, adSearchForward, vb::Variant::lng(adBookmarkFirst));
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(errorOf([&] { rs->Find("KONTO = '2000'"); }), adoerr::ItemNotFound);

    rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    // With the clock in 2011, '5.3' means 5 March 2011, the date of account 1000. A year later the
    // same text means 5 March 2012, which no row has.
    vb::setClockForTesting(QDateTime(QDate(2011, 6, 1), QTime(9, 0)));
    rs->Find("DATUM = '5.3'", 0, adSearchForward, vb::Variant::lng(adBookmarkFirst));
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "1000");
    vb::setClockForTesting(QDateTime(QDate(2012, 6, 1), QTime(9, 0)));
    rs->Find("DATUM = '5.3'", 0, adSearchForward, vb::Variant::lng(adBookmarkFirst));
    EXPECT_TRUE(rs->EOF());
    // The clock is set outside the fixture, whose SetUp does not touch it, so the test has to put
    // it back itself. The checks above are EXPECTs, which let the test run on to this line even
    // when one fails.
    vb::setClockForTesting(QDateTime());
}

TEST_F(RecordsetRead, FilterSelectsRowsAndEmptyTextClearsIt)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    // Account 1100 falls out with -20 and 4000 with its Null amount, which is not greater than 0,
    // leaving 1000 alone.
    rs->setFilter("OBOL = 'S' AND ZNESEK > 0");
    EXPECT_EQ(column(*rs, "KONTO"), QStringList({"1000"}));
    // The brackets matter: AKTIVEN applies to both sides of the OR, which removes 1100. The
    // lower-case 's' matches the stored 'S'.
    rs->setFilter("(OBOL = 's' OR KONTO = '1200') AND AKTIVEN = TRUE");
    EXPECT_EQ(column(*rs, "KONTO"), QStringList({"1000", "1200", "4000"}));
    rs->setFilter("NAZIV LIKE '*ki'");
    EXPECT_EQ(column(*rs, "KONTO"), QStringList({"1100", "4000"}));
    rs->setFilter("DATUM >= #1/1/2011#");
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->Filter().toString(), "DATUM >= #1/1/2011#");
    // A doubled quote stands for one quote inside the text, so this is a valid filter that happens
    // to match no row.
    rs->setFilter("NAZIV = 'ni''ga'");
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_TRUE(rs->EOF());
    // A bad filter raises and leaves the one before.
    EXPECT_NE(errorOf([&] { rs->setFilter("NAZIV = = 'x'"); }), 0);
    EXPECT_NE(errorOf([&] { rs->setFilter("NEZNANO = 1"); }), 0);
    EXPECT_EQ(rs->Filter().toString(), "NAZIV = 'ni''ga'");
    rs->setFilter("");
    EXPECT_EQ(rs->RecordCount(), 5);
    // Without a filter the property gives the number adFilterNone, not an empty text, so callers
    // must not compare it with "".
    EXPECT_EQ(rs->Filter().toLong(), adFilterNone);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
}

TEST_F(RecordsetRead, SortOrdersRowsAndRefusesBadSortTexts)
{
    auto rs = open("SELECT * FROM KONTI");
    rs->setSort("NAZIV");
    EXPECT_EQ(column(*rs, "NAZIV"), QStringList({"Banka", "Blagajna", "Čeki", "Dobavitelji", "Stroški"}));
    // Within OBOL 'S' the amounts go Null, -20, 100.5, so Null comes first in ascending order; the
    // 'P' rows follow with 0 and 1234.5678.
    rs->setSort("OBOL DESC, ZNESEK ASC");
    EXPECT_EQ(column(*rs, "KONTO"), QStringList({"4000", "1100", "1000", "1200", "2000"}));
    // A known field followed by a word that is no direction is a bad argument, while an unknown
    // field is reported as missing. After both, the earlier sort is still in force.
    EXPECT_EQ(errorOf([&] { rs->setSort("NAZIV NAVZGOR"); }), adoerr::BadArguments);
    EXPECT_EQ(errorOf([&] { rs->setSort("NEZNANO"); }), adoerr::ItemNotFound);
    EXPECT_EQ(rs->Sort(), "OBOL DESC, ZNESEK ASC");
    // An empty sort goes back to the order in which the query delivered the rows.
    rs->setSort("");
    EXPECT_EQ(column(*rs, "KONTO"), QStringList({"1000", "1100", "1200", "2000", "4000"}));
    rs->setFilter("OBOL = 'S'");
    rs->setSort("KONTO DESC");
    EXPECT_EQ(column(*rs, "KONTO"), QStringList({"4000", "1100", "1000"}));

    // A sort set before the open applies to it.
    auto pre = std::make_shared<Recordset>();
    pre->setCursorLocation(adUseClient);
    pre->setSort("NAZIV DESC");
    pre->Open("SELECT * FROM KONTI", cn, adOpenStatic, adLockReadOnly);
    EXPECT_EQ(pre->Fields("NAZIV").Value().toString(), "Stroški");
}

TEST_F(RecordsetRead, CloneSharesRowsButNotPositionFilterOrSort)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    rs->setFilter("OBOL = 'S'");
    auto copy = rs->Clone();
    // The clone shows all five rows although the original is filtered to three.
    EXPECT_EQ(copy->RecordCount(), 5);
    copy->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    copy->setSort("KONTO DESC");
    EXPECT_EQ(column(*rs, "KONTO"), QStringList({"1000", "1100", "4000"}));
    // Reading the column left rs at EOF, so it needs a current row before its bookmark can be
    // taken.
    rs->MoveFirst();
    copy->setBookmark(rs->Bookmark()); // bookmarks are shared between clones
    EXPECT_EQ(copy->Fields("KONTO").Value().toString(), "1000");
    copy->Fields("NAZIV").setValue("Gotovina");
    copy->Update();
    // The original stands on the same row and sees the new name at once, without a Requery.
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Gotovina");
}

TEST_F(RecordsetRead, RequeryReadsNewRowsAndKeepsTheFilter)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    rs->setFilter("OBOL = 'P'");
    cn->Execute("INSERT INTO KONTI (KONTO, NAZIV, OBOL) VALUES ('9000', 'Nov', 'P')");
    // The new row fits the filter, yet the count stays at 2, as the recordset holds the rows it
    // read when opened. Requery reads again, applies the filter to three rows and returns to the
    // first.
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->Requery();
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
}

TEST_F(RecordsetRead, TableNameOpensTheWholeTable)
{
    auto rs = std::make_shared<Recordset>();
    rs->Open("obol", cn, adOpenStatic, adLockOptimistic, adCmdTable);
    EXPECT_EQ(rs->RecordCount(), 7);
    EXPECT_EQ(rs->Fields().Count(), 4); // the row identity is no field
    auto bare = std::make_shared<Recordset>();
    // Opened without cursor, lock or command type, a bracketed table name is still taken as a
    // table, and the default lock is read-only. Writing is then refused at setValue, before any
    // Update.
    bare->Open("[KONTI]", cn);
    EXPECT_EQ(bare->RecordCount(), 5);
    EXPECT_EQ(bare->LockType(), adLockReadOnly);
    EXPECT_EQ(errorOf([&] { bare->Fields("NAZIV").setValue("x"); }), adoerr::NotSupported);
    dbtest::runSql(fx.path("GK.MDB"), "CREATE VIEW aktivni AS SELECT KONTO, NAZIV FROM KONTI WHERE AKTIVEN <> 0");
    auto view = std::make_shared<Recordset>();
    view->Open("aktivni", cn, adOpenStatic, adLockReadOnly, adCmdTable);
    EXPECT_EQ(view->RecordCount(), 3);
    auto missing = std::make_shared<Recordset>();
    EXPECT_EQ(errorOf([&] { missing->Open("NIMAM", cn, adOpenStatic, adLockOptimistic, adCmdTable); }), dberr::UnknownTable);
    // A failed open must leave the recordset closed, not half open.
    EXPECT_EQ(missing->State(), adStateClosed);
}

TEST_F(RecordsetRead, SameNamedColumnsOfAJoinAreNamedByTheirTable)
{
    // Account 1200 has two OBOL rows, 3 and 7.25, so sorting puts 3 first. ZNESEK is the only name
    // both tables share; asked for without a table, it resolves to the first of the two.
    auto rs = open("SELECT * FROM OBOL INNER JOIN KONTI ON OBOL.SKONTO = KONTI.KONTO WHERE KONTI.KONTO = '1200' ORDER BY OBOL.ZNESEK");
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Fields("OBOL.ZNESEK").Value().toString(), "3");
    EXPECT_EQ(rs->Fields("KONTI.ZNESEK").Value().toString(), "0");
    EXPECT_EQ(rs->Fields("ZNESEK").Name(), "OBOL.ZNESEK");
    EXPECT_EQ(rs->Fields("NAZIV").Name(), "NAZIV");
    // The edit is addressed to one table of the join, and the check below reads it back from KONTI
    // in the file.
    rs->Fields("KONTI.ZNESEK").setValue(50);
    rs->Update();
    EXPECT_EQ(dbtest::queryText(fx.path("GK.MDB"), "SELECT ZNESEK FROM KONTI WHERE KONTO = '1200'"), "50");
}

TEST_F(RecordsetRead, ClosedObjectsRaise)
{
    auto rs = std::make_shared<Recordset>();
    EXPECT_EQ(errorOf([&] { rs->EOF(); }), adoerr::ObjectClosed);
    EXPECT_EQ(errorOf([&] { rs->Close(); }), adoerr::ObjectClosed);
    auto closed = Connection::create();
    EXPECT_EQ(errorOf([&] { rs->Open("SELECT * FROM KONTI", closed); }), adoerr::ObjectClosed);
    // The failed open on a closed connection did not mark the recordset as open, so it can be
    // opened now. A second Open without a Close in between raises.
    rs->Open("SELECT * FROM KONTI", cn);
    EXPECT_EQ(errorOf([&] { rs->Open("SELECT * FROM KONTI", cn); }), adoerr::ObjectOpen);
    rs->Close();
    EXPECT_EQ(rs->State(), adStateClosed);
}

namespace {

// Every call is logged before the veto is applied, so a cancelled operation still leaves its
// Will... entry. MoveComplete also records the position, which shows that the move has already
// happened by then.
struct Recorder : RecordsetEvents {
    QStringList log;
    bool vetoMove = false;
    bool vetoChange = false;
    void WillMove(int reason, int &status, Recordset &) override
    {
        log << QStringLiteral("WillMove %1").arg(reason);
        if (vetoMove)
            status = adStatusCancel;
    }
    void MoveComplete(int reason, const vb::Error *, int &, Recordset &rs) override
    {
        log << QStringLiteral("MoveComplete %1 %2").arg(reason).arg(rs.AbsolutePosition());
    }
    void WillChangeRecord(int reason, long, int &status, Recordset &) override
    {
        log << QStringLiteral("WillChangeRecord %1").arg(reason);
        if (vetoChange)
            status = adStatusCancel;
    }
    void RecordChangeComplete(int reason, long, const vb::Error *e, int &, Recordset &) override
    {
        log << QStringLiteral("RecordChangeComplete %1%2").arg(reason).arg(e ? " error" : "");
    }
};

} // namespace

TEST_F(RecordsetRead, EventsReportMovesAndChangesAndCanVeto)
{
    // Declared before the recordset and so destroyed after it: the recordset is given the address
    // of this local object.
    Recorder rec;
    auto rs = std::make_shared<Recordset>();
    rs->addListener(&rec);
    rs->Open("SELECT * FROM KONTI ORDER BY KONTO", cn, adOpenStatic, adLockOptimistic);
    // Opening reports only the completed move to row 1, with no WillMove before it, so a listener
    // cannot veto it.
    EXPECT_EQ(rec.log, QStringList({"MoveComplete 10 1"}));
    rec.log.clear();
    rs->MoveNext();
    EXPECT_EQ(rec.log, QStringList({"WillMove 13", "MoveComplete 13 2"}));
    rec.vetoMove = true;
    // A vetoed move raises in the caller and leaves the cursor on row 2.
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), adoerr::OperationCancelled);
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    rec.vetoMove = false;

    rec.log.clear();
    rs->Fields("NAZIV").setValue("Čeki in menice");
    rs->Update();
    // Writing the field announces itself first; Update then adds its own announcement and the
    // completion. The field write has no completion entry of its own.
    EXPECT_EQ(rec.log, QStringList({"WillChangeRecord 11", "WillChangeRecord 3", "RecordChangeComplete 3"}));

    rec.vetoChange = true;
    EXPECT_EQ(errorOf([&] { rs->Fields("NAZIV").setValue("x"); }), adoerr::OperationCancelled);
    // The veto comes before the edit begins, so there is no pending change to cancel.
    EXPECT_EQ(rs->EditMode(), adEditNone);
    EXPECT_EQ(dbtest::queryText(fx.path("GK.MDB"), "SELECT NAZIV FROM KONTI WHERE KONTO = '1100'"), "Čeki in menice");
    rs->removeListener(&rec);
}

TEST_F(RecordsetRead, RepeatedTextsReadAsTheirOwnValues)
{
    // Texts equal to the row before, a prefix of it, empty or Null, in a long text column and in
    // computed columns; the computed key has more distinct values than are looked up by value.
    cn->Execute("CREATE TABLE T (N INTEGER, OPIS LONGTEXT)");
    // The order is deliberate: neighbours are equal, or one extends the other, as "abc" and
    // "abcd", or a Null stands between equal texts. A reader that reuses the previous row's text
    // must tell them all apart.
    const QStringList texts{"abc", "abc", "abcd", "<null>", "abcd", "", "", "abc", "čšž", "čšž"};
    for (int i = 0; i < texts.size(); ++i)
        cn->Execute(QStringLiteral("INSERT INTO T VALUES (%1, %2)")
                        .arg(i)
                        .arg(texts[i] == "<null>" ? QStringLiteral("NULL") : "'" + texts[i] + "'"));
    // Adds 10000 rows, N from 100 to 10099, which the loops below follow with n < 10100.
    dbtest::runPlainSql(fx.path("GK.MDB"), "WITH RECURSIVE s(n) AS (SELECT 100 UNION ALL SELECT n + 1 FROM s WHERE n < 10099)"
                                          " INSERT INTO T SELECT n, NULL FROM s");
    auto rs = open("SELECT OPIS, OPIS & '' AS IZRAZ, 'k' & (N \\ 2) AS KLJUC, 'dokument ' & N AS DOK FROM T ORDER BY N");
    QStringList expected = texts;
    // Entry 3 is the Null, which the expression column shows as empty, while the stored column
    // below keeps the marker.
    expected[3] = "";
    for (int n = 100; n < 10100; ++n)
        expected << "";
    EXPECT_EQ(column(*rs, "IZRAZ"), expected);
    QStringList stored = texts;
    for (int n = 100; n < 10100; ++n)
        stored << "<null>";
    EXPECT_EQ(column(*rs, "OPIS"), stored);
    QStringList keys;
    for (int i = 0; i < texts.size(); ++i)
        keys << QStringLiteral("k%1").arg(i / 2);
    for (int n = 100; n < 10100; ++n)
        keys << QStringLiteral("k%1").arg(n / 2);
    EXPECT_EQ(column(*rs, "KLJUC"), keys);
    // A column of a new value in every row (a document's number).
    QStringList documents;
    for (int i = 0; i < texts.size(); ++i)
        documents << QStringLiteral("dokument %1").arg(i);
    for (int n = 100; n < 10100; ++n)
        documents << QStringLiteral("dokument %1").arg(n);
    EXPECT_EQ(column(*rs, "DOK"), documents);
}
