// Saves made by the user during long work that holds no transaction, on a real display: while
// the stock totals ("Vrednost zalog") run, the user changes a row that the work reads (deletes a
// stock row in the stock list). The change is refused in a box naming the work and the table, nothing
// is written, and the work's result is the one it makes left alone.
#include "xdisplay/demoprogram.h"
#include "xdisplay/gridtyping.h"
#include "xdisplay/longworkfixture.h"

#include "codelists/sifzaloge.h"
#include "core/tols.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "shell/windowregistry.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace longworktest;

namespace {

// Every message box, as it comes, is answered: "Da" where it asks, else its only button; its text
// is kept.
class SavesBoxes {
public:
    SavesBoxes()
    {
        timer_.setInterval(30);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == last_ || !box->isVisible() || QApplication::activeWindow() != box)
                return;
            last_ = box;
            texts << box->text();
            QAbstractButton *answer = nullptr;
            for (QAbstractButton *b : box->buttons())
                if (!answer || b->text() == QStringLiteral("Da"))
                    answer = b;
            if (answer)
                xdisplay::click(answer);
        });
        timer_.start();
    }
    QStringList texts;

private:
    QTimer timer_;
    QPointer<QWidget> last_;
};

QString storedValue(const std::shared_ptr<db::Connection> &cn, const QString &sql)
{
    auto rs = cn->ExecuteRecordset(sql);
    return rs->EOF() ? QStringLiteral("(ni vrstice)") : core::NzString(rs->Fields(0).Value());
}

// One kind of long work and the user's change of a row it reads.
struct SaveDuringWork {
    const char *what;
    // Prepares the installation and opens the window the work starts from.
    std::function<void(xdisplay::DemoProgram &)> prepare;
    // Starts the work with a real click.
    std::function<void()> start;
    // The work is in its yields, far enough for the user to act.
    std::function<bool()> running;
    // The work has ended (its result can be read).
    std::function<bool()> ended;
    // The work's result, as the user sees it.
    std::function<QString()> result;
    // Closes what the work left open before it is started again.
    std::function<void()> reset;
    // The user's change (real input), and what the changed row holds in the database.
    std::function<void()> change;
    std::function<QString()> stored;
    // What the refusal names.
    QStringList words;
};

struct StockTotalsRow {
    QPointer<codelists::sifzaloge> w;
    QString key; // skl|ident of the row deleted
    SaveDuringWork row()
    {
        return {
            "stock totals x a stock row deleted in the stock list",
            [this](xdisplay::DemoProgram &p) {
                addStockArticles(p.file("GAX.MDB"), 1500);
                w = openStock();
                ASSERT_TRUE(w);
            },
            [this] {
                ASSERT_TRUE(xdisplay::activate(w));
                clickTotals(w);
            },
            [] {
                codelists::FRmskzal *t = totalsWindow();
                return t && !finished(t) && t->kosov->text().section(QLatin1Char(','), 0, 0).toDouble() > 100;
            },
            [] { return finished(totalsWindow()); },
            [] { return shown(read(*totalsWindow())); },
            [] {
                if (totalsWindow())
                    totalsWindow()->close();
                xdisplay::drain();
            },
            [this] {
                grid::DataGrid *g = w->Tabela;
                xdisplay::click(g->viewport(), g->visualRect(g->model()->index(2, 1)).center());
                key = core::NzString(w->rs->Fields(QStringLiteral("skl")).Value()) + QLatin1Char('|') +
                      core::NzString(w->rs->Fields(QStringLiteral("ident")).Value());
                xdisplay::click(w->Gumbi->widgetForAction(w->Gumbi->buttonByDescription(QStringLiteral("Brisanje"))->action()));
            },
            [this] {
                return storedValue(w->rs->ActiveConnection(),
                                   QStringLiteral("SELECT kolicina FROM Sklad WHERE skl='%1' AND ident='%2'")
                                       .arg(key.section(QLatin1Char('|'), 0, 0), key.section(QLatin1Char('|'), 1)));
            },
            {QStringLiteral("»Vrednost zalog«"), QStringLiteral("Sklad"), QStringLiteral("zaloge artiklov"),
             QStringLiteral("ni mogoča")},
        };
    }
};

enum class Kind { StockTotals };

class SavesDuringWorkOnRealDisplay : public ::testing::TestWithParam<Kind> {};

} // namespace

TEST_P(SavesDuringWorkOnRealDisplay, AChangeOfWhatTheWorkReadsIsRefusedInItsWordsAndTheResultIsAsLeftAlone)
{
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    StockTotalsRow stock;
    const SaveDuringWork row = stock.row();
    SCOPED_TRACE(row.what);
    row.prepare(p);
    if (HasFatalFailure())
        return;

    // The work left alone.
    row.start();
    ASSERT_TRUE(xdisplay::waitUntil(row.ended));
    const QString alone = row.result();
    row.reset();

    // Again, and while it runs the user changes a row it reads.
    bool changed = false;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (changed || QApplication::activeModalWidget() || !row.running())
            return;
        changed = true;
        user.stop();
        row.change();
    });
    SavesBoxes boxes;
    user.start();
    row.start();
    ASSERT_TRUE(xdisplay::waitUntil([&] { return row.ended() && !QApplication::activeModalWidget(); }));
    user.stop();
    xdisplay::drain();
    ASSERT_TRUE(changed) << "the work ended before the user's change";
    const QString refusal = boxes.texts.filter(QStringLiteral("ni mogoča")).join(QLatin1Char('\n'));
    for (const QString &named : row.words)
        EXPECT_TRUE(refusal.contains(named)) << named.toStdString() << " in: " << boxes.texts.join('\n').toStdString();
    EXPECT_EQ(row.result(), alone) << "the change moved what the work read";
    EXPECT_NE(row.stored(), QStringLiteral("(ni vrstice)")) << "the row was deleted";
    row.reset();
}

INSTANTIATE_TEST_SUITE_P(Kinds, SavesDuringWorkOnRealDisplay, ::testing::Values(Kind::StockTotals),
                         [](const ::testing::TestParamInfo<Kind> &) { return std::string("StockTotals"); });
