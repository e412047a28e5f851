// A user whose condition admits a group of cost centres but not every centre of it ("opis like
// '%prodaj%'" on the demo firm: the groups 41 VELEPRODAJA and 42 MALOPRODAJA, not the shop 42001
// "Trgovina Žalec"). The cumulative statement by two characters and the drill-down of its group
// columns hold exactly what the director is shown on a copy of the firm from which every row of
// the centres the user may not see was deleted.
#include "obol/builtmonth.h"

#include "core/globals.h"
#include "core/tols.h"
#include "obol/zevobol.h"
#include "oboledit/register.h"
#include "oboledit/sifknjizbe.h"
#include "platform/db/recordset.h"
#include "platform/grid/flexgrid.h"
#include "platform/vb/convert.h"
#include "support/demofirm.h"
#include "support/sqlitescan.h"
#include "support/testprompter.h"
#include "support/projection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <iostream>

using namespace oboltest;

namespace {

const char *const kCondition = "opis like '%prodaj%'";

QStringList groupGridRows(obol::ZevObol &w)
{
    QStringList rows;
    auto *g = w.Gridpod;
    for (int r = 0; r < g->Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->Cols(); ++c)
            cells << g->TextMatrix(r, c).trimmed();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

vb::Currency groupDrillTotal(const std::shared_ptr<db::Recordset> &rs, const char *field)
{
    vb::Currency sum;
    if (!rs || rs->RecordCount() == 0)
        return sum;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
        sum += core::NzCurrency(rs->Fields(QString::fromLatin1(field)).Value());
    rs->MoveFirst();
    return sum;
}

QStringList groupDrillCentres(const std::shared_ptr<db::Recordset> &rs, const char *field)
{
    QStringList out;
    if (!rs || rs->RecordCount() == 0)
        return out;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
        const QString c = core::NzString(rs->Fields(QString::fromLatin1(field)).Value()).trimmed();
        if (!out.contains(c))
            out << c;
    }
    rs->MoveFirst();
    return out;
}

struct Shown {
    QStringList rows;
    // Column code -> VS -> the postings under the figure: their total and their centres.
    QMap<QString, QMap<QString, vb::Currency>> drilled;
    QMap<QString, QMap<QString, QStringList>> drilledCentres;
};

// The firm in `folder` as the user of `condition` (none: the director) sees the cumulative
// statement of March 2025 by two characters, with the drill-down of every figure of the group
// columns (a blank figure's too).
Shown groupStatementOf(const QString &folder, const QString &condition)
{
    Shown out;
    testsupport::openDemoFirm(folder);
    ui::TestPrompter prompter;
    prompter.allowUnusedAnswers();
    oboledit::registerWindows();
    if (!condition.isEmpty()) {
        // A build writes every cost centre's rows: the director builds the month, the user opens it.
        core::user().userName = QStringLiteral("DIREKTOR");
        obol::ZevObol w;
        buildMonth(w, "01.03.2025", "31.03.2025");
        EXPECT_TRUE(w.state().obolOdprt);
        w.close();
    }
    core::user().userName = condition.isEmpty() ? QStringLiteral("DIREKTOR") : QStringLiteral("PRODAJA");
    core::user().costCondition = condition;
    {
        obol::ZevObol w;
        buildMonth(w, "01.03.2025", "31.03.2025");
        EXPECT_TRUE(w.state().obolOdprt);
        // "Samo aktivni" ticked (the columns with figures) and unticked (every centre of the list).
        for (const bool active : {true, false}) {
            const QString state = active ? QStringLiteral("aktivni ") : QStringLiteral("vsi ");
            w.Chaktivni->setChecked(active);
            w.nzbir->setEditText(QStringLiteral("2"));
            w.Option2->setChecked(true);
            w.Option2_Click();
            QApplication::processEvents();
            for (const QString &row : groupGridRows(w))
                out.rows << state + row;
            auto *g = w.Gridpod;
            for (int c = 2; c < g->Cols() - 1; ++c) {
                const QString column = state + g->TextMatrix(0, c).trimmed();
                for (int r = 1; r < g->Rows(); ++r) {
                    const QString vs = g->TextMatrix(r, 0).trimmed();
                    const QString cell = g->TextMatrix(r, c).trimmed();
                    // Every figure of a kind, a blank one too (a double-click on it lists its postings).
                    if (vs.isEmpty() || !vs.at(0).isDigit())
                        continue;
                    g->setRow(r);
                    g->setCol(c);
                    w.gridpod_SelChange();
                    Q_EMIT g->DblClick();
                    QApplication::processEvents();
                    auto *v = oboledit::sifknjizbe::current();
                    EXPECT_NE(v, nullptr);
                    if (!v)
                        continue;
                    out.drilled[column][vs] =
                        groupDrillTotal(v->rs, "SZNESEK") + groupDrillTotal(v->RSOBOL, "Znesek") + groupDrillTotal(v->RSMAT, "SZNESEK");
                    // The postings add up to the figure shown.
                    EXPECT_EQ(out.drilled[column][vs], cell.isEmpty() ? vb::Currency{} : w.Mccur(cell))
                        << column.toStdString() << " VS " << vs.toStdString() << ": " << cell.toStdString();
                    QStringList centres = groupDrillCentres(v->rs, "strm") + groupDrillCentres(v->RSOBOL, "strm") +
                                          groupDrillCentres(v->RSMAT, "NALOG");
                    centres.removeDuplicates();
                    centres.sort();
                    out.drilledCentres[column][vs] = centres;
                }
            }
        }
        delete oboledit::sifknjizbe::current();
        obol::setDrillDownHandler({});
        w.close();
    }
    core::user().costCondition.clear();
    testsupport::closeDemoFirm();
    return out;
}

TEST(GroupColumn, AGroupHoldsOnlyTheUsersCentresAsTheDirectorSeesThemOnTheUsersProjection)
{
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    QTemporaryDir real, projection;
    testsupport::writeDemoFirm(real.path());
    testsupport::copyFolder(real.path(), projection.path());
    // The user's centres, read with SQLite itself.
    const testsupport::SqliteReader codes(QDir(real.path()).filePath("TOLSIF.MDB"));
    const QStringList own = codes.rows(QStringLiteral("SELECT trim(nalog) FROM NALOGI WHERE %1 ORDER BY 1").arg(kCondition));
    ASSERT_TRUE(own.contains("42"));
    ASSERT_FALSE(own.contains("42001"));
    // 42001 carries figures of March in the real firm.
    ASSERT_GT(testsupport::SqliteReader(QDir(real.path()).filePath("GK.MDB"))
                  .rows("SELECT count(*) FROM PROMET WHERE trim(strm)='42001' AND dur>='2025-03-01' AND dur<'2025-04-01'")
                  .value(0)
                  .toInt(),
              0);
    testsupport::deleteOtherCentres(projection.path(), own);

    const Shown user = groupStatementOf(real.path(), QString::fromLatin1(kCondition));
    const Shown director = groupStatementOf(projection.path(), QString());
    // Every centre of the list is a column: the group 42 among them.
    ASSERT_TRUE(user.rows.contains(QStringLiteral("vsi Vs|Opis|41|42|SKUPAJ"))) << user.rows.join('\n').toStdString();
    EXPECT_EQ(user.rows, director.rows);
    EXPECT_EQ(user.drilled, director.drilled);
    int drilled = 0;
    for (const auto &column : user.drilled)
        drilled += column.size();
    EXPECT_GT(drilled, 5);
    std::cout << "rows compared " << user.rows.size() << ", figures drilled " << drilled << "\n";
    for (auto column = user.drilledCentres.cbegin(); column != user.drilledCentres.cend(); ++column)
        for (auto vs = column->cbegin(); vs != column->cend(); ++vs)
            for (const QString &centre : *vs)
                EXPECT_TRUE(own.contains(centre)) << "column " << column.key().toStdString() << " VS "
                                                  << vs.key().toStdString() << ": " << centre.toStdString();
}

} // namespace
