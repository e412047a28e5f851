// A task that shows a progress window (a graph's preparation, the statement build, the balance
// forms, an indicator's graph), started by the user on a real display while long work that shows
// no progress window lets the user's clicks through (the stock totals, a statement printout run
// over the list waiting for its sheet, a Word export): refused in words naming that work, no
// progress window shown, nothing of the task stored, and the work ends as it ends left alone. Once
// the work has ended the same task runs with its progress window. The firm switch and Konec during
// the same works wait for their end.
#include "xdisplay/answeredboxes.h"
#include "xdisplay/demoprogram.h"
#include "xdisplay/gridtyping.h"
#include "xdisplay/longworkfixture.h"
#include "xdisplay/reportprinterfixture.h"
#include "xdisplay/switchandend.h"

#include "codelists/codelistwindow.h"
#include "communication/dopisi.h"
#include "core/export.h"
#include "graphs/rukgrafi.h"
#include "indicators/rukkazalniki.h"
#include "ledger_reports/izpis_bilobrazcev.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "obolprint/izpisobol.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace progressinsidework {

using namespace longworktest;

// Every progress window shown while it lives, by its caption; the report printer's own window
// ("Priprava izpisa") is a part of the run that shows it and is not counted.
class ProgressShown : public QObject {
public:
    ProgressShown() { qApp->installEventFilter(this); }
    ~ProgressShown() override { qApp->removeEventFilter(this); }
    QStringList captions;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            const auto *w = static_cast<QWidget *>(o);
            const QString name = w->objectName();
            if ((name == QLatin1String("Frmstatus") || name == QLatin1String("Grafstat") || name == QLatin1String("DAOstat"))
                && w->windowTitle() != QLatin1String("Priprava izpisa"))
                captions << w->windowTitle();
        }
        return false;
    }
};

// Every row of a query over a database file, each column of a row joined by '|'.
QString storedRows(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    QStringList out;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                    row << (t ? QString::fromUtf8(t) : QStringLiteral("<null>"));
                }
                out << row.join(QLatin1Char('|'));
            }
        } else {
            ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql.toStdString();
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out.join(QLatin1Char('\n'));
}

QString databaseFile(const std::shared_ptr<db::Connection> &cn) { return cn ? cn->databaseFile() : QString(); }

// A task the user starts with a click, which shows a progress window while it runs.
struct Task {
    virtual ~Task() = default;
    virtual const char *name() const = 0;
    virtual QString caption() const = 0; // its progress window's caption, which its refusal names
    // Its window open and at rest, ready for the click.
    virtual bool prepare() = 0;
    virtual void click() = 0;
    // What the task stores (to be unchanged by a refused start).
    virtual QString stored() const { return {}; }
    // After the click of a run left alone: the task has ended.
    virtual bool ended() const = 0;
    // A task that writes before its progress window shows registers as long work first, and is
    // then refused while a task holds a database, in those words.
    virtual bool startsAsLongWork() const { return false; }
    // What the task left open that a next row does not want.
    virtual void tidy() {}
};

template <class W>
W *shownWindow(const char *name)
{
    auto *w = dynamic_cast<W *>(shell::WindowRegistry::instance().show(QString::fromLatin1(name)));
    if (w && !xdisplay::activate(w))
        return nullptr;
    return w;
}

// "GRAFIČNI PRIKAZ…", the graph by kinds of revenue and expense.
struct GraphTask : Task {
    QPointer<graphs::RUKGRAFI> w;
    int builds = 0;
    const char *name() const override { return "graph preparation"; }
    QString caption() const override { return QStringLiteral("PRIPRAVA GRAFA"); }
    bool prepare() override
    {
        if (!w)
            w = shownWindow<graphs::RUKGRAFI>("RUKGRAFI");
        if (!w || !xdisplay::waitUntil([&] { return w && !w->building(); }))
            return false;
        builds = w->buildCount();
        return true;
    }
    void click() override
    {
        xdisplay::activate(w);
        xdisplay::click(w->Command5);
    }
    bool ended() const override { return w && !w->building() && w->buildCount() > builds; }
};

// The cumulative statement's "Kreiraj obol".
struct BuildTask : Task {
    QPointer<obol::ZevObol> w;
    int fills = 0;
    const char *name() const override { return "statement build"; }
    QString caption() const override { return QStringLiteral("Priprava podatkov"); }
    bool prepare() override
    {
        if (!w)
            w = shownWindow<obol::ZevObol>("ZevObol");
        if (!w || !xdisplay::waitUntil([&] { return w && w->fillCount() > 0 && !w->filling(); }))
            return false;
        xdisplay::drain();
        fills = w->fillCount();
        return true;
    }
    void click() override
    {
        xdisplay::activate(w);
        xdisplay::click(w->kreiraj);
    }
    QString stored() const override
    {
        // The own database's change counter moves with every write the build commits.
        QFile own(databaseFile(core::connections().cnZev));
        return own.open(QIODevice::ReadOnly) && own.seek(24) ? QString::fromLatin1(own.read(4).toHex()) : QString();
    }
    bool ended() const override { return w && w->fillCount() > fills && !w->filling() && w->kreiraj->isEnabled(); }
};

// "IZPIS BILANČNIH OBRAZCEV", the form IPI computed and handed to the report printer.
struct FormsTask : Task {
    QPointer<ledger_reports::Izpis_bilobrazcev> w;
    const char *name() const override { return "balance forms"; }
    QString caption() const override { return QStringLiteral("Izračun podatkov za obrazce"); }
    bool prepare() override
    {
        if (!w)
            w = shownWindow<ledger_reports::Izpis_bilobrazcev>("Izpis_bilobrazcev");
        if (!w)
            return false;
        w->datumdo->setMaskedText(QStringLiteral("31.12.2025"));
        w->obrazec->combo->setEditText(QStringLiteral("IPI"));
        return w->obrazec->combo->validateNow();
    }
    void click() override
    {
        xdisplay::activate(w);
        xdisplay::click(w->Dodaj);
    }
    QString stored() const override
    {
        return storedRows(databaseFile(core::connections().cnGK),
                          QStringLiteral("SELECT * FROM izppost ORDER BY obrazec, aop"));
    }
    bool startsAsLongWork() const override { return true; }
    // The form goes to the report printer, and its window closes.
    bool ended() const override { return !w && report::frmOTISK::instance()->isVisible(); }
    void tidy() override
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
    }
};

// "KAZALNIKI POSLOVANJA", "Graf" of the first indicator.
struct IndicatorGraphTask : Task {
    QPointer<indicators::RUKKazalniki> w;
    const char *name() const override { return "indicator's graph"; }
    QString caption() const override { return QStringLiteral("PRIPRAVA GRAFA"); }
    bool prepare() override
    {
        if (!w)
            w = shownWindow<indicators::RUKKazalniki>("RUKKazalniki");
        return w && xdisplay::waitUntil([&] { return w && !w->busy() && w->rs && !w->rs->EOF(); });
    }
    void click() override
    {
        xdisplay::activate(w);
        xdisplay::click(w->Command7);
    }
    bool ended() const override
    {
        QWidget *graph = shell::WindowRegistry::instance().openWindow(QStringLiteral("FRMGRAF"));
        return w && w->Command7->isEnabled() && graph && graph->isVisible();
    }
    void tidy() override
    {
        if (QWidget *graph = shell::WindowRegistry::instance().openWindow(QStringLiteral("FRMGRAF")))
            graph->close();
    }
};

// Long work that shows no progress window, as the user starts it and goes along with it.
struct Work {
    virtual ~Work() = default;
    virtual const char *name() const = 0;
    virtual QString running() const = 0; // its name in the refusal
    virtual bool prepare(xdisplay::DemoProgram &p) = 0;
    virtual void start() = 0;
    // Called again and again while the work runs and no box is up: what the user does along with
    // the work (a sheet looked at and closed); true at a moment the work lets the user's clicks
    // through, when the task may be clicked.
    virtual bool tick() = 0;
    virtual bool ended() const = 0;
    // What the work came to (shown to the user or written).
    virtual QString result() const = 0;
    virtual void tidy() {}
    // The database a run holds in its transaction while it yields, by its shown name; empty when none.
    virtual QString holds() const { return {}; }
};

struct StockTotals : Work {
    QPointer<codelists::sifzaloge> w;
    const char *name() const override { return "stock totals"; }
    QString running() const override { return QStringLiteral("Vrednost zalog"); }
    bool prepare(xdisplay::DemoProgram &p) override
    {
        addStockArticles(p.file("GAX.MDB"), 1500);
        w = openStock();
        return w;
    }
    void start() override
    {
        xdisplay::activate(w);
        clickTotals(w);
    }
    bool tick() override
    {
        const codelists::FRmskzal *t = totalsWindow();
        return t && !finished(t) && t->kosov->text().section(QLatin1Char(','), 0, 0).toDouble() > 100;
    }
    bool ended() const override { return finished(totalsWindow()); }
    QString result() const override { return totalsWindow() ? shown(read(*totalsWindow())) : QString(); }
    void tidy() override
    {
        if (totalsWindow())
            totalsWindow()->close();
    }
};

// Obol, Tiskaj, "Izpis za vsa stroškovna mesta od izbranega do konca", a cost centre a sheet; the
// user looks at each sheet in the report printer and closes it.
struct PrintoutRun : Work {
    QPointer<obol::RukObol> w;
    QPointer<obolprint::IzpisObol> d;
    QString last;
    QStringList sheets;
    bool looked = false; // the sheet the report printer shows has been looked at
    const char *name() const override { return "printout run over the list"; }
    QString running() const override { return QStringLiteral("Izpis OBOLA"); }
    bool prepare(xdisplay::DemoProgram &) override
    {
        obolprint::PrintFrame::setWaitInterval(20);
        w = shownWindow<obol::RukObol>("RukObol");
        if (!w)
            return false;
        w->setSleep([](int) {});
        if (!xdisplay::waitUntil([&] { return w->fillCount() > 0 && !w->filling(); }))
            return false;
        xdisplay::drain();
        const auto list = w->DATA2->Recordset();
        if (!list || list->RecordCount() < 3)
            return false;
        list->MoveLast();
        last = core::NzString(list->Fields(QStringLiteral("nalog")).Value()).trimmed();
        list->MoveFirst();
        xdisplay::drain();
        return true;
    }
    void start() override
    {
        sheets.clear();
        looked = false;
        // From the first cost centre of the list.
        w->DATA2->Recordset()->MoveFirst();
        xdisplay::activate(w);
        w->menutiskaj->trigger();
        d = obolprint::IzpisObol::instance(false, nullptr);
        ASSERT_TRUE(d);
        ASSERT_TRUE(xdisplay::activate(d));
        xdisplay::click(d->Option3);
        d->Combo1->setEditText(QStringLiteral("1"));
        d->nalog[1]->setEditText(last);
        xdisplay::click(d->Dodaj);
    }
    bool tick() override
    {
        auto *rp = report::frmOTISK::instance();
        if (!d || !rp->isVisible()) {
            looked = false;
            return false;
        }
        if (!looked) {
            // A sheet the user has not looked at yet; the first is the moment for the task.
            looked = true;
            const auto &params = report::handover().reportParams;
            sheets << (params.size() > 5 ? params[5].toString().trimmed() : QStringLiteral("(%1)").arg(params.size()));
            return sheets.size() == 1;
        }
        looked = false;
        rp->close();
        return false;
    }
    bool ended() const override { return !d || !d->isVisible(); }
    QString result() const override { return sheets.join(QLatin1Char('\n')); }
};

// Vrste prihodkov in odhodkov, "Prenos v word".
struct WordExport : Work {
    QPointer<codelists::CodeListWindow> w;
    QStringList opened;
    int expected = 0;
    const char *name() const override { return "Word export"; }
    QString running() const override { return QStringLiteral("Prenos v Word"); }
    bool prepare(xdisplay::DemoProgram &p) override
    {
        core::setExportFolder(p.dir.filePath(QStringLiteral("izvoz")));
        office::setFileOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        w = shownWindow<codelists::CodeListWindow>("sifVSP");
        return w && w->rs->RecordCount() > 20;
    }
    void start() override
    {
        expected = int(opened.size()) + 1;
        xdisplay::activate(w);
        grid::Toolbar *bar = w->Gumbi;
        xdisplay::click(bar->widgetForAction(bar->buttonByDescription(QStringLiteral("Word"))->action()));
    }
    bool tick() override
    {
        const auto rs = w ? w->rs : nullptr;
        return rs && core::exportRecordset() == rs && !rs->EOF() && rs->AbsolutePosition() >= 3;
    }
    bool ended() const override { return opened.size() == expected; }
    QString result() const override { return opened.isEmpty() ? QString() : documentLines(opened.last()).join('\n'); }
    ~WordExport() override
    {
        office::setFileOpener({});
        core::setExportFolder({});
    }
};

// KAZALNIKI POSLOVANJA, "Posodobi": the figures of every indicator computed and stored.
struct IndicatorEvaluation : Work {
    QPointer<indicators::RUKKazalniki> w;
    bool started = false;
    const char *name() const override { return "indicator evaluation"; }
    QString running() const override { return QStringLiteral("Posodobi kazalnike"); }
    bool prepare(xdisplay::DemoProgram &) override
    {
        w = shownWindow<indicators::RUKKazalniki>("RUKKazalniki");
        return w && xdisplay::waitUntil([&] { return w && !w->busy(); });
    }
    void start() override
    {
        xdisplay::activate(w);
        started = true;
        xdisplay::click(w->osvezi);
    }
    bool tick() override { return w && w->busy() && core::longWorkRunning().contains(running()); }
    bool ended() const override
    {
        return started && w && !w->busy() && !core::longWorkRunning().contains(running());
    }
    QString result() const override
    {
        return storedRows(databaseFile(core::connections().cnZev), QStringLiteral("SELECT * FROM KAZALNIKI ORDER BY AOP"));
    }
    void tidy() override { started = false; }
    QString holds() const override { return QStringLiteral("ZEV.MDB"); }
};

// Dopisi, the PDF printer, the partner eight from the end, "Izpiši vse": the letters of the run
// joined in one PDF file.
struct LettersRun : Work {
    QPointer<communication::DOPISI> w;
    QString file;
    std::unique_ptr<xdisplay::SaveDialogAnswers> answers;
    const char *name() const override { return "letters' run"; }
    QString running() const override { return QStringLiteral("Izpiši vse"); }
    bool prepare(xdisplay::DemoProgram &p) override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, p.dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, p.dir.path());
        if (!print::setCurrentPrinter(print::pdfPrinterName()))
            return false;
        w = shownWindow<communication::DOPISI>("DOPISI");
        if (!w)
            return false;
        const int pdf = w->Comboprt->findText(print::pdfPrinterName());
        if (pdf < 0)
            return false;
        w->Comboprt->setCurrentIndex(pdf);
        w->Comboprt_Click();
        file = p.dir.filePath(QStringLiteral("dopisi.pdf"));
        answers = std::make_unique<xdisplay::SaveDialogAnswers>([this] { return file; });
        return true;
    }
    void start() override
    {
        QFile::remove(file);
        xdisplay::activate(w);
        xdisplay::click(w->Adodc1->last);
        for (int i = 0; i < 7; ++i)
            xdisplay::click(w->Adodc1->previous);
        xdisplay::click(w->VSE);
    }
    bool tick() override { return report::frmOTISK::instance()->isLoaded(); }
    bool ended() const override
    {
        return QFileInfo::exists(file) && !core::longWorkRunning().contains(running());
    }
    // The letters written, a page each.
    QString result() const override
    {
        QFile pdf(file);
        if (!pdf.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = pdf.readAll();
        return QString::number(bytes.count("/Type /Page") - bytes.count("/Type /Pages"));
    }
};

struct Row {
    std::function<std::unique_ptr<Work>()> work;
    std::vector<std::function<std::unique_ptr<Task>()>> tasks;
};

template <class T>
std::function<std::unique_ptr<T>()> make()
{
    return [] { return std::make_unique<T>(); };
}

// Runs the work to its end; `meanwhile` is called once at a moment the work lets clicks through.
// Whether that moment came.
bool runWork(Work &work, const std::function<void()> &meanwhile)
{
    bool came = false;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() || work.ended())
            return;
        if (work.tick() && !came) {
            came = true;
            if (meanwhile)
                meanwhile();
        }
    });
    user.start();
    work.start();
    const bool ended = xdisplay::waitUntil([&] { return work.ended() && !QApplication::activeModalWidget(); });
    user.stop();
    xdisplay::drain();
    EXPECT_TRUE(ended) << work.name() << " did not end";
    return came;
}

// A day of the demo firm's year (the graphs, the statements and the indicators read its ledger),
// and a printout run that looks for the report printer often; both put back when the test ends.
struct DemoYearClock {
    DemoYearClock() { vb::setClockForTesting(QDateTime(QDate(2025, 11, 15), QTime(10, 0))); }
    ~DemoYearClock()
    {
        obolprint::PrintFrame::setWaitInterval(1000);
        vb::setClockForTesting(QDateTime());
    }
};

// Each work left alone, then again with each task clicked at a moment the work lets clicks through.
void refusedInsideWork()
{
    const DemoYearClock clock;
    const std::vector<Row> rows = {
        {make<StockTotals>(), {make<GraphTask>(), make<BuildTask>(), make<FormsTask>(), make<IndicatorGraphTask>()}},
        {make<PrintoutRun>(), {make<BuildTask>(), make<GraphTask>(), make<FormsTask>()}},
        {make<WordExport>(), {make<GraphTask>(), make<FormsTask>()}},
        {make<IndicatorEvaluation>(), {make<GraphTask>(), make<FormsTask>()}},
    };
    for (const Row &row : rows) {
        xdisplay::DemoProgram p;
        ASSERT_TRUE(p.loaded);
        std::unique_ptr<Work> work = row.work();
        SCOPED_TRACE(work->name());
        ASSERT_TRUE(work->prepare(p));
        runWork(*work, {});
        const QString alone = work->result();
        ASSERT_FALSE(alone.isEmpty());
        work->tidy();
        for (const auto &makeTask : row.tasks) {
            std::unique_ptr<Task> task = makeTask();
            SCOPED_TRACE(task->name());
            ASSERT_TRUE(task->prepare());
            const QString stored = task->stored();
            ProgressShown shown;
            xdisplay::AnsweredBoxes boxes({"Return"});
            EXPECT_TRUE(runWork(*work, [&] { task->click(); })) << "the work ended before the user's click";
            const QString refusal = task->startsAsLongWork() && !work->holds().isEmpty()
                ? db::Connection::heldByTaskRefusal(task->caption(), {work->holds()})
                : QStringLiteral("Opravila »%1« ni mogoče začeti, dokler teče opravilo »%2«. Počakajte, da se opravilo "
                                 "konča, in ukaz ponovite.")
                      .arg(task->caption(), work->running());
            EXPECT_EQ(boxes.texts, QStringList{refusal});
            EXPECT_EQ(shown.captions, QStringList()) << "the task started beside the work";
            EXPECT_EQ(task->stored(), stored);
            EXPECT_EQ(work->result(), alone);
            work->tidy();
            task->tidy();
            xdisplay::drain();

            // The work has ended: the same task runs, with its progress window.
            ASSERT_TRUE(task->prepare());
            task->click();
            EXPECT_TRUE(xdisplay::waitUntil([&] { return task->ended() && !QApplication::activeModalWidget(); }))
                << boxes.texts.join('\n').toStdString();
            EXPECT_TRUE(shown.captions.contains(task->caption())) << shown.captions.join('\n').toStdString();
            task->tidy();
            xdisplay::drain();
        }
    }
}

// While each work lets the user's clicks through, the user switches the firm (refused in words
// naming the work) and asks for Konec (told once): the work ends as it ends left alone, and the
// program after it.
void firmSwitchAndKonecDuringWork()
{
    const DemoYearClock clock;
    const std::vector<std::function<std::unique_ptr<Work>()>> works = {make<StockTotals>(), make<PrintoutRun>(),
                                                                       make<WordExport>(), make<LettersRun>()};
    for (const auto &makeWork : works) {
        xdisplay::DemoProgram p;
        ASSERT_TRUE(p.loaded);
        std::unique_ptr<Work> work = makeWork();
        SCOPED_TRACE(work->name());
        ASSERT_TRUE(work->prepare(p));
        runWork(*work, {});
        const QString alone = work->result();
        work->tidy();
        const QString firmTitle = p.main->windowTitle();
        // What the user does along with the work (the sheets looked at and closed).
        QTimer along;
        along.setInterval(0);
        QObject::connect(&along, &QTimer::timeout, [&] {
            if (!QApplication::activeModalWidget() && !work->ended())
                work->tick();
        });
        along.start();
        // What the work came to, as it ended (the program's end closes its windows after it).
        QString atEnd;
        const xdisplay::SwitchAndEnd run = xdisplay::switchFirmAndEndDuring(p, [&] { work->start(); }, [&] {
            const bool running = core::longWorkRunning().contains(work->running());
            if (!running && atEnd.isEmpty())
                atEnd = work->result();
            return running;
        });
        along.stop();
        ASSERT_TRUE(run.ended) << "the end did not follow the work; boxes: " << run.boxes.join(" | ").toStdString();
        EXPECT_TRUE(run.asked) << "the work ended before the user's commands";
        EXPECT_FALSE(run.busyAtExit) << "the program ended during the work";
        EXPECT_EQ(run.runningAtExit, QStringList());
        ASSERT_EQ(run.boxes.size(), 2) << run.boxes.join('\n').toStdString();
        EXPECT_TRUE(run.boxes[0].contains(QStringLiteral("ni mogoč, dokler teče opravilo programa")))
            << run.boxes[0].toStdString();
        EXPECT_TRUE(run.boxes[0].contains(QStringLiteral("»%1«").arg(work->running()))) << run.boxes[0].toStdString();
        // The letters' run prints each letter as a run of the report printer, told beside it.
        EXPECT_TRUE(run.runningWhenAsked.contains(work->running())) << run.runningWhenAsked.join(", ").toStdString();
        EXPECT_TRUE(run.boxes[1].startsWith(core::longWorkRunningText(run.runningWhenAsked)
                                            + QStringLiteral(" Program se bo končal, ko se opravilo konča")))
            << run.boxes[1].toStdString();
        EXPECT_EQ(p.main->windowTitle(), firmTitle);
        EXPECT_EQ(atEnd, alone);
        work->tidy();
    }
}

} // namespace progressinsidework

TEST(ProgressInsideWorkOnRealDisplay, ATaskWithAProgressWindowStartedDuringWorkThatShowsNoneIsRefusedAndTheWorkEndsAsAlone)
{
    progressinsidework::refusedInsideWork();
}

TEST(ProgressInsideWorkOnRealDisplay, TheFirmSwitchAndKonecDuringEachWorkThatShowsNoProgressWaitForItsEnd)
{
    progressinsidework::firmSwitchAndKonecDuringWork();
}
