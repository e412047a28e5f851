// Allocation runs over statement amounts that cannot be added: every run names the column and
// the rows before it reckons anything, and a run whose own reckoning (costs less revenues) passes
// the range of money names the rows instead of a bare overflow. Nothing is changed either way.
#include "allocation/defaultrun.h"
#include "allocation/keytablerun.h"
#include "allocation/sectorrun.h"
#include "allocation/utilityruns.h"
#include "allocation/factorrun.h"
#include "allocfixture.h"
#include "support/qstringprint.h"
#include "utilityfixture.h"

#include <functional>
#include <memory>

using alloctest::Firm;
using alloctest::StubHost;
using allocation::Window;

namespace {

const QString kSumsPeriod = QStringLiteral("Obol_01032011_31032011");

QString notSummable(const char *rows)
{
    return QStringLiteral("Vsota stolpca \"Znesek\" je prevelika, program je ne more izračunati (vrstice %1).\r"
                          "Delitev ni bila izvedena: nič ni bilo spremenjeno.")
        .arg(QString::fromUtf8(rows));
}

// Two overhead cost centres and a productive one with wages, in March 2011.
void overheadCentres(Firm &f)
{
    f.centre(QStringLiteral("1"), "0", "1", "1");
    f.centre(QStringLiteral("1010"), "0", "1", "1");
    f.centre(QStringLiteral("9100"), "1");
    f.centre(QStringLiteral("9200"), "1");
}

} // namespace

TEST(AllocationSums, StoredAmountsThatCannotBeAddedAreNamedBeforeAnyRun)
{
    const struct {
        const char *name;
        Window window;
        std::function<void(StubHost &)> run;
    } runs[] = {
        {"default", Window::Cumulative, [](StubHost &h) { allocation::VGPDELITEV(h); }},
        {"default, period", Window::Period, [](StubHost &h) { allocation::VGPDELITEV(h); }},
        {"key table", Window::Cumulative, [](StubHost &h) { allocation::KVTDELITEV(h); }},
        {"sector", Window::Cumulative, [](StubHost &h) { allocation::VGPsektorDELITEV(h); }},
        {"utility", Window::Cumulative,
         [](StubHost &h) { allocation::utilityMonthly(h, allocation::UtilityBasis::Revenue); }},
        {"utility, year", Window::Cumulative, [](StubHost &h) { allocation::utilityYearToDate(h, false); }},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.name);
        Firm f;
        overheadCentres(f);
        const bool period = r.window == Window::Period;
        const QString table = period ? kSumsPeriod : QStringLiteral("OBOL_KUMULATIVNI");
        const QString mesec = period ? QString() : QStringLiteral("201103");
        if (period)
            f.periodTable(kSumsPeriod);
        // Each an amount; the two costs together are none.
        f.stmt(table, mesec, QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 9e14);
        f.stmt(table, mesec, QStringLiteral("9200"), QStringLiteral("201"), "S", "2", 9e14);
        f.stmt(table, mesec, QStringLiteral("1010"), QStringLiteral("401"), "S", "P", 300);
        f.stmt(table, mesec, QStringLiteral("1010"), QStringLiteral("101"), "P", "1", 500);
        const QStringList before = f.snapshot();
        StubHost host;
        host.win = r.window;
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        r.run(host);
        EXPECT_EQ(p.texts(), QStringList{notSummable(period ? "9100/201, 9200/201" : "201103/9100/201, 201103/9200/201")});
        EXPECT_EQ(f.snapshot(), before);
    }
}

// Costs and (negative) revenues of one centre each held on their own side, but the overhead to
// close, costs less revenues, is no amount: the rows that cannot be added and subtracted together
// are named, and the run's changes are rolled back.
TEST(AllocationSums, ARunsOwnDifferencePastTheRangeNamesTheRows)
{
    Firm f;
    overheadCentres(f);
    f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 9e14);
    f.month(QStringLiteral("9100"), QStringLiteral("101"), "P", "1", -9e14);
    f.month(QStringLiteral("1010"), QStringLiteral("401"), "S", "P", 300);
    f.obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("602"), 1, "R"); // an earlier run
    const QStringList before = f.snapshot();
    StubHost host;
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    allocation::VGPDELITEV(host);
    EXPECT_EQ(p.texts(), QStringList{notSummable("201103/9100/201, 201103/9100/101")});
    EXPECT_EQ(f.snapshot(), before);
}

namespace {

QString shareTooLarge(const char *whose, const char *cause)
{
    return QStringLiteral("Delež %1 je prevelik, program ga ne more izračunati (%2).\r"
                          "Delitev ni bila izvedena: nič ni bilo spremenjeno.")
        .arg(QString::fromUtf8(whose), QString::fromUtf8(cause));
}

// Overhead 9100 with costs of 1.000.000,00 and the productive 1010 with wages, in March 2011 of
// the cumulative table or of the period table.
void overheadAndWages(Firm &f, const QString &table = QStringLiteral("OBOL_KUMULATIVNI"),
                      const QString &mesec = QStringLiteral("201103"))
{
    f.centre(QStringLiteral("9100"), "1");
    f.centre(QStringLiteral("1010"), "0");
    f.stmt(table, mesec, QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 1e6);
    f.stmt(table, mesec, QStringLiteral("1010"), QStringLiteral("401"), "S", "P", 300);
    f.stmt(table, mesec, QStringLiteral("1010"), QStringLiteral("101"), "P", "1", 800);
}

} // namespace

// Every amount a run stores fits, but a share it reckons as a product (a factor, or a part of a
// base whose amounts have opposite signs) is past the range of money: the run is refused by words
// naming the cost centre and what made its share so large, and nothing is changed.
TEST(AllocationSums, AShareMoneyCannotHoldNamesTheCentreAndItsFactor)
{
    const struct {
        const char *name;
        Window window;
        bool utilityFirm;
        std::function<void(Firm &)> data;
        std::function<void(StubHost &)> run;
        const char *whose, *cause;
    } cases[] = {
        {"default, sector factor 1E10", Window::Cumulative, false,
         [](Firm &f) {
             f.centre(QStringLiteral("1"), "0", "10000000000");
             overheadAndWages(f);
         },
         [](StubHost &h) { allocation::VGPDELITEV(h); }, "stroškovnega mesta 1010",
         "faktor 10000000000 v polju \"Faktor\" stroškovnega mesta 1"},
        {"default, period window, sector factor 1E300", Window::Period, false,
         [](Firm &f) {
             f.centre(QStringLiteral("1"), "0", "1E300");
             f.periodTable(kSumsPeriod);
             overheadAndWages(f, kSumsPeriod, QString());
         },
         [](StubHost &h) { allocation::VGPDELITEV(h); }, "stroškovnega mesta 1010",
         "faktor 1E+300 v polju \"Faktor\" stroškovnega mesta 1"},
        {"default, sector factor INF", Window::Cumulative, false,
         [](Firm &f) {
             f.centre(QStringLiteral("1"), "0", "9e999");
             overheadAndWages(f);
         },
         [](StubHost &h) { allocation::VGPDELITEV(h); }, "stroškovnega mesta 1010",
         "faktor INF v polju \"Faktor\" stroškovnega mesta 1"},
        {"default, wages of opposite signs: shares held, not their sum", Window::Cumulative, false,
         [](Firm &f) {
             f.centre(QStringLiteral("1"), "0", "1");
             overheadAndWages(f);
             f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 3e14 - 1e6);
             for (const char *c : {"1020", "1030", "1040"})
                 f.centre(QString::fromLatin1(c), "0");
             f.month(QStringLiteral("1020"), QStringLiteral("401"), "S", "P", 300);
             f.month(QStringLiteral("1030"), QStringLiteral("401"), "S", "P", -250);
             f.month(QStringLiteral("1040"), QStringLiteral("401"), "S", "P", -250);
         },
         [](StubHost &h) { allocation::VGPDELITEV(h); }, "stroškovnega mesta 1010",
         "plače 300,00 od plač sektorja 100,00"},
        {"factor run, typed factor times the overhead", Window::Cumulative, false,
         [](Firm &f) { overheadAndWages(f); },
         [](StubHost &h) { allocation::delitevVGPRun(h, {QStringLiteral("10000000000"), QStringLiteral("1"), false}); },
         "stroškovnega mesta 9100", "faktor 10000000000 v polju \"Faktor\""},
        {"factor run, wages of opposite signs", Window::Cumulative, false,
         [](Firm &f) {
             overheadAndWages(f);
             f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 1e12 - 1e6);
             f.centre(QStringLiteral("1020"), "0");
             f.month(QStringLiteral("1020"), QStringLiteral("401"), "S", "P", -299.99);
         },
         [](StubHost &h) { allocation::delitevVGPRun(h, {QStringLiteral("1"), QStringLiteral("1"), false}); },
         "stroškovnega mesta 1010", "plače 300,00 od vseh plač 0,01"},
        {"utility, revenue basis of opposite signs", Window::Cumulative, true,
         [](Firm &f) {
             f.month(QStringLiteral("510"), QStringLiteral("201"), "S", nullptr, 1e10);
             f.month(QStringLiteral("1010"), QStringLiteral("101"), "P", nullptr, 1000);
             f.month(QStringLiteral("1020"), QStringLiteral("101"), "P", nullptr, -999.99);
         },
         [](StubHost &h) { allocation::utilityMonthly(h, allocation::UtilityBasis::Revenue); }, "stroškovnega mesta 1010",
         "osnova 1.000,00 od skupne osnove 0,01"},
        {"utility, key factor of a group", Window::Cumulative, true,
         [](Firm &f) {
             f.sql("TOLSIF.MDB", "UPDATE Delitev SET Faktor=1E10 WHERE PSTRM='1010'");
             f.month(QStringLiteral("7100"), QStringLiteral("201"), "S", nullptr, 1e6);
         },
         [](StubHost &h) { allocation::utilityMonthly(h, allocation::UtilityBasis::Revenue); }, "stroškovnega mesta 1010",
         "faktor 10000000000 v polju \"Faktor pokrivanja\" ključa stroškovnega mesta 7100"},
        {"key table, key factor 1E10", Window::Cumulative, false,
         [](Firm &f) {
             overheadAndWages(f);
             f.sql("TOLSIF.MDB", "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('9100','1010',1E10,'')");
         },
         [](StubHost &h) { allocation::KVTDELITEV(h); }, "stroškovnega mesta 1010",
         "faktor 10000000000 v polju \"Faktor pokrivanja\" ključa stroškovnega mesta 9100"},
        {"key table, rows of general keys", Window::Cumulative, false,
         [](Firm &f) {
             overheadAndWages(f);
             f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 2e14 - 1e6);
             f.sql("TOLSIF.MDB", "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('9100','*1',3,''),"
                                 " ('9100','*2',3,'')");
         },
         [](StubHost &h) { allocation::KVTDELITEV(h); }, "za KLJUČ 1",
         "faktor 3 v polju \"Faktor pokrivanja\" ključa stroškovnega mesta 9100"},
        {"key table, period window, centre factor of a general key", Window::Period, false,
         [](Firm &f) {
             f.periodTable(kSumsPeriod);
             overheadAndWages(f, kSumsPeriod, QString());
             f.sql("TOLSIF.MDB", "UPDATE NALOGI SET faktor2=1E300 WHERE nalog='1010'");
             f.sql("TOLSIF.MDB", "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('9100','*2',1,'')");
         },
         [](StubHost &h) { allocation::KVTDELITEV(h); }, "stroškovnega mesta 1010", "faktor 1E+300 v polju \"Faktor 2\""},
        {"sector, wages of opposite signs", Window::Cumulative, false,
         [](Firm &f) {
             f.centre(QStringLiteral("2000"), "0", "NULL", "1");
             f.centre(QStringLiteral("2010"), "0");
             f.centre(QStringLiteral("2020"), "0");
             f.month(QStringLiteral("2000"), QStringLiteral("201"), "S", "2", 1e11);
             f.month(QStringLiteral("2010"), QStringLiteral("401"), "S", "P", 300);
             f.month(QStringLiteral("2010"), QStringLiteral("101"), "P", "1", 100);
             f.month(QStringLiteral("2020"), QStringLiteral("401"), "S", "P", -299.99);
             f.month(QStringLiteral("2020"), QStringLiteral("101"), "P", "1", 100);
         },
         [](StubHost &h) { allocation::VGPsektorDELITEV(h); }, "stroškovnega mesta 2010",
         "plače 300,00 od plač sektorja 0,01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Firm> f = c.utilityFirm ? std::make_unique<alloctest::UtilityFirm>() : std::make_unique<Firm>();
        c.data(*f);
        f->obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("602"), 1, "R"); // an earlier run
        const QStringList before = f->snapshot();
        StubHost host;
        host.win = c.window;
        alloctest::OverlapYes p;
        p.answer(ui::vbOK);
        c.run(host);
        EXPECT_EQ(p.texts(), QStringList{shareTooLarge(c.whose, c.cause)});
        EXPECT_EQ(f->snapshot(), before);
    }
}

// "Faktor 3" only marks the overhead centres of the sector run: one far past the range of money
// marks a centre as 1 does.
TEST(AllocationSums, AHugeFaktor3MarksTheSectorsOverheadCentreAsOneDoes)
{
    QStringList written[2];
    const char *marks[] = {"1", "1E308"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(marks[i]);
        Firm f;
        f.centre(QStringLiteral("2000"), "0", "NULL", marks[i]);
        f.centre(QStringLiteral("2010"), "0");
        f.month(QStringLiteral("2000"), QStringLiteral("201"), "S", "2", 600);
        f.month(QStringLiteral("2010"), QStringLiteral("401"), "S", "P", 300);
        f.month(QStringLiteral("2010"), QStringLiteral("101"), "P", "1", 100);
        StubHost host;
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::VGPsektorDELITEV(host);
        EXPECT_EQ(p.texts(), QStringList{"Zaprto na režijskih mestih: 600,00    Razdeljeno: 600,00"});
        written[i] = f.obol();
    }
    EXPECT_EQ(written[1], written[0]);
    EXPECT_EQ(written[0].size(), 2);
}
