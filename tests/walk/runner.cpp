// Runs a sequence on a fresh installation, shrinks a failing one, and keeps it as a case file.
#include "walk_p.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTextStream>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <iostream>

namespace walk {

QString Failure::text() const
{
    return invariant + QStringLiteral(" at ") + where + QStringLiteral(": expected ") + expected +
           QStringLiteral("; found ") + actual;
}

namespace {

// A step that never returns (a window waiting for an answer nobody gives) would stop a run for
// good: a watchdog names it and ends the program, so that a long run says where it hung.
class Watchdog {
public:
    // The thread starts here and holds the mutex except while it waits. It wakes every 5 seconds,
    // or at once when the destructor notifies it, so a hang is noticed up to about 5 seconds after
    // the limit has passed. A spurious wake-up does no harm, as each turn tests the conditions
    // afresh.
    Watchdog()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              while (!done_) {
                  wake_.wait_for(lock, std::chrono::seconds(5));
                  if (!step_.isEmpty() && clock_.isValid() && clock_.elapsed() > limitMs())
                      hung();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            // The flag is set under the mutex so that the thread cannot test it, miss the
            // notification and then sleep a further 5 seconds before join() returns.
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void start(const QString &step)
    {
        std::lock_guard lock(mutex_);
        step_ = step;
        clock_.start();
    }
    void stop()
    {
        std::lock_guard lock(mutex_);
        // An empty step means that nothing is being timed. The clock runs on, but the thread
        // ignores it until the next start().
        step_.clear();
    }

private:
    // Three times as long as a step may work before the walk stops it (ZEV_WALK_STEP_SECONDS).
    static qint64 limitMs()
    {
        const int s = qEnvironmentVariableIntValue("ZEV_WALK_STEP_SECONDS");
        // Unset, zero, negative or non-numeric settings fall back to 120, giving 360000 ms or six
        // minutes; a setting of 10 gives 30 seconds.
        return qint64(s > 0 ? s : 120) * 3000;
    }
    [[noreturn]] void hung()
    {
        std::cerr << "[walk] a step did not return within " << limitMs() / 1000 << " s: " << step_.toStdString() << std::endl;
        // Ends the process at once with status 3, running no destructors: the main thread is still
        // stuck inside the step and could not be unwound or joined.
        std::_Exit(3);
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    QString step_;
    QElapsedTimer clock_;
    // Declared last because members are built in order of declaration: the thread uses the mutex,
    // the flag, the step and the clock as soon as it starts.
    std::thread thread_;
};

} // namespace

Outcome run(const std::vector<Step> &steps, const Plant &plant)
{
    // One watchdog thread serves every run of the process, the replays of shrink() included.
    static Watchdog watchdog;
    Outcome out;
    // The session and the invariants are built on this installation, so it is declared before them
    // and outlives them both.
    Installation in;
    Session session(in);
    Invariants invariants(in);
    Model model;
    for (size_t i = 0; i < steps.size(); ++i) {
        invariants.before(steps[i], model);
        watchdog.start(steps[i].encode());
        session.perform(steps[i], model);
        watchdog.stop();
        // Faults are planted after the step has finished and before invariants.after() looks, so
        // the check of this same step can already find them.
        if (plant.apply && plant.afterStep == int(i))
            plant.apply(in.folder());
        if (plant.shown && plant.afterStep == int(i) && model.shown)
            plant.shown(model.shown->grid);
        if (plant.graphTable && plant.afterStep == int(i) && !model.graphTable.isEmpty())
            plant.graphTable(model.graphTable);
        if (plant.printedPage && plant.afterStep == int(i)) {
            for (QString *page : {&model.indicatorsPrinted, &model.formPrinted})
                if (!page->isEmpty())
                    plant.printedPage(*page);
        }
        ++out.steps;
        if (qEnvironmentVariableIsSet("ZEV_WALK_TRACE"))
            std::cerr << "[step " << i << "] " << steps[i].encode().toStdString()
                      << (model.shown ? QStringLiteral(" | shown %1-%2").arg(dmy(model.shown->od), dmy(model.shown->dd)).toStdString()
                                      : std::string())
                      << " | " << model.messages.join(QStringLiteral(" / ")).toStdString()
                      << (model.shown && model.shown->printAsked
                              ? QStringLiteral(" | printed %1 characters").arg(model.shown->printed.size()).toStdString()
                              : std::string())
                      << (model.shown && qEnvironmentVariableIntValue("ZEV_WALK_TRACE") > 1
                              ? "\n  " + model.shown->grid.mid(0, 4).join(QStringLiteral("\n  ")).toStdString()
                              : std::string())
                      << std::endl;
        if (auto f = invariants.after(steps[i], model, out.checks)) {
            out.failure = f;
            // Zero-based, whereas out.steps counts the failing step too: a failure at index 3
            // leaves out.steps at 4.
            out.failedStep = int(i);
            break;
        }
    }
    return out;
}

std::vector<Step> shrink(const std::vector<Step> &steps, const Failure &failure, const Plant &plant)
{
    // Only the steps up to the failing one matter; then every step is taken out in turn while
    // the same invariant still breaks (the planted fault follows the step it was planted after).
    std::vector<Step> best = steps;
    Plant p = plant;
    bool removed = true;
    // Bounded: a long sequence is shrunk as far as a few dozen replays take it.
    int replays = 0;
    // Setting the variable to 0 turns shrinking off and the steps come back as they were given.
    const int maxReplays = qEnvironmentVariableIsSet("ZEV_WALK_SHRINK") ? qEnvironmentVariableIntValue("ZEV_WALK_SHRINK") : 40;
    // A pass that removed something is followed by another, since a step needed earlier may have
    // become removable.
    while (removed && replays < maxReplays) {
        removed = false;
        for (size_t i = best.size(); i-- > 0 && replays < maxReplays;) {
            std::vector<Step> fewer = best;
            fewer.erase(fewer.begin() + long(i));
            Plant q = p;
            if (q.apply || q.shown || q.graphTable || q.printedPage) {
                // The step that the fault is planted after has to stay; skipping it costs no
                // replay.
                if (int(i) == q.afterStep)
                    continue;
                // Removing an earlier step moves the later ones down by one: with the fault after
                // step 5, taking out step 2 makes it step 4.
                if (int(i) < q.afterStep)
                    --q.afterStep;
            }
            ++replays;
            const Outcome o = run(fewer, q);
            // A replay that breaks another invariant is a different failure, so that removal is
            // not kept.
            if (o.failure && o.failure->invariant == failure.invariant) {
                // Steps behind the failure never ran in the replay: a failure at index 3 keeps
                // four steps.
                fewer.resize(size_t(o.failedStep + 1));
                best = fewer;
                // The adjusted plant is kept together with the shorter sequence, as its index fits
                // only that one.
                p = q;
                removed = true;
            }
        }
    }
    return best;
}

// One entry a line: a key, a space, then the value. readCase() depends on these keys and on each
// value staying on its line.
QString caseText(const Case &c)
{
    QString out;
    QTextStream s(&out);
    s << "seed " << c.seed << '\n';
    s << "invariant " << c.failure.invariant << '\n';
    s << "where " << c.failure.where << '\n';
    s << "expected " << c.failure.expected << '\n';
    s << "found " << c.failure.actual << '\n';
    for (const Step &st : c.steps)
        s << "step " << st.encode() << '\n';
    return out;
}

std::optional<Case> readCase(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    Case c;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    for (const QString &line : lines) {
        // Only the first space separates, so a value keeps its own spaces. Lines with an unknown
        // key, and the empty one after the last line break, are passed over.
        const QString key = line.section(' ', 0, 0), rest = line.section(' ', 1);
        if (key == QLatin1String("seed"))
            c.seed = rest.toUInt();
        else if (key == QLatin1String("invariant"))
            c.failure.invariant = rest;
        else if (key == QLatin1String("where"))
            c.failure.where = rest;
        else if (key == QLatin1String("expected"))
            c.failure.expected = rest;
        else if (key == QLatin1String("found"))
            c.failure.actual = rest;
        else if (key == QLatin1String("step")) {
            const auto st = Step::decode(rest);
            // One unreadable step rejects the whole case, since replaying without it would be a
            // different sequence.
            if (!st)
                return std::nullopt;
            c.steps.push_back(*st);
        }
    }
    // A case needs at least one step and an invariant; the other entries may be absent.
    if (c.steps.empty() || c.failure.invariant.isEmpty())
        return std::nullopt;
    return c;
}

QString writeCase(const QString &folder, const Case &c)
{
    QDir().mkpath(folder);
    // Seed 7 with invariant "a.b" gives "seed7-a-b.case". The same seed and invariant name the
    // same file, so a later case replaces the earlier one.
    const QString path = QDir(folder).filePath(
        QStringLiteral("seed%1-%2.case").arg(c.seed).arg(QString(c.failure.invariant).replace('.', '-')));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        f.write(caseText(c).toUtf8());
    return path;
}

} // namespace walk
