// The statement grid of the cumulative window for one month of the demo year against the figures
// computed with plain SQL: every kind under every cost centre, the kind totals, and per cost
// centre the revenues, the expenses and the profit.
#include "demoyear.h"

#include "obol/zevobol.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <gtest/gtest.h>

using namespace demoyear;

namespace {

// A grid amount ("139.020,35", " 0,00", "-5,10" or empty) in cents.
long long cents(const QString &text)
{
    // Amounts are blank-padded in the total column, so the text is trimmed first; an empty cell
    // then counts as zero and is never handed to the number conversion.
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // The thousands dots have to go before the comma turns into the decimal point, or that point
    // would be removed with them: "139.020,35" becomes "139020,35", then "139020.35".
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    // Rounding is needed because the product can fall just below the whole cent: 0.29 * 100 is
    // 28.999999999999996 in a double, and cutting it off would give 28.
    return std::llround(v * 100);
}

} // namespace

TEST(StatementGridFigures, OneMonthAtTheAnalyticLevelEqualsThePlainSums)
{
    DemoFirm f("");
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    prompter.allowUnusedAnswers();
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    {
        auto rs = std::make_shared<db::Recordset>();
        rs->Open(QStringLiteral("DELETE FROM obdobje"), core::connections().cnZev);
    }
    obol::ZevObol w;
    // The window lives on the stack; if close() at the end deleted it, it would be destroyed
    // twice.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w.resize(1200, 700);
    w.show();
    // The two dates are the period handed to expected() below, so change both places together.
    w.datumod->setMaskedText(QStringLiteral("01.03.2025"));
    w.datumdo->setMaskedText(QStringLiteral("31.03.2025"));
    w.Form_Activate();
    w.kreiraj->click();
    ASSERT_TRUE(w.state().obolOdprt);
    // setChecked() does not emit clicked(), so the handler is called by hand after the button has
    // its new state.
    w.Option1->setChecked(true);
    w.Option1_Click();

    // The sums are keyed "kind|cost centre" and held in cents, the unit cents() returns. The size
    // check keeps the comparisons below from passing on next to no data.
    const Totals want = expected(QString(), QDate(kYear, 3, 1), QDate(kYear, 3, 31));
    ASSERT_GT(want.size(), 20);
    // The side of every kind.
    QMap<QString, QString> side;
    {
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("SELECT vsp, PO FROM OBOLVSP"), core::connections().cnGK, db::adOpenStatic,
                 db::adLockReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            side[rs->Fields("vsp").Value().toString().trimmed()] = rs->Fields("PO").Value().toString();
    }

    const auto &g = *w.Gridpod;
    // Columns 0 and 1 hold the kind and its caption, 2 to last - 1 the cost centres, and the last
    // one the totals.
    const int last = g.Cols() - 1;
    ASSERT_EQ(g.TextMatrix(0, last), "SKUPAJ");
    QMap<int, QString> centreOf; // grid column -> cost centre
    for (int c = 2; c < last; ++c)
        centreOf[c] = g.TextMatrix(0, c);

    // Revenues and expenses of the kind rows above the current row, per column (the last one
    // the total column): every revenue, expense and result line equals them where it stands.
    const int n = last - 1;
    // Grid column c has slot c - 2. With last = 5 the columns 2 to 5 use the slots 0 to 3, so n is
    // 4 and slot n - 1 belongs to the total column.
    QList<long long> revenue(n), expense(n);
    QSet<QString> seen, captions;
    int kindRows = 0;
    for (int r = 1; r < g.Rows(); ++r) {
        const QString kind = g.TextMatrix(r, 0).trimmed();
        const QString caption = g.TextMatrix(r, 1).trimmed();
        // A row without a kind is a separator, a group line or a summary. Only the captions named
        // below are compared, and nothing is added to the running sums here.
        if (kind.isEmpty()) {
            for (int c = 2; c <= last; ++c) {
                const int i = c - 2;
                const long long got = cents(g.TextMatrix(r, c));
                const std::string where = caption.toStdString() + " row " + std::to_string(r) + " " +
                                          g.TextMatrix(0, c).toStdString();
                static const QStringList results{QString::fromUtf8("DOBIČEK"), "REZULTAT I",
                                                 "POSLOVNI IZID IZ POSLOVANJA", "POSLOVNI IZID REDNEGA DELOVANJA",
                                                 "CELOTNI POSLOVNI IZID"};
                if (caption == "PRIHODKI SKUPAJ") {
                    EXPECT_EQ(got, revenue[i]) << where;
                } else if (caption == "ODHODKI SKUPAJ") {
                    EXPECT_EQ(got, expense[i]) << where;
                } else if (results.contains(caption)) {
                    EXPECT_EQ(got, revenue[i] - expense[i]) << where;
                }
            }
            captions.insert(caption);
            continue;
        }
        ++kindRows;
        // A reference, so that the additions below reach the running sums themselves. Any side
        // other than "P" counts as an expense.
        auto &sums = side.value(kind) == "P" ? revenue : expense;
        long long total = 0;
        for (int c = 2; c < last; ++c) {
            const QString key = kind + "|" + centreOf[c];
            const long long got = cents(g.TextMatrix(r, c));
            // value() gives 0 for a key that is not there, so a cell without an expected sum must
            // be empty or zero.
            EXPECT_EQ(got, want.value(key)) << key.toStdString();
            // Only cells with an amount count as seen, so the check after the loop relies on the
            // expected sums holding no zero entry.
            if (got != 0)
                seen.insert(key);
            total += want.value(key);
            sums[c - 2] += want.value(key);
        }
        EXPECT_EQ(cents(g.TextMatrix(r, last)), total) << kind.toStdString();
        sums[n - 1] += total;
    }
    EXPECT_GT(kindRows, 10);
    // The walk above visits only what the grid shows; this opposite direction finds a kind or cost
    // centre that the grid leaves out.
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        EXPECT_TRUE(seen.contains(it.key())) << "missing from the grid: " << it.key().toStdString();
    EXPECT_TRUE(captions.contains("PRIHODKI SKUPAJ"));
    EXPECT_TRUE(captions.contains("ODHODKI SKUPAJ"));
    EXPECT_TRUE(captions.contains(QString::fromUtf8("DOBIČEK")) || captions.contains("CELOTNI POSLOVNI IZID"));
    // The whole month: revenues less expenses.
    long long all = 0;
    // Summed straight from the expected figures, without the grid's rows: section() takes "101"
    // out of a key such as "101|2001", and its side decides the sign.
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        all += (side.value(it.key().section('|', 0, 0)) == "P" ? 1 : -1) * it.value();
    EXPECT_EQ(revenue[n - 1] - expense[n - 1], all);
    w.close();
}
