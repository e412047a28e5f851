// The dates the statement windows and the "Izpis poročila" dialog take, on a firm that keeps the
// year before its working year in a ledger archive: months the archive holds are never built
// from the working year's ledger (whatever the allowed date period), a comparison of months not
// built is refused, and the report dialog's own dates are checked against the months built.
// Every refusal names the months.
#include "core/accountgroups.h"
#include "core/globals.h"
#include "obol/kreirajtab.h"
#include "obol/obolsql.h"
#include "obol/printhooks.h"
#include "obol/rukobol.h"
#include "obol/statementwindow.h"
#include "obol/zevobol.h"
#include "obolprint/izpisobolpor.h"
#include "obolprint/register.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/vb/convert.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/demofirm.h"
#include "support/testprompter.h"
#include "support/testsupport.h"
#include "obol/obolfixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

const QString kLevel01 = QStringLiteral("Kreira ga lahko le uporabnik s stopnjo 00 ali 01.");

// The installation, written once: working year 2025, the archive GKARH.MDB holds 2024.
const QString &installation()
{
    static testsupport::TempDir dir;
    static const QString path = [] {
        demo::Options o;
        o.folder = dir.path();
        o.postings = 1500;
        o.year = 2025;
        o.archive = true;
        o.created = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
        demo::generateInstallation(o);
        return QDir(dir.path()).absolutePath();
    }();
    return path;
}

class StatementDates : public ::testing::Test {
protected:
    void SetUp() override
    {
        report::resetHandover();
        testsupport::startDemoInstallation(installation());
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
        ASSERT_EQ(core::settings().workingYear, 2025);
        ASSERT_NE(core::connections().cnGKArh, core::connections().cnGKShape) << "no archive of its own";
        core::user().userLevel = QStringLiteral("00");
        // What earlier tests built goes; no allowed period unless a test sets one.
        db::Catalog cat(core::connections().cnZev);
        for (const QString &t : cat.tableNames())
            if (t.startsWith(QStringLiteral("Obol_")))
                cat.Delete(t);
        if (core::MainTableExists(QStringLiteral("OBOL_KUMULATIVNI")))
            exec("DELETE FROM OBOL_KUMULATIVNI");
        exec("DELETE FROM obdobje");
        obolprint::registerWindows();
        prompter.allowUnusedAnswers();
    }
    void TearDown() override
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        obol::setPrintEntryHook({});
        office::setFileOpener({});
        report::resetHandover();
        testsupport::stopDemoInstallation();
        QDir::setCurrent(QDir::tempPath());
    }
    static void exec(const QString &sql) { core::connections().cnZev->Execute(sql); }
    static QStringList builtMonths()
    {
        QStringList out;
        if (!core::MainTableExists(QStringLiteral("OBOL_KUMULATIVNI")))
            return out;
        db::Recordset rs;
        rs.setCursorLocation(db::adUseClient);
        rs.Open(QStringLiteral("SELECT DISTINCT MESEC FROM OBOL_KUMULATIVNI ORDER BY MESEC"), core::connections().cnZev,
                db::adOpenStatic, db::adLockReadOnly);
        for (; !rs.EOF(); rs.MoveNext())
            out << vb::CStr(rs.Fields(QStringLiteral("MESEC")).Value());
        return out;
    }
    static void allow(const char *from, const char *to)
    {
        exec("DELETE FROM obdobje");
        if (from)
            exec(QStringLiteral("INSERT INTO obdobje VALUES ('%1', '%2')").arg(QString::fromLatin1(from), QString::fromLatin1(to)));
    }
    std::unique_ptr<obol::ZevObol> cumulative()
    {
        auto w = std::make_unique<obol::ZevObol>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<oboltest::RecordingProgress>(); });
        w->resize(1200, 700);
        w->show();
        return w;
    }
    // Builds the months from..to in the cumulative window (the several months' question: yes).
    void build(obol::ZevObol &w, const char *od, const char *dd)
    {
        w.datumod->setMaskedText(QString::fromLatin1(od));
        w.datumdo->setMaskedText(QString::fromLatin1(dd));
        prompter.answer(ui::vbYes);
        w.kreiraj->click();
        ASSERT_TRUE(w.state().obolOdprt) << prompter.texts().join('|').toStdString();
        prompter.clear();
    }
    std::unique_ptr<obol::RukObol> period()
    {
        auto w = std::make_unique<obol::RukObol>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<oboltest::RecordingProgress>(); });
        w->setSleep([](int) {});
        w->prviPrikaz = false;
        return w;
    }

    testsupport::TempDir windir;
    testsupport::EnvGuard home{"ZEV_HOME", installation()};
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
};

// "Kreiraj" in the cumulative window for months of the archived year, alone or with months of the
// working year, with no allowed period, one reaching into the archived year, and one of the
// working year alone: refused in words naming the archived months, nothing built.
TEST_F(StatementDates, ArchivedMonthsAreNeverBuiltFromTheWorkingYearsLedger)
{
    const struct {
        const char *allowedFrom, *allowedTo, *od, *dd, *months;
    } cases[] = {
        {nullptr, nullptr, "01.12.2024", "31.12.2024", "12.2024"},
        {"2024-01-01", "2025-12-31", "01.12.2024", "31.12.2024", "12.2024"},
        {"2024-01-01", "2025-12-31", "01.12.2024", "31.03.2025", "12.2024"},
        {nullptr, nullptr, "01.10.2024", "31.01.2025", "10.2024 - 12.2024"},
        {"2025-01-01", "2025-12-31", "15.12.2024", "15.01.2025", "12.2024"},
    };
    auto w = cumulative();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.od) + "-" + c.dd + " allowed " + (c.allowedFrom ? c.allowedFrom : "none"));
        allow(c.allowedFrom, c.allowedTo);
        prompter.clear();
        w->datumod->setMaskedText(QString::fromLatin1(c.od));
        w->datumdo->setMaskedText(QString::fromLatin1(c.dd));
        prompter.answer(ui::vbOK);
        prompter.answer(ui::vbYes);
        w->kreiraj->click();
        EXPECT_EQ(prompter.texts().value(0),
                  QStringLiteral("OBOLA ZA PODANO OBDOBJE NI MOGOČE KREIRATI!\nMeseci %1 so v arhivu glavne knjige (leta "
                                 "pred delovnim letom 2025). OBOL se kreira le iz glavne knjige delovnega leta, zato "
                                 "jih ni mogoče kreirati.")
                      .arg(QString::fromLatin1(c.months)));
        EXPECT_FALSE(w->state().obolOdprt);
        EXPECT_EQ(builtMonths(), QStringList());
    }
    w->close();
}

// Shown, not built: a period across the two years with the working year's months built names the
// archived month as one no build can fill; a month of the working year not built names who may
// build it.
TEST_F(StatementDates, MonthsNotBuiltAreNamedWithWhetherABuildCanFillThem)
{
    auto w = cumulative();
    build(*w, "01.01.2025", "31.03.2025");
    ASSERT_EQ(builtMonths(), (QStringList{"202501", "202502", "202503"}));
    const struct {
        const char *od, *dd;
        QString told;
    } cases[] = {
        {"01.12.2024", "31.03.2025",
         "KUMULATIVNI OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!\nManjkajo meseci: 12.2024.\nMeseci 12.2024 so v arhivu "
         "glavne knjige (leta pred delovnim letom 2025). OBOL se kreira le iz glavne knjige delovnega leta, zato jih ni "
         "mogoče kreirati."},
        {"01.02.2025", "30.04.2025",
         "KUMULATIVNI OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!\nManjkajo meseci: 04.2025.\n" + kLevel01},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.od);
        prompter.clear();
        w->datumod->setMaskedText(QString::fromLatin1(c.od));
        w->datumdo->setMaskedText(QString::fromLatin1(c.dd));
        prompter.answer(ui::vbOK);
        w->Command1->click();
        EXPECT_EQ(prompter.texts(), QStringList{c.told});
    }
    w->close();
}

// The comparison period of the cumulative window: months of the archived year or of the working
// year not built are refused in words naming them, and no comparison column of zeros is shown;
// built months are compared.
TEST_F(StatementDates, ComparisonOfMonthsNotBuiltIsRefused)
{
    auto w = cumulative();
    build(*w, "01.01.2025", "31.03.2025");
    const struct {
        const char *od, *dd;
        QString told; // empty: compared
    } cases[] = {
        {"01.01.2024", "31.03.2024",
         "KUMULATIVNI OBOL ZA PODANO PRIMERJALNO OBDOBJE ŠE NI KREIRAN!\nManjkajo meseci: 01.2024 - 03.2024.\nMeseci "
         "01.2024 - 03.2024 so v arhivu glavne knjige (leta pred delovnim letom 2025). OBOL se kreira le iz glavne "
         "knjige delovnega leta, zato jih ni mogoče kreirati."},
        {"01.04.2025", "30.06.2025",
         "KUMULATIVNI OBOL ZA PODANO PRIMERJALNO OBDOBJE ŠE NI KREIRAN!\nManjkajo meseci: 04.2025 - 06.2025.\n" + kLevel01},
        {"01.02.2025", "28.02.2025", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.od);
        prompter.clear();
        w->datumod->setMaskedText("01.01.2025");
        w->datumdo->setMaskedText("31.03.2025");
        w->datumodP->setMaskedText(QString::fromLatin1(c.od));
        w->datumdop->setMaskedText(QString::fromLatin1(c.dd));
        if (!c.told.isEmpty())
            prompter.answer(ui::vbOK);
        w->Check3->click();
        if (c.told.isEmpty()) {
            EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
            EXPECT_TRUE(w->Check3->isChecked());
            EXPECT_EQ(w->Gridpod->TextMatrix(0, 3), "Primerjava");
            w->Check3->click();
        } else {
            EXPECT_EQ(prompter.texts(), QStringList{c.told});
            EXPECT_FALSE(w->Check3->isChecked());
            EXPECT_FALSE(w->state().rsObolP);
            EXPECT_NE(w->Gridpod->TextMatrix(0, 3), "Primerjava");
        }
    }
    w->close();
}

// The period window: a period or a comparison period reaching into the archived year is not built
// from the working year's ledger, with an allowed period reaching back or none.
TEST_F(StatementDates, PeriodWindowRefusesToBuildArchivedMonths)
{
    const QString refused = QStringLiteral("OBOLA ZA PODANO %1OBDOBJE NI MOGOČE KREIRATI!\nMeseci %2 so v arhivu glavne "
                                           "knjige (leta pred delovnim letom 2025). OBOL se kreira le iz glavne knjige "
                                           "delovnega leta, zato jih ni mogoče kreirati.");
    for (const char *allowedFrom : {static_cast<const char *>(nullptr), "2024-01-01"}) {
        SCOPED_TRACE(allowedFrom ? allowedFrom : "none");
        allow(allowedFrom, "2025-12-31");
        const struct {
            const char *od, *dd, *months;
        } cases[] = {{"01.12.2024", "31.12.2024", "12.2024"}, {"01.11.2024", "31.01.2025", "11.2024, 12.2024"}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.od);
            auto w = period();
            prompter.clear();
            w->datumod->setMaskedText(QString::fromLatin1(c.od));
            w->datumdo->setMaskedText(QString::fromLatin1(c.dd));
            prompter.answer(ui::vbOK);
            w->Command1_Click();
            EXPECT_EQ(prompter.texts(), QStringList{refused.arg(QString(), QString::fromLatin1(c.months))});
            EXPECT_FALSE(w->state().obolOdprt);
            EXPECT_FALSE(core::MainTableExists(obol::periodTableName(vb::CDate(vb::Variant(QString::fromLatin1(c.od))),
                                                                     vb::CDate(vb::Variant(QString::fromLatin1(c.dd))))));
            w->close();
        }
        // The comparison period of a built month of the working year.
        auto w = period();
        prompter.clear();
        w->datumod->setMaskedText("01.01.2025");
        w->datumdo->setMaskedText("31.01.2025");
        w->Command1_Click();
        ASSERT_TRUE(core::MainTableExists("Obol_01012025_31012025")) << prompter.texts().join('|').toStdString();
        prompter.clear();
        w->datumodP->setMaskedText("01.01.2024");
        w->datumdop->setMaskedText("31.01.2024");
        prompter.answer(ui::vbOK);
        w->Check3->click();
        EXPECT_EQ(prompter.texts(), QStringList{refused.arg(QStringLiteral("PRIMERJALNO "), QStringLiteral("01.2024"))});
        EXPECT_FALSE(w->Check3->isChecked());
        EXPECT_FALSE(core::MainTableExists("Obol_01012024_31012024"));
        w->close();
        db::Catalog(core::connections().cnZev).Delete("Obol_01012025_31012025");
    }
}

// "Izpis poročila": the dialog's own dates, not the window's, are checked against the months the
// cumulative statement is built for; within them the report prints.
TEST_F(StatementDates, ReportDialogChecksItsOwnDates)
{
    auto w = cumulative();
    build(*w, "01.01.2025", "31.03.2025");
    const struct {
        const char *od, *dd;
        QString told; // empty: printed
    } cases[] = {
        {"01.01.2025", "30.06.2025",
         "KUMULATIVNI OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!\nManjkajo meseci: 04.2025 - 06.2025.\n" + kLevel01},
        {"01.12.2024", "31.03.2025",
         "KUMULATIVNI OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!\nManjkajo meseci: 12.2024.\nMeseci 12.2024 so v arhivu "
         "glavne knjige (leta pred delovnim letom 2025). OBOL se kreira le iz glavne knjige delovnega leta, zato jih ni "
         "mogoče kreirati."},
        {"01.02.2025", "31.03.2025", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dd);
        prompter.clear();
        report::resetHandover();
        w->mnuportisk->trigger();
        auto *d = obolprint::IzpisObolPor::instance(nullptr);
        ASSERT_TRUE(d->isVisible());
        EXPECT_EQ(d->datumod->Text(), "01.01.2025");
        EXPECT_EQ(d->datumdo->Text(), "31.03.2025");
        d->datumod->setMaskedText(QString::fromLatin1(c.od));
        d->datumdo->setMaskedText(QString::fromLatin1(c.dd));
        if (!c.told.isEmpty())
            prompter.answer(ui::vbOK);
        d->Dodaj->click();
        if (c.told.isEmpty()) {
            EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
            EXPECT_TRUE(report::frmOTISK::instance()->isLoaded());
            report::frmOTISK::instance()->close();
        } else {
            EXPECT_EQ(prompter.texts(), QStringList{c.told});
            EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
            EXPECT_TRUE(report::handover().reportParams.empty());
            // Closed as "Prekliči" closes it, and gone before the next opening.
            QPointer<obolprint::IzpisObolPor> alive(d);
            d->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(alive);
        }
    }
    w->close();
}

} // namespace

namespace {

// The date boxes of the statement windows and of the print dialogs, found in the live widget tree,
// each given five dates: a month of the archived year, a period across the two years, a month of
// the working year not built (a user who may not build it), an allowed date period reaching into
// the archived year with an archived month, and no date at all. Each either refuses in words
// naming the months, or (no date) refuses to be left empty; none shows or prints a figure of
// months whose data is not there. The table of what each box did is written to the output.
TEST_F(StatementDates, EveryDateBoxOfTheStatementWindowsAndTheirPrintDialogsRefusesWhatIsNotThere)
{
    struct Case {
        const char *name, *od, *dd;
        const char *allowedFrom;
        const char *level;
    };
    const Case cases[] = {
        {"archived month", "01.12.2024", "31.12.2024", nullptr, "00"},
        {"across the two years", "01.12.2024", "31.01.2025", nullptr, "00"},
        {"month not built", "01.04.2025", "30.04.2025", nullptr, "02"},
        {"allowed period reaching back", "01.12.2024", "31.12.2024", "2024-01-01", "00"},
        {"no date", "", "", nullptr, "00"},
    };
    auto cumulativeWindow = cumulative();
    build(*cumulativeWindow, "01.01.2025", "31.03.2025");
    auto periodWindow = period();
    periodWindow->show();
    cumulativeWindow->mnuportisk->trigger();
    auto *reportDialog = obolprint::IzpisObolPor::instance(nullptr);
    ASSERT_TRUE(reportDialog->isVisible());
    cumulativeWindow->menutiskaj->trigger();
    cumulativeWindow->mnuMASizpis->trigger();

    // Every date box of every window shown, found in the widget tree.
    QStringList found;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (auto *box : top->findChildren<grid::MaskedDateBox *>())
                found << top->objectName() + QLatin1Char('.') + box->objectName();
    found.sort();
    const QStringList known{"RukObol.datumdo", "RukObol.datumdop", "RukObol.datumod", "RukObol.datumodP",
                            "ZevObol.datumdo", "ZevObol.datumdop", "ZevObol.datumod", "ZevObol.datumodP",
                            "izpisOBOLPOR.datumdo", "izpisOBOLPOR.datumod"};
    ASSERT_EQ(found, known) << "a date box the walk does not know";
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName().startsWith(QLatin1String("izpisOBOL")) && top != reportDialog)
            top->close();

    QStringList table;
    for (const QString &box : known) {
        const QString window = box.section(QLatin1Char('.'), 0, 0), field = box.section(QLatin1Char('.'), 1);
        const bool comparison = field.endsWith(QLatin1Char('P')) || field.endsWith(QLatin1Char('p'));
        for (const Case &c : cases) {
            SCOPED_TRACE((box + QStringLiteral(": ") + QString::fromLatin1(c.name)).toStdString());
            allow(c.allowedFrom, "2025-12-31");
            core::user().userLevel = QString::fromLatin1(c.level);
            prompter.clear();
            for (int i = 0; i < 3; ++i)
                prompter.answer(ui::vbOK);
            report::resetHandover();
            const QString od = QString::fromLatin1(c.od), dd = QString::fromLatin1(c.dd);
            bool shown = false;
            if (window == QLatin1String("izpisOBOLPOR")) {
                if (!reportDialog) {
                    cumulativeWindow->mnuportisk->trigger();
                    reportDialog = obolprint::IzpisObolPor::instance(nullptr);
                }
                // The box under test takes the case's date, the other one the case's other end.
                reportDialog->datumod->setMaskedText(field == QLatin1String("datumod") ? od : QStringLiteral("01.01.2025"));
                reportDialog->datumdo->setMaskedText(field == QLatin1String("datumdo") ? dd : QStringLiteral("31.03.2025"));
                if (field == QLatin1String("datumod") && !od.isEmpty())
                    reportDialog->datumdo->setMaskedText(dd);
                if (field == QLatin1String("datumdo") && !dd.isEmpty())
                    reportDialog->datumod->setMaskedText(od);
                reportDialog->Dodaj->click();
                shown = report::frmOTISK::instance()->isLoaded();
                if (shown)
                    report::frmOTISK::instance()->close();
            } else {
                obol::StatementWindow *w = window == QLatin1String("ZevObol")
                                               ? static_cast<obol::StatementWindow *>(cumulativeWindow.get())
                                               : static_cast<obol::StatementWindow *>(periodWindow.get());
                if (comparison) {
                    w->datumod->setMaskedText("01.01.2025");
                    w->datumdo->setMaskedText(window == QLatin1String("ZevObol") ? "31.03.2025" : "31.01.2025");
                    w->datumodP->setMaskedText(field == QLatin1String("datumodP") || !od.isEmpty() ? od : QString());
                    w->datumdop->setMaskedText(field == QLatin1String("datumdop") || !dd.isEmpty() ? dd : QString());
                    if (c.od[0] == '\0') {
                        // The other comparison box holds a date: only the one under test is empty.
                        (field == QLatin1String("datumodP") ? w->datumdop : w->datumodP)
                            ->setMaskedText(field == QLatin1String("datumodP") ? "31.03.2024" : "01.01.2024");
                    }
                    if (w->Check3->isChecked())
                        w->Check3->click();
                    w->Check3->click();
                    shown = w->Check3->isChecked() && w->Gridpod->Cols() > 3
                            && w->Gridpod->TextMatrix(0, 3) == QLatin1String("Primerjava");
                    if (w->Check3->isChecked())
                        w->Check3->click();
                } else {
                    w->datumod->setMaskedText(field == QLatin1String("datumod") || !od.isEmpty() ? od : QString());
                    w->datumdo->setMaskedText(field == QLatin1String("datumdo") || !dd.isEmpty() ? dd : QString());
                    if (c.od[0] == '\0')
                        (field == QLatin1String("datumod") ? w->datumdo : w->datumod)
                            ->setMaskedText(field == QLatin1String("datumod") ? "31.01.2025" : "01.01.2025");
                    if (window == QLatin1String("ZevObol")) {
                        if (core::user().userLevel <= QLatin1String("01"))
                            cumulativeWindow->kreiraj->click();
                        else
                            cumulativeWindow->Command1->click();
                    } else {
                        periodWindow->Command1_Click();
                    }
                    shown = w->state().obolOdprt;
                }
            }
            const QString told = prompter.texts().join(QStringLiteral(" / ")).simplified();
            table << QStringLiteral("%1 | %2 | %3").arg(box, QString::fromLatin1(c.name),
                                                        told.isEmpty() ? (shown ? QStringLiteral("SHOWN") : QStringLiteral("nothing shown, no words"))
                                                                       : told.left(160));
            if (c.od[0] == '\0') {
                // No date: the box is not taken empty (nothing built, shown or printed), or the
                // period window reads it as the earliest day and refuses the archived months.
                EXPECT_TRUE(!shown || told.contains(QStringLiteral("arhivu")));
                continue;
            }
            EXPECT_FALSE(told.isEmpty()) << "no words";
            if (QString::fromLatin1(c.name) == QLatin1String("month not built"))
                EXPECT_TRUE(told.contains(QStringLiteral("04.2025")) || told.contains(QStringLiteral("NI KREIRAN"))) << told.toStdString();
            else
                EXPECT_TRUE(told.contains(QStringLiteral("12.2024")) && told.contains(QStringLiteral("arhivu")))
                    << told.toStdString();
            // A comparison or a report dialog refused shows and prints nothing.
            if (comparison || window == QLatin1String("izpisOBOLPOR"))
                EXPECT_FALSE(shown);
        }
    }
    for (const QString &line : table)
        std::printf("DATEBOX | %s\n", qPrintable(line));
    periodWindow->close();
    cumulativeWindow->close();
}

} // namespace
