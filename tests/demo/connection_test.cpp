// The demo installation opened through the database layer with the connection strings of its
// own ZEV.ini: the queries, links and keyed lookups the program starts with work on it.
#include "demo_fixture.h"

#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "support/testsupport.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace db;
using dbtest::tableDirect;

namespace {

// Reads the entry from the FIRMA1 group of the installation's ZEV.ini; open() passes the text on
// to Connection::Open as it stands, so each test names its database by a settings key and not by a
// path.
QString firmKey(const QString &key)
{
    return demotest::settingsFile(QStringLiteral("ZEV.ini")).value(QStringLiteral("FIRMA1")).value(key);
}

// Makes a new connection on each call, so two calls with the same key share nothing. The guard on
// ZEV_HOME lives until the return and so covers both the reading of the settings and Open itself.
std::shared_ptr<Connection> open(const QString &key)
{
    // The settings name the files from the program folder, as the program runs on it.
    testsupport::EnvGuard home("ZEV_HOME", demotest::installation());
    auto cn = Connection::create();
    cn->Open(firmKey(key));
    return cn;
}

TEST(DemoThroughTheLayer, LedgerQueriesReachTheLinkedChartAndPartners)
{
    auto gk = open(QStringLiteral("gk"));
    // An ASSERT, since none of the queries below can say anything on a closed connection.
    ASSERT_TRUE(gk->isOpen());
    // The ledger rows of the statement, joined through the attached chart as the build joins them.
    auto rs = gk->ExecuteRecordset(QStringLiteral(
        "select count(*) as n from (promet INNER JOIN KONTI ON KONTI.KONTO=PROMET.KONTO) "
        "INNER JOIN OBOLVSP ON KONTI.OBOL=OBOLVSP.VSP where KONTI.OBOL >' ' and status<>'S' and strm>' ' "
        "and not temeljnica like 'Z4_%'"));
    // A count without GROUP BY gives one row even when nothing matches, so the field can be read
    // without an EOF check; an empty join shows up as 0.
    EXPECT_GT(rs->Fields("n").Value().toDouble(), 1000);
    // Customers' open items by partner, with the partner's name through the link.
    auto items = gk->ExecuteRecordset(QStringLiteral(
        "select partner.naziv, sum(sitdebet-sitkredit) as saldo from promet inner join partner on partner.idepa=promet.idepa "
        "where promet.konto like '12%' group by partner.naziv having sum(sitdebet-sitkredit)>0"));
    // HAVING keeps the names whose debits exceed their credits: 350 against 300 leaves a saldo of
    // 50 and a row, 300 against 300 leaves none. At least six such rows must remain.
    EXPECT_GT(items->RecordCount(), 5);
    // The home currency of the ledger.
    auto eur = gk->ExecuteRecordset(QStringLiteral("Select * from eursit"));
    EXPECT_EQ(eur->Fields("EURSIT").Value().toString(), QStringLiteral("EUR"));
}

TEST(DemoThroughTheLayer, KeyedLookupsFindTheDemoRows)
{
    auto tol = open(QStringLiteral("tolsif"));
    auto konti = tableDirect(tol, QStringLiteral("konti"), QStringLiteral("Konti"));
    konti->Seek(vb::Variant(QStringLiteral("7600")));
    // A Seek that finds no key leaves the recordset at EOF, so the test stops here before a field
    // is read without a current row. The other lookups below follow the same order.
    ASSERT_FALSE(konti->EOF());
    EXPECT_EQ(konti->Fields("OBOL").Value().toString(), QStringLiteral("101"));
    auto nalogi = tableDirect(tol, QStringLiteral("nalogi"), QStringLiteral("NALOGI"));
    nalogi->Seek(vb::Variant(QStringLiteral("91001")));
    ASSERT_FALSE(nalogi->EOF());
    // Compared as text, so the check also fixes how the layer spells a true value.
    EXPECT_EQ(nalogi->Fields("rezija").Value().toString(), QStringLiteral("True"));
    auto users = tol->ExecuteRecordset(QStringLiteral("Select * from uporabniki where tip='ZE' "));
    // An exact count: adding or removing a user of kind ZE in the demo data changes it.
    EXPECT_EQ(users->RecordCount(), 5);

    auto part = open(QStringLiteral("partner"));
    auto kraji = tableDirect(part, QStringLiteral("KRAJI"), QStringLiteral("POSTA"));
    kraji->Seek(vb::Variant(QStringLiteral("3000")));
    ASSERT_FALSE(kraji->EOF());
    EXPECT_EQ(kraji->Fields("Kraj").Value().toString(), QStringLiteral("Celje"));

    auto gk = open(QStringLiteral("gk"));
    auto vsp = tableDirect(gk, QStringLiteral("OBOLVSP"), QStringLiteral("Primarykey"));
    vsp->Seek(vb::Variant(QStringLiteral("602")));
    ASSERT_FALSE(vsp->EOF());
    EXPECT_EQ(vsp->Fields("TIP").Value().toString(), QStringLiteral("R"));
}

TEST(DemoThroughTheLayer, OwnDatabaseAndStockOpenThroughDataShaping)
{
    auto zev = open(QStringLiteral("zevshape"));
    EXPECT_TRUE(zev->isDataShaping());
    // An ordinary SELECT without a SHAPE clause has to work on the shaping connection too.
    auto plan = zev->ExecuteRecordset(QStringLiteral("SELECT sum(znesek) as s FROM [plan] WHERE PO='P'"));
    EXPECT_GT(plan->Fields("s").Value().toDouble(), 100000);
    auto gax = open(QStringLiteral("gaxshape"));
    auto issues = gax->ExecuteRecordset(QStringLiteral(
        "select count(*) as n from  promet LEFT OUTER JOIN SIFSKLAD ON PROMET.SKL=SIFSKLAD.SKL "
        "WHERE status<>'S' and SIFRADOK='IZD' and NALOG>' ' AND SIFSKLAD.OBOLVSP>' ' "));
    // The condition on OBOLVSP drops the rows the outer join leaves without a SIFSKLAD match, as
    // their null fails the comparison; only issues from a matched store with a kind count.
    EXPECT_GT(issues->Fields("n").Value().toDouble(), 100);
    auto arh = open(QStringLiteral("GKARH"));
    auto old = arh->ExecuteRecordset(QStringLiteral("select count(*) as n from promet inner join konti on konti.konto=promet.konto"));
    EXPECT_GT(old->Fields("n").Value().toDouble(), 1000);
}

} // namespace

namespace {

TEST(DemoThroughTheLayer, TheLedgerStageOfTheStatementBuildFindsTheYearsFigures)
{
    registerDataShaping();
    auto shape = open(QStringLiteral("GKshape"));
    // PO steers two choices. For 'P' the credit is taken and SPO is 'P'; for 'O' the debit is
    // taken and SPO is 'S'. A debit of 200 on an 'O' row thus adds 200 to its 'S' group. COMPUTE
    // then gives one parent row per SPO, skonto and nalog, with the sum in ZNESEK.
    const QString text = QStringLiteral(
        "SHAPE {select TEMELJNICA, PROMET.konto,strm, strm as nalog, IIF(OBOLVSP.PO='P',SITKREDIT,sitdebet ) AS SZNESEK, "
        "KONTI.OBOL AS SKONTO , OBOLVSP.VSP, OBOLVSP.TIP, IIF(OBOLVSP.PO='O','S','P') AS SPO from  (promet INNER JOIN KONTI "
        "ON KONTI.KONTO=PROMET.KONTO) INNER JOIN OBOLVSP ON KONTI.OBOL=OBOLVSP.VSP  where KONTI.OBOL >' '  AND "
        "dur>=datevalue('1.1.2025')  and dur<=datevalue('31.12.2025')  and not temeljnica like 'Z4_%' and not temeljnica "
        "like 'Z7_%' and status<>'S'  and (PROMET.konto like '4%' or PROMET.konto like '7%' or PROMET.konto like '5%') "
        "and strm>' '  } as rsp COMPUTE rsp, sum(rsp.SZNESEK) as ZNESEK, ANY(RSP.TIP) AS TIPVSP by SPO,skonto,nalog ");
    auto rs = std::make_shared<Recordset>();
    // Set before Open, because the cursor location takes effect when the recordset is opened.
    rs->setCursorLocation(adUseClient);
    rs->Open(text, shape, adOpenStatic, adLockReadOnly, adCmdText);
    double revenue = 0, expense = 0;
    QSet<QString> centres;
    // Walks the parent rows only. A centre comes back once for each SPO and skonto it has postings
    // in, so the set is what keeps it from being counted twice.
    while (!rs->EOF()) {
        (rs->Fields("SPO").Value().toString() == QLatin1String("P") ? revenue : expense) += rs->Fields("ZNESEK").Value().toDouble();
        centres.insert(rs->Fields("nalog").Value().toString());
        rs->MoveNext();
    }
    // A year of a small firm that earns a little: revenue of millions, costs somewhat below.
    EXPECT_GT(revenue, 3000000);
    // With the next check this ties costs to revenue: for a revenue of 4,000,000 they must lie
    // between 2,800,000 and 4,000,000, both ends excluded.
    EXPECT_GT(expense, 0.7 * revenue);
    EXPECT_LT(expense, revenue);
    EXPECT_GE(centres.size(), 10);
}

} // namespace
