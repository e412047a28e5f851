// The key-table allocation on the demo firm, started from the cumulative window's menu under
// the variant "KVT": the overhead centres end at zero, the keys hand on exactly what they close
// (to the cent), and the amounts closed and distributed are shown side by side.
#include "allocation/register.h"
#include "obol/builtmonth.h"
#include "obol/obolfixture.h"

#include "support/demofirm.h"
#include "core/accountgroups.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"
#include "platform/vb/format.h"

#include <QAction>
#include <QDir>
#include <QMap>
#include <QPushButton>

using namespace oboltest;

namespace {

struct KvtDemo {
    KvtDemo()
    {
        testsupport::writeDemoFirm(data.path());
        testsupport::openDemoFirm(data.path(), [](core::Settings &s) {
            s.delitevVariant = QStringLiteral("KVT");
            core::user().userLevel = QStringLiteral("01");
        });
    }
    ~KvtDemo() { testsupport::closeDemoFirm(); }
    // Cents per key of a query's two columns (ten-thousandths with `units`).
    QMap<QString, long long> cents(const QString &sql, const std::shared_ptr<db::Connection> &cn,
                                   bool units = false) const
    {
        QMap<QString, long long> out;
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(sql, cn, db::adOpenStatic, db::adLockReadOnly);
        while (!rs->EOF()) {
            out[rs->fieldValue(0).toString()] = rs->fieldValue(1).toCurrency().raw / (units ? 1 : 100);
            rs->MoveNext();
        }
        return out;
    }
    QMap<QString, long long> net(const QString &table = QStringLiteral("OBOL_KUMULATIVNI WHERE MESEC='202503' "),
                                 bool units = false) const
    {
        return cents(QStringLiteral("SELECT STRM, SUM(IIF(SPO='P',ZNESEK,-ZNESEK)) FROM ") + table +
                         QStringLiteral(" GROUP BY STRM"),
                     core::connections().cnZev, units);
    }
    testsupport::TempDir data;
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
};

} // namespace

TEST(KeyTableDemo, MenuRunClosesTheOverheadCentresByTheirKeys)
{
    KvtDemo f;
    allocation::registerWindows();
    obol::ZevObol w;
    buildMonth(w, QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"));
    ASSERT_TRUE(w.state().obolOdprt);
    const auto before = f.net();
    // The keys' rows keep four decimals: compared in ten-thousandths.
    const auto beforeUnits = f.net(QStringLiteral("OBOL_KUMULATIVNI WHERE MESEC='202503' "), true);
    ASSERT_TRUE(w.mnuDELITEV->isVisible());
    ASSERT_TRUE(w.mnuDELITEV->isEnabled());
    const int fills = w.fillCount();
    f.prompter.answer(ui::vbOK);
    w.mnuDELITEV->trigger();
    EXPECT_GT(w.fillCount(), fills);
    ASSERT_EQ(f.prompter.calls().size(), 1u) << f.prompter.texts().join(QLatin1Char('\n')).toStdString();
    const auto after = f.net();
    const auto &zev = core::connections().cnZev;
    // What each key charged, by Opis.
    const auto charged = f.cents(QStringLiteral("SELECT Opis, SUM(Znesek) FROM obol WHERE izvor='R' AND "
                                                "Opis LIKE 'REŽIJA (%' GROUP BY Opis"),
                                 zev, true);
    long long closed = 0;
    for (const char *c : {"91001", "92001", "92002"}) {
        SCOPED_TRACE(c);
        ASSERT_LT(before.value(c), 0);
        EXPECT_EQ(after.value(c), 0);
        closed -= beforeUnits.value(c);
    }
    // Every key adds up to 1: the direct keys of the three centres hand on their whole amounts,
    // exactly; no key row of the demo names a general key.
    EXPECT_EQ(charged.value("REŽIJA (92001)"), -beforeUnits.value("92001"));
    EXPECT_EQ(charged.value("REŽIJA (92002)"), -beforeUnits.value("92002"));
    EXPECT_EQ(charged.value("REŽIJA (91001)"), -beforeUnits.value("91001"));
    EXPECT_EQ(charged.value("REŽIJA (KLJUČ 1)") + charged.value("REŽIJA (KLJUČ 2)"), 0);
    long long distributed = 0;
    for (long long v : charged)
        distributed += v;
    EXPECT_EQ(distributed, closed);
    const QString amount = vb::Format(vb::Variant(vb::Currency{closed}), QStringLiteral("###,###,##0.00"));
    EXPECT_EQ(f.prompter.last().text,
              QStringLiteral("Zaprto na režijskih mestih: %1    Razdeljeno: %1").arg(amount));
    // A second run leaves one set of rows.
    const auto once = f.cents(QStringLiteral("SELECT izvor, COUNT(*) * 100 FROM obol WHERE izvor='R' GROUP BY izvor"), zev);
    f.prompter.answer(ui::vbOK);
    w.mnuDELITEV->trigger();
    EXPECT_EQ(f.cents(QStringLiteral("SELECT izvor, COUNT(*) * 100 FROM obol WHERE izvor='R' GROUP BY izvor"), zev), once);
    EXPECT_EQ(f.net(), after);
    w.close();
}

TEST(KeyTableDemo, PeriodWindowMenuRunRebuildsItsTable)
{
    KvtDemo f;
    core::user().userLevel = QStringLiteral("00");
    allocation::registerWindows();
    obol::RukObol w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w.setSleep([](int) {});
    w.prviPrikaz = false;
    w.datumod->setMaskedText("01.03.2025");
    w.datumdo->setMaskedText("31.03.2025");
    w.Command1_Click();
    const QString name = QStringLiteral("Obol_01032025_31032025");
    ASSERT_TRUE(core::MainTableExists(name));
    const auto before = f.net(name);
    ASSERT_TRUE(w.mnuDELITEV->isEnabled());
    const int fills = w.fillCount();
    f.prompter.answer(ui::vbOK);
    w.mnuDELITEV->trigger();
    ASSERT_TRUE(core::MainTableExists(name));
    EXPECT_GT(w.fillCount(), fills);
    ASSERT_EQ(f.prompter.calls().size(), 1u) << f.prompter.texts().join(QLatin1Char('\n')).toStdString();
    const auto after = f.net(name);
    for (const char *c : {"91001", "92001", "92002"}) {
        SCOPED_TRACE(c);
        ASSERT_LT(before.value(c), 0);
        EXPECT_EQ(after.value(c), 0);
    }
    // The direct keys of 92001 charge 11001 its 0.30.
    const auto byCentre = f.cents(QStringLiteral("SELECT Strm, SUM(Znesek) FROM obol WHERE izvor='R' AND "
                                                 "Opis='REŽIJA (92001)' GROUP BY Strm"),
                                  core::connections().cnZev);
    EXPECT_LE(std::llabs(byCentre.value("11001") + std::llround(before.value("92001") * 0.30)), 1);
    w.close();
}
