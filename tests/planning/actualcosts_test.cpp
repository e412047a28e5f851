// The actual costs of the plan printouts: the project's ledger postings up to the to-date and in
// its month, printed from the dialog and read back, against a plain sum over the postings; the
// same before and after the cumulative statement is built for another month.
#include "planning/printdialog.h"

#include "core/globals.h"
#include "demofirm.h"
#include "obol/kreirajobol.h"
#include "obol/kreirajtab.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/reportpdf.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

using planning::PlanPrintDialog;
using planning::PlanReport;

namespace {

// The cumulative statement window's fields as the build reads them.
class MonthChoices : public obol::ObolChoices {
public:
    QString od, dd;
    QString datumod() const override { return od; }
    QString datumdo() const override { return dd; }
    void setDatumod(const QString &t) override { od = t; }
    void setDatumdo(const QString &t) override { dd = t; }
    QString datumodP() const override { return {}; }
    QString datumdop() const override { return {}; }
    bool primerjava() const override { return false; }
    obol::Level level() const override { return obol::Level::Analiticno; }
    QString nzbir() const override { return QStringLiteral("4"); }
};

// What a project's head lines print.
struct Figures {
    QString uptoDate, inMonth, revenueUpto;
    bool operator==(const Figures &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Figures &f)
{
    return os << "{do dne " << f.uptoDate.toStdString() << ", v mesecu " << f.inMonth.toStdString() << ", prihodki "
              << f.revenueUpto.toStdString() << "}";
}

class PlanActualCostsTest : public ::testing::TestWithParam<PlanReport> {
protected:
    void SetUp() override
    {
        report::resetHandover();
        core::settings().reportsFolder = testsupport::installedReports();
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
        // Postings of the projects about the to-date 20.06.2026, beside the month-end costs the
        // demo books for them: the day of the to-date counts, the days after it do not; a credit
        // is no cost; accounts of class 49 and the closing journals Z4/Z7 are no project costs.
        // Postings of status 'S' count in no figure, in the month or before it, cost or revenue.
        exec("INSERT INTO PROMET (konto, strm, dur, temeljnica, stevdok, opis, sitdebet, sitkredit, status) VALUES "
             "('4100','80001','2026-06-10','TD01','TT-1','v mesecu',1000,0,''),"
             "('4001','80001','2026-06-20','TD01','TT-2','na dan',250.5,0,''),"
             "('4100','80001','2026-06-21','TD01','TT-3','po dnevu',2000,0,''),"
             "('4900','80001','2026-06-10','TD01','TT-4','razred 49',700,0,''),"
             "('4100','80001','2026-06-10','Z401','TT-5','zaključna',800,0,''),"
             "('7600','80001','2026-06-12','TD01','TT-6','prihodek',0,5000,''),"
             "('4001','80002','2026-05-05','TD01','TT-7','prejšnji mesec',300,0,''),"
             "('4100','80002','2025-12-31','TD01','TT-8','lansko leto',120,0,''),"
             "('4100','80001','2026-06-15','TD01','TT-9','status S v mesecu',4321,0,'S'),"
             "('4100','80002','2026-03-15','TD01','TT-10','status S prej',987.65,0,'S'),"
             "('7600','80001','2026-06-16','TD01','TT-11','status S prihodek',0,3333,'S')");
    }
    void TearDown() override
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        office::setFileOpener({});
        report::resetHandover();
    }
    void exec(const char *sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(firm.file(QStringLiteral("GK.MDB")).toUtf8().constData(), &db), SQLITE_OK);
        char *err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
    // The sum of `column` over the project's cost and revenue postings (classes 4 and 7 but 49,
    // 700, 720 and 730, outside the closing journals, not of status 'S') dated from `from` to `to`
    // (ISO texts).
    double ledgerSum(const QString &project, const char *column, const QString &from, const QString &to)
    {
        sqlite3 *db = nullptr;
        double v = 0;
        if (sqlite3_open(firm.file(QStringLiteral("GK.MDB")).toUtf8().constData(), &db) != SQLITE_OK)
            return -1;
        const QString sql =
            QStringLiteral("SELECT TOTAL(%1) FROM PROMET WHERE strm = ?1 AND date(dur) BETWEEN ?2 AND ?3 "
                           "AND (konto LIKE '4%' OR konto LIKE '7%') AND konto NOT LIKE '49%' "
                           "AND konto NOT LIKE '700%' AND konto NOT LIKE '720%' AND konto NOT LIKE '730%' "
                           "AND temeljnica NOT LIKE 'Z4_%' AND temeljnica NOT LIKE 'Z7_%' AND status IS NOT 'S'")
                .arg(QString::fromLatin1(column));
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray p = project.toUtf8(), f = from.toUtf8(), t = to.toUtf8();
            sqlite3_bind_text(st, 1, p.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, f.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, t.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                v = sqlite3_column_double(st, 0);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return v;
    }
    // The project's figures up to `to` and in its month (ISO texts).
    Figures expected(const QString &project, const QString &month = QStringLiteral("2026-06-01"),
                     const QString &to = QStringLiteral("2026-06-20"))
    {
        const QString start = QStringLiteral("1899-12-30");
        Figures f{testsupport::money(ledgerSum(project, "sitdebet", start, to)),
                  testsupport::money(ledgerSum(project, "sitdebet", month, to)), {}};
        if (GetParam() == PlanReport::Summary)
            f.revenueUpto = testsupport::money(ledgerSum(project, "sitkredit", start, to));
        return f;
    }
    // Prints the plans of 80001 to 80002 up to 20.06.2026 (or the dialog's own to-date, when
    // `to` is empty) from the dialog and reads the figures of each project's head lines back.
    std::map<QString, Figures> printed(const QString &name, const QString &to = QStringLiteral("20.06.2026"))
    {
        auto *d = PlanPrintDialog::open(GetParam(), QStringLiteral("80001"));
        d->nalog[1]->combo->setEditText(QStringLiteral("80002"));
        if (!to.isEmpty())
            d->datumdo->setMaskedText(to);
        d->Dodaj->click();
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        testsupport::printShownReportToPdf(prompter, QString(), pdf, name, QStringLiteral("planning-actual"));
        report::frmOTISK::instance()->close();
        std::map<QString, Figures> out;
        QString project;
        static const QRegularExpression line(
            QStringLiteral("Projekt: +(\\S+)|Dejanski (stroški do dne|stroški v mesecu|prihodki do dne): +(\\S+)"));
        for (auto it = line.globalMatch(testsupport::pdfText(pdf)); it.hasNext();) {
            const auto m = it.next();
            if (!m.captured(1).isEmpty()) {
                project = m.captured(1);
                continue;
            }
            Figures &f = out[project];
            (m.captured(2) == QStringLiteral("stroški do dne")    ? f.uptoDate
             : m.captured(2) == QStringLiteral("stroški v mesecu") ? f.inMonth
                                                                   : f.revenueUpto) = m.captured(3);
        }
        return out;
    }
    // Builds the cumulative statement of the month from `od` to `dd`, as its window does.
    void buildMonth(const QString &od, const QString &dd)
    {
        core::user().userLevel = QStringLiteral("01");
        core::settings().obolVspTable = QStringLiteral("OBOLVSP");
        obol::ObolWindowState state;
        state.rsVsp = obol::openKindsLookup(obol::Mode::Cumulative);
        MonthChoices ch;
        ch.od = od;
        ch.dd = dd;
        obol::BuildProgress progress;
        prompter.answer(ui::vbOK); // the material issues are left out: the firm has no stock database set
        obol::kreirajTABKumulativni(state, ch, progress, true);
        ASSERT_TRUE(state.obolOdprt) << prompter.texts().join(QLatin1Char('\n')).toStdString();
        state.rsObol.reset();
        state.rsVsp.reset();
    }
    void expectLedgerFigures(const QString &name)
    {
        const std::map<QString, Figures> got = printed(name);
        for (const QString &project : {QStringLiteral("80001"), QStringLiteral("80002")}) {
            ASSERT_TRUE(got.count(project)) << project.toStdString();
            EXPECT_EQ(got.at(project), expected(project)) << name.toStdString() << " " << project.toStdString();
        }
    }
    plantest::DemoFirm firm;
    QTemporaryDir dir;
    ui::ScriptedPrompter prompter;
    ui::PrompterGuard guard{prompter};
};

} // namespace

TEST_P(PlanActualCostsTest, ActualCostsAreTheLedgersUpToTheDateAndInItsMonth)
{
    // Figures that show the dates: 80001 has costs in June up to the 20th, 80002 in June none.
    EXPECT_NE(expected(QStringLiteral("80001")).inMonth, QStringLiteral("0,00"));
    EXPECT_NE(expected(QStringLiteral("80002")).uptoDate, expected(QStringLiteral("80002")).inMonth);

    expectLedgerFigures(QStringLiteral("before"));
    // A statement of a month after the to-date, then of one before it: neither changes them.
    buildMonth(QStringLiteral("01.09.2026"), QStringLiteral("30.09.2026"));
    expectLedgerFigures(QStringLiteral("after-september"));
    buildMonth(QStringLiteral("01.05.2026"), QStringLiteral("31.05.2026"));
    expectLedgerFigures(QStringLiteral("after-may"));
}

// The firm of 2026, whose ledger holds no month of 2027: on 16.03.2027 the dialog proposes the
// working year's last day, whose figures print as the ledger's; a day of 2027 is refused naming
// its month, and nothing is printed.
TEST_P(PlanActualCostsTest, ADayAfterTheWorkingYearIsRefusedAndTheProposedOneLiesInIt)
{
    core::settings().workingYear = 2026;
    vb::setClockForTesting(QDateTime(QDate(2027, 3, 16), QTime(10, 0)));
    exec("INSERT INTO PROMET (konto, strm, dur, temeljnica, stevdok, opis, sitdebet, sitkredit, status) VALUES "
         "('4100','80001','2026-12-10','TD01','TT-12','december',640,0,'')");
    auto *d = PlanPrintDialog::open(GetParam(), QStringLiteral("80001"));
    EXPECT_EQ(d->datumdo->Text(), QStringLiteral("31.12.2026"));
    // Printed with the date it proposes (the same dialog is shown again).
    const std::map<QString, Figures> got = printed(QStringLiteral("proposed"), QString());
    for (const QString &project : {QStringLiteral("80001"), QStringLiteral("80002")}) {
        ASSERT_TRUE(got.count(project)) << project.toStdString();
        EXPECT_EQ(got.at(project), expected(project, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31")))
            << project.toStdString();
    }
    EXPECT_NE(got.at(QStringLiteral("80001")).inMonth, QStringLiteral("0,00"));

    d = PlanPrintDialog::open(GetParam(), QStringLiteral("80001"));
    d->datumdo->setMaskedText(QStringLiteral("28.02.2027"));
    prompter.clear();
    prompter.answer(ui::vbOK);
    d->Dodaj->click();
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("do dne 28.02.2027"))) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("Meseci 02.2027 so za delovnim letom 2026")))
        << prompter.last().text.toStdString();
    EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
    EXPECT_TRUE(d->isVisible());
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    vb::setClockForTesting(QDateTime());
}

INSTANTIATE_TEST_SUITE_P(BothPlans, PlanActualCostsTest,
                         ::testing::Values(PlanReport::Summary, PlanReport::Analytic),
                         [](const auto &info) {
                             return std::string(info.param == PlanReport::Summary ? "POR_plan" : "POR_aplan");
                         });
