// Two long tasks started one beside the other: the user starts a second while the first lets
// the user's clicks through. The second is refused in words; the first keeps its progress
// window, its "Prekini" and its stop request, and ends as it would alone.
#include "editfixture.h"

#include "obol/shellprogress.h"
#include "oboledit/sifplan.h"
#include "platform/office/opener.h"
#include "platform/office/xlsfixture.h"
#include "platform/ui/settle.h"
#include "platform/vb/error.h"
#include "report/engine.h"
#include "report/runprogress.h"
#include "shell/progress.h"
#include "core/compaction.h"
#include "core/longwork.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

using edittest::Editors;

namespace {

// A long task as it shows itself: started, it opens its progress window the way its own code
// does; `stopped` tells whether it would end as stopped; `stop` presses its "Prekini" (or closes
// its window, where it has none); `end` ends it.
struct Task {
    virtual ~Task() = default;
    virtual void start() = 0;
    virtual QWidget *window() const = 0;
    virtual bool stopped() const { return core::runState().stopRequested; }
    virtual void end() = 0;
};

struct ObolBuild : Task {
    std::unique_ptr<obol::ShellBuildProgress> p;
    void start() override
    {
        p = std::make_unique<obol::ShellBuildProgress>();
        p->begin(QStringLiteral("Marec 2025"));
        p->stage(QStringLiteral("Knjižbe"), 100);
    }
    QWidget *window() const override { return p ? p->window() : nullptr; }
    bool stopped() const override { return p->stopRequested(); }
    void end() override { p.reset(); }
};

// The plan import and the balance forms: the record progress window over their rows.
struct RecordProgress : Task {
    explicit RecordProgress(QString caption) : caption(std::move(caption)) {}
    QString caption;
    QPointer<shell::Frmstatus> w;
    void start() override
    {
        w = shell::Frmstatus::open(nullptr, caption);
        w->show();
    }
    QWidget *window() const override { return w; }
    void end() override
    {
        if (w)
            w->close();
    }
};

struct Graph : Task {
    QPointer<shell::Grafstat> w;
    void start() override
    {
        w = shell::Grafstat::open(nullptr, QStringLiteral("PRIPRAVA GRAFA"));
        w->show();
    }
    QWidget *window() const override { return w; }
    void end() override
    {
        if (w)
            w->close();
        core::runState().stopRequested = false;
    }
};

struct Report : Task {
    report::EngineState st;
    std::unique_ptr<report::DocumentRun> run;
    std::unique_ptr<report::RunProgress> progress;
    void start() override
    {
        run = std::make_unique<report::DocumentRun>(st);
        progress = std::make_unique<report::RunProgress>(*run);
        run->showProgress(QStringLiteral("Priprava izpisa"), QStringLiteral("Stran: 1"));
    }
    QWidget *window() const override { return progress ? progress->window() : nullptr; }
    void end() override
    {
        progress.reset();
        run.reset();
    }
};

struct Kind {
    const char *name;
    const char *caption; // its window's caption, which the refusal names
    std::function<std::unique_ptr<Task>()> make;
};

std::vector<Kind> kinds()
{
    return {
        {"OBOL build", "Knjižbe", [] { return std::make_unique<ObolBuild>(); }},
        {"plan import", "Uvoz plana", [] { return std::make_unique<RecordProgress>(QStringLiteral("Uvoz plana")); }},
        {"balance forms", "Izračun podatkov za obrazce",
         [] { return std::make_unique<RecordProgress>(QStringLiteral("Izračun podatkov za obrazce")); }},
        {"graph", "PRIPRAVA GRAFA", [] { return std::make_unique<Graph>(); }},
        {"report", "Priprava izpisa", [] { return std::make_unique<Report>(); }},
    };
}

// Runs `second` as the user would start it while `first` yields to the user between two steps
// of its work; what it threw, if anything.
std::optional<vb::Error> startBeside(const std::function<void()> &second)
{
    std::optional<vb::Error> refused;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        try {
            second();
        } catch (const vb::Error &e) {
            refused = e;
        }
    });
    while (!ran)
        ui::yieldToUser(); // the first task's loop between two of its steps
    return refused;
}

struct TaskPairs : ::testing::Test {
    void TearDown() override { core::runState().stopRequested = false; }
};

TEST_F(TaskPairs, ASecondTaskIsRefusedInWordsAndTheFirstRunsOnWithItsOwnWindow)
{
    for (const Kind &a : kinds()) {
        for (const Kind &b : kinds()) {
            SCOPED_TRACE(std::string(a.name) + " then " + b.name);
            core::runState().stopRequested = false;
            std::unique_ptr<Task> first = a.make();
            first->start();
            QPointer<QWidget> firstWindow = first->window();
            ASSERT_TRUE(firstWindow);
            ASSERT_TRUE(firstWindow->isVisible());
            std::unique_ptr<Task> second = b.make();
            const std::optional<vb::Error> refused = startBeside([&] { second->start(); });
            ASSERT_TRUE(refused.has_value()) << "the second task started beside the first";
            EXPECT_TRUE(refused->description().contains(QString::fromUtf8(a.caption)))
                << refused->description().toStdString();
            EXPECT_TRUE(refused->description().startsWith(QString::fromUtf8("Teče opravilo")));
            // The first keeps its window and its stop request; nobody pressed "Prekini".
            EXPECT_EQ(first->window(), firstWindow.data());
            ASSERT_TRUE(firstWindow);
            EXPECT_TRUE(firstWindow->isVisible());
            EXPECT_FALSE(first->stopped());
            EXPECT_FALSE(second->window());
            // Its own "Prekini" still stops it.
            if (auto *prekini = firstWindow->findChild<QPushButton *>(QStringLiteral("Command1"))) {
                prekini->click();
                EXPECT_TRUE(first->stopped());
            }
            second.reset();
            first->end();
            QApplication::processEvents();
        }
    }
}

// Every task known by its progress window is long work while it runs: the firm switch (and the
// other commands that would close the databases under it) is refused in words naming the task,
// and nothing is left running after its end.
TEST_F(TaskPairs, EachTaskIsLongWorkForTheFirmSwitchUntilItEnds)
{
    ui::ScriptedPrompter prompter;
    ui::PrompterGuard guard(prompter);
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        prompter.clear();
        std::unique_ptr<Task> task = k.make();
        task->start();
        ASSERT_TRUE(task->window());
        EXPECT_EQ(core::longWorkRunning(), QStringList{QString::fromUtf8(k.caption)});
        prompter.answer(ui::vbOK);
        EXPECT_TRUE(core::refuseWhileTaskHolds(QStringLiteral("Zamenjava podjetja")));
        task->end();
        QApplication::processEvents();
        EXPECT_EQ(core::longWorkRunning(), QStringList());
        EXPECT_FALSE(core::refuseWhileTaskHolds(QStringLiteral("Zamenjava podjetja")));
    }
}

// The same task opening its window again (a second pass of a report over its records) or
// after the first has ended is no second task.
TEST_F(TaskPairs, OneTaskAfterTheOtherAndATaskReopeningItsWindowAreNotRefused)
{
    for (const Kind &a : kinds()) {
        for (const Kind &b : kinds()) {
            SCOPED_TRACE(std::string(a.name) + " then " + b.name);
            std::unique_ptr<Task> first = a.make();
            first->start();
            first->end();
            QApplication::processEvents();
            std::unique_ptr<Task> second = b.make();
            EXPECT_NO_THROW(second->start());
            EXPECT_TRUE(second->window() && second->window()->isVisible());
            second->end();
            QApplication::processEvents();
        }
    }
    auto again = std::make_unique<RecordProgress>(QStringLiteral("Priprava izpisa"));
    again->start();
    EXPECT_NO_THROW(again->start());
    again->end();
}

// The real plan import started from its menu while an OBOL build shows its progress: refused
// in words before the plan is touched; the build's window and stop request stay its own.
struct PlanBesideBuild : Editors {
    std::unique_ptr<oboledit::sifPLAN> w;
    testsupport::TempDir home;
    testsupport::EnvGuard homeEnv{"ZEV_HOME", home.path()};
    void SetUp() override
    {
        office::setFileOpener([](const QString &) { return true; });
        firm.sql("ZEV.MDB", "INSERT INTO plan (Strm, vsp, znesek, opis, PO) VALUES ('1100','201',1200,'Material','O');");
        home.write(QStringLiteral("PLAN.XLS"),
                   xlsfixture::workbook({{"List1",
                                          {{0, 0, xlsfixture::Cell::Text, 0, "VS"},
                                           {0, 2, xlsfixture::Cell::Integer, 1100, {}},
                                           {1, 0, xlsfixture::Cell::Integer, 4100, {}},
                                           {1, 2, xlsfixture::Cell::Integer, 500, {}}}}}));
        w = open<oboledit::sifPLAN>();
    }
    void TearDown() override
    {
        office::setFileOpener({});
        core::runState().stopRequested = false;
    }
};

TEST_F(PlanBesideBuild, TheImportIsRefusedAndTheBuildKeepsItsWindow)
{
    const QStringList before = rows("SELECT Strm, vsp, znesek FROM plan ORDER BY Strm, vsp");
    ObolBuild build;
    build.start();
    QPointer<QWidget> buildWindow = build.window();
    ASSERT_TRUE(buildWindow);
    // Refused before anything is asked: the build's progress window is long work.
    prompts.answer(ui::vbOK);
    startBeside([&] { w->mnuuvoz->trigger(); });
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(prompts.last().text.contains(QString::fromUtf8("dokler teče opravilo »Knjižbe«")))
        << prompts.last().text.toStdString();
    EXPECT_EQ(rows("SELECT Strm, vsp, znesek FROM plan ORDER BY Strm, vsp"), before);
    ASSERT_TRUE(buildWindow);
    EXPECT_TRUE(buildWindow->isVisible());
    EXPECT_EQ(build.window(), buildWindow.data());
    EXPECT_FALSE(build.stopped()) << "the build would report itself stopped";
    build.end();
    // After the build the import runs.
    prompts.clear();
    prompts.answer(ui::vbYes);
    w->mnuuvoz->trigger();
    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_EQ(prompts.last().title, "Uvoz plana");
    EXPECT_EQ(rows("SELECT Strm, vsp, znesek FROM plan ORDER BY Strm, vsp"), QStringList({"1100|4100|500"}));
}

} // namespace
