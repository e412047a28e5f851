// The projection of each limited user of the demo (and of one whose condition on the description
// admits the group 42 but not its member 42001): a copy of the stock database without every
// document and line that is not of their cost centres. The user's sales and stock printouts on
// the real firm hold the same amounts as the director's on the copy (headers aside): sales by
// article, issues of material, the invoice book, the sales recapitulation, and the stock list of
// one of their cost centres.
#include "sales_reports/fkn.h"
#include "sales_reports/invliste.h"
#include "sales_reports/izdaje.h"
#include "sales_reports/izdart.h"
#include "sales_reports/rekapizd.h"
#include "sales_reports/salesrequestwindow.h"
#include "sales_reports/stockhold.h"
#include "core/userlevel.h"
#include "platform/db/writerule.h"
#include "salesfixture.h"

#include <QRegularExpression>

#include <cstdio>
#include <functional>

using namespace sales_reports;

namespace {
class SalesProjection : public salestest::SalesTest {
protected:
    // The amounts of the printout, in order, its header lines aside.
    QStringList amounts(const ledger_reports::Request &r, const QString &name)
    {
        // Printed to PDF as the user does; a report without data says so and prints nothing.
        handOverHoldingStock(r);
        auto *w = report::frmOTISK::instance();
        bool noData = false;
        prompter.setProblemHandler([&](const ui::ScriptedPrompter::Call &c) {
            if (c.text.contains(QStringLiteral("Ni podatkov")))
                noData = true;
            else
                ADD_FAILURE() << c.text.toStdString();
        });
        w->Comboprt->setCurrentIndex(testsupport::pdfPrinterIndex());
        w->Comboprt_Click();
        const QString pdf = dir.file(name + ".pdf");
        QFile::remove(pdf);
        prompter.answerFile(pdf);
        w->Commandtisk_Click();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &c) { ADD_FAILURE() << c.text.toStdString(); });
        if (noData) {
            prompter.clear();
            closePrinter();
            return {QStringLiteral("(ni podatkov)")};
        }
        const QString text = testsupport::pdfText(pdf);
        QStringList out;
        static const QRegularExpression money(QStringLiteral("-?\\d{1,3}(?:\\.\\d{3})*,\\d{2}\\b"));
        for (const QString &line : text.split('\n')) {
            if (line.contains(QString::fromUtf8("uporabnika")))
                continue;
            auto it = money.globalMatch(line);
            while (it.hasNext())
                out << it.next().captured(0);
        }
        EXPECT_FALSE(out.isEmpty()) << name.toStdString() << "\n" << text.left(800).toStdString();
        closePrinter();
        return out;
    }
    void closePrinter()
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        QCoreApplication::processEvents();
        while (core::stockConnectionHolds() > 0)
            core::releaseStockConnection();
        core::closeQuietly(core::connections().cnGax);
        core::connections().cnGax.reset();
        core::connections().cnGaxShape.reset();
    }
};
} // namespace

TEST_F(SalesProjection, ALimitedUsersSalesPrintoutsEqualTheDirectorsOnTheirProjection)
{
    const struct {
        const char *condition, *centre;
    } users[] = {{"nalog like '1%'", "11001"}, {"nalog like '4%'", "41001"}, {"opis like '%PRODAJ%'", "41001"},
                 {"nalog like '11%' or nalog = '42001'", "42001"}, {"not nalog like '1%'", "41001"},
                 {"nalog like '_1001'", "21001"}};
    const std::pair<const char *, std::function<ledger_reports::Request(const QString &)>> reports[] = {
        {"izdart", [](const QString &) { IzdartInput in; in.datumod = "01.01.2025"; in.datumdo = "31.12.2025"; return buildIzdart(in); }},
        {"izdaje", [](const QString &) { IzdajeInput in; in.datumod = "01.01.2025"; in.datumdo = "31.12.2025"; return buildIzdaje(in); }},
        {"fkn", [](const QString &) { FknInput in; in.datumod = "01.01.2025"; in.datumdo = "31.12.2025"; return buildFkn(in); }},
        {"rekapizd", [](const QString &) { RekapInput in; in.datumod = "01.01.2025"; in.datumdo = "31.12.2025"; return buildRekap(in); }},
        {"invliste", [](const QString &centre) { InvlisteInput in; in.dan = "31.12.2025"; in.nalog = centre; return buildInvliste(in); }},
    };
    const QString realGax = gax;
    for (const auto &u : users) {
        SCOPED_TRACE(u.condition);
        const QString centre = QString::fromLatin1(u.centre);
        // The user's printouts on the real firm.
        core::settings().gaxConnStr = ledgertest::jet(realGax);
        core::settings().gaxShapeConnStr = ledgertest::shape(realGax);
        core::user().costCondition = QString::fromLatin1(u.condition);
        std::vector<QStringList> mine;
        for (const auto &[name, build] : reports)
            mine.push_back(amounts(build(centre), QString::fromLatin1(name)));
        core::user().costCondition.clear();

        // The director's on the projection.
        QStringList quoted;
        for (const QString &c : column(dir.file("TOLSIF.MDB"), QString("SELECT nalog FROM NALOGI WHERE ") + u.condition))
            quoted << "'" + c + "'";
        ASSERT_FALSE(quoted.isEmpty());
        const QString projection = dir.file(QString("GAXP%1.MDB").arg(&u - users));
        QFile::remove(projection);
        ASSERT_TRUE(QFile::copy(realGax, projection));
        for (const char *table : {"promet", "gladok", "racuni"})
            sql(projection, QString("DELETE FROM %1 WHERE nalog IS NULL OR nalog NOT IN (%2)").arg(table, quoted.join(',')));
        core::settings().gaxConnStr = ledgertest::jet(projection);
        core::settings().gaxShapeConnStr = ledgertest::shape(projection);
        size_t i = 0;
        for (const auto &[name, build] : reports) {
            SCOPED_TRACE(name);
            const QStringList director = amounts(build(centre), QString::fromLatin1(name));
            EXPECT_EQ(mine[i++], director);
            std::printf("%s, %s: %d amounts compared, last %s\n", u.condition, name, int(director.size()),
                        director.isEmpty() ? "" : director.last().toUtf8().constData());
        }
    }
    core::settings().gaxConnStr = ledgertest::jet(realGax);
    core::settings().gaxShapeConnStr = ledgertest::shape(realGax);
}

// The definitions of the sales by article in the reports folder whose SQL leaves the request's filter
// (#P1# #P4#) out: printed by a limited user it still holds the user's centres only, as the
// director's printout of the firm's projection does, because the report printer reads the tables of
// centres through the user's restriction whatever a definition's SQL says.
TEST_F(SalesProjection, ADefinitionWithoutTheUsersFilterPrintsTheUsersCentresOnly)
{
    testsupport::TempDir reports;
    const QString installed = core::settings().reportsFolder;
    for (const QString &name : QDir(installed).entryList(QDir::Files))
        if (!name.endsWith(QLatin1String(".MDB"), Qt::CaseInsensitive) && !name.endsWith(QLatin1String(".ldb"), Qt::CaseInsensitive))
            QFile::copy(QDir(installed).filePath(name), reports.file(name));
    // Both of the family: by article (aggregated) and by line.
    for (const char *name : {"POR_IZDART.INI", "POR_IZDPOST.INI"}) {
        QFile f(reports.file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        QByteArray text = f.readAll();
        f.close();
        ASSERT_GT(text.count("WHERE #P1# #P4#"), 0) << name;
        text.replace("WHERE #P1# #P4#", "WHERE 1=1 ");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
    }

    const QString condition = QStringLiteral("nalog like '4%'");
    auto izdart = [] {
        IzdartInput in;
        in.datumod = "01.01.2025";
        in.datumdo = "31.12.2025";
        return buildIzdart(in);
    };
    // KOMERCIALA's session: the tables of centres of the sales database.
    core::user().userName = QStringLiteral("KOMERCIALA");
    core::user().costCondition = condition;
    core::setWriteRuleTables({{QStringLiteral("promet"), {QStringLiteral("strm"), QStringLiteral("nalog")}},
                              {QStringLiteral("gladok"), {QStringLiteral("nalog")}},
                              {QStringLiteral("racuni"), {QStringLiteral("nalog")}}});
    core::applySessionWriteRule();
    core::settings().reportsFolder = reports.path() + QLatin1Char('/');
    const QStringList mine = amounts(izdart(), QStringLiteral("izdart-nofilter"));
    core::user().costCondition.clear();
    core::applySessionWriteRule();
    core::setWriteRuleTables({});

    // The director's, with the same definitions, on the projection.
    QStringList quoted;
    for (const QString &c : column(dir.file("TOLSIF.MDB"), QStringLiteral("SELECT nalog FROM NALOGI WHERE ") + condition))
        quoted << "'" + c + "'";
    const QString realGax = gax, projection = dir.file("GAXP.MDB");
    ASSERT_TRUE(QFile::copy(realGax, projection));
    for (const char *table : {"promet", "gladok", "racuni"})
        sql(projection, QString("DELETE FROM %1 WHERE nalog IS NULL OR nalog NOT IN (%2)").arg(table, quoted.join(',')));
    core::settings().gaxConnStr = ledgertest::jet(projection);
    core::settings().gaxShapeConnStr = ledgertest::shape(projection);
    const QStringList director = amounts(izdart(), QStringLiteral("izdart-projection"));
    EXPECT_EQ(mine, director);
    core::settings().reportsFolder = installed;
    core::settings().gaxConnStr = ledgertest::jet(realGax);
    core::settings().gaxShapeConnStr = ledgertest::shape(realGax);
}
