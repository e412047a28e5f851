// Every number a user can type, on a real display. Each report request and every registered
// window gets a table of values a money or number type cannot hold, or that are no number at all,
// in every widget of its live widget tree that takes text (every line edit, the editors of combo,
// spin and date boxes among them, and the cell editor of every editable grid column), each box
// left with Tab; a box that refuses what was typed into it keeps the focus. Every dialog a toolbar
// button, menu entry or push button of a registered window shows is walked the same way over its
// live tree (grid cells too); while one of its boxes holds a value it refused, every button of the
// dialog is set off by a click, by its access key and by Enter, and none may act with the value
// (hand a report over, show the report printer, begin a print or an export, leave the dialog).
// Then its buttons are pressed with what the boxes took.
// A box its window stores into a number column (found from the database files, boundwalk.h) gets
// numbers as a user types them, and the database is read back after each save.
// Nothing may end the program (an error escaping a handler fails the test, see xmain.cpp), and no
// box may show a bare "Številka napake", an overflow's own description or an English word.
#include "xdisplay/boundwalk.h"
#include "xdisplay/demowindows.h"
#include "xdisplay/realinput.h"
#include "xdisplay/windowwalk.h"

#include "app/allwindows.h"
#include "core/globals.h"
#include "ledger_reports/requestwindow.h"
#include "platform/db/ado.h"
#include "platform/grid/boundfield.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/vb/datetime.h"
#include "platform/vb/numberread.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "report/zaslon.h"
#include "shell/windowregistry.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QToolBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <span>

namespace {

using namespace xdisplay::walk;

// Every widget of the live tree that takes text: each line edit a user can type into, the
// editors of editable combo boxes and of spin and date boxes among them.
QList<QLineEdit *> boxesOf(QWidget *w)
{
    QList<QLineEdit *> out;
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        if (e->isVisible() && e->isEnabled() && !e->isReadOnly())
            out << e;
    return out;
}

// The boxes the walk of the earlier build reached (for the count it is compared with): plain
// line edits only, not the date boxes nor the editors of combo and spin boxes.
int listedKindsAmong(const QList<QLineEdit *> &boxes)
{
    return int(std::count_if(boxes.begin(), boxes.end(), [](QLineEdit *e) {
        return !qobject_cast<grid::MaskedDateBox *>(e) && !qobject_cast<QComboBox *>(e->parentWidget())
            && !qobject_cast<QAbstractSpinBox *>(e->parentWidget());
    }));
}

// The widget a box stands for: a combo, spin or date box for its editor, else the box itself.
QWidget *ownerOf(QWidget *box)
{
    QWidget *p = box->parentWidget();
    if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p))
        return p;
    return box;
}

QString boxName(QWidget *box)
{
    QWidget *owner = ownerOf(box);
    const QString name = owner->objectName();
    return name.isEmpty() ? QString::fromLatin1(owner->metaObject()->className()) : name;
}

// The grids a user can type into: views with a row whose cells open an editor.
QList<QAbstractItemView *> gridsOf(QWidget *w)
{
    QList<QAbstractItemView *> out;
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
        if (v->isVisible() && v->isEnabled() && v->model() && v->model()->rowCount() > 0
            && v->editTriggers() != QAbstractItemView::NoEditTriggers && !qobject_cast<QComboBox *>(v->parentWidget()))
            out << v;
    return out;
}


const QRegularExpression &englishWords()
{
    static const QRegularExpression re(
        QStringLiteral("\\b(the|of|is|not|error|invalid|overflow|cannot|failed|unknown|mismatch|out of range|"
                       "no such|syntax|type|value|integer|too (large|big))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The values typed into every box: past every number type, a number no type holds, no number.
const char *const values[] = {"99999999999999999999", "-99999999999999999999", "1e308", "1,2,3", "abc", "",
                              "1E400", "-1E400", "NaN"};

QStringList rawFaults(const QString &where, const QStringList &said)
{
    QStringList out;
    for (const QString &s : said)
        if (s.contains(QStringLiteral("Številka napake")) || s.contains(QStringLiteral("Prekoračitev")) || s.contains(englishWords()))
            out << where + s;
    return out;
}

// The boxes a walk reached and what their refusals did wrong.
struct Reached {
    QSet<QString> boxes;  // window or dialog / box
    QSet<QString> listed; // of them, those of the kinds the earlier walk listed
    QStringList faults;
    int pressedWithRefused = 0; // buttons and keys set off while a box held a value it refused
};
Reached &walkReach()
{
    static Reached r;
    return r;
}

// What a window says when a box is left that is no refusal of what was typed: the plan windows
// send the user to their save and cancel buttons while a row is being edited, and the overhead
// allocation warns of a factor or method out of its range and lets the focus move on (a number
// no type holds is refused there by the field's name, the focus kept, as everywhere); a statement
// window that took a new period names the months of it that are not built.
bool noRefusal(const QString &said)
{
    return said.contains(QStringLiteral("Trenuten zapis še ni shranjen!"))
        || said.contains(QStringLiteral("ŠE NI KREIRAN"))
        || said.endsWith(QStringLiteral("VNESI SMISELN FAKTOR !")) || said.endsWith(QStringLiteral("VNESI NAČIN DELITVE 1 , 2 ali 3 !"));
}

// A box that said something when it was left refused what was typed: it keeps the focus (the
// box, its combo or spin box, or the grid whose cell it edits).
void expectFocusKept(QWidget *box, QWidget *owner, const QString &where, int saidBefore, const WalkPrompter &prompts)
{
    if (prompts.texts.size() == saidBefore || !box || !owner || !owner->isVisible() || noRefusal(prompts.texts.back()))
        return;
    QWidget *f = QApplication::focusWidget();
    if (!f || !(f == owner || owner->isAncestorOf(f)))
        walkReach().faults << where + QStringLiteral(": refused (") + prompts.texts.back()
                              + QStringLiteral(") but the focus went to ")
                              + (f ? QString::fromLatin1(f->metaObject()->className()) + QLatin1Char(' ') + f->objectName()
                                   : QStringLiteral("no widget"));
}

void typeAndLeave(QWidget *box, const char *value)
{
    QTest::keyClicks(box, QString::fromLatin1(value));
    if (box && box->hasFocus())
        QTest::keyClick(box, Qt::Key_Tab);
}

// What is done with a value a box refused (`refused`, its text as typed).
using AfterRefusal = std::function<void(QLineEdit *box, const QString &refused, const QString &where)>;

// Types `value` into every box of `d` (every box of the live tree), each left with Tab so that
// its own check runs; a refusal keeps the focus, and `afterRefusal` runs with the value refused.
void typeIntoBoxes(QWidget *d, const QString &where, const char *value, const WalkPrompter &prompts,
                   const AfterRefusal &afterRefusal = {})
{
    QPointer<QWidget> guard(d);
    const QString window = where.section(QStringLiteral(" = "), 0, 0);
    for (QPointer<QLineEdit> box : boxesOf(d)) {
        if (!box || !box->isVisible() || !box->isEnabled())
            continue;
        const QString name = boxName(box);
        walkReach().boxes.insert(window + QLatin1Char('/') + name);
        if (listedKindsAmong({box.data()}) == 1)
            walkReach().listed.insert(window + QLatin1Char('/') + name);
        const int said = int(prompts.texts.size());
        QPointer<QWidget> owner = ownerOf(box);
        const QString held = box->text();
        bool typed = false;
        QString typedText;
        guarded(where + name, [&] {
            box->setFocus();
            // A box the focus cannot reach now (one before it keeps it) is not typed into.
            if (!box->hasFocus())
                return;
            typed = true;
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, QString::fromLatin1(value));
            typedText = box->text();
            if (box && box->hasFocus())
                QTest::keyClick(box, Qt::Key_Tab);
        });
        settleEvents();
        expectFocusKept(box, owner, where + name, said, prompts);
        // What the box refused on leaving is put back into it (as typed, the box not left) while
        // the buttons are set off: neither the refusal on leaving nor a click first may let it in.
        if (afterRefusal && typed && box && box->isVisible() && int(prompts.texts.size()) > said && !noRefusal(prompts.texts.back()))
            afterRefusal(box, typedText, where + name);
        // A box that keeps the focus after its refusal gets back what it held, as a user would
        // type it, so that the walk goes on to the next box.
        if (typed && box && box->hasFocus() && box->text() != held)
            guarded(where + name, [&] { box->setText(held); });
        if (!guard)
            return;
    }
}

// Types `value` into the cell editor of every editable column of every grid of `w` (its first
// row), each left with Tab and then given up with Escape.
void typeIntoGrids(QWidget *w, const QString &where, const char *value, const WalkPrompter &prompts)
{
    QPointer<QWidget> guard(w);
    const QString window = where.section(QStringLiteral(" = "), 0, 0);
    for (QPointer<QAbstractItemView> view : gridsOf(w)) {
        const int columns = view->model()->columnCount();
        for (int c = 0; c < columns && view && guard; ++c) {
            if (auto *table = qobject_cast<QTableView *>(view.data()); table && table->isColumnHidden(c))
                continue;
            if (!view->isVisible() || !view->isEnabled() || view->model()->rowCount() == 0)
                continue;
            const QModelIndex index = view->model()->index(0, c);
            if (!(view->model()->flags(index) & Qt::ItemIsEditable))
                continue;
            const QString name = view->objectName() + QStringLiteral("(%1)").arg(c);
            const int said = int(prompts.texts.size());
            bool opened = false;
            guarded(where + name, [&] {
                view->setFocus();
                view->setCurrentIndex(index);
                view->edit(index);
                settleEvents();
                auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                if (!editor || !view->isAncestorOf(editor))
                    return;
                opened = true;
                editor->selectAll();
                QTest::keyClick(editor, Qt::Key_Delete);
                typeAndLeave(editor, value);
            });
            settleEvents();
            if (!opened)
                continue;
            walkReach().boxes.insert(window + QLatin1Char('/') + name);
            expectFocusKept(view, view, where + name, said, prompts);
            if (QWidget *f = QApplication::focusWidget(); f && view && view->isAncestorOf(f))
                guarded(where + name, [&] { QTest::keyClick(f, Qt::Key_Escape); });
            settleEvents();
        }
        if (!guard)
            return;
    }
}

// A button that leaves a dialog without doing anything: pressed last.
bool leaves(const QPushButton *b)
{
    static const QRegularExpression re(QStringLiteral("^(Prekliči|Preklic|Zapri|Izhod|Opusti|Nazaj)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return QString(b->text()).remove(QLatin1Char('&')).trimmed().contains(re);
}

// The report printer a button hands its report to waits until it is closed, as the user closes
// it: closed as soon as it shows, and counted.
class ReportPrinterCloser {
public:
    ReportPrinterCloser()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (report::frmOTISK::instance()->isLoaded() && report::frmOTISK::instance()->isVisible()) {
                ++shown;
                report::frmOTISK::instance()->close();
            }
        });
        timer_.start();
    }
    int shown = 0;

private:
    QTimer timer_;
};

// The ways a user sets off a button of a dialog while the focus is in a box: a click, its access
// key, and Enter for the default button.
struct Press {
    QString name;
    std::function<void(QWidget *focus)> fire;
};

QList<Press> pressesOf(QWidget *d)
{
    QList<Press> out;
    for (QPushButton *b : buttonsOf(d)) {
        if (leaves(b))
            continue;
        QPointer<QPushButton> button = b;
        const QString text = QString(b->text()).remove(QLatin1Char('&')).trimmed();
        out.push_back({QStringLiteral("click \"%1\"").arg(text), [button](QWidget *) {
                           if (button && button->isVisible() && button->isEnabled())
                               button->click();
                       }});
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        if (!key.isEmpty())
            out.push_back({QStringLiteral("%1 (\"%2\")").arg(key.toString(), text), [key](QWidget *focus) {
                               QTest::keyClick(focus, key[0].key(), key[0].keyboardModifiers());
                           }});
    }
    out.push_back({QStringLiteral("Enter"), [](QWidget *focus) { QTest::keyClick(focus, Qt::Key_Return); }});
    return out;
}

// A box of dialog `d` refused `refused`: with it back in the box and the focus in the box (not
// left), every button of the dialog that does not just leave it is set off by a click, by its
// access key and by Enter. None may act with it: no report handed over, no report printer shown,
// no file asked for to print or export into, the dialog not gone. The box then gets back what
// it held.
void pressWithRefusedValue(QWidget *d, QLineEdit *refusing, const QString &refused, const QString &where,
                           WalkPrompter &prompts)
{
    QPointer<QWidget> guard(d);
    QPointer<QLineEdit> box(refusing);
    const QString held = box->text();
    ReportPrinterCloser closer;
    for (const Press &press : pressesOf(d)) {
        if (!guard || !guard->isVisible() || !box || !box->isVisible())
            return;
        if (box->text() != refused)
            box->setText(refused);
        box->setFocus();
        if (!box->hasFocus()) {
            if (qEnvironmentVariableIsSet("ZEV_WALK_SAID"))
                std::cout << where.toStdString() << ": the focus does not come back to the box" << std::endl;
            return;
        }
        report::resetHandover();
        const int asked = prompts.outputsBegun, shown = closer.shown;
        ++walkReach().pressedWithRefused;
        guarded(where + QStringLiteral(" / ") + press.name, [&] { press.fire(box); });
        settleEvents();
        QStringList acts;
        if (!report::handover().ImeIzpisa.isEmpty())
            acts << QStringLiteral("handed the report \"%1\" over").arg(report::handover().ImeIzpisa);
        if (closer.shown > shown)
            acts << QStringLiteral("showed the report printer");
        if (prompts.outputsBegun > asked)
            acts << QStringLiteral("began an output");
        if (!guard || !guard->isVisible())
            acts << QStringLiteral("left the dialog");
        if (qEnvironmentVariableIsSet("ZEV_WALK_SAID"))
            std::cout << where.toStdString() << " = \"" << refused.toStdString() << "\" / " << press.name.toStdString()
                      << ": " << (acts.isEmpty() ? std::string("nothing done") : acts.join(QStringLiteral(", ")).toStdString())
                      << std::endl;
        if (!acts.isEmpty())
            walkReach().faults << where + QStringLiteral(": \"") + refused + QStringLiteral("\" refused, then ") + press.name
                                  + QStringLiteral(" ") + acts.join(QStringLiteral(", "));
        report::resetHandover();
    }
    if (box && box->text() != held)
        box->setText(held);
}

// Types the value into every box and grid cell of the dialog's live tree; while a box holds a
// value it refused, the dialog's buttons are set off (pressWithRefusedValue). Then its buttons
// are pressed with what the boxes took, the ones that leave last.
void walkDialog(QWidget *d, const QString &where, const char *value, WalkPrompter &prompts)
{
    QPointer<QWidget> guard(d);
    waitActive(d);
    typeIntoBoxes(d, where, value, prompts, [&](QLineEdit *box, const QString &refused, const QString &at) {
        if (guard)
            pressWithRefusedValue(guard, box, refused, at, prompts);
    });
    if (guard)
        typeIntoGrids(d, where, value, prompts);
    settleEvents();
    if (!guard)
        return;
    QList<QPushButton *> buttons = buttonsOf(d);
    std::stable_partition(buttons.begin(), buttons.end(), [](QPushButton *b) { return !leaves(b); });
    QList<QPointer<QPushButton>> pending(buttons.begin(), buttons.end());
    ReportPrinterCloser closer;
    for (const QPointer<QPushButton> &b : pending) {
        if (!guard || !guard->isVisible() || !b || !b->isVisible() || !b->isEnabled())
            continue;
        const QString text = QString(b->text()).remove(QLatin1Char('&')).trimmed();
        const int said = int(prompts.texts.size());
        guarded(where + text, [&] { b->click(); });
        settleEvents();
        if (qEnvironmentVariableIsSet("ZEV_WALK_SAID") && prompts.texts.size() > said) {
            QStringList boxes;
            if (guard)
                for (QLineEdit *e : boxesOf(guard))
                    boxes << boxName(e) + QStringLiteral("=") + e->text();
            std::cout << where.toStdString() << text.toStdString() << " said " << prompts.texts.back().toStdString()
                      << " with " << boxes.join(QStringLiteral(", ")).toStdString() << std::endl;
        }
    }
    report::resetHandover();
}


} // namespace

// The demo firm in a temporary folder with every window registered; questions answered the
// cautious way, modal windows of the program closed.
class TypedNumberWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdisplay::openDemoWindows(dir.path());
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
        before = shownWindows();
        escaped().clear();
        walkReach() = Reached{};
        spent() = Spent{};
        spent().total.start();
    }
    void TearDown() override
    {
        closeAllBut(before);
        std::cout << spent().text() << std::endl;
        if (!letGo().isEmpty()) {
            letGo().removeDuplicates();
            std::cout << "let go of typing: " << letGo().join(QStringLiteral(", ")).toStdString() << std::endl;
            letGo().clear();
        }
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        // A preview a run loaded but never showed goes too: the next one is sized afresh.
        delete report::Zaslon::current();
        report::resetHandover();
        office::setFileOpener({});
        xdisplay::closeDemoWindows();
    }

    QTemporaryDir dir;
    testsupport::EnvGuard windir{"ZEV_WINDIR", dir.path()};
    testsupport::EnvGuard home{"HOME", dir.path()};
    // The program folder too: the files a window keeps there (the envelope's layout) are written
    // in the test's folder, never beside the test program for the next test to read.
    testsupport::EnvGuard programFolder{"ZEV_HOME", dir.path()};
    WalkPrompter prompts;
    ui::PrompterGuard guard{prompts};
    QSet<QWidget *> before;
};

TEST_F(TypedNumberWalk, NoValueTypedIntoADialogEndsTheProgramOrShowsARawError)
{
    ModalCloser closer;

    // Every request dialog among the registered windows (the report requests of the ledger and the
    // sales): each value is typed into every text box at once (each box left with Tab, so that
    // its own check runs), then "V redu" is pressed.
    QStringList faults, walked;
    for (const QString &name : walkedWindows()) {
        for (const char *value : values) {
            QPointer<QWidget> d = open(name);
            auto *request = dynamic_cast<ledger_reports::RequestWindow *>(d.data());
            if (!request) {
                closeAllBut(before);
                break;
            }
            if (walked.isEmpty() || walked.back() != name)
                walked << name;
            const QString where = name + QStringLiteral(" = \"") + QString::fromLatin1(value) + QStringLiteral("\" / ");
            prompts.texts.clear();
            typeIntoBoxes(d, where, value, prompts);
            settleEvents();
            if (d && request->Dodaj->isVisible()) {
                guarded(where + QStringLiteral("V redu"), [&] { request->Dodaj->click(); });
                settleEvents();
            }
            faults << rawFaults(where, prompts.texts);
            closeAllBut(before);
        }
    }
    if (walkedWindows().contains(QStringLiteral("Izpis_salprometa")))
        EXPECT_TRUE(walked.contains(QStringLiteral("Izpis_salprometa"))) << walked.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(escaped().isEmpty()) << "errors that end the program:\n" << escaped().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walkReach().faults.isEmpty()) << walkReach().faults.join(QLatin1Char('\n')).toStdString();
    std::cout << "request windows: " << walkReach().boxes.size() << " boxes reached, " << walkReach().listed.size()
              << " of the kinds the earlier walk listed" << std::endl;
}

// Every dialog the registered windows show: each toolbar button, menu entry and push button of
// every window is pressed once; a window it shows that is no window of the menu and has text
// boxes is a dialog (found by its class, name and caption, walked once), as is a registered
// window that is a dialog itself. Each dialog then gets every value of the table in every box and
// grid cell of its live tree, each refusal checked (the focus kept, no button acting with the
// refused value), and its buttons are pressed.
TEST_F(TypedNumberWalk, EveryDialogTheWindowsShowTakesEveryValueWithoutARawError)
{
    struct Found {
        QString window;
        Trigger trigger; // kind Push with an empty path: the registered window is the dialog
        bool modal;
    };
    QMap<QString, Found> dialogs;
    QSet<QString> reached; // with or without text boxes
    DialogCatcher catcher;

    // Which command shows which dialog.
    const auto note = [&](QWidget *d, const QString &name, const Trigger &trigger, bool modal) {
        reached.insert(dialogKey(d));
        if (!boxesOf(d).isEmpty() && !dialogs.contains(dialogKey(d)))
            dialogs.insert(dialogKey(d), {name, trigger, modal});
    };
    forEveryCommand(
        before, catcher,
        [&](QWidget *w, const QString &name) {
            if (qobject_cast<QDialog *>(w) && !boxesOf(w).isEmpty())
                dialogs.insert(dialogKey(w), {name, {Trigger::Push, {}}, false});
        },
        note);
    QStringList found = dialogs.keys();
    // The chart's print dialog, the statement's allocation and the report printer are among them
    // (when the window that opens each is walked).
    const std::pair<const char *, const char *> expectedDialogs[] = {
        {"GrafTISK", "GrafTISK"}, {"delitevVGP", "ZevObol"}, {"frmOTISK", "Izpis_salprometa"}};
    for (const auto &[expected, opener] : expectedDialogs) {
        if (!walkedWindows().contains(QLatin1String(opener)))
            continue;
        const QLatin1String key(expected);
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const QString &k) { return k.contains(key); }))
            << expected << " not reached; found:\n" << found.join(QLatin1Char('\n')).toStdString();
    }
    for (auto it = dialogs.constBegin(); it != dialogs.constEnd(); ++it)
        std::cout << "dialog " << it.key().toStdString() << " (" << it.value().window.toStdString() << " › "
                  << it.value().trigger.path.toStdString() << ")" << std::endl;

    QStringList faults;
    for (auto it = dialogs.constBegin(); it != dialogs.constEnd(); ++it) {
        const Found &f = it.value();
        for (const char *value : values) {
            const QString where = it.key() + QStringLiteral(" (") + f.window + QStringLiteral(" › ") + f.trigger.path
                                + QStringLiteral(") = \"") + QString::fromLatin1(value) + QStringLiteral("\" / ");
            prompts.texts.clear();
            QPointer<QWidget> w = open(f.window);
            if (!w)
                break;
            if (f.trigger.path.isEmpty()) {
                walkDialog(w, where, value, prompts);
            } else {
                const std::function<void()> fire = fireOf(w, f.trigger);
                if (!fire)
                    break;
                const QSet<QWidget *> shown = shownWindows();
                const QString key = it.key();
                catcher.modal = [&](QWidget *m) {
                    if (dialogKey(m) == key)
                        walkDialog(m, where, value, prompts);
                };
                guarded(where + f.trigger.path, fire);
                settleEvents();
                catcher.modal = nullptr;
                for (QWidget *d : newDialogs(shown, w))
                    if (dialogKey(d) == key)
                        walkDialog(d, where, value, prompts);
            }
            settleEvents();
            faults << rawFaults(where, prompts.texts);
            if (qEnvironmentVariableIsSet("ZEV_WALK_SAID"))
                std::cout << where.toStdString() << " said: " << prompts.texts.join(QStringLiteral(" | ")).toStdString() << std::endl;
            closeAllBut(before);
        }
    }
    EXPECT_TRUE(escaped().isEmpty()) << "errors that end the program:\n" << escaped().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walkReach().faults.isEmpty()) << walkReach().faults.join(QLatin1Char('\n')).toStdString();
    std::cout << "dialogs: " << dialogs.size() << ", " << walkReach().boxes.size() << " boxes reached, "
              << walkReach().listed.size() << " of the kinds the earlier walk listed; "
              << walkReach().pressedWithRefused << " buttons and keys set off with a refused value in a box" << std::endl;
    if (qEnvironmentVariableIsSet("ZEV_WALK_SAID")) {
        QStringList all(reached.begin(), reached.end());
        all.sort();
        std::cout << "dialogs reached:\n" << all.join(QLatin1Char('\n')).toStdString() << std::endl;
    }
}

// Every registered window that is no dialog and no report request (those are walked above): each
// value in every box and every editable grid column of the window as it opens, each box left with
// Tab. The window's buttons are not pressed: the dialogs they show are walked above.
TEST_F(TypedNumberWalk, EveryBoxOfEveryWindowTakesEveryValueAndARefusalKeepsTheFocus)
{
    ModalCloser closer;
    QStringList faults, walked;
    for (const QString &name : walkedWindows()) {
        QPointer<QWidget> w = open(name);
        if (!w || qobject_cast<QDialog *>(w.data()) || dynamic_cast<ledger_reports::RequestWindow *>(w.data())) {
            closeAllBut(before);
            continue;
        }
        walked << name;
        for (const char *value : values) {
            if (!w)
                w = open(name);
            if (!w)
                break;
            const QString where = name + QStringLiteral(" = \"") + QString::fromLatin1(value) + QStringLiteral("\" / ");
            prompts.texts.clear();
            typeIntoBoxes(w, where, value, prompts);
            if (w)
                typeIntoGrids(w, where, value, prompts);
            faults << rawFaults(where, prompts.texts);
            if (qEnvironmentVariableIsSet("ZEV_WALK_SAID"))
                std::cout << where.toStdString() << " said: " << prompts.texts.join(QStringLiteral(" | ")).toStdString() << std::endl;
        }
        closeAllBut(before);
    }
    if (walkedWindows().contains(QStringLiteral("ZevObol")))
        EXPECT_TRUE(walked.contains(QStringLiteral("ZevObol"))) << walked.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(escaped().isEmpty()) << "errors that end the program:\n" << escaped().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walkReach().faults.isEmpty()) << walkReach().faults.join(QLatin1Char('\n')).toStdString();
    std::cout << "windows: " << walked.size() << ", " << walkReach().boxes.size() << " boxes reached, "
              << walkReach().listed.size() << " of the kinds the earlier walk listed (which walked no window's boxes)"
              << std::endl;
}

namespace {

// The number boxes of a window a user types into: line edits of their own (not the date boxes,
// not the editors of combo and spin boxes), named, as the window shows them now.
QList<QLineEdit *> numberCandidatesOf(QWidget *w)
{
    QList<QLineEdit *> out;
    for (QLineEdit *e : boxesOf(w))
        if (!qobject_cast<grid::MaskedDateBox *>(e) && ownerOf(e) == e && !e->objectName().isEmpty())
            out << e;
    return out;
}

QString numberText(const std::optional<double> &v)
{
    return v ? QString::number(*v, 'g', 15) : QStringLiteral("Null");
}

// The field a window's bound fields (grid::BoundFields) bind a box to, from the live tree.
QString boundFieldOf(QWidget *window, QWidget *box)
{
    for (QObject *o : window->findChildren<QObject *>())
        if (auto *fields = dynamic_cast<grid::BoundFields *>(o); fields && fields->isBound(box))
            return fields->DataField(box);
    return {};
}

bool isNumberColumn(int type)
{
    switch (type) {
    case db::adSmallInt: case db::adInteger: case db::adSingle: case db::adDouble: case db::adCurrency:
    case db::adDecimal: case db::adTinyInt: case db::adUnsignedTinyInt: case db::adBigInt: case db::adNumeric:
        return true;
    default:
        return false;
    }
}

// The number columns of the data grids of a window a user can type into, with the column of the
// table each writes into.
QList<FieldLine> numberColumnsOf(QWidget *w, const QString &title)
{
    QList<FieldLine> out;
    for (grid::DataGrid *g : w->findChildren<grid::DataGrid *>()) {
        if (!g->isVisible() || !g->AllowUpdate() || !g->Recordset())
            continue;
        for (int c = 0; c < g->columnCountOf(); ++c) {
            try {
                if (!g->Columns(c).Visible() || g->Columns(c).Locked())
                    continue;
                const db::ColumnDef &def = g->Recordset()->fieldDef(g->Columns(c).fieldIndex());
                if (!isNumberColumn(def.type))
                    continue;
                out << FieldLine{title, g->objectName() + QLatin1Char(':') + g->Columns(c).Caption(), g->Columns(c).Caption(),
                                 QStringLiteral("grid column"),
                                 def.baseTable.isEmpty() ? QString() : def.baseTable + QLatin1Char('.') + def.baseColumn,
                                 QStringLiteral("`vb::readNumber` (the grid's `checkTyped`; the value written as checked)")};
            } catch (const vb::Error &) {
            }
        }
    }
    return out;
}

} // namespace

// Every box of every window but the report requests (each page of its tabs, the windows a list
// opens with F5): "3,0" is typed and saved as a user saves it, and the number column whose cell
// took 3, read from the database files themselves, is the field the box is bound to. A bound box
// then gets "1.000,50", "&H3", "12,5" and "0,3e1", each saved: what the one reader of a typed
// number refuses leaves the stored value as it was, what it reads is stored as it reads it (a
// whole-number column rounds it), and the box shows what is stored when its window opens again.
TEST_F(TypedNumberWalk, EveryBoundNumberBoxStoresTheNumberTheOneReaderReads)
{
    ModalCloser closer;
    QStringList faults;
    QList<FieldLine> lines;
    int bound = 0;
    const auto same = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); };
    for (const WalkedWindow &ww : windowsToWalk(before)) {
        QList<std::pair<BoxPlace, QString>> places;
        QString title;
        QHash<QString, QString> boundFields; // box name → the field its window binds it to
        if (QPointer<QWidget> w = ww.open(); w && !dynamic_cast<ledger_reports::RequestWindow *>(w.data())) {
            title = w->windowTitle();
            QSet<QString> columnsSeen;
            // The grids' number columns, of every page as it is shown.
            const auto boxes = [&](QWidget *window) {
                for (const FieldLine &l : numberColumnsOf(window, title + QStringLiteral(" (") + ww.name + QLatin1Char(')')))
                    if (!columnsSeen.contains(l.field)) {
                        columnsSeen.insert(l.field);
                        lines << l;
                    }
                return numberCandidatesOf(window);
            };
            forEachBoxOfEveryPage(w, boxes, [&](QLineEdit *box) {
                places.push_back({placeOf(w, box), labelOf(box)});
                boundFields.insert(box->objectName(), boundFieldOf(w, box));
            });
        }
        closeAllBut(before);
        for (const auto &[place, caption] : places) {
            const QString where = ww.name + QLatin1Char('/') + place.name;
            const auto typed = [](const char *text) {
                return [text](QLineEdit *box) {
                    box->selectAll();
                    QTest::keyClick(box, Qt::Key_Delete);
                    QTest::keyClicks(box, QString::fromLatin1(text));
                };
            };
            const Attempt found = typeSaveAndClose(ww.open, place, ColumnKind::Number, dir.path(), prompts, before, typed("3,0"));
            if (!found.reached)
                continue;
            QStringList keys;
            for (auto it = found.changed.constBegin(); it != found.changed.constEnd(); ++it)
                if (const auto n = storedNumber(it.value()); n && *n == 3.0)
                    keys << it.key();
            // A save that wrote numbers but not the one typed stored the box wrongly.
            if (keys.isEmpty() && !found.changed.isEmpty()) {
                QStringList cells;
                for (auto it = found.changed.constBegin(); it != found.changed.constEnd(); ++it)
                    cells << columnOf(it.key()) + QLatin1Char('=') + numberText(storedNumber(it.value()));
                faults << where + QStringLiteral(": \"3,0\" (held as \"%1\") stored no 3, but %2").arg(found.held, cells.join(QStringLiteral(", ")));
            }
            FieldLine line{title + QStringLiteral(" (") + ww.name + QLatin1Char(')'), place.name, caption, QStringLiteral("window box"),
                           {}, {}};
            if (keys.isEmpty()) {
                // Whether it is a number box: its key rule takes no letter, or it refuses a text
                // that is no number when it is left.
                const Attempt probe = typeSaveAndClose(ww.open, place, ColumnKind::Number, dir.path(), prompts, before, typed("abc"));
                const bool numberBox = probe.held != QLatin1String("abc")
                                    || (!probe.saidOnLeaving.isEmpty() && !noRefusal(probe.saidOnLeaving.back()));
                line.reading = numberBox
                                   ? QStringLiteral("stores no number column (a text column or none); its key rule or check takes no letter")
                                   : QStringLiteral("a text box (takes any text; stores no number)");
                lines << line;
                continue;
            }
            ++bound;
            line.column = columnsOf(keys);
            QStringList differs;
            std::optional<double> stored = 3.0;
            for (const char *text : {"1.000,50", "&H3", "12,5", "0,3e1"}) {
                const Attempt a = typeSaveAndClose(ww.open, place, ColumnKind::Number, dir.path(), prompts, before, typed(text));
                if (!a.reached) {
                    faults << where + QStringLiteral(": not reached again for \"%1\"").arg(QLatin1String(text));
                    break;
                }
                // What the box held when it was left is what its check reads.
                const vb::NumberRead read = vb::readNumber(a.held, vb::NumberType::Double);
                const Snapshot now = snapshotOf(dir.path(), ColumnKind::Number);
                for (const CellKey &k : keys) {
                    const std::optional<double> held = storedNumber(now.cells.value(k));
                    // What the reader takes is stored as read (rounded in a whole-number column),
                    // unless the window's own rule refused it in words; what it refuses, never.
                    const bool kept = held == stored;
                    const bool ok = read.ok() ? (held && (same(*held, read.number()) || same(*held, std::nearbyint(read.number()))))
                                                    || (kept && !a.said.isEmpty())
                                              : kept;
                    if (!ok) {
                        differs << QStringLiteral("\"%1\"").arg(QLatin1String(text));
                        faults << where + QStringLiteral(": \"%1\" (held as \"%2\") stored %3 in %4, the one reader reads %5 (%6)")
                                              .arg(QLatin1String(text), a.held, numberText(held), columnOf(k),
                                                   read.ok() ? numberText(read.number()) : QStringLiteral("no number"),
                                                   a.said.join(QLatin1String(" | ")));
                    }
                }
                stored = storedNumber(now.cells.value(keys.first()));
                const QString shown = shownIn(ww.open, place, before);
                const vb::NumberRead shownRead = vb::readNumber(shown, vb::NumberType::Double);
                if (stored && !(shownRead.ok() && same(shownRead.number(), *stored)))
                    faults << where + QStringLiteral(": after \"%1\" the box shows \"%2\", the database holds %3")
                                          .arg(QLatin1String(text), shown, numberText(stored));
            }
            const QString field = boundFields.value(place.name);
            line.reading = !differs.isEmpty() ? QStringLiteral("stored otherwise than `vb::readNumber` reads: ") + differs.join(QStringLiteral(", "))
                         : field.isEmpty()    ? QStringLiteral("`vb::readNumber` (the window's own check and write), stored as it reads")
                                              : QStringLiteral("`vb::readNumber` (bound field `%1` of `grid::BoundFields`: `checkTyped`), stored as it reads").arg(field);
            lines << line;
        }
    }
    writeFieldList(dir.path(), QStringLiteral("Number boxes of the windows and the columns they store into"), lines);
    std::cout << lines.size() << " boxes, " << bound << " bound to a number column" << std::endl;
    // Every window walked: the period window, the projects and the contract page among them.
    if (walkedWindows().size() == shell::WindowRegistry::instance().names().size())
        EXPECT_GE(bound, 2);
    EXPECT_TRUE(escaped().isEmpty()) << "errors that end the program:\n" << escaped().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
