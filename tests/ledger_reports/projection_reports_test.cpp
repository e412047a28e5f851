// The projection of each limited user of the demo (and of one whose condition on the description
// admits the group 42 but not its member 42001): a copy of the ledger without every posting that
// is not of their cost centres. With one of their cost centres named, the user's open-items
// report and balance lists on the real ledger hold the same amounts as the director's on the
// copy (headers aside).
#include "ledger_reports/odprte.h"
#include "ledger_reports/requestcommon.h"
#include "ledger_reports/salodprte.h"
#include "ledgerfixture.h"

#include "support/pdfprinter.h"
#include "support/reportpdf.h"

#include <QComboBox>
#include <QRegularExpression>

#include <cstdio>
#include <functional>

using namespace ledger_reports;

namespace {
// Puts a request through the shared report window, prints it to a PDF and reads the amounts back
// as text, so two runs on different ledgers can be compared entry by entry.
class LedgerProjection : public ledgertest::PrintingLedgerTest {
protected:
    // The amounts of the printout, in order, its header lines aside; a report without data says so.
    QStringList amounts(const Request &r, const QString &name)
    {
        // The window outlives a single call, so one still loaded is closed and the event loop run
        // before the handover state is reset. The new request then starts without anything of the
        // previous one.
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        QCoreApplication::processEvents();
        report::resetHandover();
        EXPECT_TRUE(handOver(r)) << prompter.texts().join('|').toStdString();
        auto *w = report::frmOTISK::instance();
        bool noData = false;
        // A report without data is announced only by this message, so it sets a flag; a problem
        // with another text fails the test.
        prompter.setProblemHandler([&](const ui::ScriptedPrompter::Call &c) {
            if (c.text.contains(QStringLiteral("Ni podatkov")))
                noData = true;
            else
                ADD_FAILURE() << c.text.toStdString();
        });
        w->Comboprt->setCurrentIndex(testsupport::pdfPrinterIndex());
        w->Comboprt_Click();
        const QString pdf = dir.file(name + ".pdf");
        // Both runs of a report use the same file name. Without this removal a failed second print
        // would leave the first run's PDF to be read, and the comparison would pass on stale
        // amounts.
        QFile::remove(pdf);
        // The answer has to be waiting before the click, because the printing takes its target
        // file from the prompter.
        prompter.answerFile(pdf);
        w->Commandtisk_Click();
        // The handler above refers to the local noData, so it must be replaced before this method
        // returns by either path.
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &c) { ADD_FAILURE() << c.text.toStdString(); });
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        QCoreApplication::processEvents();
        if (noData) {
            prompter.clear();
            // A marker instead of an empty list keeps "no data" apart from a printed report in
            // which no amount was found.
            return {QStringLiteral("(ni podatkov)")};
        }
        QStringList out;
        // Takes "-1.234,56" or "0,00" but not a date such as 30.09.2025, which has no comma. The
        // closing boundary refuses "12,345", with its three decimals.
        static const QRegularExpression money(QStringLiteral("-?\\d{1,3}(?:\\.\\d{3})*,\\d{2}\\b"));
        for (const QString &line : testsupport::pdfText(pdf).split('\n')) {
            if (line.contains(QString::fromUtf8("uporabnika")))
                continue;
            auto it = money.globalMatch(line);
            while (it.hasNext())
                out << it.next().captured(0);
        }
        return out;
    }
};
} // namespace

TEST_F(LedgerProjection, ALimitedUsersLedgerReportsEqualTheDirectorsOnTheirProjection)
{
    // Pairs a user's condition with the centre named in the reports. In '_1001' the underscore
    // stands for exactly one character, so 21001 and 11001 pass and 42001 does not.
    const struct {
        const char *condition, *centre;
    } users[] = {{"nalog like '1%'", "11001"}, {"nalog like '4%'", "41001"}, {"opis like '%PRODAJ%'", "41001"},
                 {"nalog like '11%' or nalog = '42001'", "42001"}, {"not nalog like '1%'", "41001"},
                 {"nalog like '_1001'", "21001"}};
    const std::pair<const char *, std::function<Request(const QString &)>> reports[] = {
        {"odprte", [](const QString &n) { OdprteInput in; in.datumdo = "30.09.2025"; in.nalog = n; return buildOdprte(in); }},
        {"salodprte", [](const QString &n) { SalodprteInput in; in.datumdo = "30.09.2025"; in.nalog = n; return buildSalodprte(in); }},
        {"salprometa", [](const QString &n) { SalprometaInput in; in.datumod = "01.01.2025"; in.datumdo = "30.09.2025";
                                              in.nalog = n; return buildSalprometa(in); }},
    };
    // A copy, not a reference: it keeps the original handles while the shared structure is pointed
    // at the projection.
    const auto real = core::connections();
    for (const auto &u : users) {
        SCOPED_TRACE(u.condition);
        const QString centre = QString::fromLatin1(u.centre);
        // The condition must be in force while the user's requests are built and printed, and
        // cleared before the director's run.
        core::user().costCondition = QString::fromLatin1(u.condition);
        std::vector<QStringList> mine;
        for (const auto &[name, build] : reports)
            mine.push_back(amounts(build(centre), QString::fromLatin1(name)));
        core::user().costCondition.clear();

        QStringList quoted;
        // The admitted centres become the quoted list of the deletion, say '11001','11002'. An
        // empty list would leave "NOT IN ()", which is not valid SQL, hence the assertion.
        for (const QString &c : column(dir.file("TOLSIF.MDB"), QString("SELECT nalog FROM NALOGI WHERE ") + u.condition))
            quoted << "'" + c + "'";
        ASSERT_FALSE(quoted.isEmpty());
        // u refers into the array, so the difference is its index: GKP0.MDB for the first user.
        // QFile::copy refuses an existing target, so an old copy is removed first.
        const QString projection = dir.file(QString("GKP%1.MDB").arg(&u - users));
        QFile::remove(projection);
        ASSERT_TRUE(QFile::copy(gk, projection));
        // NULL is named separately because NULL NOT IN (...) is not true, and postings without a
        // centre would stay in the copy.
        sql(projection, "DELETE FROM PROMET WHERE strm IS NULL OR strm NOT IN (" + quoted.join(',') + ")");
        // Both connections move to the copy; one left behind would still read the postings just
        // deleted.
        core::connections().cnGK = open(ledgertest::jet(projection));
        core::connections().cnGKShape = open(ledgertest::shape(projection));
        size_t i = 0;
        for (const auto &[name, build] : reports) {
            SCOPED_TRACE(name);
            const QStringList director = amounts(build(centre), QString::fromLatin1(name));
            // mine was filled in the order of reports, so i must advance once for each report.
            EXPECT_EQ(mine[i++], director);
            std::printf("%s, %s (centre %s): %d amounts compared, last %s\n", u.condition, name, u.centre,
                        int(director.size()), director.isEmpty() ? "" : director.last().toUtf8().constData());
        }
        // The copy's connections are closed before the originals return, as their handles are
        // overwritten next.
        core::closeQuietly(core::connections().cnGK);
        core::closeQuietly(core::connections().cnGKShape);
        core::connections().cnGK = real.cnGK;
        core::connections().cnGKShape = real.cnGKShape;
    }
}
