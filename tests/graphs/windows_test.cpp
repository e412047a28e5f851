// The graph windows driven by their controls, on a small ledger, with the scripted prompter.
#include "graphfixture.h"

#include "graphs/frmgraf.h"
#include "graphs/graftisk.h"
#include "graphs/rukgrafi.h"
#include "graphs/rukizbira.h"

#include "shell/windowregistry.h"

#include "platform/chart/chartview.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "support/xlsxcontent.h"
#include "support/testprompter.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace graphs;
using graphtest::legendRows;
using graphtest::posting;

namespace {

// Postings of 2011, the working year, in the current ledger (costs 10 a month on 1001, revenues
// 100 in March on 2), and costs of 2010 in the archive.
QString ledger2011()
{
    QString sql = "INSERT INTO NALOGI VALUES ('1001', 'Livarna', NULL), ('2', 'Prodaja', NULL);"
                  "INSERT INTO KONTI VALUES ('4100', 'Material', '101', NULL), ('7600', 'Prodaja', '401', NULL);"
                  "INSERT INTO OBOLVSP VALUES ('101', 'Material', 'O', NULL, NULL), ('401', 'Prodaja', 'P', NULL, NULL);";
    for (int m = 1; m <= 12; ++m)
        sql += posting("4100", "1001", QStringLiteral("2011-%1-10").arg(m, 2, 10, QLatin1Char('0')), "T1", "10", "0");
    sql += posting("7600", "2", "2011-03-03", "T2", "0", "100");
    return sql;
}

class GraphsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphs::registerWindows();
        ledger.current(ledger2011());
        ledger.archive("INSERT INTO KONTI VALUES ('4100', 'Material', '101', NULL);"
                       + posting("4100", "1001", "2010-05-05", "T1", "999", "0"));
        core::settings().workingYear = 2011;
        vb::setClockForTesting(QDateTime(QDate(2012, 1, 10), QTime(9, 0)));
    }
    void TearDown() override
    {
        for (QWidget *w : shell::WindowRegistry::instance().openWindows())
            delete w;
        vb::setClockForTesting(QDateTime());
    }
    RUKGRAFI *open()
    {
        return static_cast<RUKGRAFI *>(shell::WindowRegistry::instance().show(QStringLiteral("RUKGRAFI")));
    }

    graphtest::Ledger ledger;
    ui::TestPrompter prompter;
};

TEST_F(GraphsWindowTest, OpensWithTheMonthlyGraphOfTheDefaultPeriod)
{
    RUKGRAFI *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "GRAFIČNI PRIKAZ STROŠKOV/PRIHODKOV");
    EXPECT_EQ(w->datumod->Text(), "01.01.2011");
    EXPECT_EQ(w->datumdo->Text(), "31.12.2011");
    EXPECT_EQ(w->konecObdobja(), vb::DateSerial(2011, 12, 31));
    EXPECT_EQ(w->graftip, "MES");
    EXPECT_TRUE(w->OpR->isChecked());
    EXPECT_TRUE(w->Opstm1->isChecked());
    EXPECT_TRUE(w->OpKONTO[0]->isChecked());
    EXPECT_EQ(w->strmMEST->currentText(), "4");
    EXPECT_EQ(w->KONTOMEST->currentText(), "3");
    EXPECT_FALSE(w->gumbstm->isEnabled());
    EXPECT_EQ(w->Command2->text(), "Graf stroškov/prihodkov    po mescih");
    EXPECT_EQ(w->gumbstm->text(), "Pregled izbranih ");
    // The monthly graph of 2011 from the current ledger (the archive holds 999 in May 2010).
    EXPECT_EQ(w->GRAPH1->rowCount(), 12);
    EXPECT_EQ(w->GRAPH1->columnCount(), 2);
    EXPECT_EQ(legendRows()[2], "2011/3|10|100");
    EXPECT_EQ(legendRows()[4], "2011/5|10|0");
    EXPECT_EQ(w->GRAPH1->chartType(), chart::Line2D);
    EXPECT_EQ(w->GRAPH1->text(chart::TextBox::Title), "PRIHODKI IN STROŠKI V OBDOBJU");
    EXPECT_TRUE(w->Command2->isEnabled());

    // Another day: 15 March 2012 gives January and February of 2012 to a firm whose working year
    // is 2012; to the firm of 2011, whose ledger files hold no month of 2012, its own year.
    for (const int year : {2012, 2011}) {
        delete w;
        core::settings().workingYear = year;
        vb::setClockForTesting(QDateTime(QDate(2012, 3, 15), QTime(9, 0)));
        prompter.clear();
        w = open();
        EXPECT_EQ(w->datumod->Text(), year == 2012 ? "01.01.2012" : "01.01.2011");
        EXPECT_EQ(w->datumdo->Text(), year == 2012 ? "29.02.2012" : "31.12.2011");
        EXPECT_TRUE(prompter.calls().empty());
    }
}

// A period reaching months after the working year, which no ledger file holds, is refused naming
// them, for every kind of graph, and no graph of a part of it is left drawn under its heading; a
// period of the archive's year and the working year is drawn from both files.
TEST_F(GraphsWindowTest, APeriodReachingMonthsNoLedgerHoldsIsRefusedNamingThem)
{
    RUKGRAFI *w = open();
    ASSERT_EQ(w->GRAPH1->rowCount(), 12);
    for (QPushButton *kind : {w->Command2, w->Command1, w->Command3, w->Command5}) {
        SCOPED_TRACE(kind->objectName().toStdString());
        w->datumod->setMaskedText("01.07.2011");
        w->datumdo->setMaskedText("30.06.2012");
        prompter.clear();
        prompter.answer(ui::vbOK);
        kind->click();
        ASSERT_EQ(prompter.calls().size(), 1u);
        EXPECT_EQ(prompter.last().title, "Opozorilo");
        EXPECT_TRUE(prompter.last().text.contains("od 01.07.2011 do 30.06.2012")) << prompter.last().text.toStdString();
        EXPECT_TRUE(prompter.last().text.contains("Meseci 01.2012 - 06.2012 so za delovnim letom 2011"))
            << prompter.last().text.toStdString();
        EXPECT_TRUE(legendRows().isEmpty()) << legendRows().join(" ").toStdString();
        EXPECT_EQ(w->GRAPH1->rowCount(), 0);
        EXPECT_TRUE(kind->isEnabled());

        // The archive's May 2010 and the working year's months, each from its file.
        w->datumod->setMaskedText("01.05.2010");
        w->datumdo->setMaskedText("31.03.2011");
        prompter.clear();
        w->Command2->click();
        EXPECT_TRUE(prompter.calls().empty()) << prompter.last().text.toStdString();
        EXPECT_EQ(legendRows(), QStringList({"2010/5|999|0", "2011/1|10|0", "2011/2|10|0", "2011/3|10|100"}));
    }
}

TEST_F(GraphsWindowTest, OptionsRedrawTheCurrentKind)
{
    RUKGRAFI *w = open();
    const int loaded = w->buildCount();
    w->Opstm4->click();
    EXPECT_TRUE(w->gumbstm->isEnabled());
    EXPECT_EQ(w->buildCount(), loaded);
    w->Opstm2->click();
    EXPECT_FALSE(w->gumbstm->isEnabled());
    EXPECT_EQ(w->buildCount(), loaded + 1);
    w->OpKONTO[3]->click();
    EXPECT_TRUE(w->Gumbkonti->isEnabled());
    EXPECT_EQ(w->buildCount(), loaded + 2);

    // A period of the working year: the ranked graphs read its ledger, whatever the clock says.
    w->OpKONTO[0]->click();
    w->Command3->click();
    EXPECT_EQ(w->graftip, "KONTI");
    EXPECT_EQ(legendRows(), QStringList({"7600 Prodaja|100|0", "4100 Material|0|0", "4100 Material|0|120",
                                         "7600 Prodaja|0|0"}));
    // A period of the archive's year reads the archive; it holds no revenues: the chart is
    // emptied and the user told.
    w->datumod->setMaskedText("01.01.2010");
    w->datumdo->setMaskedText("31.12.2010");
    w->Command3->click();
    EXPECT_EQ(legendRows(), QStringList({"4100 Material|0|0", "4100 Material|0|999"}));
    EXPECT_EQ(w->GRAPH1->chartType(), chart::Pie2D);
    prompter.answer(ui::vbOK);
    w->OpP->click();
    EXPECT_EQ(prompter.last().text, "Ni podatkov");
    EXPECT_TRUE(legendRows().isEmpty());
    EXPECT_EQ(w->GRAPH1->rowCount(), 0);
    // A period across both years adds the two files' figures.
    w->datumdo->setMaskedText("31.12.2011");
    EXPECT_TRUE(w->datumdo->validateNow());
    EXPECT_EQ(w->konecObdobja(), vb::DateSerial(2011, 12, 31));
    w->Ops->click();
    EXPECT_EQ(graph().graphTitles[itemTT], "STROŠKI PO KONTIH");
    EXPECT_EQ(legendRows(), QStringList({"4100 Material|1119", "7600 Prodaja|0"}));
    w->Command5->click();
    EXPECT_EQ(legendRows(), QStringList({"101 Material|1119", "401 Prodaja|0"}));
    // A text that is no date keeps the focus (the check refuses it by the field's name).
    w->datumdo->setMaskedText("32.01.2012");
    prompter.answer(ui::vbOK);
    EXPECT_FALSE(w->datumdo->validateNow());
    EXPECT_EQ(prompter.texts().last(), "Datum v polju \"Obdobje do\" ni pravilen: \"32.01.2012\".");
    EXPECT_EQ(w->konecObdobja(), vb::DateSerial(2011, 12, 31));
}

TEST_F(GraphsWindowTest, LegendBoxHidesTheLegendAndRedraws)
{
    RUKGRAFI *w = open();
    EXPECT_TRUE(w->GRAPH1->legendVisible());
    EXPECT_EQ(w->GRAPH1->seriesName(1), "STROŠKI");
    w->chkleg->click();
    EXPECT_FALSE(w->GRAPH1->legendVisible());
    EXPECT_EQ(w->GRAPH1->seriesName(1), "C1");
    w->chkleg->click();
    EXPECT_TRUE(w->GRAPH1->legendVisible());
    EXPECT_EQ(w->GRAPH1->seriesName(1), "STROŠKI");
}

TEST_F(GraphsWindowTest, AGraphAskedForDuringABuildRunsOnceAfterIt)
{
    RUKGRAFI *w = open();
    const int loaded = w->buildCount();
    bool clickedDuringBuild = false;
    QTimer::singleShot(0, w, [&] {
        clickedDuringBuild = w->building();
        w->OpP->click();
        w->Ops->click(); // a second request while the first waits: still one build after
    });
    w->Command2->click();
    EXPECT_TRUE(clickedDuringBuild);
    EXPECT_EQ(w->buildCount(), loaded + 2);
    EXPECT_EQ(graph().graphTitles[itemTT], "STROŠKI V OBDOBJU");
    EXPECT_EQ(legend().legendColumnCount, 1);
    EXPECT_FALSE(w->building());
    EXPECT_TRUE(w->Command2->isEnabled());
}

TEST_F(GraphsWindowTest, ACloseDuringABuildWaitsForItsEnd)
{
    QPointer<RUKGRAFI> w = open();
    w->show();
    const int loaded = w->buildCount();
    bool refused = false;
    QTimer::singleShot(0, w, [&] {
        w->OpP->click(); // asked for, but the close wins
        w->close();
        refused = w && w->isVisible() && w->building();
    });
    w->Command2->click();
    EXPECT_TRUE(refused);
    EXPECT_EQ(w->buildCount(), loaded + 1);
    for (int i = 0; i < 5 && w; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(!w || !w->isVisible());
}

TEST_F(GraphsWindowTest, AFailedBuildReportsAndKeepsTheChart)
{
    RUKGRAFI *w = open();
    const QStringList before = legendRows();
    const QString title = graph().graphTitles[itemTT];

    prompter.answer(ui::vbOK);
    w->datumod->setMaskedText("32.01.2011");
    w->Command2->click();
    ASSERT_EQ(prompter.calls().size(), 1u);
    // A date typed wrong is refused in words naming the field, not as a fault of the program.
    EXPECT_EQ(prompter.last().title, "Opozorilo");
    EXPECT_EQ(prompter.last().text, "V polju \"Obdobje od\" ni pravilen datum: \"32.01.2011\".");
    EXPECT_TRUE(w->Command2->isEnabled());
    EXPECT_EQ(legendRows(), before);
    EXPECT_EQ(graph().graphTitles[itemTT], title);
    EXPECT_EQ(w->GRAPH1->rowCount(), 12);

    w->datumod->setMaskedText("01.01.2011");
    w->Command1->click();
    EXPECT_EQ(w->graftip, "STRM");
    const QStringList byCentre = legendRows();
    prompter.answer(ui::vbOK);
    w->strmMEST->setEditText("4) or (1=1");
    w->Opstm3->click();
    ASSERT_EQ(prompter.calls().size(), 2u);
    EXPECT_TRUE(prompter.last().text.contains("\"Samo izbrano št. mest\"")) << prompter.last().text.toStdString();
    EXPECT_EQ(legendRows(), byCentre);
    EXPECT_TRUE(w->Command1->isEnabled());
}

// The places typed into the digit boxes of "Samo izbrano št. mest" (by cost centre and by
// account) are read by the one rule of typed numbers: a text it refuses is refused by the
// option's caption in a plain box, the focus back in the box, and the graph stays as it was.
TEST_F(GraphsWindowTest, APlacesCountTheBoxesCannotHoldIsRefusedByTheOptionsCaption)
{
    RUKGRAFI *w = open();
    struct Box {
        QComboBox *box;
        QAbstractButton *option, *graph;
    } boxes[] = {{w->strmMEST, w->Opstm3, w->Command1}, {w->KONTOMEST, w->OpKONTO[2], w->Command3}};
    for (const Box &b : boxes) {
        b.box->setEditText("4");
        b.option->click();
        b.graph->click();
        const QStringList drawn = legendRows();
        const int builds = w->buildCount();
        // The build's progress window took the activation with it.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        for (const char *text : {"99999999999999999999", "1E400", "-1E400", "NaN", "abc", "", "0", "16", "2,5"}) {
            SCOPED_TRACE(b.box->objectName().toStdString() + " = " + text);
            b.box->setEditText(QString::fromLatin1(text));
            const size_t before = prompter.calls().size();
            prompter.answer(ui::vbOK);
            b.graph->click();
            ASSERT_EQ(prompter.calls().size(), before + 1);
            EXPECT_EQ(prompter.last().title, "NAPAKA!");
            EXPECT_TRUE(prompter.last().text.contains("\"Samo izbrano št. mest\"")) << prompter.last().text.toStdString();
            EXPECT_FALSE(prompter.last().text.contains("Številka napake"));
            EXPECT_TRUE(b.box->lineEdit()->hasFocus());
            EXPECT_EQ(w->buildCount(), builds);
            EXPECT_EQ(legendRows(), drawn);
        }
        // A count with blanks is the count.
        b.box->setEditText(" 4 ");
        b.graph->click();
        EXPECT_EQ(b.box->currentText(), "4");
        EXPECT_EQ(legendRows(), drawn);
    }
}

TEST_F(GraphsWindowTest, DoubleClickCopiesTheChart)
{
    RUKGRAFI *w = open();
    prompter.answer(ui::vbOK);
    w->GRAPH1_DblClick();
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.last().text, "GRAF JE BIL KOPIRAN");
    EXPECT_EQ(prompter.last().title, "");
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->text().contains("2011/3"));
}

// ---- the full-screen chart -------------------------------------------------------------------

TEST_F(GraphsWindowTest, FullScreenChartIsDrawnOnceAtLoad)
{
    RUKGRAFI *w = open();
    w->GRAPH1_Click();
    auto *full = static_cast<FRMGRAF *>(shell::WindowRegistry::instance().openWindow("FRMGRAF"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->windowTitle(), "GRAF");
    EXPECT_EQ(full->Combo1->count(), 11);
    EXPECT_EQ(full->Combo1->currentText(), "2D LINE");
    EXPECT_EQ(full->GRAPH1->rowCount(), 12);
    EXPECT_EQ(full->GRAPH1->columnCount(), 2);

    // Another graph in the graphs window; showing the full-screen chart again keeps the first.
    w->Command1->click();
    w->GRAPH1_Click();
    EXPECT_EQ(shell::WindowRegistry::instance().openWindow("FRMGRAF"), full);
    EXPECT_EQ(full->GRAPH1->rowCount(), 12);
    EXPECT_EQ(full->GRAPH1->chartType(), chart::Line2D);

    // The type list changes only the type.
    const int combination = full->Combo1->findText("3D COMBINATION");
    full->Combo1->setCurrentIndex(combination);
    Q_EMIT full->Combo1->activated(combination);
    EXPECT_EQ(full->GRAPH1->chartType(), 8);
    EXPECT_EQ(full->GRAPH1->rowCount(), 12);
    full->chkleg->click();
    EXPECT_FALSE(full->GRAPH1->legendVisible());
    EXPECT_EQ(full->GRAPH1->seriesName(1), "STROŠKI");
}

TEST_F(GraphsWindowTest, PrintTakesTheChartsPictureIntoTheDialog)
{
    RUKGRAFI *w = open();
    w->GRAPH1_Click();
    auto *full = static_cast<FRMGRAF *>(shell::WindowRegistry::instance().openWindow("FRMGRAF"));
    ASSERT_TRUE(full);
    full->showNormal();
    full->resize(900, 640);
    QApplication::processEvents();
    full->mnuGRAFTSIK->trigger();
    EXPECT_FALSE(full->picture().isNull());
    EXPECT_EQ(full->picture().size(), full->GRAPH1->size());
    EXPECT_FALSE(full->Picture1->isVisible());
    auto *dialog = static_cast<GrafTISK *>(shell::WindowRegistry::instance().openWindow("GrafTISK"));
    ASSERT_TRUE(dialog);
    // The chart of a window 900 pixels wide does not fit A4 across: it is proposed at the page's width.
    const double pageMm = print::Printer().ScaleWidth() / 56.7;
    ASSERT_GT(full->GRAPH1->width() * 15 / 56.7, pageMm);
    EXPECT_LE(dialog->TextDX->text().toInt(), pageMm);
    EXPECT_GE(dialog->TextDX->text().toInt(), pageMm - 1);
    EXPECT_FALSE(dialog->ImageGRAF->pixmap().isNull());
}

TEST(FullScreenChart, TypeNeverGivenShowsThreeDimensionalBars)
{
    clearGraphDefinition();
    ResetGraphDefinition();
    SetGraphItem("GD", "1");
    FRMGRAF w;
    EXPECT_EQ(w.Combo1->currentText(), "3D BAR");
    EXPECT_EQ(w.GRAPH1->chartType(), 0);
}

// Names of the files in a zip archive, and one file's text (unzip must be there).
QStringList zipEntries(const QString &zip)
{
    QProcess p;
    p.start("unzip", {"-Z1", zip});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QString zipText(const QString &zip, const QString &entry)
{
    QProcess p;
    p.start("unzip", {"-p", zip, entry});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(FullScreenChart, ExcelGetsTheDataALineChartAndThePicture)
{
    if (QProcess::execute("unzip", {"-v"}) != 0)
        GTEST_SKIP() << "unzip is not installed";
    clearGraphDefinition();
    ResetGraphDefinition();
    auto &g = graph();
    g.graphNS = -2;
    g.graphNP = 12;
    g.graphGD.makeTable(1, 12);
    for (int p = 1; p <= 12; ++p) {
        g.graphGD.at(0, p) = vb::Variant(p * 1.5);
        g.graphGD.at(1, p) = vb::Variant(p * 2.0);
        SetGraphItem("LA", QStringLiteral("2012/%1").arg(p));
    }
    SetGraphItem("LG", "V obdobju,Primerjava");
    SetGraphItem("GT", "LINE");

    testsupport::TempDir dir;
    FRMGRAF::exportFolder() = dir.path();
    QString opened;
    office::setFileOpener([&](const QString &path) {
        opened = path;
        return true;
    });
    {
        FRMGRAF w;
        w.resize(900, 600);
        w.mnuexcel->trigger();
    }
    office::setFileOpener({});
    FRMGRAF::exportFolder().clear();
    ASSERT_FALSE(opened.isEmpty());
    ASSERT_TRUE(opened.endsWith(".xlsx"));

    const QStringList entries = zipEntries(opened);
    EXPECT_EQ(entries.filter(QRegularExpression("^xl/charts/chart\\d+\\.xml$")).size(), 1);
    EXPECT_EQ(entries.filter(QRegularExpression("^xl/media/image\\d+\\.png$")).size(), 1);
    EXPECT_TRUE(zipText(opened, "xl/charts/chart1.xml").contains("<c:lineChart>"));
    const QString sheet = zipText(opened, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(sheet.count("<row "), 13);
    EXPECT_TRUE(sheet.contains("<dimension ref=\"A1:C13\"/>"));
    const QString strings = zipText(opened, "xl/sharedStrings.xml");
    EXPECT_TRUE(strings.contains("Primerjava"));
    EXPECT_TRUE(strings.contains("2012/12"));

    // Without a spreadsheet program the workbook is written and one information message names
    // it, as on every export.
    ui::TestPrompter prompts;
    ui::PrompterGuard guard(prompts);
    prompts.answer(ui::vbOK);
    FRMGRAF::exportFolder() = dir.path();
    QString written;
    office::setFileOpener([&](const QString &path) {
        written = path;
        return false;
    });
    {
        FRMGRAF w;
        w.resize(900, 600);
        w.mnuexcel->trigger();
    }
    office::setFileOpener({});
    FRMGRAF::exportFolder().clear();
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(written));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().style & 0x70, ui::vbInformation);
    EXPECT_EQ(prompts.last().title, "Izvoz");
    EXPECT_TRUE(prompts.last().text.contains(QDir::toNativeSeparators(written))) << prompts.last().text.toStdString();
}

// The foot of a limited user's graph says whose cost centres it sums: the workbook has it under
// the values, in column A, the values as they were; a graph without a foot has no such row.
TEST(FullScreenChart, ExcelTakesTheGraphsFoot)
{
    const QString foot = QString::fromUtf8("STROŠKOVNA MESTA UPORABNIKA VODJA");
    QList<QList<QStringList>> sheets;
    for (const bool withFoot : {false, true}) {
        clearGraphDefinition();
        ResetGraphDefinition();
        auto &g = graph();
        g.graphNS = -1;
        g.graphNP = 3;
        g.graphGD.makeTable(0, 3);
        for (int p = 1; p <= 3; ++p) {
            g.graphGD.at(0, p) = vb::Variant(p * 10.0);
            SetGraphItem("LA", QStringLiteral("2012/%1").arg(p));
        }
        SetGraphItem("LG", "V obdobju");
        SetGraphItem("GT", "BAR");
        if (withFoot)
            SetGraphItem("BT", foot);
        testsupport::TempDir dir;
        FRMGRAF::exportFolder() = dir.path();
        QString opened;
        office::setFileOpener([&](const QString &path) {
            opened = path;
            return true;
        });
        {
            FRMGRAF w;
            w.resize(900, 600);
            w.mnuexcel->trigger();
        }
        office::setFileOpener({});
        FRMGRAF::exportFolder().clear();
        ASSERT_FALSE(opened.isEmpty());
        const auto sheet = testsupport::readXlsx(opened);
        ASSERT_TRUE(sheet.valid);
        sheets << testsupport::sheetRows(sheet);
    }
    const QList<QStringList> expected = {{"", "V obdobju"}, {"2012/1", "10"}, {"2012/2", "20"}, {"2012/3", "30"}};
    EXPECT_EQ(sheets[0], expected);
    const QList<QStringList> withFoot = expected + QList<QStringList>{QStringList{}, QStringList{foot}};
    EXPECT_EQ(sheets[1], withFoot);
}

// ---- the selection tree --------------------------------------------------------------------

// The tree as lines "key<parent key>".
QStringList shape(const RUKizbira &t)
{
    QStringList out;
    for (QTreeWidgetItem *n : t.nodesInOrder())
        out << RUKizbira::keyOf(n) + "<" + (n->parent() ? RUKizbira::keyOf(n->parent()) : QString()) + ">";
    return out;
}

QString mark(const QString &table, const QString &column, const QString &code)
{
    auto rs = dbtest::openQuery(core::connections().cnTol,
                                QStringLiteral("SELECT izbran FROM %1 WHERE %2='%3'").arg(table, column, code));
    const vb::Variant v = rs->Fields("izbran").Value();
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

TEST_F(GraphsWindowTest, TreeOfCostCentresAsTheCodesRead)
{
    ledger.current("INSERT INTO NALOGI VALUES ('1', 'Ena', NULL), ('10', 'Deset', '1+'), ('100', 'Sto', '1-'),"
                   " ('1000', 'Tisoc', '+'), ('10001', 'A', NULL), ('101', 'B', ''), ('10101', 'Skupina', '1-'),"
                   " ('2', 'Dva', NULL);");
    RUKizbira t;
    t.polniSTRM();
    EXPECT_EQ(t.tipSeznama(), "STRM");
    EXPECT_EQ(shape(t), QStringList({"R1<>", "D1<R1>", "D10<R1>", "D100<R1>", "S1000<R1>", "D10001<S1000>", "S1010<R1>",
                                     "D10101<S1010>", "R2<>", "D2<R2>"}));
    EXPECT_EQ(t.node("S1010")->text(0), "1010 Skupina");
    EXPECT_EQ(t.node("D10001")->text(0), "10001 A");
    // Pictures: a Null mark starts ticked, "1-" not; a group is ticked when a leaf below is.
    EXPECT_EQ(RUKizbira::pictureOf(t.node("D1")), 1);
    EXPECT_EQ(RUKizbira::pictureOf(t.node("D100")), 2);
    EXPECT_EQ(RUKizbira::pictureOf(t.node("S1010")), 2);
    EXPECT_EQ(RUKizbira::pictureOf(t.node("S1000")), 1);
    EXPECT_TRUE(t.node("R1")->isExpanded());

    // A click on a group ticks its subtree; the parent keeps its picture.
    t.TreeView1_NodeClick(t.node("S1010"));
    EXPECT_EQ(RUKizbira::pictureOf(t.node("D10101")), 1);
    t.TreeView1_NodeClick(t.node("D1"));
    EXPECT_EQ(RUKizbira::pictureOf(t.node("D1")), 2);
    EXPECT_EQ(RUKizbira::pictureOf(t.node("R1")), 1);

    // Cancel writes nothing.
    t.Preklic_Click();
    EXPECT_EQ(mark("nalogi", "nalog", "10101"), "1-");
    EXPECT_EQ(mark("nalogi", "nalog", "1"), "<null>");

    // Confirmation writes every node's mark, groups first and then their own leaf; the project
    // mark "+" of 1000 is kept although the group S1000 has that code.
    RUKizbira t2;
    t2.polniSTRM();
    t2.TreeView1_NodeClick(t2.node("D1"));
    t2.Potrditev_Click();
    EXPECT_EQ(mark("nalogi", "nalog", "1"), "1-");   // root R1 writes 1+, then its leaf 1-
    EXPECT_EQ(mark("nalogi", "nalog", "10001"), "1+");
    EXPECT_EQ(mark("nalogi", "nalog", "1000"), "+");
    EXPECT_EQ(mark("nalogi", "nalog", "101"), "");    // not shown, not written
    EXPECT_EQ(mark("nalogi", "nalog", "2"), "1+");
}

// A user limited to some cost centres marks only theirs: the tree holds nothing else, and a
// confirmation writes nothing else.
TEST_F(GraphsWindowTest, TreeOfCostCentresOfAUserLimitedToSome)
{
    ledger.current("INSERT INTO NALOGI VALUES ('1', 'Ena', NULL), ('10001', 'A', NULL), ('2', 'Dva', NULL),"
                   " ('20001', 'B', NULL);");
    core::user().costCondition = QStringLiteral("nalog like '2%'");
    RUKizbira t;
    t.polniSTRM();
    EXPECT_EQ(shape(t), QStringList({"R2<>", "D2<R2>", "S2000<R2>", "D20001<S2000>"}));
    t.Potrditev_Click();
    EXPECT_EQ(mark("nalogi", "nalog", "20001"), "1+");
    EXPECT_EQ(mark("nalogi", "nalog", "10001"), "<null>");
}

TEST_F(GraphsWindowTest, TreeOfAccountsWithMissingLevels)
{
    ledger.current("INSERT INTO KONTI VALUES ('4', 'Stroški', NULL, NULL), ('40', 'Material', NULL, NULL),"
                   " ('400', 'Mat', NULL, NULL), ('4000', 'Osnovni', NULL, NULL), ('410', 'Storitve', NULL, NULL),"
                   " ('4100', 'Podizvajalci', NULL, '1-'), ('7', 'Prihodki', NULL, NULL), ('70', 'P', NULL, NULL),"
                   " ('700', 'P0', NULL, NULL), ('7000', 'Prodaja', NULL, '1+'), ('1200', 'Kupci', NULL, NULL);");
    RUKizbira t;
    t.polnikonte();
    EXPECT_EQ(shape(t), QStringList({"R4<>", "R40<R4>", "S400<R40>", "D4000<S400>", "S410<R4>", "D4100<S410>", "R7<>",
                                     "R70<R7>", "S700<R70>", "D7000<S700>"}));
    EXPECT_EQ(RUKizbira::pictureOf(t.node("S410")), 2);
    EXPECT_EQ(RUKizbira::pictureOf(t.node("R4")), 1);

    // A chart of accounts that lacks levels: each account hangs under the nearest level there.
    ledger.current("INSERT INTO KONTI VALUES ('4050', 'Brez skupin', NULL, NULL), ('41', 'Storitve', NULL, NULL),"
                   " ('4110', 'Prevozi', NULL, NULL), ('712', 'Skupina', NULL, NULL), ('7120', 'Prodaja', NULL, NULL);");
    RUKizbira t2;
    t2.polnikonte();
    EXPECT_EQ(shape(t2), QStringList({"D4050<>", "R41<>", "D4110<R41>", "S712<>", "D7120<S712>"}));
}

TEST_F(GraphsWindowTest, TreeConfirmationRedrawsTheGraphsWindow)
{
    ledger.current(ledger2011() + "UPDATE NALOGI SET izbran = '1-';");
    RUKGRAFI *w = open();
    w->Opstm4->click();
    w->gumbstm->click();
    auto *t = static_cast<RUKizbira *>(shell::WindowRegistry::instance().openWindow("RUKizbira"));
    ASSERT_TRUE(t);
    EXPECT_EQ(shape(*t), QStringList({"R1<>", "S1001<R1>", "D1001<S1001>", "R2<>", "D2<R2>"}));
    const int builds = w->buildCount();
    t->TreeView1_NodeClick(t->node("D1001"));
    t->Potrditev->click();
    EXPECT_EQ(w->buildCount(), builds + 1);
    EXPECT_EQ(mark("nalogi", "nalog", "1001"), "1+");
    EXPECT_EQ(legendRows().size(), 12);
    EXPECT_EQ(legendRows()[2], "2011/3|10|0"); // revenues are on cost centre 2, not chosen
    EXPECT_EQ(graph().graphTitles[itemBT], "IZBRANA STROŠKOVNA MESTA - VSI STROŠKI/PRIHODKI");
}

} // namespace
