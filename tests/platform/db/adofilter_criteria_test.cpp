// The recordset's criteria languages on a small table of partners: Filter texts as the
// windows and the filter dialog build them, Find criteria, Sort texts.
#include "platform/db/adofilter.h"
#include "platform/vb/datetime.h"
#include "support/vberror.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <random>

using testsupport::errorOf;

namespace {

// names, types and the cells of every row are parallel lists: column i has the name names[i], the
// ADO type number types[i] and the value rows[r][i].
struct Table {
    QStringList names;
    QList<int> types;
    QList<QList<vb::Variant>> rows;
};

// Shows one row of a Table to the filter code. It keeps a reference, so the table must outlive it;
// a temporary table passed to the constructor lasts only to the end of that full expression.
class Row : public db::RowView {
public:
    Row(const Table &t, int r) : t_(t), r_(r) {}
    int fieldIndex(const QString &name) const override
    {
        // Case is ignored, so "ID = 2" finds id, but letters with a caron stay distinct: "posta"
        // is column 2 and "Pošta" column 3.
        for (int i = 0; i < t_.names.size(); ++i)
            if (t_.names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        // This is how an unknown name is reported. fieldValue and fieldType do not check their
        // index, so -1 must not be passed on to them.
        return -1;
    }
    vb::Variant fieldValue(int index) const override { return t_.rows[r_][index]; }
    int fieldType(int index) const override { return t_.types[index]; }

private:
    const Table &t_;
    int r_;
};

inline vb::Variant date(int y, int m, int d)
{
    return vb::Variant(vb::DateSerial(y, m, d));
}

// Currency keeps four decimals, so 0.0001, used for partner 6, is the smallest step it can hold.
inline vb::Variant money(double v)
{
    return vb::Variant(vb::Currency::fromDouble(v));
}

// Partners: id (Long), naziv (text 202), posta (Long), [Pošta] (text), znesek (Currency),
// datum (Date), aktiven (Boolean), opis (memo 203), kolicina (Double), skonto (text),
// [Opis partnerja] (text).
inline Table partners()
{
    Table t;
    t.names = {"id", "naziv", "posta", "Pošta", "znesek", "datum", "aktiven", "opis",
               "kolicina", "skonto", "Opis partnerja"};
    t.types = {3, 202, 3, 202, 6, 7, 11, 203, 5, 202, 202};
    const vb::Variant N = vb::Variant::null();
    // Ids are the row number plus one. Null stands in a different column in each of rows 2 to 5,
    // and row 4 has an empty opis where row 2 has Null, so the cases can tell the two apart. Two
    // partners share posta 1000.
    t.rows = {
        {1, "ABC d.o.o.", 1000, "1000", money(12.5), date(2012, 1, 15), true, "prvi", 3.0, "101", "Ljubljana"},
        {2, "abeceda", 2000, "2000", money(0), date(2011, 12, 31), false, N, -2.0, "102", "Maribor"},
        {3, "Čebelar", 3000, "3000", money(-7.25), date(2012, 2, 1), true, "tretji", 0.0, "201", N},
        {4, "Cvetličarna", 4270, "4270", money(100), N, false, "", 1.5, "202", "Jesenice"},
        {5, "O'Brien", 1000, "1000", N, date(2010, 2, 1), true, "peti", 0.0, N, "Dublin"},
        {6, "Žaga", 9000, "9000", money(0.0001), date(2012, 1, 1), false, "šesti", 2.0, "301", "Ribnica"},
    };
    return t;
}

// Ids of the rows a filter keeps, evaluated name by name and bound; both must agree.
QList<int> kept(const Table &t, const QString &filter)
{
    // Errors from parsing and binding pass through to the caller, so the tests of refused texts
    // use this helper too.
    const auto e = db::FilterExpression::parse(filter);
    // Row 0 only supplies the columns' positions and types; the bound expression is then applied
    // to every row.
    const auto b = e.bound(Row(t, 0));
    QList<int> ids, boundIds;
    for (int r = 0; r < t.rows.size(); ++r) {
        if (e.matches(Row(t, r)))
            ids.append(int(t.rows[r][0].intValue()));
        if (b.matches(Row(t, r)))
            boundIds.append(int(t.rows[r][0].intValue()));
    }
    EXPECT_EQ(ids, boundIds) << filter.toStdString();
    return ids;
}

// Returns every matching row, not just the first, so a case shows all that its criterion accepts.
// The bound and the unbound form are compared row by row.
QList<int> found(const Table &t, const QString &criterion)
{
    const auto f = db::FindCriterion::parse(criterion);
    const auto b = f.bound(Row(t, 0));
    QList<int> ids;
    for (int r = 0; r < t.rows.size(); ++r) {
        const bool m = f.matches(Row(t, r));
        EXPECT_EQ(m, b.matches(Row(t, r))) << criterion.toStdString();
        if (m)
            ids.append(int(t.rows[r][0].intValue()));
    }
    return ids;
}

} // namespace

TEST(AdoFilter, KeepsTheRowsOfEachFilterForm)
{
    const Table t = partners();
    struct Case {
        const char *filter;
        QList<int> ids;
    };
    // Ids are expected in table order. A Null cell fails every comparison with a value, even <>:
    // "znesek<>0" leaves out 2, which is zero, and also 5, which is Null. Dots mean day first and
    // slashes month first, so #1.2.2012# and #2/1/2012# are both 1 February. A bare number against
    // a date is a day number: 1 February 2010 is 40210, the only one below 40300. In "posta = 1000
    // OR posta = 2000 AND aktiven = true" the inactive partner 2 fails the AND part, leaving 1 and
    // 5.
    const Case cases[] = {
        {"", {1, 2, 3, 4, 5, 6}},
        {"   ", {1, 2, 3, 4, 5, 6}},
        // What the filter dialog builds: prefix Like, number literals with a leading blank,
        // a number directly followed by the next joining word.
        {" naziv Like 'AB%' ", {1, 2}},
        {" naziv Like 'AB%' AND  posta >  1000", {2}},
        {" posta >  1000AND  naziv Like 'c%' ", {4}},
        {" naziv Like '%' ", {1, 2, 3, 4, 5, 6}},
        {"naziv = 'abeceda'", {2}},
        {"naziv = 'ABECEDA'", {2}},
        {"naziv = 'O''Brien'", {5}},
        {"naziv = \"O'Brien\"", {5}},
        {"naziv <> 'abeceda'", {1, 3, 4, 5, 6}},
        // Wildcards anywhere; * and % alike; Slovenian letters fold case.
        {"skonto  LIKE '%0%' ", {1, 2, 3, 4, 6}},
        {"naziv LIKE '*ce*'", {2}},
        {"naziv LIKE 'čeb*'", {3}},
        {"naziv LIKE 'ž%'", {6}},
        {"naziv LIKE 'a*a'", {2}},
        {"naziv LIKE 'abc d.o.o.'", {1}},
        // Slovenian order: Č after every C word, before D; Ž after Z.
        {"naziv > 'Cz' AND naziv < 'D'", {3}},
        {"naziv >= 'Z'", {6}},
        // Pickers: text comparisons from the typed text on; a non-ASCII field name.
        {"Pošta >='3000' ", {3, 4, 6}},
        {"[Opis partnerja] >= 'm'", {2, 6}},
        {"[Opis partnerja] = Null", {3}},
        // Booleans in every form the windows write.
        {"aktiven = #true# ", {1, 3, 5}},
        {"aktiven = #false# ", {2, 4, 6}},
        {"aktiven=true", {1, 3, 5}},
        {"aktiven = FALSE", {2, 4, 6}},
        {"aktiven = -1", {1, 3, 5}},
        // Dates: regional d.m.yyyy, US m/d/yyyy and ISO between # signs.
        {"datum >= #01.01.2012#", {1, 3, 6}},
        {"datum < #2/1/2012#", {1, 2, 5, 6}},
        {"datum = #2012-01-15#", {1}},
        {"datum = '15.1.2012'", {1}},
        {"datum > #1.1.2012# AND datum < #1.2.2012#", {1}},
        {"datum < #1/15/2012 10:30#", {1, 2, 5, 6}},
        {"datum > #15.1.2012 10:30:00#", {3}},
        {"datum = 15.1.2012", {1}},
        {"datum < 40300", {5}},
        // Numbers and money: point or comma; the sign kept.
        {"znesek<>0", {1, 3, 4, 6}},
        {"znesek = 12,5", {1}},
        {"znesek = 12.5", {1}},
        {"znesek < -7", {3}},
        {"znesek = 0.0001", {6}},
        {"kolicina<>0", {1, 2, 4, 6}},
        {"kolicina > -2.5 AND kolicina < 1e1", {1, 2, 3, 4, 5, 6}},
        {"posta = '1000'", {1, 5}},
        // A text column against an unquoted number compares the number's text.
        {"skonto = 101", {1}},
        {"skonto > 200", {3, 4, 6}},
        // Null.
        {"opis = Null", {2}},
        {"opis <> NULL", {1, 3, 4, 5, 6}},
        {"opis IS NULL", {2}},
        {"opis is not null", {1, 3, 4, 5, 6}},
        {"opis = ''", {4}},
        {"datum > #1.1.1900#", {1, 2, 3, 5, 6}},
        // AND binds tighter than OR; parentheses; any nesting.
        {"posta = 1000 OR posta = 2000 AND aktiven = true", {1, 5}},
        {"(posta = 1000 OR posta = 2000) AND aktiven = false", {2}},
        {"((posta = 1000) OR ((naziv LIKE 'Ž*')))", {1, 5, 6}},
        {"id = 1 OR id = 3 OR id = 6", {1, 3, 6}},
        {"[id]=2", {2}},
        {"ID = 2", {2}},
    };
    // The literals hold UTF-8 letters such as č and ž, in field names as well, so they must be
    // decoded as UTF-8 before parsing.
    for (const Case &c : cases)
        EXPECT_EQ(kept(t, QString::fromUtf8(c.filter)), c.ids) << c.filter;
}

TEST(AdoFilter, RefusesBadTextWithTheRecordsetErrors)
{
    const Table t = partners();
    struct Case {
        const char *filter;
        long error;
    };
    // 3001 covers broken grammar and literals that do not fit the column, 3265 a name the table
    // lacks. One unknown name is enough: "strm='1' AND znesek<>0" fails although znesek exists.
    const Case cases[] = {
        {"naziv =", 3001},
        {"naziv 'x'", 3001},
        {"= 'x'", 3001},
        {"naziv = 'abc", 3001},
        {"(naziv = 'a'", 3001},
        {"naziv = 'a')", 3001},
        {"naziv = 'a' AND", 3001},
        {"naziv = 'a' OR OR naziv = 'b'", 3001},
        {"naziv = other", 3001},
        {"naziv > NULL", 3001},
        {"naziv LIKE NULL", 3001},
        {"datum = #abc#", 3001},
        {"datum = #1.2.2010", 3001},
        {"[naziv = 'a'", 3001},
        {"naziv == 'a'", 3001},
        {"naziv ! 'a'", 3001},
        {"posta >  ", 3001},          // the dialog's empty number literal
        {"posta > 12.5.7x", 3001},
        {"AND = 1", 3001},
        {"( )", 3001},
        // Literals that do not convert to the field's type.
        {"datum = 'abc'", 3001},
        {"posta = 'abc'", 3001},
        {"znesek > 'veliko'", 3001},
        {"aktiven = #1.2.2010#", 3001},
        {"aktiven = 'morda'", 3001},
        // Unknown fields.
        {"nepoznano = 1", 3265},
        {"[Opis p] = 'x'", 3265},
        {"Nalog  LIKE '%12%' ", 3265},
        {"PSTROSKI > 0 OR PPRIHODKI > 0  ", 3265},
        {"strm='1' AND znesek<>0", 3265},
    };
    for (const Case &c : cases) {
        // The whole path through kept() is needed, not parse() alone: parse() is given no table,
        // so it can judge neither field names nor column types.
        EXPECT_EQ(errorOf([&] { kept(t, QString::fromUtf8(c.filter)); }), c.error) << c.filter;
    }
}

TEST(AdoFilter, ErrorsCarryTheSlovenianTextAndTheOffendingInput)
{
    try {
        db::FilterExpression::parse(QStringLiteral("naziv = "));
        FAIL();
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), 3001);
        EXPECT_EQ(e.description(),
                  QStringLiteral("Argumenti so napačnega tipa, izven sprejemljivega obsega ali v "
                                 "medsebojnem nasprotju."));
        // The description is the general message; the text that caused the error is in detail().
        // For a grammar error that is the whole filter, blanks included, and for an unknown field
        // below it is the name alone.
        EXPECT_EQ(e.detail(), QStringLiteral("naziv = "));
    }
    const Table t = partners();
    try {
        db::FilterExpression::parse(QStringLiteral("stevilka = 1")).bound(Row(t, 0));
        FAIL();
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), 3265);
        EXPECT_EQ(e.detail(), QStringLiteral("stevilka"));
    }
}

TEST(AdoFilter, DeepNestingIsRefusedNotACrash)
{
    // Recursing once per parenthesis could use up the stack at this depth, so the parser has to
    // refuse by a limit of its own. The 50 levels below must still work, which bounds that limit
    // from the other side.
    const QString deep = QString(100000, u'(') + QStringLiteral("id = 1") + QString(100000, u')');
    EXPECT_EQ(errorOf([&] { db::FilterExpression::parse(deep); }), 3001);
    const QString fair = QString(50, u'(') + QStringLiteral("id = 1") + QString(50, u')');
    EXPECT_EQ(kept(partners(), fair), QList<int>{1});
}

TEST(AdoFilter, ReportsItsTextAndFields)
{
    const auto e = db::FilterExpression::parse(QStringLiteral(" naziv Like 'A%' AND [Opis partnerja] = 'x' OR NAZIV = 'b'"));
    EXPECT_FALSE(e.isEmpty());
    EXPECT_EQ(e.text(), QStringLiteral(" naziv Like 'A%' AND [Opis partnerja] = 'x' OR NAZIV = 'b'"));
    // Each field is listed once, in order of appearance and in its first spelling: NAZIV adds
    // nothing after naziv, and the brackets are removed.
    EXPECT_EQ(e.fieldNames(), (QStringList{"naziv", "Opis partnerja"}));
    EXPECT_TRUE(db::FilterExpression::parse(QString()).isEmpty());
    // An expression without text keeps every row, whereas an empty FindCriterion matches none.
    EXPECT_TRUE(db::FilterExpression().matches(Row(partners(), 0)));
}

TEST(AdoFind, OneClauseAsTheFindDialogAndTheLookupsBuildIt)
{
    const Table t = partners();
    struct Case {
        const char *criterion;
        QList<int> ids;
    };
    // Everything after the operator is one value, so "skonto = 10 1" looks for the text "10 1" and
    // finds nothing. The column's type decides how an unquoted value is read: 1.2.2010 is a day
    // for datum, and 12,5 and 12.5 are the same amount for znesek. In the LIKE ' *' case the blank
    // counts, and no name begins with one.
    const Case cases[] = {
        {"naziv LIKE 'ab*'", {1, 2}},
        {"naziv LIKE 'b*'", {}},
        {"naziv LIKE ' *'", {}},
        {"aktiven = TRUE", {1, 3, 5}},
        {"aktiven = false ", {2, 4, 6}},
        {"skonto = 201", {3}},
        {"skonto = '201'", {3}},
        {"Pošta >='2000' ", {2, 3, 4, 6}},
        {"posta = 1000", {1, 5}},
        // Values as typed, without quotes or # signs: the field's type reads them.
        {"datum = 1.2.2010", {5}},
        {"datum = 01.02.2010", {5}},
        {"datum = #1.2.2010#", {5}},
        {"znesek = 12,5", {1}},
        {"znesek = 12.5", {1}},
        {"znesek = 100", {4}},
        {"skonto = 10 1", {}},
        // A quote inside a quoted value is taken as part of the value.
        {"naziv LIKE 'O'Brien*'", {5}},
        {"naziv = 'O''Brien'", {5}},
        {"[Opis partnerja] >= 'm'", {2, 6}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(found(t, QString::fromUtf8(c.criterion)), c.ids) << c.criterion;
    EXPECT_EQ(errorOf([&] { found(t, QStringLiteral("nalog='12' ")); }), 3265);
    EXPECT_EQ(db::FindCriterion::parse(QStringLiteral("[Opis partnerja] = 'x'")).field(),
              QStringLiteral("Opis partnerja"));
    // vsp is not a column of the table, yet parsing accepts it: names are looked up only when a
    // row is at hand.
    EXPECT_EQ(db::FindCriterion::parse(QStringLiteral("vsp > 'a' ")).field(), QStringLiteral("vsp"));
}

TEST(AdoFind, RefusesWhatItCannotRead)
{
    const Table t = partners();
    const char *bad[] = {
        "skonto = ",              // an empty code pasted unquoted
        "naziv",
        "naziv LIKE",
        "id = 1 AND id = 2",      // one clause only
        "(id = 1)",
        "= 1",
        "posta = abc",            // letters in a number column
        "datum = 31.2.2010",      // no such day
        "aktiven = morda",
    };
    for (const char *c : bad)
        EXPECT_EQ(errorOf([&] { found(t, QString::fromUtf8(c)); }), 3001) << c;
    // A criterion that was never parsed must not stop a search at the first row.
    EXPECT_FALSE(db::FindCriterion().matches(Row(t, 0)));
}

TEST(AdoSort, ParsesKeysAndRefusesBadOnes)
{
    struct Case {
        const char *sort;
        std::vector<std::pair<QString, bool>> keys;
    };
    // The second member is true for descending; without a word the order is ascending. A comma
    // inside brackets belongs to the name, so "[a,b]" is one key. No table is involved, so the
    // names are not checked for existence.
    const Case cases[] = {
        {"", {}},
        {"  ", {}},
        {"KONTO", {{"KONTO", false}}},
        {"stroski DESC", {{"stroski", true}}},
        {"a ASC, b DESC", {{"a", false}, {"b", true}}},
        {" a  asc ,b desc ,c", {{"a", false}, {"b", true}, {"c", false}}},
        {"[Opis partnerja] DESC, [a,b]", {{"Opis partnerja", true}, {"a,b", false}}},
        {"Pošta", {{"Pošta", false}}},
    };
    for (const Case &c : cases) {
        const auto keys = db::parseSort(QString::fromUtf8(c.sort));
        // The sizes must agree before the loop indexes both lists, hence ASSERT and not EXPECT.
        ASSERT_EQ(keys.size(), c.keys.size()) << c.sort;
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].field, c.keys[i].first) << c.sort;
            EXPECT_EQ(keys[i].descending, c.keys[i].second) << c.sort;
        }
    }
    // One bad key refuses the whole text. An empty key between or after commas is an error,
    // although an entirely empty text is a valid sort without keys.
    const char *bad[] = {"a DOWN", "a,,b", ",", "a,", "a b c", "[a", "[] ASC", "[a] b", "DESC,a b"};
    for (const char *b : bad)
        EXPECT_EQ(errorOf([&] { db::parseSort(QString::fromUtf8(b)); }), 3001) << b;
}

TEST(AdoSort, OrdersNullFirstThenValuesTextsInSlovenianOrder)
{
    using vb::Variant;
    const Variant N = Variant::null();
    // Sorting needs an answer for Null where a filter simply fails: two Nulls are equal, and Null
    // or an empty Variant comes before any value.
    EXPECT_EQ(db::compareForSort(N, N), 0);
    EXPECT_LT(db::compareForSort(N, Variant(0)), 0);
    EXPECT_LT(db::compareForSort(Variant(), Variant("a")), 0);
    EXPECT_GT(db::compareForSort(Variant("a"), N), 0);

    // By code point č and ž would come after all the plain letters; here č stands between c and d,
    // and ž after z, whatever the case.
    EXPECT_LT(db::compareForSort(Variant("cvet"), Variant("čebela")), 0);
    EXPECT_LT(db::compareForSort(Variant("čebela"), Variant("dan")), 0);
    EXPECT_LT(db::compareForSort(Variant("Zvon"), Variant("žaga")), 0);
    EXPECT_EQ(db::compareForSort(Variant("ABC"), Variant("abc")), 0);

    // Numbers compare by value, so 2 comes before 10, which as texts would be the other way round.
    EXPECT_LT(db::compareForSort(Variant(2), Variant(10)), 0);
    EXPECT_LT(db::compareForSort(Variant(-1.5), Variant(1)), 0);
    EXPECT_LT(db::compareForSort(money(0.0001), money(0.0002)), 0);
    EXPECT_EQ(db::compareForSort(money(12.5), Variant(12.5)), 0);
    EXPECT_LT(db::compareForSort(date(2010, 1, 1), date(2010, 1, 2)), 0);
    EXPECT_LT(db::compareForSort(Variant(true), Variant(false)), 0); // True is -1

    // Values of different kinds still order consistently: numbers before texts.
    EXPECT_LT(db::compareForSort(Variant(99), Variant("1")), 0);
    EXPECT_GT(db::compareForSort(Variant("1"), Variant(99)), 0);
}

TEST(AdoSort, IsAConsistentOrderOverMixedValues)
{
    using vb::Variant;
    // The kinds are mixed on purpose: 2 appears as money and as a Double, and "10" is a text that
    // must stay after the number 3.
    std::vector<Variant> values = {Variant::null(), Variant(), Variant("b"), Variant("Č"), Variant("c"),
                                   Variant(3), Variant(-1.5), money(2), date(1900, 1, 1), Variant(true),
                                   Variant(false), Variant("ž"), Variant("Z"), Variant("10"), Variant(2.0)};
    // The fixed seed makes the shuffles repeat from run to run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::shuffle(values.begin(), values.end(), rng);
        // std::stable_sort requires a strict weak ordering; with a comparison that contradicts
        // itself the result would depend on the order of the input, which the shuffling varies.
        std::stable_sort(values.begin(), values.end(),
                         [](const Variant &a, const Variant &b) { return db::compareForSort(a, b) < 0; });
        for (size_t i = 1; i < values.size(); ++i)
            ASSERT_LE(db::compareForSort(values[i - 1], values[i]), 0);
        // All 15 x 15 pairs are compared both ways, each value with itself included: a before b
        // must mean b after a.
        for (const Variant &a : values)
            for (const Variant &b : values)
                ASSERT_EQ(db::compareForSort(a, b) < 0, db::compareForSort(b, a) > 0);
    }
}

// Random texts made of the grammar's pieces: each is parsed, bound and evaluated, and
// either works or raises one of the recordset's two errors.
TEST(AdoFilter, RandomTextsParseOrRaiseNeverCrash)
{
    const QStringList pieces = {
        "naziv", "posta", "datum", "aktiven", "znesek", "[Opis partnerja]", "nepoznano", " ",
        "=", "<>", "<", ">", "<=", ">=", "LIKE", "like", " AND ", " OR ", "(", ")", "'", "''",
        "'ab*'", "'%c%'", "#", "#1.2.2010#", "#2/1/2012#", "#true#", "12,5", "1000", "-3", "1e5",
        "NULL", "IS", "NOT", "TRUE", "false", "[", "]", "\"", "č", "*", "%", ".", ",", "x",
    };
    const Table t = partners();
    // The engine's sequence is set by the C++ standard and is used through % alone, so the same
    // 200000 texts are built everywhere.
    std::mt19937 rng(3001);
    long errors = 0, parsed = 0;
    for (int i = 0; i < 200000; ++i) {
        QString text;
        // One to twelve pieces are joined with nothing between them, so words, quotes and numbers
        // also run into each other.
        const int n = 1 + int(rng() % 12);
        for (int k = 0; k < n; ++k)
            text += pieces[int(rng() % unsigned(pieces.size()))];
        try {
            const auto e = db::FilterExpression::parse(text).bound(Row(t, 0));
            for (int r = 0; r < t.rows.size(); ++r)
                e.matches(Row(t, r));
            const auto f = db::FindCriterion::parse(text).bound(Row(t, 0));
            f.matches(Row(t, 1));
            // Counts only texts that are accepted both as a filter and as a Find criterion; a
            // vb::Error from either goes to the handler. An exception of another type is not
            // caught here and fails the test.
            ++parsed;
        } catch (const vb::Error &err) {
            ASSERT_TRUE(err.number() == 3001 || err.number() == 3265) << text.toStdString();
            ++errors;
        }
    }
    // Both counts must be above zero, or the loop would have tested only one of the two outcomes.
    EXPECT_GT(parsed, 0);
    EXPECT_GT(errors, 0);
}

// The scans of a recordset bind a criterion once and then hand it each row's value of the
// field alone: that answer must be the row's answer for every kind of field and literal.
TEST(AdoFind, BoundCriterionAnswersOnTheFieldValueAlone)
{
    const Table t = partners();
    // Text, number, money, date and Boolean columns are all here, with Null tests and literals of
    // another kind than the column: "[Pošta] = 1000" sets a number against a text column.
    const char *criteria[] = {
        "naziv = 'abc d.o.o.'", "naziv > 'c'",        "naziv LIKE '*a'",   "naziv LIKE 'O'Brien*'",
        "skonto = 201",         "skonto <> '102'",    "skonto IS NULL",    "opis IS NOT NULL",
        "opis = ''",            "posta = 1000",       "posta >= 3000",     "znesek = 12,5",
        "znesek < 0",           "znesek <= 0.0001",   "datum = 1.2.2010",  "datum > #12/31/2011#",
        "aktiven = TRUE",       "aktiven <> false",   "kolicina = 0",      "kolicina > -2",
        "[Opis partnerja] >= 'm'", "[Pošta] = 1000",  "id <> 5",
    };
    for (const char *text : criteria) {
        const auto b = db::FindCriterion::parse(QString::fromUtf8(text)).bound(Row(t, 0));
        // boundIndex() is the field's column, 2 for "posta = 1000". It indexes the row just below,
        // so a criterion left unbound, with -1, has to stop the test here.
        ASSERT_GE(b.boundIndex(), 0) << text;
        // Every row is tried, those with Null in the field too, since matchesValue() must treat a
        // bare Null as matches() does.
        for (int r = 0; r < t.rows.size(); ++r)
            EXPECT_EQ(b.matchesValue(t.rows[r][b.boundIndex()]), b.matches(Row(t, r))) << text << " row " << r;
    }
    EXPECT_EQ(db::FindCriterion::parse(QStringLiteral("id = 1")).boundIndex(), -1); // not bound
}
