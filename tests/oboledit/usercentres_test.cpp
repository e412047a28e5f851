// The direct postings and the annual plan as a user limited to the cost centres of the trade
// division (KOMERCIALA of the demo firm, "nalog like '4%'"): the windows list, offer, print and
// write only those centres; another centre typed is refused by name, the commands that change the
// whole plan are refused, and the stored rows of the other centres stay as they were.
#include "editfixture.h"

#include "core/export.h"
#include "core/globals.h"
#include "core/tols.h"
#include "dialogs/frmtisk.h"
#include "dialogs/gridr.h"
#include "obol/builtmonth.h"
#include "obol/zevobol.h"
#include "oboledit/register.h"
#include "oboledit/sifknjizbe.h"
#include "oboledit/sifobol.h"
#include "oboledit/sifplan.h"
#include "platform/db/connection.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/toolbar.h"
#include "platform/office/opener.h"
#include "platform/vb/convert.h"
#include "support/demofirm.h"
#include "support/pdfprinters.h"
#include "support/xlsxcontent.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct LimitedUser : ::testing::Test {
    QTemporaryDir dir;
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompts;
    const bool quiet = (prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {}), true);
    testsupport::PdfOnlyPrinters pdf;

    void SetUp() override
    {
        testsupport::writeDemoFirm(dir.path(), 600);
        testsupport::openDemoFirm(dir.path());
        core::user().userLevel = QStringLiteral("03");
        core::user().costCondition = QStringLiteral("nalog like '4%'");
    }
    void TearDown() override
    {
        if (dialogs::frmTISK::isLoaded())
            dialogs::frmTISK::instance()->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testsupport::closeDemoFirm();
    }

    static QStringList rows(const QString &sql, const std::shared_ptr<db::Connection> &cn)
    {
        db::Recordset rs;
        rs.Open(sql, cn, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        QStringList out;
        for (; !rs.EOF(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.Fields().Count(); ++i)
                fields << core::NzString(rs.Fields(i).Value());
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
    static QStringList codesOf(db::Recordset &rs, const char *field)
    {
        QStringList codes;
        if (rs.RecordCount() > 0)
            for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
                codes << core::NzString(rs.Fields(QString::fromLatin1(field)).Value()).trimmed();
        return codes;
    }

    // The window's list printed to PDF through its menu and the grid printer: the text.
    QString printed(oboledit::ObolListWindow &w, const QString &name)
    {
        w.mnutiskaj->trigger();
        EXPECT_TRUE(dialogs::frmTISK::isLoaded());
        const QString file = testsupport::shotFile(name).chopped(4) + QStringLiteral(".pdf");
        QFile::remove(file);
        prompts.answerFile(file);
        dialogs::frmTISK::instance()->Commandtisk->click();
        QApplication::processEvents();
        return testsupport::pdfText(file);
    }

    // What a limited user must not see in a printout: the other centres' codes and the amounts
    // of their rows as the grid shows them (the user's own amounts aside).
    static void expectOnlyTradeCentres(const QString &text, const std::shared_ptr<db::Connection> &cn,
                                       const QString &table, const QString &amount, grid::DataGrid &g, int amountCol)
    {
        const QStringList own = rows(QStringLiteral("SELECT %1 FROM %2 WHERE strm LIKE '4%'").arg(amount, table), cn);
        QStringList ownShown;
        for (const QString &a : own)
            ownShown << g.Columns(amountCol).formatValue(vb::Variant(a.toDouble()));
        int others = 0;
        for (const QString &r : rows(QStringLiteral("SELECT strm, %1 FROM %2 WHERE strm NOT LIKE '4%'").arg(amount, table), cn)) {
            const QString code = r.section(QLatin1Char('|'), 0, 0).trimmed();
            const QString shown = g.Columns(amountCol).formatValue(vb::Variant(r.section(QLatin1Char('|'), 1).toDouble()));
            EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(code))))
                << "centre " << code.toStdString() << " printed";
            if (!ownShown.contains(shown)) {
                EXPECT_FALSE(text.contains(shown)) << "amount " << shown.toStdString() << " of " << code.toStdString();
            }
            ++others;
        }
        EXPECT_GT(others, 0); // the firm has rows of other centres to hide
    }
};

TEST_F(LimitedUser, DirectPostingsListPrintAndWriteOnlyTheUsersCentres)
{
    const auto &cn = core::connections().cnZev;
    const QString others = QStringLiteral("SELECT Datum, Strm, VS, Znesek, Opis FROM obol WHERE strm NOT LIKE '4%' "
                                          "ORDER BY Datum, Strm, VS, Znesek");
    const QStringList before = rows(others, cn);
    ASSERT_FALSE(before.isEmpty());

    auto w = std::make_unique<oboledit::sifobol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    for (const QString &c : codesOf(*w->rs, "Strm"))
        EXPECT_TRUE(c.startsWith('4')) << c.toStdString();
    // The picker offers the user's centres only.
    w->Strm->showPopup();
    QApplication::processEvents();
    const QStringList offered = codesOf(*dialogs::GridR::instance().rs, "nalog");
    dialogs::GridR::instance().close();
    EXPECT_TRUE(offered.contains("41001"));
    for (const QString &c : offered)
        EXPECT_TRUE(c.startsWith('4')) << c.toStdString();

    // A new row of the user's centre is written.
    w->Novi();
    auto *g = w->Tabela;
    EXPECT_TRUE(edittest::Editors::type(g, 0, "31.12.2025", 1));
    EXPECT_TRUE(edittest::Editors::type(g, 1, "41001", 2));
    EXPECT_TRUE(edittest::Editors::type(g, 2, "403", 3));
    EXPECT_TRUE(edittest::Editors::type(g, 3, "1234,56", 4));
    ASSERT_TRUE(g->commitEdit());
    EXPECT_EQ(rows("SELECT Strm, VS, Znesek FROM obol WHERE strm LIKE '4%'", cn), QStringList{"41001|403|1234,56"});

    // Another centre typed over the row's centre is refused by name and not stored.
    prompts.clear();
    EXPECT_FALSE(edittest::Editors::type(g, 1, "11001", 2));
    EXPECT_TRUE(prompts.texts().join('\n').contains("Stroškovno mesto 11001 ")) << prompts.texts().join('\n').toStdString();
    g->setDataChanged(false);
    // And in the cost-centre box above the list.
    prompts.clear();
    w->Strm->setEditText("11001");
    EXPECT_FALSE(w->Strm_Validate());
    EXPECT_TRUE(prompts.texts().join('\n').contains("Stroškovno mesto 11001 ")) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(w->strmopis->text().isEmpty());
    w->Strm->setEditText("");
    ASSERT_TRUE(w->Strm_Validate());

    // A row without a cost centre counts for the whole firm: a limited user cannot write one.
    w->Novi();
    w->Strm->setEditText(""); // the move to the last row showed its cost centre
    prompts.clear();
    edittest::Editors::type(g, 0, "30.12.2025", 2);
    edittest::Editors::type(g, 2, "403", 3);
    edittest::Editors::type(g, 3, "99", 4);
    EXPECT_FALSE(g->commitEdit());
    EXPECT_TRUE(prompts.texts().join('\n').contains("Vrstica nima stroškovnega mesta.")) << prompts.texts().join('\n').toStdString();
    g->setDataChanged(false);

    const QString text = printed(*w, QStringLiteral("sifobol-limited"));
    EXPECT_TRUE(text.contains("1.234,56")) << text.toStdString();
    expectOnlyTradeCentres(text, cn, QStringLiteral("obol"), QStringLiteral("Znesek"), *g, 3);
    w->close();
    EXPECT_EQ(rows(others, cn), before);
}

TEST_F(LimitedUser, AnnualPlanListsPrintsAndChangesOnlyTheUsersCentres)
{
    const auto &cn = core::connections().cnZev;
    const QString others = QStringLiteral("SELECT Strm, vsp, znesek FROM plan WHERE strm NOT LIKE '4%' ORDER BY Strm, vsp");
    const QStringList before = rows(others, cn);
    ASSERT_FALSE(before.isEmpty());
    const int ownBefore = rows(QStringLiteral("SELECT strm FROM plan WHERE strm LIKE '4%'"), cn).size();
    ASSERT_GT(ownBefore, 0);

    auto w = std::make_unique<oboledit::sifPLAN>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    const QStringList listed = codesOf(*w->rs, "Strm");
    EXPECT_EQ(listed.size(), ownBefore);
    for (const QString &c : listed)
        EXPECT_TRUE(c.startsWith('4')) << c.toStdString();
    for (const QString &c : codesOf(*w->rsNalogiList, "nalog"))
        EXPECT_TRUE(c.startsWith('4')) << c.toStdString();

    // The commands that change the whole plan are not the limited user's.
    EXPECT_FALSE(w->mnupolni->isEnabled());
    EXPECT_FALSE(w->mnuuvoz->isEnabled());
    prompts.clear();
    EXPECT_EQ(w->mnupolni_Click(), 0);
    w->mnuuvoz_Click();
    ASSERT_EQ(prompts.texts().size(), 2);
    EXPECT_TRUE(prompts.texts().at(0).contains("Napolni tabelo z novimi STRM"));
    EXPECT_TRUE(prompts.texts().at(1).contains("Uvozi iz excela"));

    // The user's own plan is changed; another centre typed over a row's is refused by name.
    w->rs->MoveFirst();
    const QString own = core::NzString(w->rs->Fields("Strm").Value()).trimmed();
    const QString vsp = core::NzString(w->rs->Fields("vsp").Value()).trimmed();
    auto *g = w->Tabela;
    EXPECT_TRUE(edittest::Editors::type(g, 2, "9999", 3));
    ASSERT_TRUE(g->commitEdit());
    EXPECT_EQ(rows(QStringLiteral("SELECT znesek FROM plan WHERE strm='%1' AND vsp='%2'").arg(own, vsp), cn),
              QStringList{"9999"});
    prompts.clear();
    EXPECT_FALSE(edittest::Editors::type(g, 0, "11001", 1));
    EXPECT_TRUE(prompts.texts().join('\n').contains("Stroškovno mesto 11001 ")) << prompts.texts().join('\n').toStdString();
    g->setDataChanged(false);

    const QString text = printed(*w, QStringLiteral("sifplan-limited"));
    EXPECT_TRUE(text.contains(own)) << text.toStdString();
    expectOnlyTradeCentres(text, cn, QStringLiteral("plan"), QStringLiteral("znesek"), *g, 2);
    EXPECT_EQ(rows(others, cn), before);

    // The list printer of a list closed while it waits closes with it and prints nothing.
    w->mnutiskaj->trigger();
    ASSERT_TRUE(dialogs::frmTISK::isLoaded());
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialogs::frmTISK::isLoaded());
}

// The annual plan's list exported to the spreadsheet by its "Excel" button: the limited user's
// sheet says whose cost centres it holds, on a row of its own under the captions, and lists only
// the user's plan; the director's names nobody.
TEST_F(LimitedUser, TheAnnualPlansSheetSaysWhoseCostCentresItHolds)
{
    testsupport::TempDir out;
    core::setExportFolder(out.path());
    QStringList opened;
    office::setFileOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    const QString line = QString::fromUtf8("Stroškovna mesta uporabnika KOMERCIALA");
    const auto exported = [&](const char *user, const char *condition) {
        core::user().userName = QString::fromLatin1(user);
        core::user().costCondition = QString::fromLatin1(condition);
        auto w = std::make_unique<oboledit::sifPLAN>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
        opened.clear();
        grid::ToolbarButton *excel = w->Gumbi->buttonByDescription(QStringLiteral("Excel"));
        EXPECT_NE(excel, nullptr);
        if (excel)
            w->Gumbi->click(*excel);
        EXPECT_EQ(opened.size(), 1);
        return opened.isEmpty() ? QList<QStringList>{} : testsupport::sheetRows(testsupport::readXlsx(opened[0]));
    };
    const QList<QStringList> limited = exported("KOMERCIALA", "nalog like '4%'");
    const QList<QStringList> director = exported("DIREKTOR", "");
    ASSERT_GE(limited.size(), 3);
    EXPECT_TRUE(limited[1].contains(line)) << limited[1].join('|').toStdString();
    for (const QStringList &r : director)
        EXPECT_FALSE(r.join('|').contains(QString::fromUtf8("Stroškovna mesta"))) << r.join('|').toStdString();
    // The limited user's rows are the trade centres' only, fewer than the director's.
    for (qsizetype i = 2; i < limited.size(); ++i)
        EXPECT_TRUE(limited[i].value(0).trimmed().startsWith(QLatin1Char('4'))) << limited[i].join('|').toStdString();
    EXPECT_LT(limited.size() - 1, director.size());
    office::setFileOpener({});
}

} // namespace

// The drill-down's spreadsheet of a figure of the trade division read back: a limited user's
// says whose cost centres it holds on a row of its own under the captions, above the same
// postings the director's sheet of the same figure lists; the director's names nobody.
TEST(LimitedUserExports, TheDrillDownSheetSaysWhoseCostCentresItHolds)
{
    QTemporaryDir dir;
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    testsupport::writeDemoFirm(dir.path(), 600);
    testsupport::openDemoFirm(dir.path());
    oboledit::registerWindows();
    testsupport::TempDir out;
    core::setExportFolder(out.path());
    QStringList opened;
    office::setFileOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    QString column, vs; // the figure drilled: the first of a trade centre's column
    const auto drilledSheet = [&](const char *user, const char *condition) {
        core::user().userName = QString::fromLatin1(user);
        core::user().costCondition = QString::fromLatin1(condition);
        QList<QStringList> rows;
        obol::ZevObol w;
        oboltest::buildMonth(w, "01.03.2025", "31.03.2025");
        EXPECT_TRUE(w.state().obolOdprt);
        w.Option1->setChecked(true);
        w.Option1_Click();
        auto *g = w.Gridpod;
        for (int c = 2; c < g->Cols() - 1 && column.isEmpty(); ++c)
            for (int r = 1; r < g->Rows() && column.isEmpty(); ++r)
                if (g->TextMatrix(0, c).trimmed().startsWith(QLatin1Char('4')) && g->TextMatrix(r, 0).trimmed().size() == 3
                    && vb::IsNumeric(vb::Variant(g->TextMatrix(r, c).trimmed()))) {
                    column = g->TextMatrix(0, c).trimmed();
                    vs = g->TextMatrix(r, 0).trimmed();
                }
        int row = -1, col = -1;
        for (int c = 2; c < g->Cols(); ++c)
            if (g->TextMatrix(0, c).trimmed() == column)
                col = c;
        for (int r = 1; r < g->Rows(); ++r)
            if (g->TextMatrix(r, 0).trimmed() == vs)
                row = r;
        EXPECT_GE(row, 0);
        EXPECT_GE(col, 0);
        if (row >= 0 && col >= 0) {
            g->setRow(row);
            g->setCol(col);
            w.gridpod_SelChange();
            Q_EMIT g->DblClick();
            QApplication::processEvents();
            auto *v = oboledit::sifknjizbe::current();
            EXPECT_NE(v, nullptr);
            if (v) {
                EXPECT_GT(v->rs->RecordCount(), 0);
                opened.clear();
                v->Gumbi->click(*v->Gumbi->buttonByDescription("Excel"));
                EXPECT_EQ(opened.size(), 1);
                if (!opened.isEmpty())
                    rows = testsupport::sheetRows(testsupport::readXlsx(opened[0]));
                delete v;
            }
        }
        w.close();
        core::user().costCondition.clear();
        return rows;
    };
    const QList<QStringList> director = drilledSheet("DIREKTOR", "");
    const QList<QStringList> limited = drilledSheet("KOMERCIALA", "nalog like '4%'");
    obol::setDrillDownHandler({});
    office::setFileOpener({});
    core::setExportFolder(QString());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testsupport::closeDemoFirm();

    ASSERT_FALSE(column.isEmpty());
    SCOPED_TRACE(("centre " + column + ", VS " + vs).toStdString());
    ASSERT_GE(director.size(), 2); // the captions and a posting at least
    for (const QStringList &r : director)
        EXPECT_FALSE(r.join('|').contains(QString::fromUtf8("Stroškovna mesta"))) << r.join('|').toStdString();
    ASSERT_EQ(limited.size(), director.size() + 1);
    QStringList line = limited[1];
    line.removeAll(QString());
    EXPECT_EQ(line, QStringList{QString::fromUtf8("Stroškovna mesta uporabnika KOMERCIALA")});
    QList<QStringList> without = limited;
    without.removeAt(1);
    EXPECT_EQ(without, director);
}
