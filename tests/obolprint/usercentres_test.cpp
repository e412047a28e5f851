// The printouts of the statement windows of a user limited to some cost centres: every sheet says
// whose cost centres it holds, and the fixed-layout report's group sums only the members the
// user may see. Printed on the demo firm to PDF and read back.
#include "demofirm.h"

#include "obol/printhooks.h"
#include "obolprint/fixedreport.h"
#include "obolprint/izpisobol.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/izpisobolpor.h"
#include "obolprint/masssheet.h"
#include "obolprint/register.h"
#include "platform/vb/convert.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <cmath>

using namespace printtest;

namespace {

// Prints every sheet the report printer is shown with, while a dialog waits for it or after.
class LimitedSheets {
public:
    LimitedSheets(ui::ScriptedPrompter &prompter, const QString &folder) : prompter_(prompter), folder_(folder)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { printShown(); });
        timer_.start(5);
    }
    // The sheets printed since the last call, read back as one text; the sheet still shown is
    // printed first.
    QString take()
    {
        printShown();
        const QString all = pending_.join(QStringLiteral("\n\f"));
        pending_.clear();
        return all;
    }
    int printed() const { return count_; }

private:
    void printShown()
    {
        // Not while the report printer is still loading (it lets events run then).
        if (busy_ || !report::frmOTISK::instance()->isVisible())
            return;
        busy_ = true;
        const QString name = QStringLiteral("limited-%1").arg(++count_);
        pending_ << pdfText(printToPdf(prompter_, folder_ + QLatin1Char('/') + name + QStringLiteral(".pdf")), name);
        busy_ = false;
    }
    ui::ScriptedPrompter &prompter_;
    QString folder_;
    QStringList pending_;
    QTimer timer_;
    int count_ = 0;
    bool busy_ = false;
};

struct LimitedPrint {
    LimitedPrint()
    {
        obolprint::registerWindows();
        obolprint::PrintFrame::setWaitInterval(5);
        prompter.allowUnusedAnswers();
    }
    ~LimitedPrint()
    {
        obol::setPrintEntryHook({});
        obolprint::PrintFrame::setWaitInterval(1000);
        core::user().costCondition.clear();
    }
    DemoFirm f;
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
    testsupport::TempDir out;
};

// Every printout the statement windows offer, as `user` of `condition` prints it for March 2025
// at the first level: the texts of its sheets by the printout's name.
QMap<QString, QString> statementPrintouts(LimitedPrint &x, const QString &user, const QString &condition)
{
    QMap<QString, QString> out;
    core::user().userName = user;
    core::user().costCondition = condition;
    LimitedSheets sheets(x.prompter, x.out.path());
    {
        auto w = builtZevObol("01.03.2025", "31.03.2025");
        w->Option3->setChecked(true);
        w->Option3_Click();

        w->menutiskaj->trigger();
        auto *sheet = obolprint::IzpisObol::instance(true, nullptr);
        sheet->Combo1->setEditText(QStringLiteral("10"));
        sheet->Dodaj->click();
        out[QStringLiteral("list OBOL")] = sheets.take();

        // The comparison with the plan of the current cost centre.
        w->ChKPLAN->click();
        w->menutiskaj->trigger();
        obolprint::IzpisObol::instance(true, nullptr)->Dodaj->click();
        out[QStringLiteral("list s planom")] = sheets.take();
        w->ChKPLAN->click();

        w->mnuMASizpis->trigger();
        auto *mass = obolprint::IzpisObolMas::instance(true, nullptr);
        mass->Combo1->setEditText(QStringLiteral("10"));
        QPointer<obolprint::IzpisObolMas> massAlive(mass);
        mass->Dodaj->click();
        out[QStringLiteral("masovni izpis")] = sheets.take();

        w->mnuportisk->trigger();
        auto *fixed = obolprint::IzpisObolPor::instance(nullptr);
        fixed->Dodaj->click();
        out[QStringLiteral("poročilo")] = sheets.take();
        fixed->close();

        w->mnurealizacija->trigger();
        out[QStringLiteral("realizacija kumulativno")] = sheets.take();
        w->close();
    }
    {
        auto w = builtRukObol("01.03.2025", "31.03.2025");
        w->mnurealizacija->trigger();
        out[QStringLiteral("realizacija obdobja")] = sheets.take();
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

// The codes of the cost centres `condition` admits, read with SQLite itself.
QStringList centresOf(const QString &condition)
{
    Plain tolsif(QDir(testsupport::sharedDemoFirm()).filePath("TOLSIF.MDB"));
    return tolsif.column(QStringLiteral("SELECT trim(nalog) FROM NALOGI WHERE %1 ORDER BY 1").arg(condition));
}

} // namespace

TEST(LimitedUserPrintouts, EverySheetSaysWhoseCostCentresItHolds)
{
    const struct {
        const char *user, *condition;
    } users[] = {{"KOMERCIALA", "nalog like '4%'"}, {"DIREKTOR", ""}};
    for (const auto &u : users) {
        SCOPED_TRACE(u.user);
        LimitedPrint x;
        const QString caption = QStringLiteral("Stroškovna mesta uporabnika ") + QString::fromLatin1(u.user);
        const auto printouts = statementPrintouts(x, QString::fromLatin1(u.user), QString::fromLatin1(u.condition));
        ASSERT_EQ(printouts.size(), 6);
        for (auto it = printouts.cbegin(); it != printouts.cend(); ++it) {
            ASSERT_FALSE(it->trimmed().isEmpty()) << it.key().toStdString() << ": nothing printed";
            // Every page of a limited user's printout; none of the director's.
            const QStringList pages = it->split(QLatin1Char('\f'), Qt::SkipEmptyParts);
            for (const QString &page : pages) {
                if (page.trimmed().isEmpty())
                    continue;
                EXPECT_EQ(page.contains(caption), *u.condition != 0)
                    << it.key().toStdString() << ":\n" << page.toStdString();
            }
        }
    }
}

// The mass printout and the fixed-layout report of a group (a code that begins others) for a
// user whose condition admits the group 42 but not its shop 42001: the group's figures sum only
// the members the user may see, as plain SQL on the statement gives them.
TEST(LimitedUserPrintouts, AGroupSumsOnlyTheUsersCentres)
{
    LimitedPrint x;
    {
        auto w = builtZevObol("01.03.2025", "31.03.2025");
        w->close();
    }
    const QString condition = QStringLiteral("opis like '%prodaj%'");
    const QStringList own = centresOf(condition);
    ASSERT_TRUE(own.contains("42"));
    ASSERT_FALSE(own.contains("42001"));
    Plain statement(x.f.own.file("ZEV.MDB"));
    // 42001 holds costs of labour in March: the group would show them.
    ASSERT_NE(statement.cents("SELECT sum(znesek) FROM OBOL_KUMULATIVNI WHERE mesec='202503' AND skonto>='4000' AND "
                              "skonto<='4600' AND trim(strm)='42001'"),
              0);
    core::user().userName = QStringLiteral("PRODAJA");
    core::user().costCondition = condition;
    const QString ownList = QLatin1Char('\'') + own.join(QStringLiteral("','")) + QLatin1Char('\'');
    // The lines by their number, with the kinds they sum (see the report's layout).
    const struct {
        int zap;
        const char *kinds;
    } lines[] = {{1, "spo='P'"}, {3, "skonto='9000'"}, {5, "skonto IN ('1000','1100')"}, {11, "skonto>='4000' AND skonto<='4600'"}};
    // The mass printout's amounts of a group, kind by kind.
    const obolprint::AmountReader amount(QStringLiteral("OBOL_KUMULATIVNI"), true, QStringLiteral("202503"),
                                         QStringLiteral("202503"));
    for (const QString &kind : statement.column("SELECT DISTINCT skonto FROM OBOL_KUMULATIVNI WHERE mesec='202503' AND "
                                                "strm LIKE '4%' ORDER BY 1"))
        for (const char *code : {"4", "41", "42"})
            EXPECT_EQ(std::llround(amount(kind, QString::fromLatin1(code)).toDouble() * 100),
                      statement.cents(QStringLiteral("SELECT coalesce(sum(znesek),0) FROM OBOL_KUMULATIVNI WHERE "
                                                     "mesec='202503' AND skonto='%1' AND strm LIKE '%2%' AND trim(strm) IN (%3)")
                                          .arg(kind, QString::fromLatin1(code), ownList)))
                << "kind " << kind.toStdString() << ", " << code;
    // The fixed-layout report's lines: the group 4 is not one of the user's cost centres at all.
    EXPECT_EQ(obolprint::kreirajRS(obolprint::fixedReportParams("01.03.2025", "31.03.2025", "4", ""))->RecordCount(), 0);
    for (const char *code : {"41", "42"}) {
        SCOPED_TRACE(code);
        auto rs = obolprint::kreirajRS(obolprint::fixedReportParams("01.03.2025", "31.03.2025", QString::fromLatin1(code), ""));
        ASSERT_EQ(rs->RecordCount(), 13);
        QMap<int, vb::Currency> shown;
        for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
            shown[int(vb::CLng(rs->Fields("zap").Value()))] = vb::CCur(rs->Fields("Znesek").Value());
        for (const auto &l : lines) {
            const long long expected = statement.cents(
                QStringLiteral("SELECT coalesce(sum(znesek),0) FROM OBOL_KUMULATIVNI WHERE mesec='202503' AND %1 AND "
                               "strm LIKE '%2%' AND trim(strm) IN (%3)")
                    .arg(QString::fromLatin1(l.kinds), QString::fromLatin1(code), ownList));
            EXPECT_EQ(std::llround(shown[l.zap].toDouble() * 100), expected) << "line " << l.zap;
        }
    }
}
