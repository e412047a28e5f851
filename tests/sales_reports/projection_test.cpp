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
    } users[] = {{"nalog like '1%'", "11001"}, {"nalog like '4%'", "41001"}, {"opis like '%PRODAJ%'", "41001"}};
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
