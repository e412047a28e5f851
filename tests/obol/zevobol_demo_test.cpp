// The cumulative statement window on the demo firm: a built month at every level and with the
// comparison grid, saved as pictures under the build folder for review.
#include "obolfixture.h"

#include "lib/generator.h"
#include "obol/zevobol.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/testprompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

const QString &demoFolder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        demo::Options o;
        o.folder = dir.path();
        o.postings = 3000;
        o.year = 2025;
        demo::generateInstallation(o);
        return dir.path();
    }();
    return folder;
}

struct DemoFirm {
    DemoFirm()
    {
        db::registerDataShaping();
        core::resetGlobals();
        const QDir d(demoFolder());
        auto &s = core::settings();
        s.gkConnStr = jet(d.filePath("GK.MDB"));
        s.gkShapeConnStr = shape(d.filePath("GK.MDB"));
        s.tolConnStr = jet(d.filePath("TOLSIF.MDB"));
        s.zevConnStr = jet(d.filePath("ZEV.MDB"));
        s.zevShapeConnStr = shape(d.filePath("ZEV.MDB"));
        s.gaxShapeConnStr = shape(d.filePath("GAX.MDB"));
        s.obolVspTable = QStringLiteral("OBOLVSP");
        core::user().userLevel = QStringLiteral("00");
        auto &c = core::connections();
        auto open = [](const QString &cs) {
            auto cn = db::Connection::create();
            cn->Open(cs);
            return cn;
        };
        c.cnTol = open(s.tolConnStr);
        c.cnGKShape = open(s.gkShapeConnStr);
        c.cnGK = open(s.gkConnStr);
        c.cnZevShape = open(s.zevShapeConnStr);
        c.cnZev = open(s.zevConnStr);
        core::attachOwnDatabases();
        auto rs = std::make_shared<db::Recordset>();
        rs->Open(QStringLiteral("DELETE FROM obdobje"), c.cnZev);
    }
    ~DemoFirm()
    {
        auto &c = core::connections();
        for (const auto &cn : {c.cnTol, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape, c.cnGaxShape})
            core::closeQuietly(cn);
        core::resetGlobals();
    }
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
};

QString shot(const QString &name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    return QStringLiteral("screenshots/") + name + QStringLiteral(".png");
}

} // namespace

TEST(ZevObolDemo, StatementOfABuiltMonthAtEveryLevel)
{
    DemoFirm f;
    f.prompter.allowUnusedAnswers();
    obol::ZevObol w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w.resize(1200, 700);
    w.show();
    w.datumod->setMaskedText("01.03.2025");
    w.datumdo->setMaskedText("31.03.2025");
    w.Form_Activate();
    w.kreiraj->click();
    ASSERT_TRUE(w.state().obolOdprt);
    auto *g = w.Gridpod;
    EXPECT_GT(g->Cols(), 3);
    EXPECT_GT(g->Rows(), 5);
    EXPECT_EQ(g->TextMatrix(0, g->Cols() - 1), "SKUPAJ");
    EXPECT_TRUE(w.grab().save(shot("ZevObol-Enomestno")));

    w.Option2->setChecked(true);
    w.Option2_Click();
    EXPECT_GT(g->Cols(), 3);
    w.Option1->setChecked(true);
    w.Option1_Click();
    EXPECT_GT(g->Cols(), 3);
    EXPECT_TRUE(w.grab().save(shot("ZevObol-Analiticno")));

    w.datumodP->setMaskedText("01.02.2025");
    w.datumdop->setMaskedText("28.02.2025");
    w.Check3->click();
    EXPECT_EQ(g->Cols(), 5);
    EXPECT_EQ(g->TextMatrix(0, 3), "Primerjava");
    EXPECT_TRUE(w.grab().save(shot("ZevObol-Primerjava")));
    w.Check3->click();
    w.close();
}
