// What every later test and the director rely on in the demo firm: balanced documents,
// postings on existing accounts and cost centres, partners with real postal codes, open
// items that add up.
#include "demo_fixture.h"

#include <gtest/gtest.h>

using demotest::Db;
using demotest::file;

namespace {

class Ledger : public ::testing::Test {
protected:
    void SetUp() override
    {
        gk = std::make_unique<Db>(file(QStringLiteral("GK.MDB")));
        gk->attach(file(QStringLiteral("TOLSIF.MDB")), QStringLiteral("tol"));
        gk->attach(file(QStringLiteral("PARTNER.MDB")), QStringLiteral("par"));
    }
    int count(const QString &sql) { return gk->scalar(sql).toInt(); }
    std::unique_ptr<Db> gk;
};

TEST_F(Ledger, HasAboutTheRequestedNumberOfPostingsOverTheWholeYear)
{
    const int n = count(QStringLiteral("SELECT COUNT(*) FROM PROMET"));
    EXPECT_GT(n, 3800);
    EXPECT_LT(n, 4400);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE dur NOT GLOB '2025-[01][0-9]-[0-3][0-9]'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT substr(dur,1,7)) FROM PROMET")), 12);
    // Seasonal: December is busier than August.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE substr(dur,1,7)='2025-12'")),
              count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE substr(dur,1,7)='2025-08'")));
}

TEST_F(Ledger, EveryDocumentBalancesToTheCent)
{
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT temeljnica, stevdok FROM PROMET GROUP BY temeljnica, stevdok "
                                   "HAVING ROUND(SUM(sitdebet)*100) <> ROUND(SUM(sitkredit)*100))")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE sitdebet<>0 AND sitkredit<>0")), 0);
    // Amounts are whole cents.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE ABS(sitdebet*100-ROUND(sitdebet*100))>1e-6 "
                                   "OR ABS(sitkredit*100-ROUND(sitkredit*100))>1e-6")),
              0);
}

TEST_F(Ledger, PostingsUseAnalyticAccountsAndCostCentresThatExist)
{
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE konto NOT IN (SELECT Konto FROM tol.KONTI)")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE LENGTH(konto)<>4")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE strm<>'' AND strm NOT IN (SELECT nalog FROM tol.NALOGI)")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE strm<>'' AND LENGTH(strm)<5")), 0);
    // Costs and revenues always carry a cost centre; the balance-sheet accounts never do.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE (konto LIKE '4%' OR konto LIKE '5%' OR konto LIKE '7%') "
                                   "AND strm='' AND konto NOT IN ('4900')")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE konto GLOB '[0-36]*' AND strm<>''")), 0);
    // Status is never Null: the statements select status<>'S'.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE status IS NULL OR temeljnica IS NULL OR stevdok IS NULL")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE status='S'")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE temeljnica LIKE 'Z4%'")), 0);
}

TEST_F(Ledger, OpenItemsBelongToPartnersAndAddUp)
{
    // Every posting on a receivables or payables account names a partner and a document.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE (konto LIKE '12%' OR konto LIKE '22%') "
                                   "AND (idepa='' OR idepa NOT IN (SELECT Idepa FROM par.PARTNER) OR stevdok='')")),
              0);
    // Invoices carry their due date.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE ((konto LIKE '12%' AND sitdebet>0) OR "
                                   "(konto LIKE '22%' AND sitkredit>0)) AND valuta IS NULL")),
              0);
    // No document is paid more than it was invoiced, and a payment never comes without its invoice.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT idepa, stevdok, SUM(sitdebet) d, SUM(sitkredit) k FROM PROMET "
                                   "WHERE konto LIKE '12%' GROUP BY idepa, stevdok HAVING ROUND(k*100) > ROUND(d*100) OR d=0)")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT idepa, stevdok, SUM(sitdebet) d, SUM(sitkredit) k FROM PROMET "
                                   "WHERE konto LIKE '22%' GROUP BY idepa, stevdok HAVING ROUND(d*100) > ROUND(k*100) OR k=0)")),
              0);
    // The open documents add up to the balance of the account, per partner and in total.
    const double byDocument = gk->scalar(QStringLiteral("SELECT SUM(s) FROM (SELECT SUM(sitdebet-sitkredit) s FROM PROMET "
                                                        "WHERE konto LIKE '12%' GROUP BY konto, idepa, stevdok)")).toDouble();
    const double byAccount = gk->scalar(QStringLiteral("SELECT SUM(sitdebet)-SUM(sitkredit) FROM PROMET WHERE konto LIKE '12%'")).toDouble();
    EXPECT_NEAR(byDocument, byAccount, 0.005);
    EXPECT_GT(byAccount, 0);
    // Both paid and open items, overdue ones among the open.
    const int open = count(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM PROMET WHERE konto LIKE '12%' GROUP BY idepa, stevdok "
                                          "HAVING ROUND(SUM(sitdebet-sitkredit)*100)>0)"));
    const int paid = count(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM PROMET WHERE konto LIKE '12%' GROUP BY idepa, stevdok "
                                          "HAVING ROUND(SUM(sitdebet-sitkredit)*100)=0)"));
    EXPECT_GT(open, 10);
    EXPECT_GT(paid, 10 * open / 4);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT MAX(valuta) v FROM PROMET WHERE konto LIKE '12%' "
                                   "GROUP BY idepa, stevdok HAVING ROUND(SUM(sitdebet-sitkredit)*100)>0 AND v < '2025-11-01')")),
              0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM PROMET WHERE konto LIKE '22%' GROUP BY idepa, stevdok "
                                   "HAVING ROUND(SUM(sitkredit-sitdebet)*100)>0)")),
              0);
}

TEST_F(Ledger, AccountsOfTheStatementAreClassedIntoExistingKinds)
{
    const char *variants[][2] = {{"OBOL", "OBOLVSP"}, {"OBOL1", "OBOLVSP1"}, {"OBOL2", "OBOLVSP2"}, {"OBOL3", "OBOLVSP3"}};
    for (const auto &v : variants) {
        const QString col = QString::fromLatin1(v[0]), table = QString::fromLatin1(v[1]);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tol.KONTI WHERE %1>' ' AND %1 NOT IN (SELECT vsp FROM %2)").arg(col, table)), 0)
            << v[0];
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM tol.KONTI WHERE %1>' '").arg(col)), 10) << v[0];
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PO NOT IN ('P','O')").arg(table)), 0);
    }
    // The allocation runs need a revenue and an expense kind of type R.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT PO) FROM OBOLVSP WHERE TIP='R'")), 2);
    // The statement of the base variant has figures: revenue and expense kinds both carry postings.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT v.PO) FROM PROMET p JOIN tol.KONTI k ON k.Konto=p.konto "
                                   "JOIN OBOLVSP v ON v.vsp=k.OBOL WHERE p.strm>' '")),
              2);
    // Chart: classes 0 to 9, a few hundred accounts, every longer account under an existing one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tol.KONTI WHERE LENGTH(Konto)=1")), 10);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM tol.KONTI")), 200);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tol.KONTI a WHERE LENGTH(Konto)>1 AND NOT EXISTS "
                                   "(SELECT 1 FROM tol.KONTI b WHERE b.Konto = substr(a.Konto,1,MIN(LENGTH(a.Konto)-1,3)))")),
              0);
}

TEST_F(Ledger, TheMunicipalVariantCarriesTheFixedReportsCodesInSectionOrder)
{
    // Every code the fixed-layout report sums is a kind with accounts classed into it.
    for (const char *code : {"1000", "1100", "2000", "3100", "4000", "4600", "5000", "5100", "6000", "8000", "9000"})
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM tol.KONTI WHERE OBOL2='%1'").arg(QString::fromLatin1(code))), 0)
            << code;
    // The allocation runs of the variant have their revenue and expense kind of type R.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT PO) FROM OBOLVSP2 WHERE TIP='R'")), 2);
    // In code order the sections 1 to 4 follow one another, revenue first.
    QStringList sections;
    const QStringList tips = gk->rows(QStringLiteral("SELECT TIP FROM OBOLVSP2 WHERE TIP IN ('1','2','3','4') ORDER BY vsp"));
    for (const QString &t : tips)
        if (sections.isEmpty() || sections.last() != t)
            sections << t;
    EXPECT_EQ(sections, QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OBOLVSP2 a, OBOLVSP2 b WHERE a.PO='O' AND b.PO='P' AND b.TIP<>'R' "
                                   "AND a.vsp < b.vsp")),
              0);
}

// A statement with stage codes closes a stage with its result ("REZULTAT I", "POSLOVNI IZID IZ
// POSLOVANJA") before the first kind of a later stage. Read in code order, as the statement walks
// the kinds, every variant's first stage holds costs beside its revenues: a result line never
// stands right under the revenues with the costs sum of 0 and every cost below it.
TEST_F(Ledger, AStagedStatementClosesNoStageWithoutItsCosts)
{
    for (const QString &table : gk->rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                         "AND name LIKE 'OBOLVSP%' ORDER BY name"))) {
        SCOPED_TRACE(table.toStdString());
        bool costs = false;
        for (const QString &row : gk->rows(QStringLiteral("SELECT vsp, PO, IFNULL(TIP,'') FROM %1 "
                                                          "WHERE IFNULL(TIP,'')<>'V' ORDER BY vsp").arg(table))) {
            const QStringList f = row.split(QLatin1Char('|'));
            bool digit = false;
            const int stage = f[2].toInt(&digit);
            if (digit && stage > 1) {
                EXPECT_TRUE(costs) << "kind " << f[0].toStdString() << " of stage " << stage
                                   << " follows revenues alone";
                break;
            }
            costs = costs || f[1] == QLatin1String("O");
        }
    }
}

TEST(CodeLists, CostCentresUsersAndCompany)
{
    Db tol(file(QStringLiteral("TOLSIF.MDB")));
    const int centres = tol.scalar(QStringLiteral("SELECT COUNT(*) FROM NALOGI")).toInt();
    EXPECT_GE(centres, 20);
    EXPECT_LE(centres, 30);
    // Every centre lies under an existing division (its first digit).
    EXPECT_EQ(tol.scalar(QStringLiteral("SELECT COUNT(*) FROM NALOGI a WHERE NOT EXISTS (SELECT 1 FROM NALOGI b WHERE b.nalog=substr(a.nalog,1,1))")).toInt(), 0);
    EXPECT_GT(tol.scalar(QStringLiteral("SELECT COUNT(*) FROM NALOGI WHERE rezija=-1")).toInt(), 0);
    // Print marks: a few overhead centres are left out, one was never marked.
    EXPECT_EQ(tol.rows(QStringLiteral("SELECT nalog FROM NALOGI WHERE izpis=0 ORDER BY nalog")),
              QStringList({"92", "92001", "92002"}));
    EXPECT_EQ(tol.rows(QStringLiteral("SELECT nalog FROM NALOGI WHERE izpis IS NULL")), QStringList({"91001"}));
    // Allocation keys lead from overhead centres to existing centres or general keys.
    EXPECT_EQ(tol.scalar(QStringLiteral("SELECT COUNT(*) FROM Delitev WHERE rstrm NOT IN (SELECT nalog FROM NALOGI) OR "
                                        "(PSTRM NOT LIKE '*%' AND PSTRM NOT IN (SELECT nalog FROM NALOGI))")).toInt(),
              0);
    EXPECT_EQ(tol.rows(QStringLiteral("SELECT DISTINCT nivo FROM UPORABNIKI WHERE TIP='ZE' ORDER BY nivo")),
              QStringList({"00", "01", "02", "03"}));
    EXPECT_EQ(tol.rows(QStringLiteral("SELECT geslo FROM UPORABNIKI WHERE uporabnik='direktor' AND TIP='ZE'")),
              QStringList({"direktor"}));
    EXPECT_EQ(tol.scalar(QStringLiteral("SELECT COUNT(*) FROM maticni")).toInt(), 1);
    EXPECT_EQ(tol.scalar(QStringLiteral("SELECT davcna FROM maticni")).toString().size(), 10);
    EXPECT_GT(tol.scalar(QStringLiteral("SELECT COUNT(*) FROM opravila WHERE potrjeno<>'DA'")).toInt(), 0);
}

TEST(Partners, HaveRealPostalCodesGroupsContractsAndPhones)
{
    Db par(file(QStringLiteral("PARTNER.MDB")));
    EXPECT_GE(par.scalar(QStringLiteral("SELECT COUNT(*) FROM PARTNER")).toInt(), 350);
    EXPECT_EQ(par.scalar(QStringLiteral("SELECT COUNT(*) FROM PARTNER WHERE posta NOT IN (SELECT Posta FROM KRAJI)")).toInt(), 0);
    EXPECT_EQ(par.scalar(QStringLiteral("SELECT COUNT(*) FROM PARTNER p JOIN KRAJI k ON k.Posta=p.posta WHERE k.Kraj<>p.kraj")).toInt(), 0);
    EXPECT_EQ(par.rows(QStringLiteral("SELECT Kraj FROM KRAJI WHERE Posta IN ('1000','2000','3000') ORDER BY Posta")),
              QStringList({"Ljubljana", "Maribor", "Celje"}));
    EXPECT_EQ(par.scalar(QStringLiteral("SELECT COUNT(*) FROM PARTNER WHERE Skupina NOT IN (SELECT skup FROM PARTSKUP)")).toInt(), 0);
    EXPECT_EQ(par.scalar(QStringLiteral("SELECT COUNT(*) FROM PARTNER WHERE LENGTH(Idepa)>8 OR LENGTH(naziv)>50 OR LENGTH(ulica)>30 "
                                        "OR LENGTH(email)>40")).toInt(),
              0);
    // A group's counter holds the last code given to its partners.
    EXPECT_EQ(par.rows(QStringLiteral("SELECT zadnji FROM PARTSKUP WHERE skup='KUP'")),
              par.rows(QStringLiteral("SELECT MAX(Idepa) FROM PARTNER WHERE Idepa LIKE '1%'")));
    EXPECT_EQ(par.scalar(QStringLiteral("SELECT COUNT(*) FROM POGODBE WHERE idepa NOT IN (SELECT Idepa FROM PARTNER)")).toInt(), 0);
    EXPECT_GT(par.scalar(QStringLiteral("SELECT COUNT(*) FROM POGODBE")).toInt(), 100);
    EXPECT_GE(par.scalar(QStringLiteral("SELECT COUNT(*) FROM telefoni")).toInt(),
              par.scalar(QStringLiteral("SELECT COUNT(*) FROM PARTNER")).toInt());
    EXPECT_GT(par.scalar(QStringLiteral("SELECT COUNT(*) FROM DOGOVORI WHERE KLJUC>0")).toInt(), 0);
}

TEST(StockAndOwn, IssuesGoToCostCentresAndThePlanToKinds)
{
    Db gax(file(QStringLiteral("GAX.MDB")));
    gax.attach(file(QStringLiteral("TOLSIF.MDB")), QStringLiteral("tol"));
    EXPECT_GT(gax.scalar(QStringLiteral("SELECT COUNT(*) FROM promet WHERE SIFRADOK='IZD'")).toInt(), 100);
    EXPECT_EQ(gax.scalar(QStringLiteral("SELECT COUNT(*) FROM promet WHERE SIFRADOK='IZD' AND nalog NOT IN (SELECT nalog FROM tol.NALOGI)")).toInt(), 0);
    EXPECT_EQ(gax.scalar(QStringLiteral("SELECT COUNT(*) FROM promet p WHERE NOT EXISTS (SELECT 1 FROM gladok g "
                                        "WHERE g.SIFRADOK=p.SIFRADOK AND g.stevdok=p.stevdok)")).toInt(),
              0);
    EXPECT_EQ(gax.scalar(QStringLiteral("SELECT COUNT(*) FROM promet WHERE ident NOT IN (SELECT Ident FROM katalog) OR status IS NULL")).toInt(), 0);
    EXPECT_EQ(gax.scalar(QStringLiteral("SELECT COUNT(*) FROM Sklad WHERE kolicina<0")).toInt(), 0);
    EXPECT_GT(gax.scalar(QStringLiteral("SELECT COUNT(*) FROM racuni")).toInt(), 100);

    Db zev(file(QStringLiteral("ZEV.MDB")));
    zev.attach(file(QStringLiteral("GK.MDB")), QStringLiteral("gk"));
    EXPECT_GT(zev.scalar(QStringLiteral("SELECT COUNT(*) FROM plan")).toInt(), 20);
    EXPECT_EQ(zev.scalar(QStringLiteral("SELECT COUNT(*) FROM plan WHERE vsp NOT IN (SELECT vsp FROM gk.OBOLVSP)")).toInt(), 0);
    EXPECT_EQ(zev.rows(QStringLiteral("SELECT Datumod||' '||Datumdo FROM obdobje")), QStringList({"2025-01-01 2025-12-31"}));
    EXPECT_EQ(zev.scalar(QStringLiteral("SELECT COUNT(*) FROM OBOL_KUMULATIVNI")).toInt(), 0);
    // The own database of variant 1 plans in the kinds of that variant.
    Db zev1(file(QStringLiteral("ZEV1.MDB")));
    zev1.attach(file(QStringLiteral("GK.MDB")), QStringLiteral("gk"));
    EXPECT_GT(zev1.scalar(QStringLiteral("SELECT COUNT(*) FROM plan")).toInt(), 10);
    EXPECT_EQ(zev1.scalar(QStringLiteral("SELECT COUNT(*) FROM plan WHERE vsp NOT IN (SELECT vsp FROM gk.OBOLVSP1)")).toInt(), 0);
    EXPECT_NEAR(zev1.scalar(QStringLiteral("SELECT SUM(znesek) FROM plan WHERE PO='P'")).toDouble(),
                zev.scalar(QStringLiteral("SELECT SUM(znesek) FROM plan WHERE PO='P' AND vsp NOT IN ('701','601','603','605')")).toDouble(),
                zev.scalar(QStringLiteral("SELECT SUM(znesek) FROM plan WHERE PO='P'")).toDouble() * 0.1);
}

} // namespace
