// Every kind of run, in both windows where it has both, under keys and factors that do not add
// up, factors that add up within the tolerance and a month with nothing to share over: a run
// either closes exactly what it distributes, to the cent, or stops with a question or a refusal
// before it changes anything.
#include "allocation/defaultrun.h"
#include "allocation/factorrun.h"
#include "allocation/keytablerun.h"
#include "allocation/sectorrun.h"
#include "allocation/utilityruns.h"
#include "utilityfixture.h"

#include <functional>

using alloctest::StubHost;
using alloctest::UtilityFirm;

namespace {

const QString kPeriod = QStringLiteral("Obol_01032011_31032011");

enum Situation { BadKeys, BadFactors, WithinTolerance, OverByTolerance, EmptyBasis, Situations };

const char *const kSituationNames[] = {"keys that do not add up", "factors that do not add up",
                                       "factors of 0,33333", "factors adding up to 1,00009", "nothing to share over"};

struct Statement {
    const char *strm, *kind, *spo, *tip;
    double znesek;
};

// The month as the statement has it. Overhead 9100 and the key group 7100; sectors 1, 2 and 3
// with wages; the sector overhead 2100 of sector 2; the internal overhead 510; the head 3000 of
// sector 30 with 3010 and 3020; and what an earlier utility run left (balanced): 3000 closed
// with 50 onto 3010, 510 with 800 onto 1010.
const Statement kMonth[] = {
    {"9100", "201", "S", nullptr, 1000}, {"9100", "101", "P", nullptr, 100}, {"1010", "401", "S", "P", 300},
    {"1010", "101", "P", nullptr, 2000}, {"1010", "201", "S", nullptr, 100}, {"1020", "401", "S", "P", 100},
    {"1020", "101", "P", nullptr, 1000}, {"2010", "401", "S", "P", 50},     {"2010", "101", "P", nullptr, 500},
    {"2100", "201", "S", nullptr, 500},  {"2200", "401", "S", "P", 200},     {"2200", "101", "P", nullptr, 800},
    {"3010", "401", "S", "P", 50},       {"3010", "101", "P", nullptr, 300}, {"3010", "201", "S", nullptr, 400},
    {"3020", "101", "P", nullptr, 100},  {"3020", "201", "S", nullptr, 100}, {"3000", "201", "S", nullptr, 1200},
    {"3000", "101", "P", nullptr, 1000}, {"510", "201", "S", nullptr, 1000}, {"510", "101", "P", nullptr, 200},
    {"7100", "201", "S", nullptr, 500},
};
// A month with costs on the overhead, internal and head centres only: no wages, no revenues and
// no costs of the centres that would bear them.
const Statement kEmptyMonth[] = {
    {"9100", "201", "S", nullptr, 1000}, {"510", "201", "S", nullptr, 1000}, {"3000", "201", "S", nullptr, 1200}};
const Statement kEarlier[] = {
    {"3000", "603", "P", "S", 50}, {"3010", "604", "S", "S", 50}, {"510", "601", "P", "R", 800}, {"1010", "602", "S", "R", 800}};

// The firm of the situation, written in one transaction per file.
void firm(UtilityFirm &f, Situation s)
{
    const char *const factors[][3] = {{"0.6", "0.3", "0.1"},
                                      {"0.5", "0.3", "0.1"},
                                      {"0.33333", "0.33333", "0.33333"},
                                      {"0.60009", "0.3", "0.1"}};
    const auto &fs = factors[s == BadFactors ? 1 : s == WithinTolerance ? 2 : s == OverByTolerance ? 3 : 0];
    // Sector 2's bearer 2200 marked below 0 in the sector run: neither closed nor bearing, its
    // wages stay in the base. 9200 earns more than it costs and has no keys: KLJUČ 1 gets -300.
    // 9300 has no keys either: its costs go through KLJUČ 1 to the sectors by their factors.
    QString tol = QStringLiteral("PRAGMA synchronous=OFF; BEGIN;"
                                 "DELETE FROM NALOGI WHERE nalog IN ('1','2','3','2010','2100','2200','9200','9300');"
                                 "UPDATE NALOGI SET faktor3=NULL; DELETE FROM Delitev;"
                                 "INSERT INTO NALOGI (nalog, opis, rezija, faktor, faktor3) VALUES"
                                 " ('1','S1',0,%1,NULL), ('2','S2',0,%2,NULL), ('3','S3',0,%3,NULL),"
                                 " ('2010','P',0,NULL,NULL), ('2100','R',0,NULL,1), ('2200','P',0,NULL,%4);")
                      .arg(QString::fromLatin1(fs[0]), QString::fromLatin1(fs[1]), QString::fromLatin1(fs[2]),
                           s == BadFactors ? QStringLiteral("-1") : QStringLiteral("NULL"));
    tol += QStringLiteral("INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ") +
           (s == BadKeys           ? "('9100','1010',0.5,''), ('9100','1020',0.4,''),"
                                     " ('7100','1010',0.5,''), ('7100','1020',0.4,'');"
            : s == WithinTolerance ? "('9100','1010',0.33333,''), ('9100','1020',0.33333,''),"
                                     " ('9100','2010',0.33333,''), ('7100','1010',0.33333,''),"
                                     " ('7100','1020',0.33333,''), ('7100','2010',0.33333,'');"
                                   : "('9100','1010',0.7,''), ('9100','1020',0.3,''),"
                                     " ('7100','1010',0.6,''), ('7100','1020',0.4,'');");
    if (s == BadKeys)
        tol += QStringLiteral("INSERT INTO NALOGI (nalog, opis, rezija) VALUES ('9200','R',1);");
    if (s == WithinTolerance || s == OverByTolerance)
        tol += QStringLiteral("INSERT INTO NALOGI (nalog, opis, rezija) VALUES ('9300','R',1);");
    f.sql("TOLSIF.MDB", tol + QStringLiteral("COMMIT;"));

    QString zev = QStringLiteral("PRAGMA synchronous=OFF; BEGIN; DELETE FROM OBOL_KUMULATIVNI; DELETE FROM obol;"
                                 " DELETE FROM %1;").arg(kPeriod);
    auto put = [&](const Statement &r) {
        const QString values = QStringLiteral("%1,'%2','%3','%4','%5'")
                                   .arg(r.znesek)
                                   .arg(QString::fromLatin1(r.spo), QString::fromLatin1(r.kind),
                                        QString::fromLatin1(r.strm), QString::fromLatin1(r.tip ? r.tip : ""));
        zev += QStringLiteral("INSERT INTO OBOL_KUMULATIVNI (ZNESEK, SPO, SKONTO, STRM, TIP, MESEC) VALUES (") + values +
               QStringLiteral(",'201103');INSERT INTO ") + kPeriod +
               QStringLiteral(" (ZNESEK, SPO, SKONTO, STRM, TIP) VALUES (") + values + QStringLiteral(");");
    };
    if (s == EmptyBasis)
        for (const Statement &r : kEmptyMonth)
            put(r);
    else
        for (const Statement &r : kMonth)
            put(r);
    for (const Statement &r : kEarlier)
        put(r);
    if (s == BadKeys) {
        put({"9200", "201", "S", nullptr, 100});
        put({"9200", "101", "P", nullptr, 400});
    }
    if (s == WithinTolerance || s == OverByTolerance)
        put({"9300", "201", "S", nullptr, 300});
    zev += QStringLiteral(
        "INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, izvor, DelitevOd, DelitevDo) VALUES"
        " ('2011-03-31','3000','603',50,'REŽIJSKI PRIH (S)','S','2011-03-01','2011-03-31'),"
        " ('2011-03-31','3010','604',50,'STROŠKI REŽIJE (S)','S','2011-03-01','2011-03-31'),"
        " ('2011-03-31','510','601',800,'REŽIJSKI PRIH (R)','S','2011-03-01','2011-03-31'),"
        " ('2011-03-31','1010','602',800,'STROŠKI REŽIJE(R-PR)','S','2011-03-01','2011-03-31'); COMMIT;");
    f.sql("ZEV.MDB", zev);
}

struct RunKind {
    const char *name;
    allocation::Window win;
    std::function<void(allocation::Host &, Situation)> run;
    // By situation: (a part of) the question or refusal the run must stop with, or nullptr when
    // it must allocate and balance.
    const char *stop[Situations];
};

const char *const kKeys = "Ključi delitve se ne izidejo:";
const char *const kNoBasis = "Delitev ni izvedena: osnova za delitev";
const char *const kSectorBase = "Delitev sektorjev se ne izide:\r\nSektor 2: v osnovi ostanejo mesta, ki ne nosijo deleža (2200)";

void defaultRun(allocation::Host &h, Situation) { allocation::VGPDELITEV(h); }
void sectorRun(allocation::Host &h, Situation) { allocation::VGPsektorDELITEV(h); }
void keyRun(allocation::Host &h, Situation) { allocation::KVTDELITEV(h); }
void factorRun(allocation::Host &h, Situation s)
{
    // A factor typed that is not a number is the dialog's bad factor.
    allocation::delitevVGPRun(h, {s == BadFactors ? QStringLiteral(",") : QStringLiteral("1"), QStringLiteral("1"), false});
}
void monthlyRevenue(allocation::Host &h, Situation) { allocation::utilityMonthly(h, allocation::UtilityBasis::Revenue); }
void monthlyCost(allocation::Host &h, Situation) { allocation::utilityMonthly(h, allocation::UtilityBasis::Cost); }
void yearToDate(allocation::Host &h, Situation) { allocation::utilityYearToDate(h, false); }
void yearOneMonth(allocation::Host &h, Situation) { allocation::utilityYearToDate(h, true); }
void correctionsRevenue(allocation::Host &h, Situation)
{
    allocation::utilityCorrections(h, allocation::UtilityBasis::Revenue);
}
void correctionsCost(allocation::Host &h, Situation) { allocation::utilityCorrections(h, allocation::UtilityBasis::Cost); }

using W = allocation::Window;
// Columns: bad keys, bad factors, 0,33333, 1,00009, nothing to share over.
const RunKind kRuns[] = {
    {"default/month", W::Cumulative, defaultRun,
     {nullptr, "Delitev režijskih stroškov se ne izide", nullptr, nullptr, "Delitev režijskih stroškov ni izvedena"}},
    {"default/period", W::Period, defaultRun,
     {nullptr, "Delitev režijskih stroškov se ne izide", nullptr, nullptr, "Delitev režijskih stroškov ni izvedena"}},
    {"sector/month", W::Cumulative, sectorRun, {nullptr, kSectorBase, nullptr, nullptr, nullptr}},
    {"sector/period", W::Period, sectorRun, {nullptr, kSectorBase, nullptr, nullptr, nullptr}},
    {"keys/month", W::Cumulative, keyRun, {kKeys, nullptr, nullptr, nullptr, nullptr}},
    {"keys/period", W::Period, keyRun, {kKeys, nullptr, nullptr, nullptr, nullptr}},
    {"factors", W::Cumulative, factorRun, {nullptr, "VNESI SMISELN FAKTOR !", nullptr, nullptr, "Delitev s faktorji ni izvedena"}},
    {"utility month/revenues", W::Cumulative, monthlyRevenue, {kKeys, nullptr, nullptr, nullptr, kNoBasis}},
    {"utility month/costs", W::Cumulative, monthlyCost, {kKeys, nullptr, nullptr, nullptr, nullptr}},
    {"utility year to date", W::Cumulative, yearToDate, {kKeys, nullptr, nullptr, nullptr, kNoBasis}},
    {"utility one month of the year", W::Cumulative, yearOneMonth, {kKeys, nullptr, nullptr, nullptr, kNoBasis}},
    {"utility corrections/revenues", W::Cumulative, correctionsRevenue, {nullptr, nullptr, nullptr, nullptr, kNoBasis}},
    {"utility corrections/costs", W::Cumulative, correctionsCost, {nullptr, nullptr, nullptr, nullptr, kNoBasis}},
};

// Closed less distributed over every allocation row of `obol`: the revenue kinds of the
// allocation stages against their expense kinds.
vb::Currency unbalanced()
{
    db::Recordset rs;
    rs.setCursorLocation(db::adUseClient);
    rs.Open(QStringLiteral("SELECT sum(iif(VS IN ('601','603','605'), Znesek, -Znesek)) AS razlika FROM obol "
                           "WHERE izvor IN ('R','S','P') AND VS IN ('601','602','603','604','605','606')"),
            core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly);
    const vb::Variant v = rs.Fields(QStringLiteral("razlika")).Value();
    return v.isNull() ? vb::Currency{} : v.toCurrency();
}

} // namespace

TEST(AllocationBalance, EveryRunClosesWhatItDistributesOrStopsBeforeWriting)
{
    UtilityFirm f;
    f.periodTable(kPeriod);
    for (const RunKind &r : kRuns) {
        for (int s = 0; s < Situations; ++s) {
            SCOPED_TRACE(std::string(r.name) + ", " + kSituationNames[s]);
            firm(f, static_cast<Situation>(s));
            const QStringList before = f.snapshot();
            StubHost host;
            host.win = r.win;
            alloctest::OverlapYes p;
            // Every question gets its default answer (No), every message its OK.
            p.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
            r.run(host, static_cast<Situation>(s));
            const QString texts = p.texts().join(QLatin1Char('\n'));
            if (const char *stop = r.stop[s]) {
                EXPECT_TRUE(texts.contains(QString::fromUtf8(stop))) << texts.toStdString();
                EXPECT_EQ(f.snapshot(), before);
                continue;
            }
            EXPECT_EQ(unbalanced().toDouble(), 0.0) << texts.toStdString();
            EXPECT_NE(f.snapshot(), before);
            // The run went through: at most the amounts it closed and distributed were shown.
            for (const QString &t : p.texts())
                EXPECT_TRUE(t.startsWith(QStringLiteral("Zaprto na režijskih mestih"))) << t.toStdString();
        }
    }
}
