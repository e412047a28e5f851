// On the demo firm with a built month: the mass printout's lines and the fixed report's lines
// against the same sums computed with plain SQL over OBOL_KUMULATIVNI; and the municipal-utility
// variant's mass printout to PDF.
#include "demofirm.h"

#include "obol/printhooks.h"
#include "obolprint/fixedreport.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/masssheet.h"
#include "obolprint/register.h"
#include "platform/vb/convert.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <sqlite3.h>

using namespace printtest;

namespace {

// Goes through double and rounds to the nearest whole number, because 100 times a decimal amount
// can land just under the cent (1233.9999 becomes 1234). Plain::cents rounds the same way, so both
// sides can be compared exactly as integers.
long long cents(const vb::Currency &c) { return std::llround(vb::CDbl(vb::Variant(c)) * 100); }

} // namespace

TEST(ObolPrintFigures, MassSheetAndFixedReportEqualPlainSums)
{
    // Declared first so that it is destroyed last: the window and the plain connection below both
    // work on its database copy and must go before it.
    DemoFirm f;
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    prompter.allowUnusedAnswers();
    // Builds the month into the copied ZEV.MDB. The plain connection is opened on that same file
    // afterwards, and every query below narrows to the month 202503.
    auto w = builtZevObol("01.03.2025", "31.03.2025");
    Plain plain(f.own.file("ZEV.MDB"));
    const QString where = "MESEC = '202503'";

    // Mass sheet: a one-character, a summary and two analytic cost centres.
    const QStringList analytic = plain.column("SELECT DISTINCT STRM FROM OBOL_KUMULATIVNI WHERE " + where + " ORDER BY STRM");
    // Index 3 is read on the next line, so fewer than four codes must end the test here.
    ASSERT_GE(analytic.size(), 4);
    // For a first code 11001 this gives 1, 11 and 11001, so the first three columns overlap and
    // each needs its own sum.
    const QStringList cc{analytic[0].left(1), analytic[0].left(2), analytic[0], analytic[3]};
    const auto kinds = obolprint::loadKinds(false);
    // The same month at both ends makes the reader cover exactly what MESEC = '202503' selects.
    const obolprint::AmountReader amount("OBOL_KUMULATIVNI", true, "202503", "202503");
    const auto lines = obolprint::buildSheet(kinds, cc, amount, {true, false});
    int kindLines = 0;
    std::vector<long long> revenue(4), expense(4);
    QMap<QString, QString> po;
    for (const auto &k : kinds)
        po[k.vsp] = k.po;
    // Lines without a vsp have no SKONTO to query by. They are passed over here, and the revenue
    // total is looked up by its caption further down.
    for (const auto &l : lines) {
        if (l.vsp.isEmpty())
            continue;
        ++kindLines;
        for (int k = 0; k < 4; ++k) {
            // A code longer than four characters must match STRM whole; a shorter one stands for
            // all codes that begin with it, so 11 becomes substr(STRM, 1, 2) = '11'.
            const QString centre = cc[k].length() > 4 ? "STRM = '" + cc[k] + "'"
                                                      : QString("substr(STRM, 1, %1) = '%2'").arg(cc[k].length()).arg(cc[k]);
            // SUM over no rows is NULL, which SQLite reads back as 0, so a kind without entries at
            // a centre is expected to show zero.
            const long long want =
                plain.cents("SELECT SUM(ZNESEK) FROM OBOL_KUMULATIVNI WHERE " + where + " AND SKONTO = '" + l.vsp + "' AND " + centre);
            EXPECT_EQ(cents(l.z[size_t(k)]), want) << l.vsp.toStdString() << " " << cc[k].toStdString();
        }
    }
    // Keeps the test from passing on a sheet where hardly any line was compared.
    EXPECT_GT(kindLines, 5);
    for (int k = 0; k < 4; ++k) {
        const QString centre = cc[k].length() > 4 ? "STRM = '" + cc[k] + "'"
                                                  : QString("substr(STRM, 1, %1) = '%2'").arg(cc[k].length()).arg(cc[k]);
        // The expected total adds the kinds with po P, leaving out those with tip V. The lambda
        // joins their codes into a quoted list for IN.
        const long long rev = plain.cents("SELECT SUM(o.ZNESEK) FROM OBOL_KUMULATIVNI o WHERE " + where + " AND " + centre +
                                          " AND o.SKONTO IN (" + [&] {
                                              QStringList p;
                                              for (const auto &kd : kinds)
                                                  if (kd.po == "P" && kd.tip != "V")
                                                      p << "'" + kd.vsp + "'";
                                              return p.join(',');
                                          }() + ")");
        for (const auto &l : lines) {
            if (l.opis == "PRIHODKI SKUPAJ") {
                EXPECT_EQ(cents(l.z[size_t(k)]), rev) << cc[k].toStdString();
            }
        }
    }

    // Fixed report: the summed lines of every cost centre of the range.
    const auto params = obolprint::fixedReportParams("01.03.2025", "31.03.2025", analytic.first(), analytic.last());
    auto rs = obolprint::kreirajRS(params);
    // Thirteen rows for each cost centre; four centres would give 52.
    EXPECT_EQ(rs->RecordCount(), 13 * analytic.size());
    // For each AOP compared, the condition that selects the same entries in plain SQL. Rows with
    // another AOP are skipped in the loop.
    const QMap<QString, QString> tails{{"1", "SPO = 'P'"},
                                       {"3", "SKONTO = '9000'"},
                                       {"4", "SKONTO IN ('1000', '1100')"},
                                       {"5", "SKONTO >= '2000' AND SKONTO <= '3000'"},
                                       {"6", "SKONTO IN ('3100', '5100', '6000')"},
                                       {"7", "SKONTO = '8000'"},
                                       {"8", "SKONTO >= '4000' AND SKONTO <= '4600'"},
                                       {"9", "SKONTO = '5000'"}};
    int checked = 0;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
        const QString aop = rs->Fields("AOP").Value().toString();
        if (!tails.contains(aop))
            continue;
        const QString code = rs->Fields("NALOG").Value().toString();
        EXPECT_EQ(cents(vb::CCur(rs->Fields("Znesek").Value())),
                  plain.cents("SELECT SUM(ZNESEK) FROM OBOL_KUMULATIVNI WHERE " + where + " AND substr(STRM, 1, " +
                              QString::number(code.length()) + ") = '" + code + "' AND " + tails[aop]))
            << code.toStdString() << " " << aop.toStdString();
        ++checked;
    }
    // Eight AOP values are mapped, so each centre must have delivered all eight; a missing row
    // would otherwise go unnoticed.
    EXPECT_EQ(checked, 8 * analytic.size());
    w->close();
}

TEST(ObolPrintFigures, MunicipalUtilityMassPrintoutToPdf)
{
    DemoFirm f;
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    prompter.allowUnusedAnswers();
    // Only the variant is switched, after DemoFirm has opened its settings; the database and the
    // other settings stay those of the standard demo firm.
    core::settings().delitevVariant = "KOMUNALA";
    obolprint::registerWindows();
    obolprint::PrintFrame::setWaitInterval(5);
    auto w = builtZevObol("01.03.2025", "31.03.2025");
    w->Option1->setChecked(true);
    w->Option1_Click();
    w->mnuMASizpis->trigger();
    auto *d = obolprint::IzpisObolMas::instance(true, nullptr);
    d->Combo1->setEditText("3");
    d->Check1->setChecked(false);
    d->Check2->setChecked(false);
    // Typing Z after the lower code makes a narrow range: 11 to 11Z takes in 11001 in text order,
    // but not 12.
    d->nalog[1]->setEditText(d->nalog[0]->currentText() + "Z");
    QStringList texts;
    QTimer timer;
    // Runs while the click below waits for the report printer. The first sheet is printed and
    // read; once a text is there, a report printer still or again visible is just closed, so that
    // the run can go on to its end.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (report::frmOTISK::instance()->isVisible() && texts.isEmpty()) {
            EXPECT_EQ(report::handover().reportParams[2].toInteger(), 7);
            texts << pdfText(printToPdf(prompter, f.own.file("kom.pdf")), "POR_OBOL1-komunala");
        } else if (report::frmOTISK::instance()->isVisible()) {
            report::frmOTISK::instance()->close();
        }
    });
    timer.start(5);
    // The texts are filled by the timer during this call, so the connection and the start of the
    // timer must come before it.
    d->Dodaj->click();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts[0].contains("CELOTNI POSLOVNI IZID")) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains("DOBIČEK"));
    w->close();
    // The hook and the wait interval are global and would carry over into the next test.
    obol::setPrintEntryHook({});
    obolprint::PrintFrame::setWaitInterval(1000);
}
