// The key-table allocation on the demo firm, started from the cumulative window's menu under
// the variant "KVT": the overhead centres end at zero, the direct key rows charge their whole
// amount, and the general keys are spread by the factors of the productive centres.
#include "allocation/register.h"
#include "obol/builtmonth.h"
#include "obol/obolfixture.h"

#include "support/demofirm.h"
#include "core/accountgroups.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/testprompter.h"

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
    // Cents per key of a query's two columns.
    QMap<QString, long long> cents(const QString &sql, const std::shared_ptr<db::Connection> &cn) const
    {
        QMap<QString, long long> out;
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(sql, cn, db::adOpenStatic, db::adLockReadOnly);
        while (!rs->EOF()) {
            out[rs->fieldValue(0).toString()] = rs->fieldValue(1).toCurrency().raw / 100;
            rs->MoveNext();
        }
        return out;
    }
    QMap<QString, long long> net(const QString &table = QStringLiteral("OBOL_KUMULATIVNI WHERE MESEC='202503' ")) const
    {
        return cents(QStringLiteral("SELECT STRM, SUM(IIF(SPO='P',ZNESEK,-ZNESEK)) FROM ") + table +
                         QStringLiteral(" GROUP BY STRM"),
                     core::connections().cnZev);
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
    ASSERT_TRUE(w.mnuDELITEV->isVisible());
    ASSERT_TRUE(w.mnuDELITEV->isEnabled());
    const int fills = w.fillCount();
    w.mnuDELITEV->trigger();
    EXPECT_GT(w.fillCount(), fills);
    EXPECT_TRUE(f.prompter.calls().empty()) << f.prompter.texts().join(QLatin1Char('\n')).toStdString();
    const auto after = f.net();
    const auto &zev = core::connections().cnZev;
    // What each key charged, by Opis.
    const auto charged = f.cents(QStringLiteral("SELECT Opis, SUM(Znesek) FROM obol WHERE izvor='R' AND "
                                                "Opis LIKE 'REŽIJA (%' GROUP BY Opis"),
                                 zev);
    long long closed = 0;
    for (const char *c : {"91001", "92001", "92002"}) {
        SCOPED_TRACE(c);
        ASSERT_LT(before.value(c), 0);
        EXPECT_EQ(after.value(c), 0);
        closed -= before.value(c);
    }
    // 92001 and 92002 have direct keys adding up to 1.
    EXPECT_LE(std::llabs(charged.value("REŽIJA (92001)") + before.value("92001")), 1);
    EXPECT_LE(std::llabs(charged.value("REŽIJA (92002)") + before.value("92002")), 1);
    // 91001 puts 0.7 into KLJUČ 1 and 0.3 into KLJUČ 2; every productive centre takes its
    // factor of each (the division rows carry one too).
    const auto factors = f.cents(QStringLiteral("SELECT 'k', SUM(faktor) * 100 FROM nalogi WHERE NOT rezija UNION ALL "
                                                "SELECT 'k2', SUM(faktor2) * 100 FROM nalogi WHERE NOT rezija"),
                                 core::connections().cnTol);
    const double f1 = factors.value("k") / 10000.0, f2 = factors.value("k2") / 10000.0;
    const double amount = -before.value("91001");
    EXPECT_LE(std::llabs(charged.value("REŽIJA (KLJUČ 1)") - std::llround(amount * 0.7 * f1)), 2);
    EXPECT_LE(std::llabs(charged.value("REŽIJA (KLJUČ 2)") - std::llround(amount * 0.3 * f2)), 2);
    std::printf("closed %lld cents; charged directly %lld + %lld, through KLJUČ 1 %lld and KLJUČ 2 %lld (factors %.4f, "
                "%.4f)\n",
                closed, charged.value("REŽIJA (92001)"), charged.value("REŽIJA (92002)"),
                charged.value("REŽIJA (KLJUČ 1)"), charged.value("REŽIJA (KLJUČ 2)"), f1, f2);
    // A second run leaves one set of rows.
    const auto once = f.cents(QStringLiteral("SELECT izvor, COUNT(*) * 100 FROM obol WHERE izvor='R' GROUP BY izvor"), zev);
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
    w.mnuDELITEV->trigger();
    ASSERT_TRUE(core::MainTableExists(name));
    EXPECT_GT(w.fillCount(), fills);
    EXPECT_TRUE(f.prompter.calls().empty()) << f.prompter.texts().join(QLatin1Char('\n')).toStdString();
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
