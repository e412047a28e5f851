// The three OBOL printouts on the demo's municipal-utility firm (delitev KOMUNALA, the OBOL
// variant whose kinds carry the fixed report's codes): a month built with the cumulative window,
// each printout run from its menu entry, printed to PDF, read back and compared with plain SQL
// over the statement table; the pages are kept as pictures for review.
#include "demofirm.h"

#include "obol/printhooks.h"
#include "obolprint/fixedreport.h"
#include "obolprint/masssheet.h"
#include "obolprint/izpisobol.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/izpisobolpor.h"
#include "obolprint/register.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <sqlite3.h>

using namespace printtest;

namespace {

// Plain SQL on the statement's database file.
class Plain {
public:
    // The file opens read-only, so a query here cannot change the figures it is meant to check.
    explicit Plain(const QString &file) { sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr); }
    ~Plain() { sqlite3_close(db_); }
    // Returns the first column of the first row in whole cents, so that amounts compare as
    // integers and not as doubles. A SUM over no rows still gives one row, holding NULL, which
    // sqlite3 reads as 0.0; a month or cost centre without rows therefore counts as 0. A statement
    // that does not prepare fails the expectation, leaves st null and also gives 0.
    long long cents(const QString &sql)
    {
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        long long v = 0;
        if (st && sqlite3_step(st) == SQLITE_ROW)
            v = std::llround(sqlite3_column_double(st, 0) * 100);
        sqlite3_finalize(st);
        return v;
    }

private:
    sqlite3 *db_ = nullptr;
};

// The report's side of each comparison, rounded in the same way as Plain::cents: 1234.56 becomes
// 123456 on both sides, whatever the last binary digits of the double are.
long long cents(const vb::Variant &v) { return std::llround(vb::CDbl(v) * 100); }
// The way back from cents to the text looked for in the PDF. The division is done in double, as an
// integer division would drop the cents.
QString amountText(long long c) { return vb::Format(vb::Variant(double(c) / 100.0), "#,##0.00"); }

// Everything a test needs from build to printout. The order of the members matters: plain takes
// its path from f, so f must come first, and as members go in reverse order, the window w is
// destroyed while the prompter and its guard still exist.
struct Komunala {
    explicit Komunala(const QString &from = "01.03.2025")
    {
        obolprint::registerWindows();
        obolprint::PrintFrame::setWaitInterval(5);
        prompter.allowUnusedAnswers();
        // The answer has to be waiting before the call on the next line, which gets the longer
        // period.
        if (from != "01.03.2025")
            prompter.answerYes(); // a build of several months
        w = builtZevObol(from, "31.03.2025");
        w->Option1->setChecked(true); // every cost centre by its own code
        // In Qt setChecked() does not emit clicked(), so the click handler is called by hand.
        w->Option1_Click();
    }
    // The print hook and the wait interval are set through calls on no object of this fixture and
    // would outlast it. They are put back here, so that the next test does not start with the 5
    // set above.
    ~Komunala()
    {
        w->close();
        obol::setPrintEntryHook({});
        obolprint::PrintFrame::setWaitInterval(1000);
    }
    DemoFirm f{true};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
    std::unique_ptr<obol::ZevObol> w;
    Plain plain{f.own.file("ZEV.MDB")};
};

// Fits only a fixture built with the default period. The comparison test builds two months and
// spells out its own conditions.
const QString kMonth = QStringLiteral("MESEC = '202503'");

} // namespace

TEST(ObolPrintKomunala, MassPrintoutOfSixCostCentresASheetInSections)
{
    Komunala x;
    x.w->mnuMASizpis->trigger();
    auto *d = obolprint::IzpisObolMas::instance(true, nullptr);
    ASSERT_TRUE(d->isVisible());
    d->Combo1->setEditText("6");
    d->Check1->setChecked(false); // no divisions
    d->Check4->setChecked(true);  // only the cost centres marked for print
    d->nalog[0]->setEditText("1");
    d->nalog[1]->setEditText("99999");
    QString text, names;
    std::shared_ptr<db::Recordset> sheet;
    QTimer timer;
    // The test reads text and sheet straight after click(), so this slot has to run while click()
    // is still working. It polls for the print window, does its reading and closes the window so
    // that the run can go on.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!report::frmOTISK::instance()->isVisible())
            return;
        // Only the first sheet is read and printed to PDF. For later ones text is already filled,
        // and they are just closed.
        if (text.isEmpty()) {
            const auto &p = report::handover().reportParams;
            EXPECT_EQ(p[2].toInteger(), 5); // six columns: the base layout, KOMUNALA caps only up to five
            EXPECT_EQ(p[3].toInteger(), 8);
            names = p[1].toString();
            // The shared pointer keeps the recordset alive for the comparison after the window is
            // closed.
            sheet = report::handover().Rs0;
            text = pdfText(printToPdf(x.prompter, x.f.own.file("kom6.pdf")), "POR_OBOL1-komunala-6");
        }
        report::frmOTISK::instance()->close();
    });
    timer.start(5);
    d->Dodaj->click();
    ASSERT_FALSE(text.isEmpty());
    ASSERT_TRUE(sheet);
    // The sections of the municipal statement, in order, every kind printed.
    const QStringList order{"Prihodki od komunalnih storitev", "PRIHODKI SKUPAJ", "Stroški materiala in blaga",
                            "REZULTAT I", "Plače in nadomestila", "POSLOVNI IZID IZ POSLOVANJA", "Finančni in drugi odhodki",
                            "POSLOVNI IZID REDNEGA DELOVANJA", "Stroški uprave in prodaje", "CELOTNI POSLOVNI IZID"};
    // Each caption is searched from the place of the one before, which proves the order and not
    // just the presence. A missing caption gives -1 and fails, while at stays where it was, so the
    // remaining captions are still checked from the last one found.
    qsizetype at = 0;
    for (const QString &line : order) {
        const qsizetype next = text.indexOf(line, at);
        EXPECT_GT(next, at - 1) << line.toStdString() << "\n" << text.toStdString();
        at = std::max(at, next);
    }
    EXPECT_FALSE(text.contains("DOBIČEK"));
    // The first sheet: summary and analytic cost centres of production, none left out by its mark.
    const QStringList codes = [&] {
        QStringList out;
        for (const QString &l : names.split("\r\n"))
            out << l.section(' ', 0, 0);
        return out;
    }();
    // Must stop the test on failure, as the loop below indexes codes from 0 to 5.
    ASSERT_EQ(codes.size(), 6) << names.toStdString();
    EXPECT_EQ(codes.first(), "11");
    // Each kind's figure equals the plain sum of its cost centre (a summary code by prefix); the
    // PDF shows them.
    int checked = 0;
    QStringList shown;
    for (sheet->MoveFirst(); !sheet->EOF(); sheet->MoveNext()) {
        const QString vsp = sheet->Fields("VSP").Value().toString();
        // Only four-character codes are compared, since VSP is matched whole against SKONTO; other
        // rows of the sheet are passed over.
        if (vsp.size() != 4)
            continue;
        for (int k = 0; k < 6; ++k) {
            // The code's own length sets the prefix: "11" becomes substr(STRM, 1, 2) = '11' and so
            // takes in 11001 too, while a five-character code takes the cost centres beginning
            // with all five.
            const QString centre = QString("substr(STRM, 1, %1) = '%2'").arg(codes[k].size()).arg(codes[k]);
            const long long want = x.plain.cents("SELECT SUM(ZNESEK) FROM OBOL_KUMULATIVNI WHERE " + kMonth + " AND SKONTO = '" +
                                                 vsp + "' AND " + centre);
            EXPECT_EQ(cents(sheet->Fields(QString("Z%1").arg(k + 1)).Value()), want)
                << vsp.toStdString() << " " << codes[k].toStdString();
            // Three amounts are enough for the look into the PDF. Zeros are left out, as finding a
            // zero in the text would prove little.
            if (want != 0 && shown.size() < 3)
                shown << amountText(want);
            ++checked;
        }
    }
    // Every compared row adds six checks, so more than 120 means at least 21 rows. Without this
    // the loop would also pass on a sheet where no row was compared.
    EXPECT_GT(checked, 6 * 20);
    ASSERT_EQ(shown.size(), 3);
    for (const QString &a : shown)
        EXPECT_TRUE(text.contains(a)) << a.toStdString();
}

TEST(ObolPrintKomunala, MassPrintoutLeavesOutTheCostCentresNotMarkedForPrint)
{
    Komunala x;
    x.w->mnuMASizpis->trigger();
    auto *d = obolprint::IzpisObolMas::instance(true, nullptr);
    d->Combo1->setEditText("10");
    d->Check1->setChecked(false);
    d->Check2->setChecked(false);
    d->nalog[0]->setEditText("9");
    d->nalog[1]->setEditText("99999");
    QStringList heads;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!report::frmOTISK::instance()->isVisible())
            return;
        // The window is closed in the same tick, so heads gets one entry for each sheet shown, and
        // its size below is the number of sheets.
        heads << report::handover().reportParams[1].toString();
        report::frmOTISK::instance()->close();
    });
    timer.start(5);
    d->Check4->setChecked(true);
    d->Dodaj->click();
    // The overhead: 92001 and 92002 are not marked, 91001 was never marked and is printed.
    ASSERT_EQ(heads.size(), 1);
    EXPECT_TRUE(heads[0].startsWith("91001")) << heads[0].toStdString();
    EXPECT_FALSE(heads[0].contains("92001"));
    EXPECT_FALSE(heads[0].contains("92002"));
}

TEST(ObolPrintKomunala, StatementSheetWithComparisonAndPlan)
{
    Komunala x("01.02.2025"); // February and March built: February is the comparison
    x.w->datumodP->setMaskedText("01.02.2025");
    x.w->datumdop->setMaskedText("28.02.2025");
    x.w->Check3->click();
    x.w->menutiskaj->trigger();
    auto *d = obolprint::IzpisObol::instance(true, nullptr);
    ASSERT_TRUE(d->isVisible());
    d->Dodaj->click();
    // No timer is needed here: the window is still loaded after click() returns, and the handover
    // is read and printed from the test itself.
    ASSERT_TRUE(report::frmOTISK::instance()->isLoaded());
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_OBOLP");
    const QString text = pdfText(printToPdf(x.prompter, x.f.own.file("obolp.pdf")), "POR_OBOLP-komunala");
    EXPECT_TRUE(text.contains("Primerjava")) << text.toStdString();
    // The current cost centre in the utility's order: its revenue first.
    const QString code = report::handover().reportParams[1].toString().section(' ', 0, 0).trimmed();
    // The main column covers both built months, February and March together; the comparison
    // further down takes February alone.
    const long long revenue = x.plain.cents("SELECT SUM(ZNESEK) FROM OBOL_KUMULATIVNI WHERE MESEC >= '202502' AND "
                                            "MESEC <= '202503' AND SKONTO = '0110' AND STRM LIKE '" + code + "%'");
    // Guards the text check below, which would say little if the amount looked for were zero.
    EXPECT_NE(revenue, 0) << code.toStdString();
    const qsizetype line = text.indexOf("0110   Prihodki od komunalnih storitev");
    EXPECT_GE(line, 0) << text.toStdString();
    // Only the 160 characters from the caption on are searched, so the amount has to stand by its
    // own line and not just somewhere in the printout.
    EXPECT_TRUE(text.mid(line, 160).contains(amountText(revenue))) << amountText(revenue).toStdString();
    const long long february = x.plain.cents("SELECT SUM(ZNESEK) FROM OBOL_KUMULATIVNI WHERE MESEC = '202502' "
                                             "AND SKONTO = '0110' AND STRM LIKE '" + code + "%'");
    EXPECT_NE(february, 0);
    EXPECT_TRUE(text.mid(line, 160).contains(amountText(february))) << text.mid(line, 160).toStdString();
    // click() toggles the box, so this one undoes the click above before the window is closed.
    x.w->Check3->click();
}

TEST(ObolPrintKomunala, FixedReportHasEveryLineOfTheUtilitysCodes)
{
    Komunala x;
    x.w->mnuportisk->trigger();
    auto *d = obolprint::IzpisObolPor::instance(nullptr);
    ASSERT_TRUE(d->isVisible());
    // The same code at both ends makes a range of one cost centre, hence a single block of 13
    // lines.
    d->nalog[0]->setEditText("11001");
    d->nalog[1]->setEditText("11001");
    d->Dodaj->click();
    ASSERT_TRUE(report::frmOTISK::instance()->isLoaded());
    auto rs = report::handover().Rs0;
    ASSERT_EQ(rs->RecordCount(), 13);
    const QMap<QString, QString> tails{{"1", "SPO = 'P'"},
                                       {"3", "SKONTO = '9000'"},
                                       {"4", "SKONTO IN ('1000', '1100')"},
                                       {"5", "SKONTO >= '2000' AND SKONTO <= '3000'"},
                                       {"6", "SKONTO IN ('3100', '5100', '6000')"},
                                       {"7", "SKONTO = '8000'"},
                                       {"8", "SKONTO >= '4000' AND SKONTO <= '4600'"},
                                       {"9", "SKONTO = '5000'"}};
    QMap<QString, long long> line;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
        line[rs->Fields("AOP").Value().toString()] = cents(rs->Fields("Znesek").Value());
    // Only the lines listed in tails are compared with SQL; the computed ones are left to the sums
    // below.
    for (auto it = tails.begin(); it != tails.end(); ++it) {
        const long long want = x.plain.cents("SELECT SUM(ZNESEK) FROM OBOL_KUMULATIVNI WHERE " + kMonth +
                                             " AND STRM LIKE '11001%' AND " + it.value());
        EXPECT_EQ(line[it.key()], want) << it.key().toStdString();
        // The utility's codes give every cost line of a production centre a figure.
        if (it.key() == "1" || it.key() == "8" || it.key() == "9") {
            EXPECT_NE(want, 0) << it.key().toStdString();
        }
    }
    EXPECT_EQ(line["b"], line["4"] + line["5"] + line["6"] + line["7"]);
    EXPECT_EQ(line["d"], line["c"] - line["3"] - line["8"] - line["9"]);
    const QString text = pdfText(printToPdf(x.prompter, x.f.own.file("por.pdf")), "POR_OBOLPOR-komunala");
    EXPECT_TRUE(text.contains("11001")) << text.toStdString();
    EXPECT_TRUE(text.contains(amountText(line["4"]))) << text.toStdString();
    EXPECT_TRUE(text.contains(amountText(line["d"]))) << text.toStdString();
    d->close();
}

