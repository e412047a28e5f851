// The evaluation of the indicators over a small ledger: terms, signs, stamps, the archive for
// an opening value before the working year, overdue balances, and what a failure leaves.
#include "indicators/evaluation.h"

#include "fixture.h"
#include "support/vberror.h"

#include "platform/vb/error.h"
#include "platform/vb/datetime.h"

#include <gtest/gtest.h>

using namespace indtest;
using indicators::EvaluationInput;

namespace {

const EvaluationInput kMarch{QStringLiteral("01.03.2012"), QStringLiteral("31.03.2012"), QStringLiteral("01.03.2011"),
                             QStringLiteral("31.03.2011"), QString(), true};

QString addedValueLedger()
{
    return posting("7600", "10", "2012-03-05", "P1", "", "NULL", "1", 0, 1000)
        + posting("4000", "10", "2012-03-06", "P1", "", "NULL", "2", 300, 0)
        + posting("4100", "12", "2012-03-07", "P1", "", "NULL", "3", 200, 0)
        + posting("4000", "10", "2012-03-08", "P1", "S", "NULL", "4", 50, 0)      // status S: left out
        + posting("4000", "10", "2012-03-09", "Z4_1", "", "NULL", "5", 70, 0)     // closing journal: left out
        + posting("4000", "10", "2012-02-10", "P1", "", "NULL", "6", 40, 0)       // before the period
        + posting("7600", "10", "2011-03-05", "P1", "", "NULL", "7", 0, 800)      // comparison period
        + posting("4000", "10", "2011-03-06", "P1", "", "NULL", "8", 100, 0);
}

QString addedValue()
{
    return indicator("090", "GK", "DV", "76", "S", "-", "-1") + indicator("090", "GK", "DV", "40", "S", "-", "0")
        + indicator("090", "GK", "DV", "41", "S", "-", "0");
}

double money(db::Recordset &rs, const char *field)
{
    return rs.Fields(QString::fromLatin1(field)).Value().toDouble();
}

// The visible row of an AOP, found with the recordset's own filter cleared.
void visibleRow(db::Recordset &rs, const char *aop)
{
    rs.setFilter(QStringLiteral("aktiven=true"));
    rs.MoveFirst();
    rs.Find(QStringLiteral("AOP='%1'").arg(QLatin1String(aop)));
    ASSERT_FALSE(rs.EOF()) << aop;
}

} // namespace

TEST(IndicatorEvaluation, SignedTermsOnTheVisibleRowAndStampsSkipQueries)
{
    Firm f;
    f.ledger(addedValueLedger());
    f.own(addedValue());
    auto rs = f.indicators();
    CountingLedger q;
    indicators::posodobi_kazalnike(kMarch, *rs, q);
    EXPECT_EQ(q.count, 9); // three terms: period, opening, comparison
    EXPECT_EQ(rs->Filter().toString(), QStringLiteral("aktiven=true"));
    ASSERT_EQ(rs->RecordCount(), 1);
    rs->MoveFirst();
    EXPECT_DOUBLE_EQ(money(*rs, "KUMULATIVNO"), 500);
    EXPECT_DOUBLE_EQ(money(*rs, "NADAN"), 660); // all history up to 29.2.: 800 - 100 - 40
    EXPECT_DOUBLE_EQ(money(*rs, "PRIMERJAVA"), 700);
    EXPECT_DOUBLE_EQ(money(*rs, "INDEX"), 500.0 / 700.0);
    EXPECT_EQ(rs->Fields("DATUMOD").Value().dateValue(), vb::DateSerial(2012, 3, 1));
    EXPECT_EQ(rs->Fields("DATUMDOP").Value().dateValue(), vb::DateSerial(2011, 3, 31));
    EXPECT_TRUE(rs->Fields("AKTUALEN").Value().toBool());

    // The hidden rows' result columns stay empty.
    auto all = f.indicators();
    all->setFilter(QStringLiteral("aktiven=false"));
    for (all->MoveFirst(); !all->EOF(); all->MoveNext()) {
        EXPECT_TRUE(all->Fields("KUMULATIVNO").Value().isNull());
        EXPECT_TRUE(all->Fields("AKTUALEN").Value().isNull());
    }

    // The same periods again without the switch: no query, the stored values shown.
    EvaluationInput again = kMarch;
    again.R = false;
    CountingLedger q2;
    indicators::posodobi_kazalnike(again, *rs, q2);
    EXPECT_EQ(q2.count, 0);
    rs->MoveFirst();
    EXPECT_DOUBLE_EQ(money(*rs, "KUMULATIVNO"), 500);

    // Another comparison period: only the comparison is computed again.
    again.FP = QStringLiteral("01.02.2012");
    again.TP = QStringLiteral("29.02.2012");
    CountingLedger q3;
    indicators::posodobi_kazalnike(again, *rs, q3);
    EXPECT_EQ(q3.count, 3);
    rs->MoveFirst();
    EXPECT_DOUBLE_EQ(money(*rs, "PRIMERJAVA"), -40);
    EXPECT_DOUBLE_EQ(money(*rs, "KUMULATIVNO"), 500);
}

TEST(IndicatorEvaluation, AHiddenTermWithoutActiveFlagDoesNotTakeTheResults)
{
    Firm f;
    f.ledger(addedValueLedger());
    f.own(addedValue() + indicator("090", "GK", "DV", "43", "S", "-", "NULL"));
    auto rs = f.indicators();
    CountingLedger q;
    indicators::posodobi_kazalnike(kMarch, *rs, q);
    visibleRow(*rs, "090");
    EXPECT_DOUBLE_EQ(money(*rs, "KUMULATIVNO"), 500);
    auto all = f.indicators();
    all->setFilter(QStringLiteral("KONTO='43'"));
    ASSERT_EQ(all->RecordCount(), 1);
    EXPECT_TRUE(all->Fields("KUMULATIVNO").Value().isNull());
}

TEST(IndicatorEvaluation, AFailureMarksTheIndicatorForRecomputation)
{
    Firm f;
    f.ledger(addedValueLedger());
    f.own(indicator("010", "GK", "PRIH", "76", "D", "+", "-1") + addedValue());
    auto rs = f.indicators();
    CountingLedger ok;
    indicators::posodobi_kazalnike(kMarch, *rs, ok);

    // The fifth query is the second term of "090": it fails half-way.
    CountingLedger q;
    q.failAt = 5;
    EXPECT_EQ(testsupport::errorOf([&] { indicators::posodobi_kazalnike(kMarch, *rs, q); }), 3704);
    EXPECT_EQ(rs->Filter().toString(), QStringLiteral("aktiven=true"));
    visibleRow(*rs, "090");
    EXPECT_FALSE(rs->Fields("AKTUALEN").Value().toBool());
    visibleRow(*rs, "010");
    EXPECT_TRUE(rs->Fields("AKTUALEN").Value().toBool());
    EXPECT_DOUBLE_EQ(money(*rs, "KUMULATIVNO"), 1000);

    // So the next evaluation without the switch computes "090" again, and only it.
    EvaluationInput again = kMarch;
    again.R = false;
    CountingLedger q2;
    indicators::posodobi_kazalnike(again, *rs, q2);
    EXPECT_EQ(q2.count, 9);
    visibleRow(*rs, "090");
    EXPECT_DOUBLE_EQ(money(*rs, "KUMULATIVNO"), 500);
}

TEST(IndicatorEvaluation, RowsThatAreNotSummed)
{
    Firm f;
    f.ledger(addedValueLedger());
    f.own(indicator("020", "gk", "MAT", "40", "B", "+", "-1")          // source in lower case
          + indicator("030", "GK", "X", "", "B", "+", "-1")            // no account
          + indicator("040", "GK", "X", "4'0", "B", "+", "-1")         // a quote in the prefix
          + indicator("050", "GK", "X", "40", "B", "+", "0"));         // no visible row
    auto rs = f.indicators();
    CountingLedger q;
    indicators::posodobi_kazalnike(kMarch, *rs, q);
    EXPECT_EQ(q.count, 3);
    for (const char *aop : {"020", "030"}) {
        visibleRow(*rs, aop);
        EXPECT_DOUBLE_EQ(money(*rs, "KUMULATIVNO"), 0) << aop;
        EXPECT_TRUE(rs->Fields("INDEX").Value().isNull()) << aop;
        EXPECT_TRUE(rs->Fields("DATUMOD").Value().isNull()) << aop;
    }
    visibleRow(*rs, "040");
    EXPECT_FALSE(rs->Fields("DATUMOD").Value().isNull()); // its query ran: the quote did not break it
}

TEST(IndicatorEvaluation, CostCentreFieldReplacesEveryRowsPrefix)
{
    Firm f;
    f.ledger(addedValueLedger());
    f.own(indicator("020", "GK", "MAT", "4", "B", "+", "-1", "10"));
    auto rs = f.indicators();
    CountingLedger q;
    indicators::posodobi_kazalnike(kMarch, *rs, q);
    rs->MoveFirst();
    EXPECT_DOUBLE_EQ(money(*rs, "KUMULATIVNO"), 300); // the row's own STRM 10
    EvaluationInput c = kMarch;
    c.C = QStringLiteral("12");
    indicators::posodobi_kazalnike(c, *rs, q);
    rs->MoveFirst();
    EXPECT_DOUBLE_EQ(money(*rs, "KUMULATIVNO"), 200);
    EXPECT_TRUE(q.texts.last().contains(QLatin1String("strm like '12%'")));
}

// Periods typed short ("1.3.12", eight digits) are read once, by the one reader of typed dates:
// the queries write them in full and the figures and stamps are those of the periods in full.
TEST(IndicatorEvaluation, ShortDatesAreReadOnceAndWrittenInFull)
{
    Firm f;
    f.ledger(addedValueLedger());
    f.own(addedValue());
    auto full = f.indicators();
    CountingLedger inFull;
    indicators::posodobi_kazalnike(kMarch, *full, inFull);
    full->MoveFirst();

    const EvaluationInput shortly{QStringLiteral("1.3.12"), QStringLiteral("31032012"), QStringLiteral("1.3.11"),
                                  QStringLiteral("31.3.11"), QString(), true};
    f.own(addedValue());
    auto rs = f.indicators();
    CountingLedger q;
    ASSERT_EQ(testsupport::errorOf([&] { indicators::checkDates(shortly); }), 0);
    indicators::posodobi_kazalnike(shortly, *rs, q);
    rs->MoveFirst();
    EXPECT_EQ(q.texts, inFull.texts);
    for (const QString &sql : q.texts)
        EXPECT_FALSE(sql.contains(QLatin1String("'1.3.12'")) || sql.contains(QLatin1String("'1.3.11'"))) << sql.toStdString();
    for (const char *column : {"KUMULATIVNO", "NADAN", "PRIMERJAVA"})
        EXPECT_DOUBLE_EQ(money(*rs, column), money(*full, column)) << column;
    EXPECT_EQ(rs->Fields("DATUMOD").Value().dateValue(), vb::DateSerial(2012, 3, 1));
    EXPECT_EQ(rs->Fields("DATUMDO").Value().dateValue(), vb::DateSerial(2012, 3, 31));
    EXPECT_EQ(rs->Fields("DATUMDOP").Value().dateValue(), vb::DateSerial(2011, 3, 31));
}

TEST(IndicatorEvaluation, OpeningOfJanuaryComesFromTheArchive)
{
    Firm f;
    f.ledger(posting("1100", "", "2012-01-10", "P1", "", "NULL", "1", 100, 0));
    f.archive(posting("1100", "", "2011-06-10", "P1", "", "NULL", "1", 2500, 0));
    f.own(indicator("080", "GK", "BANKA", "11", "Z", "+", "-1"));
    auto rs = f.indicators();
    CountingLedger q;
    indicators::posodobi_kazalnike({QStringLiteral("01.01.2012"), QStringLiteral("31.01.2012"), QStringLiteral("01.12.2011"),
                                    QStringLiteral("31.12.2011"), QString(), true},
                                   *rs, q);
    rs->MoveFirst();
    EXPECT_DOUBLE_EQ(money(*rs, "NADAN"), 2500);      // 31.12.2011 from the archive
    EXPECT_DOUBLE_EQ(money(*rs, "KUMULATIVNO"), 100); // "Z": everything up to the to-date, this year
    EXPECT_DOUBLE_EQ(money(*rs, "PRIMERJAVA"), 2500);
}

TEST(IndicatorEvaluation, OverdueBalances)
{
    Firm f;
    f.ledger(posting("1200", "", "2012-01-10", "IR", "", "2012-01-20", "R1", 1000, 0)   // due long ago
             + posting("1200", "", "2012-02-10", "BA", "", "2012-01-20", "R1", 0, 400)  // partly paid
             + posting("1200", "", "2012-03-15", "IR", "", "2012-03-25", "R2", 600, 0)  // due 25.3.
             + posting("1200", "", "2012-03-20", "IR", "", "2012-04-20", "R3", 900, 0)  // not yet due
             + posting("2200", "", "2012-01-05", "PR", "", "2012-01-15", "D1", 0, 700)  // supplier, due
             + posting("2200", "", "2012-03-28", "PR", "", "2012-04-28", "D2", 0, 300));
    f.own(indicator("060", "GK", "KUPZ", "12", "S", "+", "-1") + indicator("065", "GK", "KUPZ30", "12", "S", "+", "-1")
          + indicator("070", "GK", "DOBZ", "22", "S", "-", "-1"));
    auto rs = f.indicators();
    CountingLedger q;
    indicators::posodobi_kazalnike(kMarch, *rs, q);
    visibleRow(*rs, "060");
    EXPECT_DOUBLE_EQ(money(*rs, "KUMULATIVNO"), 1200); // 1000 - 400 + 600, the invoice due in April counts 0
    EXPECT_DOUBLE_EQ(money(*rs, "NADAN"), 600);        // on 29.2.: 1000 - 400
    visibleRow(*rs, "065");
    EXPECT_DOUBLE_EQ(money(*rs, "KUMULATIVNO"), 600);  // only R1 fell due before 1.3.
    visibleRow(*rs, "070");
    EXPECT_DOUBLE_EQ(money(*rs, "KUMULATIVNO"), 700);  // shown positive by the sign "-"
}

TEST(IndicatorEvaluation, DatesAreCheckedFirst)
{
    EvaluationInput in = kMarch;
    in.TP = QStringLiteral("31.02.2011");
    QString description;
    EXPECT_EQ(testsupport::errorOf([&] { indicators::checkDates(in); }, &description), vb::err::InvalidPropertyValue);
    EXPECT_TRUE(description.contains(QStringLiteral("Primerjalno obdobje do:")));
    EXPECT_EQ(testsupport::errorOf([&] { indicators::checkDates(kMarch); }), 0);
}
