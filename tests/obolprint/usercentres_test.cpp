// The printouts of the statement windows of a user limited to some cost centres: every sheet says
// whose cost centres it holds, and the fixed-layout report's group sums only the members the
// user may see. Printed on the demo firm to PDF and read back.
#include "demofirm.h"

#include "core/export.h"
#include "obol/printhooks.h"
#include "obol/statementexport.h"
#include "obolprint/fixedreport.h"
#include "obolprint/izpisobol.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/izpisobolpor.h"
#include "obolprint/masssheet.h"
#include "obolprint/register.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/flexgrid.h"
#include "platform/text/codepage.h"
#include "platform/vb/convert.h"
#include "core/inifile.h"
#include "shell/frmlogin.h"
#include "shell/shellfixture.h"
#include "support/xlsxcontent.h"
#include "support/sqlitescan.h"
#include "support/projection.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <sqlite3.h>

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
// at the first level (or by groups of two characters): the texts of its sheets by the printout's
// name.
QMap<QString, QString> statementPrintouts(ui::ScriptedPrompter &prompter, const QString &folder, const QString &user,
                                          const QString &condition, bool groups = false)
{
    QMap<QString, QString> out;
    core::user().userName = user;
    core::user().costCondition = condition;
    LimitedSheets sheets(prompter, folder);
    {
        auto w = builtZevObol("01.03.2025", "31.03.2025");
        if (groups) {
            // Every group of the list, one without figures of the user's too.
            w->Chaktivni->setChecked(false);
            w->nzbir->setEditText(QStringLiteral("2"));
            w->Option2->setChecked(true);
            w->Option2_Click();
        } else {
            w->Option3->setChecked(true);
            w->Option3_Click();
        }

        w->menutiskaj->trigger();
        auto *sheet = obolprint::IzpisObol::instance(true, nullptr);
        sheet->Combo1->setEditText(QStringLiteral("10"));
        sheet->Dodaj->click();
        out[QStringLiteral("list OBOL")] = sheets.take();

        // The comparison with the plan of each cost centre of the list.
        w->ChKPLAN->click();
        const auto list = w->DATA2->Recordset();
        QStringList planSheets;
        for (int i = 0; i < int(list->RecordCount()); ++i) {
            list->MoveFirst();
            for (int k = 0; k < i; ++k)
                list->MoveNext();
            w->tdbgrids2_RowColChange();
            w->menutiskaj->trigger();
            obolprint::IzpisObol::instance(true, nullptr)->Dodaj->click();
            planSheets << sheets.take();
        }
        out[QStringLiteral("list s planom")] = planSheets.join(QStringLiteral("\n\f"));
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
        QString report = sheets.take();
        if (groups) {
            // The group 42 on its own.
            fixed->nalog[0]->setEditText(QStringLiteral("42"));
            fixed->nalog[1]->setEditText(QStringLiteral("42"));
            fixed->Dodaj->click();
            report += QStringLiteral("\n\f") + sheets.take();
        }
        out[QStringLiteral("poročilo")] = report;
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

// A copy of the demo firm from which every row of every cost centre not in `own` is deleted (the
// user's projection), opened as the program opens a firm, with the report definitions.
struct ProjectedFirm {
    explicit ProjectedFirm(const QStringList &own)
    {
        report::resetHandover();
        testsupport::copyFolder(testsupport::sharedDemoFirm(), dir.path());
        testsupport::deleteOtherCentres(dir.path(), own);
        testsupport::openDemoFirm(dir.path(), [](core::Settings &s) {
            s.reportsFolder = testsupport::sharedDemoFirm() + QStringLiteral("/");
        });
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
    }
    ~ProjectedFirm()
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        office::setFileOpener({});
        report::resetHandover();
        testsupport::closeDemoFirm();
    }
    testsupport::TempDir dir;
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
};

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
        const auto printouts =
            statementPrintouts(x.prompter, x.out.path(), QString::fromLatin1(u.user), QString::fromLatin1(u.condition));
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

// Every printout of the statement windows by groups of two characters, as the user whose
// condition admits the group 42 but not its shop 42001 prints it, equals what the director prints
// on the user's projection, the words naming the user's cost centres aside.
TEST(LimitedUserPrintouts, ByGroupsAsTheDirectorPrintsThemOnTheUsersProjection)
{
    const QString condition = QStringLiteral("opis like '%prodaj%'");
    const QString caption = QStringLiteral("Stroškovna mesta uporabnika PRODAJA");
    QMap<QString, QString> user, director;
    {
        LimitedPrint x;
        user = statementPrintouts(x.prompter, x.out.path(), QStringLiteral("PRODAJA"), condition, true);
    }
    {
        const QStringList own = centresOf(condition);
        ASSERT_TRUE(own.contains("42") && !own.contains("42001"));
        obolprint::registerWindows();
        obolprint::PrintFrame::setWaitInterval(5);
        ui::TestPrompter prompter;
        prompter.allowUnusedAnswers();
        ProjectedFirm projection(own);
        testsupport::TempDir out;
        director = statementPrintouts(prompter, out.path(), QStringLiteral("DIREKTOR"), QString(), true);
        obol::setPrintEntryHook({});
        obolprint::PrintFrame::setWaitInterval(1000);
    }
    // The texts line by line, blanks run together: the columns of the text stand where the
    // longest line of the page puts them.
    const auto lines = [](const QString &text) {
        QStringList out;
        for (const QString &line : text.split(QLatin1Char('\n')))
            out << line.simplified();
        return out;
    };
    ASSERT_EQ(user.keys(), director.keys());
    for (auto it = user.cbegin(); it != user.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_FALSE(it->trimmed().isEmpty());
        EXPECT_TRUE(it->contains(caption));
        QString shown = *it;
        shown.remove(caption);
        EXPECT_EQ(lines(shown), lines(director.value(it.key())));
    }
}

// The same printouts of the user admitted to the group 42 but not to its shop 42001, printed in
// the installation through its main window after a switch to a firm whose DNFILTER admits only
// some of the user's centres (the same databases) and back: the switch keeps the user's
// condition, the firm's filter restricts nobody, and every sheet is still the director's on the
// user's projection.
TEST(LimitedUserPrintouts, ByGroupsAsTheDirectorPrintsThemAfterAFirmSwitchAndBack)
{
    const QString condition = QStringLiteral("opis like '%prodaj%'");
    const QString caption = QStringLiteral("Stroškovna mesta uporabnika PRODAJA");
    obolprint::registerWindows();
    obolprint::PrintFrame::setWaitInterval(5);
    QMap<QString, QString> user, director;
    {
        ui::TestPrompter prompter;
        prompter.allowUnusedAnswers();
        ProjectedFirm projection(centresOf(condition));
        testsupport::TempDir out;
        director = statementPrintouts(prompter, out.path(), QStringLiteral("DIREKTOR"), QString(), true);
    }
    {
        shelltest::Shell s;
        // The installation over the main window fixture's own files.
        testsupport::copyFolder(testsupport::sharedDemoFirm(), s.dir.path());
        shell::setModalRunner([](QDialog &d) {
            auto &login = static_cast<shell::frmLogin &>(d);
            login.txtUserName->setText(QStringLiteral("direktor"));
            login.txtPassword->setText(QStringLiteral("DIREKTOR"));
            login.cmdOK->click();
            return login.result();
        });
        ASSERT_TRUE(s.load());
        report::resetHandover();
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
        ui::TestPrompter prompter;
        prompter.allowUnusedAnswers();
        {
            // The director builds the month in both windows; the user opens it.
            builtZevObol("01.03.2025", "31.03.2025")->close();
            builtRukObol("01.03.2025", "31.03.2025")->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        core::user().userName = QStringLiteral("PRODAJA");
        core::user().costCondition = condition;
        core::user().userLevel = QStringLiteral("03");
        core::WriteIniString(QStringLiteral("FIRMA3"), QStringLiteral("DNFILTER"), core::settings().iniFile,
                             QStringLiteral("nalog like '41%'"));
        ASSERT_TRUE(s.main->mnufirma_Click(3));
        ASSERT_EQ(core::settings().firmSection, QStringLiteral("FIRMA3"));
        ASSERT_TRUE(s.main->mnufirma_Click(1));
        ASSERT_EQ(core::settings().firmSection, QStringLiteral("FIRMA1"));
        EXPECT_EQ(core::user().costCondition, condition);
        testsupport::TempDir out;
        // Printed as the user after the switch, under the condition the switch left.
        user = statementPrintouts(prompter, out.path(), QStringLiteral("PRODAJA"), core::user().costCondition, true);
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        office::setFileOpener({});
        report::resetHandover();
        core::user().costCondition.clear();
    }
    obol::setPrintEntryHook({});
    obolprint::PrintFrame::setWaitInterval(1000);
    const auto lines = [](const QString &text) {
        QStringList out;
        for (const QString &line : text.split(QLatin1Char('\n')))
            out << line.simplified();
        return out;
    };
    ASSERT_EQ(user.keys(), director.keys());
    for (auto it = user.cbegin(); it != user.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_FALSE(it->trimmed().isEmpty());
        EXPECT_TRUE(it->contains(caption));
        QString shown = *it;
        shown.remove(caption);
        EXPECT_EQ(lines(shown), lines(director.value(it.key())));
    }
}

// The statement's spreadsheet (Excel of the cumulative window) read back: a limited user's says
// whose cost centres it holds on a row of its own under the header row; every other row is the
// grid's row as the window shows it, as in the director's sheet, which names nobody.
TEST(LimitedUserExports, TheStatementSheetSaysWhoseCostCentresItHolds)
{
    const struct {
        const char *user, *condition;
    } users[] = {{"KOMERCIALA", "nalog like '4%'"}, {"DIREKTOR", ""}};
    for (const auto &u : users) {
        SCOPED_TRACE(u.user);
        LimitedPrint x;
        core::setExportFolder(x.out.path());
        core::user().userName = QString::fromLatin1(u.user);
        core::user().costCondition = QString::fromLatin1(u.condition);
        auto w = builtZevObol("01.03.2025", "31.03.2025");
        w->Option1->setChecked(true);
        w->Option1_Click();
        w->mnuexcel->trigger();
        const auto sheet = testsupport::readXlsx(w->lastExport());
        core::setExportFolder(QString());
        ASSERT_TRUE(sheet.valid) << w->lastExport().toStdString();
        const QList<QStringList> rows = testsupport::sheetRows(sheet);

        // The grid's rows the sheet takes (those with a description), texts and figures as shown.
        const grid::FlexGrid &g = *w->Gridpod;
        QList<QStringList> shown;
        for (int r = 0; r < g.Rows(); ++r) {
            if (!(g.TextMatrix(r, 1) > QLatin1String(" ")))
                continue;
            QStringList row;
            for (int c = 0; c < g.Cols(); ++c)
                row << (c <= 1 || r == 0 ? g.TextMatrix(r, c)
                                         : QString::number(obol::cellAmount(g.TextMatrix(r, c)).toDouble(), 'f', 2));
            shown << row;
        }
        ASSERT_GT(shown.size(), 2);
        if (*u.condition) {
            // Columns of the user's cost centres only (the trade division), with figures.
            for (int c = 2; c < g.Cols() - 1; ++c)
                EXPECT_TRUE(g.TextMatrix(0, c).trimmed().startsWith(QLatin1Char('4'))) << g.TextMatrix(0, c).toStdString();
            ASSERT_GE(rows.size(), 2);
            EXPECT_EQ(rows[1], (QStringList{QString(), QString::fromUtf8("Stroškovna mesta uporabnika KOMERCIALA")}));
            shown.insert(1, rows[1]);
        }
        ASSERT_EQ(rows.size(), shown.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QStringList sheetRow = rows[i];
            if (i > 0 && !(*u.condition && i == 1))
                for (qsizetype c = 2; c < sheetRow.size(); ++c)
                    sheetRow[c] = QString::number(sheetRow[c].toDouble(), 'f', 2);
            while (sheetRow.size() < shown[i].size())
                sheetRow << QString();
            EXPECT_EQ(sheetRow, shown[i]) << "row " << i + 1;
            EXPECT_FALSE(!*u.condition && sheetRow.join('|').contains(QString::fromUtf8("Stroškovna mesta")));
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The statement's printout exported from the report printer instead of printed, to a workbook
// and to a CSV file, read back: a limited user's header says whose cost centres it holds, as the
// printed sheet does; the director's names nobody.
TEST(LimitedUserExports, TheReportPrintersExportsSayWhoseCostCentresTheyHold)
{
    const struct {
        const char *user, *condition;
    } users[] = {{"KOMERCIALA", "nalog like '4%'"}, {"DIREKTOR", ""}};
    for (const auto &u : users)
        for (const bool csv : {false, true}) {
            SCOPED_TRACE(u.user);
            SCOPED_TRACE(csv ? "CSV" : "workbook");
            LimitedPrint x;
            core::setExportFolder(x.out.path());
            core::user().userName = QString::fromLatin1(u.user);
            core::user().costCondition = QString::fromLatin1(u.condition);
            const QString caption = QStringLiteral("Stroškovna mesta uporabnika ") + QString::fromLatin1(u.user);
            const QString file = x.out.file(QStringLiteral("obol.csv"));
            auto w = builtZevObol("01.03.2025", "31.03.2025");
            w->Option3->setChecked(true);
            w->Option3_Click();
            w->menutiskaj->trigger();
            auto *sheet = obolprint::IzpisObol::instance(true, nullptr);
            sheet->Combo1->setEditText(QStringLiteral("10"));
            sheet->Dodaj->click();
            // The sheet waits in the report printer: exported instead of printed.
            auto *printer = report::frmOTISK::instance();
            ASSERT_TRUE(printer->isVisible());
            if (csv) {
                x.prompter.answerFile(file);
                printer->Command5->click();
            } else {
                printer->XGumb->click();
            }
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QStringList texts; // the workbook's cells or the CSV file's lines
            if (csv) {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                texts = text::decodeCp1250(f.readAll()).split(QStringLiteral("\r\n"));
            } else {
                const QStringList files = QDir(x.out.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
                ASSERT_EQ(files.size(), 1);
                const auto book = testsupport::readXlsx(QDir(x.out.path()).filePath(files[0]));
                ASSERT_TRUE(book.valid);
                for (const auto &cell : book.cells)
                    texts << cell.value;
            }
            core::setExportFolder(QString());
            ASSERT_GT(texts.size(), 3);
            if (*u.condition)
                EXPECT_FALSE(texts.filter(caption).isEmpty()) << texts.join('\n').toStdString();
            else
                EXPECT_TRUE(texts.filter(QStringLiteral("Stroškovna mesta")).isEmpty()) << texts.join('\n').toStdString();
        }
}
