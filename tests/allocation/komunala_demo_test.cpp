// The municipal-utility runs on a fresh demo installation, in its KOMUNALA entry with either OBOL
// variant the demo offers for it: every run finds the kinds it needs, asks nothing about the keys
// and leaves each overhead centre of the demo at costs - revenues 0,00 over what it reckons.
#include "allocation/register.h"
#include "obol/builtmonth.h"
#include "obol/obolfixture.h"

#include "obol/allocationhooks.h"
#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"
#include "support/demofirm.h"
#include "support/testprompter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMap>

using namespace oboltest;

namespace {

// The installation's own database of the variant copied aside, the KOMUNALA entry's settings.
struct KomunalaDemo {
    explicit KomunalaDemo(const QString &variant)
    {
        const QString file = variant.isEmpty() ? QStringLiteral("ZEV.MDB") : QStringLiteral("ZEV%1.MDB").arg(variant);
        QFile::copy(QDir(testsupport::sharedDemoFirm()).filePath(file), own.file(file));
        testsupport::openDemoFirm(testsupport::sharedDemoFirm(), own.file(file), [&](core::Settings &s) {
            s.delitevVariant = QStringLiteral("KOMUNALA");
            s.obolIzbrani = variant;
            s.obolVspTable = QStringLiteral("OBOLVSP") + variant;
        });
    }
    ~KomunalaDemo() { testsupport::closeDemoFirm(); }
    // Costs less revenues of each overhead centre over the months of the statement `from` to `to`.
    QMap<QString, long long> overheadNet(const QString &from, const QString &to) const
    {
        QMap<QString, long long> out;
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("SELECT k.STRM, SUM(IIF(k.SPO='P',-k.ZNESEK,k.ZNESEK)) AS n FROM OBOL_KUMULATIVNI k "
                                "INNER JOIN tolsif.NALOGI n ON n.nalog = k.STRM WHERE n.rezija<>0 AND k.MESEC>='%1' "
                                "AND k.MESEC<='%2' GROUP BY k.STRM")
                     .arg(from, to),
                 core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly);
        while (!rs->EOF()) {
            out[rs->Fields(QStringLiteral("STRM")).Value().toString()] =
                rs->Fields(QStringLiteral("n")).Value().toCurrency().raw / 100;
            rs->MoveNext();
        }
        return out;
    }
    testsupport::TempDir own;
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
};

} // namespace

TEST(KomunalaDemo, EveryUtilityRunClosesTheDemosOverheadCentresWithoutAQuestionAboutTheKeys)
{
    const struct {
        const char *name;
        const char *run;     // started by the window's menu entry when empty
        const char *od;      // the window's dates when the run starts
        const char *fromMonth; // the months the run reckons
    } runs[] = {
        {"the year to date from the menu", "", "01.03.2025", "202501"},
        {"the month by revenues", "komunalaDELITEVsEKTORJA", "01.03.2025", "202503"},
        {"the month by costs", "komunalaDELITEVsEKTORJASTR", "01.03.2025", "202503"},
        {"the one-month year-to-date twin", "komunalaDELITEV2", "01.03.2025", "202503"},
    };
    for (const char *variant : {"", "1", "2"}) {
        for (const auto &r : runs) {
            SCOPED_TRACE(std::string("OBOL variant '") + variant + "', " + r.name);
            KomunalaDemo f(QString::fromLatin1(variant));
            allocation::registerWindows();
            // Every box is recorded and takes its default button (a question No).
            ui::TestPrompter prompter;
            prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
            obol::ZevObol w;
            // January to March built, then the run's month in the window's dates.
            buildMonth(w, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"));
            ASSERT_TRUE(w.state().obolOdprt);
            w.datumod->setMaskedText(QString::fromLatin1(r.od));
            w.datumdo->setMaskedText(QStringLiteral("31.03.2025"));
            const auto before = f.overheadNet(QString::fromLatin1(r.fromMonth), QStringLiteral("202503"));
            for (const char *c : {"91001", "92001", "92002"})
                ASSERT_GT(before.value(c), 0) << c << ": the demo's overhead centre bears costs";
            prompter.clear();
            ASSERT_TRUE(w.state().obolOdprt);
            if (*r.run) {
                ASSERT_TRUE(obol::allocationAvailable(QString::fromLatin1(r.run)));
                obol::allocationHooks().run(&w, QString::fromLatin1(r.run));
            } else {
                ASSERT_TRUE(w.mnukumdelitevs->isVisible());
                w.mnukumdelitevs->trigger();
            }
            for (const QString &t : prompter.texts()) {
                EXPECT_FALSE(t.contains(QStringLiteral("Ključi delitve"))) << t.toStdString();
                EXPECT_FALSE(t.contains(QStringLiteral("NI DEFINIRANA"))) << t.toStdString();
            }
            const auto after = f.overheadNet(QString::fromLatin1(r.fromMonth), QStringLiteral("202503"));
            for (const char *c : {"91001", "92001", "92002"})
                EXPECT_EQ(after.value(c), 0) << c << " was " << before.value(c);
            w.close();
        }
    }
}
