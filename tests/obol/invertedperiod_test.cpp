// A period whose start lies after its end, typed into the statement windows: refused with a
// word before a month is emptied or a period table is made.
#include "obolfixture.h"

#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/db/catalog.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

const QString kInverted =
    QStringLiteral("Obdobje se začne za svojim koncem (datum od je kasnejši od datuma do). Popravite datuma!");

struct InvertedFirm : Firm {
    InvertedFirm()
    {
        vb::setClockForTesting(QDateTime(QDate(2012, 5, 20), QTime(10, 0)));
        sql("ZEV.MDB", "DELETE FROM obdobje");
        core::user().userLevel = QStringLiteral("01");
        posting("2012-03-05", "7600", "1100", 0, 30);
        posting("2012-03-06", "4000", "2001", 7, 0);
    }
    ~InvertedFirm() { vb::setClockForTesting(QDateTime()); }
    QStringList obolTables() const
    {
        QStringList out;
        for (const QString &t : db::Catalog(core::connections().cnZev).tableNames())
            if (t.startsWith(QLatin1String("Obol_")))
                out << t;
        out.sort();
        return out;
    }
    // Types a period into the two fields as a user does.
    static void type(grid::MaskedDateBox *box, const char *text)
    {
        box->setFocus();
        box->setSelStart(0);
        box->setSelLength(10);
        QTest::keyClicks(box, QString::fromLatin1(text).remove(QLatin1Char('.')));
    }
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
};

} // namespace

TEST(InvertedPeriod, CumulativeBuildKeepsTheMonth)
{
    InvertedFirm f;
    auto w = std::make_unique<obol::ZevObol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w->datumod->setMaskedText("01.03.2012");
    w->datumdo->setMaskedText("31.03.2012");
    w->kreiraj->click();
    const QString count = QStringLiteral("SELECT count(*) FROM OBOL_KUMULATIVNI WHERE MESEC='201203'");
    ASSERT_EQ(f.rows(count), QStringList{"2"});
    f.prompter.clear();

    // The same month typed the wrong way round; the build button asked for anew.
    w->show();
    f.type(w->datumod, "31.03.2012");
    f.type(w->datumdo, "01.03.2012");
    f.prompter.answer(ui::vbOK); // the message on leaving the end date
    f.prompter.answer(ui::vbOK); // the message of the build button
    w->kreiraj->setFocus();
    w->kreiraj->click();
    EXPECT_EQ(f.rows(count), QStringList{"2"});
    ASSERT_FALSE(f.prompter.calls().empty());
    for (const auto &c : f.prompter.calls()) {
        EXPECT_EQ(c.text, kInverted);
        EXPECT_EQ(c.title, "Opozorilo");
    }
    EXPECT_FALSE(w->state().obolOdprt);
    w->close();
}

TEST(InvertedPeriod, PeriodWindowMakesNoTable)
{
    const struct {
        const char *od, *dd, *odP, *ddP;
        const char *message;
    } cases[] = {
        {"31.03.2012", "01.03.2012", "", "", "Obdobje se začne"},
        // A comparison period the wrong way round is refused as well, before the main one is built.
        {"01.03.2012", "31.03.2012", "31.03.2011", "01.03.2011", "Primerjalno obdobje se začne"},
    };
    for (const auto &c : cases) {
        InvertedFirm f;
        auto w = std::make_unique<obol::RukObol>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
        w->setSleep([](int) {});
        w->datumod->setMaskedText(QString::fromLatin1(c.od));
        w->datumdo->setMaskedText(QString::fromLatin1(c.dd));
        if (*c.odP) {
            w->datumodP->setMaskedText(QString::fromLatin1(c.odP));
            w->datumdop->setMaskedText(QString::fromLatin1(c.ddP));
            w->Check3->setChecked(true);
        }
        f.prompter.allowUnusedAnswers();
        f.prompter.answer(ui::vbOK);
        w->Command1->click();
        ASSERT_EQ(f.prompter.calls().size(), 1u) << c.od;
        EXPECT_TRUE(f.prompter.calls()[0].text.startsWith(QString::fromUtf8(c.message))) << f.prompter.calls()[0].text.toStdString();
        EXPECT_EQ(f.prompter.calls()[0].style, ui::vbInformation);
        EXPECT_EQ(f.obolTables(), QStringList()) << c.od;
        EXPECT_FALSE(w->state().obolOdprt);
    }
}

// A date that is no date in the period window is refused as such, not as a period that may no
// longer be built, and no table is made.
TEST(InvertedPeriod, PeriodWindowRefusesADateThatIsNoDateForWhatItIs)
{
    InvertedFirm f;
    f.sql("ZEV.MDB", "INSERT INTO obdobje VALUES ('2012-01-01','2012-12-31')");
    auto w = std::make_unique<obol::RukObol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w->setSleep([](int) {});
    w->datumod->setMaskedText(QStringLiteral("32.03.2012"));
    w->datumdo->setMaskedText(QStringLiteral("31.03.2012"));
    f.prompter.allowUnusedAnswers();
    f.prompter.answer(ui::vbOK);
    w->Command1->click();
    ASSERT_EQ(f.prompter.calls().size(), 1u);
    EXPECT_EQ(f.prompter.calls()[0].text, QStringLiteral("V polju \"Obdobje od\" ni pravilen datum: \"32.03.2012\"."));
    EXPECT_EQ(f.obolTables(), QStringList());
    EXPECT_FALSE(w->state().obolOdprt);
}
