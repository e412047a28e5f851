// Long work on a real display, driven by the user's clicks, sorts, saves, firm switches and Konec
// during its run: the totals of a stock list (Zaloge, "Vrednost zalog") come out as the totals
// left alone make them while the user filters and sorts the list; the firm switch is refused in
// words naming the work, and the program ends only after the work has. The same for the
// indicator evaluation, a Word export (another export refused meanwhile) and the statement
// printout from the selected cost centre to the end (every cost centre printed once).
#include "xdisplay/answeredboxes.h"
#include "xdisplay/demoprogram.h"
#include "xdisplay/switchandend.h"
#include "xdisplay/gridtyping.h"
#include "xdisplay/longworkfixture.h"

#include "codelists/codelistwindow.h"
#include "codelists/frmskzal.h"
#include "core/export.h"
#include "codelists/sifzaloge.h"
#include "communication/dopisi.h"
#include "indicators/rukkazalniki.h"
#include "obol/rukobol.h"
#include "obolprint/izpisobol.h"
#include "platform/grid/datacontrol.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/rtf/rtf.h"
#include "shell/windowregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QRadioButton>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace longworktest;

TEST(LongWorkOnRealDisplay, StockTotalsAddTheirOwnRowsWhileTheUserFiltersSwitchesTheFirmAndEnds)
{
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    addStockArticles(p.file("GAX.MDB"), 1500);
    const QString inStock = xdisplay::firstValue(
        p.file("GAX.MDB"), QStringLiteral("SELECT count(*) FROM Sklad, katalog WHERE Sklad.Ident = katalog.Ident AND kolicina > 0"));
    const QString firmTitle = p.main->windowTitle();

    // The totals left alone.
    QPointer<codelists::sifzaloge> w = openStock();
    ASSERT_TRUE(w);
    clickTotals(w);
    ASSERT_TRUE(xdisplay::waitUntil([] { return finished(totalsWindow()); }));
    const Totals alone = read(*totalsWindow());
    EXPECT_EQ(alone.articles, inStock + QStringLiteral(",00"));
    totalsWindow()->close();
    xdisplay::drain();

    // Again, and meanwhile the user ticks "Samo artikli na zalogi" in the list, sorts it and
    // switches the firm.
    ASSERT_TRUE(xdisplay::activate(w));
    int step = 0;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        codelists::FRmskzal *t = totalsWindow();
        if (!t || finished(t) || QApplication::activeModalWidget() || t->kosov->text().isEmpty())
            return;
        const double counted = t->kosov->text().section(QLatin1Char(','), 0, 0).toDouble();
        if (step == 0 && counted > 100) {
            ++step;
            xdisplay::click(w->Chkzal);
        } else if (step == 1 && counted > 200) {
            ++step;
            xdisplay::click(w->Gumbi->widgetForAction(w->Gumbi->buttonByDescription(QStringLiteral("Sortiranje"))->action()));
        } else if (step == 2 && counted > 300) {
            ++step;
            p.main->mnufirma[2]->trigger();
        }
    });
    {
        xdisplay::AnsweredBoxes boxes({"Return"});
        user.start();
        clickTotals(w);
        ASSERT_TRUE(xdisplay::waitUntil([&] { return finished(totalsWindow()) && !QApplication::activeModalWidget(); }));
        user.stop();
        xdisplay::drain();
        EXPECT_EQ(step, 3) << "the totals ended before the user's clicks";
        EXPECT_TRUE(w->Chkzal->isChecked());
        EXPECT_EQ(shown(read(*totalsWindow())), shown(alone)) << "the list's filter moved the rows being added";
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join('\n').toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("ni mogoč, dokler teče opravilo programa")))
            << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("»Vrednost zalog«"))) << boxes.texts[0].toStdString();
        EXPECT_EQ(p.main->windowTitle(), firmTitle);
        EXPECT_TRUE(w);
    }
    totalsWindow()->close();
    xdisplay::drain();

    // Konec while the totals grow: said once, and the program ends after the totals have.
    ASSERT_TRUE(xdisplay::activate(w));
    bool asked = false;
    int exitsWhenFinished = -1;
    QTimer konec;
    konec.setInterval(0);
    QObject::connect(&konec, &QTimer::timeout, [&] {
        codelists::FRmskzal *t = totalsWindow();
        if (t && finished(t) && exitsWhenFinished < 0)
            exitsWhenFinished = p.exits;
        if (asked || !t || finished(t) || QApplication::activeModalWidget() || t->kosov->text().isEmpty())
            return;
        asked = true;
        p.main->action(QStringLiteral("konec"))->trigger();
    });
    {
        xdisplay::AnsweredBoxes boxes({"Return"});
        konec.start();
        clickTotals(w);
        ASSERT_TRUE(xdisplay::waitUntil([&] { return p.exits > 0; })) << "the end did not follow the totals";
        konec.stop();
        EXPECT_TRUE(asked);
        EXPECT_EQ(exitsWhenFinished, 0) << "the program ended before the totals did";
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join('\n').toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Program se bo končal, ko se opravilo konča")))
            << boxes.texts[0].toStdString();
    }
}

TEST(LongWorkOnRealDisplay, TheIndicatorEvaluationKeepsTheFirmAndTheProgramsEndFollowsIt)
{
    // KAZALNIKI, Posodobi; while the figures are computed the user switches the firm (refused in
    // words), then asks for Konec: the program ends once the evaluation has, its figures stored.
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    const QString firmTitle = p.main->windowTitle();
    QPointer<indicators::RUKKazalniki> w =
        dynamic_cast<indicators::RUKKazalniki *>(shell::WindowRegistry::instance().show(QStringLiteral("RUKKazalniki")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(xdisplay::activate(w));
    const xdisplay::SwitchAndEnd run =
        xdisplay::switchFirmAndEndDuring(p, [&] { xdisplay::click(w->osvezi); }, [&] { return w && w->busy(); });
    ASSERT_TRUE(run.ended) << "the end did not follow the evaluation";
    EXPECT_TRUE(run.asked) << "the evaluation ended before the user's commands";
    EXPECT_FALSE(run.busyAtExit) << "the program ended during the evaluation";
    EXPECT_EQ(run.runningAtExit, QStringList());
    ASSERT_EQ(run.boxes.size(), 2) << run.boxes.join('\n').toStdString();
    EXPECT_TRUE(run.boxes[0].contains(QStringLiteral("ni mogoč, dokler"))) << run.boxes[0].toStdString();
    EXPECT_TRUE(run.boxes[1].contains(QStringLiteral("Program se bo končal, ko se opravilo konča")))
        << run.boxes[1].toStdString();
    // The evaluation's window has no stop button: none is named.
    EXPECT_FALSE(run.boxes[1].contains(QStringLiteral("gumbom"))) << run.boxes[1].toStdString();
    EXPECT_EQ(p.main->windowTitle(), firmTitle);
    // Every visible indicator holds a figure of the period evaluated.
    EXPECT_EQ(xdisplay::firstValue(p.file("ZEV.MDB"),
                                   QStringLiteral("SELECT count(*) FROM KAZALNIKI WHERE AKTIVEN <> 0 AND AOP > ' ' "
                                                  "AND (AKTUALEN IS NULL OR AKTUALEN = 0)")),
              QStringLiteral("0"));
}


TEST(LongWorkOnRealDisplay, AWordExportWritesItsOwnRowsAndRefusesAnotherExportMeanwhile)
{
    // Vrste prihodkov in odhodkov, "Prenos v word"; while the rows are written the user clicks
    // the list's last row, then "Prenos v excel": the document holds the rows the export left
    // alone writes, and the second export is refused in words naming the first.
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    QStringList opened;
    core::setExportFolder(p.dir.filePath(QStringLiteral("izvoz")));
    office::setFileOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    QPointer<codelists::CodeListWindow> w =
        dynamic_cast<codelists::CodeListWindow *>(shell::WindowRegistry::instance().show(QStringLiteral("sifVSP")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(xdisplay::activate(w));
    ASSERT_GT(w->rs->RecordCount(), 20);
    grid::Toolbar *bar = w->Gumbi;
    QWidget *word = bar->widgetForAction(bar->buttonByDescription(QStringLiteral("Word"))->action());
    QWidget *excel = bar->widgetForAction(bar->buttonByDescription(QStringLiteral("Excel"))->action());

    xdisplay::click(word);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return opened.size() == 1; }));
    const QStringList alone = documentLines(opened[0]);

    const std::shared_ptr<db::Recordset> rs = w->rs;
    int step = 0;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() || core::exportRecordset() != rs || rs->EOF() || rs->AbsolutePosition() < 3)
            return;
        if (step == 0) {
            ++step;
            const int last = w->Tabela->model()->rowCount() - 1;
            w->Tabela->scrollToBottom();
            xdisplay::click(w->Tabela->viewport(), w->Tabela->visualRect(w->Tabela->model()->index(last, 0)).center());
        } else if (step == 1) {
            ++step;
            xdisplay::click(excel);
        }
    });
    {
        xdisplay::AnsweredBoxes boxes({"Return"});
        user.start();
        xdisplay::click(word);
        ASSERT_TRUE(xdisplay::waitUntil([&] { return opened.size() >= 2 && !QApplication::activeModalWidget(); }));
        user.stop();
        xdisplay::drain();
        EXPECT_EQ(step, 2) << "the export ended before the user's clicks";
        ASSERT_EQ(opened.size(), 2) << opened.join('\n').toStdString();
        EXPECT_TRUE(opened[1].endsWith(QStringLiteral(".rtf")));
        EXPECT_EQ(documentLines(opened[1]), alone);
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join('\n').toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("ni mogoče začeti, dokler teče opravilo »Prenos v Word«")))
            << boxes.texts[0].toStdString();
    }
    office::setFileOpener({});
    core::setExportFolder({});
}

TEST(LongWorkOnRealDisplay, TheStatementPrintoutFromTheSelectedCentreToTheEndPrintsEveryCentreWhateverTheUserClicks)
{
    // OBOL, Tiskaj, "Izpis za vsa stroškovna mesta od izbranega do konca", one cost centre a
    // sheet, V redu; while the report printer shows the first sheet the user clicks the last cost
    // centre in the window's list. Every cost centre from the first to the last gets its sheet,
    // in order.
    vb::setClockForTesting(QDateTime(QDate(2025, 4, 15), QTime(10, 0)));
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    obolprint::PrintFrame::setWaitInterval(20);
    QPointer<obol::RukObol> w =
        dynamic_cast<obol::RukObol *>(shell::WindowRegistry::instance().show(QStringLiteral("RukObol")));
    ASSERT_TRUE(w);
    w->setSleep([](int) {});
    ASSERT_TRUE(xdisplay::activate(w));
    ASSERT_TRUE(xdisplay::waitUntil([&] { return w->fillCount() > 0; }));
    xdisplay::drain();
    const auto list = w->DATA2->Recordset();
    ASSERT_TRUE(list && list->RecordCount() >= 3);
    QStringList expected;
    for (list->MoveFirst(); !list->EOF(); list->MoveNext())
        expected << QStringLiteral("STRM: ") + core::NzString(list->Fields(QStringLiteral("nalog")).Value()).trimmed();
    list->MoveFirst();
    xdisplay::drain();

    w->menutiskaj->trigger();
    QPointer<obolprint::IzpisObol> d = obolprint::IzpisObol::instance(false, nullptr);
    ASSERT_TRUE(d);
    ASSERT_TRUE(xdisplay::activate(d));
    xdisplay::click(d->Option3);
    d->Combo1->setEditText(QStringLiteral("1"));
    d->nalog[1]->setEditText(expected.last().mid(6));
    QStringList sheets;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *rp = report::frmOTISK::instance();
        if (!rp->isVisible() || QApplication::activeModalWidget())
            return;
        sheets << report::handover().reportParams[5].toString().trimmed();
        if (sheets.size() == 1 && w) {
            grid::DataGrid *g = w->tdbgrids2;
            const int last = g->model()->rowCount() - 1;
            g->scrollToBottom();
            xdisplay::click(g->viewport(), g->visualRect(g->model()->index(last, 0)).center());
        }
        rp->close();
    });
    user.start();
    xdisplay::click(d->Dodaj);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return d.isNull() || !d->isVisible(); })) << sheets.join('\n').toStdString();
    user.stop();
    xdisplay::drain();
    obolprint::PrintFrame::setWaitInterval(1000);
    vb::setClockForTesting(QDateTime());
    EXPECT_EQ(sheets, expected);
}

TEST(LongWorkOnRealDisplay, PrintingEveryLetterWritesALetterForEachPartnerOfTheRunWhateverTheUserMoves)
{
    // Dopisi, the PDF printer, a partner eight from the end, "Izpiši vse"; while the letters are
    // printed the user clicks "last" in the navigator. The joined PDF holds the eight letters.
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, p.dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, p.dir.path());
    ASSERT_TRUE(print::setCurrentPrinter(print::pdfPrinterName()));
    QPointer<communication::DOPISI> w =
        dynamic_cast<communication::DOPISI *>(shell::WindowRegistry::instance().show(QStringLiteral("DOPISI")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(xdisplay::activate(w));
    const int pdfIndex = w->Comboprt->findText(print::pdfPrinterName());
    ASSERT_GE(pdfIndex, 0);
    w->Comboprt->setCurrentIndex(pdfIndex);
    w->Comboprt_Click();
    xdisplay::click(w->Adodc1->last);
    for (int i = 0; i < 7; ++i)
        xdisplay::click(w->Adodc1->previous);
    xdisplay::drain();
    const QString file = p.dir.filePath(QStringLiteral("dopisi.pdf"));
    bool clicked = false;
    QStringList boxes;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (auto *fd = qobject_cast<QFileDialog *>(m)) {
            if (fd->property("answered").toBool())
                return;
            fd->setProperty("answered", true);
            fd->selectFile(file);
            QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(m)) {
            if (box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            boxes << box->text();
            box->accept();
            return;
        }
        if (!clicked && report::frmOTISK::instance()->isLoaded()) {
            clicked = true;
            xdisplay::click(w->Adodc1->last);
        }
    });
    user.start();
    xdisplay::click(w->VSE);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return QFileInfo::exists(file) && !QApplication::activeModalWidget(); }));
    xdisplay::drain();
    user.stop();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), 8) << "a letter a page";
}
