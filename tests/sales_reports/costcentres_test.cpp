// The reports under Poročila that take a cost centre, for a user limited to some cost centres:
// every request limits the rows by the user's cost centres, with the field blank (never the
// whole company) and with a cost centre typed (a prefix that also begins other centres).
#include "ledger_reports/odprte.h"
#include "ledger_reports/salodprte.h"
#include "sales_reports/fkn.h"
#include "sales_reports/invliste.h"
#include "sales_reports/izdaje.h"
#include "sales_reports/izdart.h"
#include "sales_reports/rekapizd.h"

#include "core/globals.h"
#include "platform/db/fixture.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ReportCostCentres : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::resetGlobals();
        vb::setClockForTesting(QDateTime(QDate(2025, 5, 12), QTime(10, 0)));
        dbtest::makeDatabase(dir.file("TOLSIF.MDB"),
                             "CREATE TABLE NALOGI (nalog VARCHAR(15) COLLATE NOCASE, opis VARCHAR(50) COLLATE NOCASE);"
                             "INSERT INTO NALOGI VALUES ('1','PROIZVODNJA'), ('11001','Razrez'), ('4','TRGOVINA'),"
                             " ('41','VELEPRODAJA'), ('41001','Veleprodaja Celje'), ('42001','Maloprodaja');");
        core::connections().cnTol = dbtest::openJet(dir.file("TOLSIF.MDB"));
    }
    void TearDown() override
    {
        vb::setClockForTesting(QDateTime());
        core::resetGlobals();
    }
    testsupport::TempDir dir;
};

// Every request of a report that takes a cost centre, from the cost centre typed.
struct Report {
    const char *name;
    const char *column; // the column its rows hold the cost centre in
    std::function<ledger_reports::Request(const QString &nalog)> build;
};

const Report kReports[] = {
    {"odprte", "promet.strm",
     [](const QString &n) {
         ledger_reports::OdprteInput in;
         in.nalog = n;
         return ledger_reports::buildOdprte(in);
     }},
    {"salodprte", "promet.strm",
     [](const QString &n) {
         ledger_reports::SalodprteInput in;
         in.datumdo = "31.12.2025";
         in.nalog = n;
         return ledger_reports::buildSalodprte(in);
     }},
    {"salprometa", "promet.strm",
     [](const QString &n) {
         ledger_reports::SalprometaInput in;
         in.datumod = "01.01.2025";
         in.datumdo = "31.12.2025";
         in.nalog = n;
         return ledger_reports::buildSalprometa(in);
     }},
    {"fkn", "racuni.nalog",
     [](const QString &n) {
         sales_reports::FknInput in;
         in.nalog = n;
         return sales_reports::buildFkn(in);
     }},
    {"izdaje", "GLADOK.nalog",
     [](const QString &n) {
         sales_reports::IzdajeInput in;
         in.nalog = n;
         return sales_reports::buildIzdaje(in);
     }},
    {"izdart", "GLADOK.nalog",
     [](const QString &n) {
         sales_reports::IzdartInput in;
         in.nalog = n;
         return sales_reports::buildIzdart(in);
     }},
    {"rekapizd", "nalog",
     [](const QString &n) {
         sales_reports::RekapInput in;
         in.nalog = n;
         return sales_reports::buildRekap(in);
     }},
    {"invliste", "promet.nalog",
     [](const QString &n) {
         sales_reports::InvlisteInput in;
         in.nalog = n;
         return sales_reports::buildInvliste(in);
     }},
};

QString allParams(const ledger_reports::Request &r)
{
    QStringList texts;
    for (const vb::Variant &v : r.params)
        if (v.isString())
            texts << v.toString();
    return texts.join(QLatin1Char('\n'));
}

} // namespace

TEST_F(ReportCostCentres, EveryRequestReadsOnlyTheUsersCostCentres)
{
    const QString own = QStringLiteral(" in ('4','41','41001','42001') ");
    for (const Report &rep : kReports) {
        SCOPED_TRACE(rep.name);
        const QString column = QString::fromLatin1(rep.column);
        // Without a condition the requests are as they always were.
        core::user().costCondition.clear();
        EXPECT_FALSE(allParams(rep.build(QString())).contains(QStringLiteral(" in ("))) << allParams(rep.build(QString())).toStdString();
        EXPECT_FALSE(allParams(rep.build(QStringLiteral("1"))).contains(QStringLiteral(" in (")));

        core::user().costCondition = QStringLiteral("nalog like '4%'");
        // A blank field: the user's cost centres, not the whole company.
        const QString blank = allParams(rep.build(QStringLiteral(" ")));
        EXPECT_TRUE(blank.contains(column + own, Qt::CaseInsensitive)) << blank.toStdString();
        EXPECT_FALSE(blank.contains(QStringLiteral("'1'")) || blank.contains(QStringLiteral("'11001'"))) << blank.toStdString();
        // A typed prefix keeps its own term and the user's cost centres too.
        const QString typed = allParams(rep.build(QStringLiteral("4")));
        EXPECT_TRUE(typed.contains(column + QStringLiteral(" like '4%'"), Qt::CaseInsensitive)) << typed.toStdString();
        EXPECT_TRUE(typed.contains(column + own, Qt::CaseInsensitive)) << typed.toStdString();
        // The firm's filter restricts nobody: the user's cost centres stay as they are.
        core::settings().dnFilter = QStringLiteral("nalog<>'41'");
        EXPECT_EQ(allParams(rep.build(QString())), blank);
        core::settings().dnFilter.clear();
    }
}
