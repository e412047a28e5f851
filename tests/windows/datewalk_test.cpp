// Every date box and every date column of the editable grids of every window of the menu, found
// in the live widget tree on a demo firm of its own: what each holds after "15.06.2026" and
// "15062026" typed with keys, a click, a wheel notch and "31.02.2026". No window has a spin-box
// date editor; a typed date is never turned into another, a click or the wheel changes nothing;
// a date column stores the whole date typed and nothing of a date that does not exist. The list
// of what the walk reached is written to date-walk.txt in the build folder.
#include "app/allwindows.h"
#include "core/globals.h"
#include "shell/windowregistry.h"

#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "support/demofirm.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <iostream>

namespace datewalk {

// A name missing from this hash yields an empty string from value(), which the test takes as
// "opens by itself"; only Dogovori first gets sifStranke shown.
const QHash<QString, QString> kOpenedFrom{{QStringLiteral("Dogovori"), QStringLiteral("sifStranke")}};

// isVisible() is also false when a parent is hidden, so a control on a tab page that is not
// showing counts as unreachable.
bool reachable(const QWidget *w) { return w->isVisible() && w->isEnabled(); }

// One notch is an angle delta of 120, in eighths of a degree, so 15 degrees. The event goes
// straight to the widget, wherever the real pointer stands.
void wheelOver(QWidget *w)
{
    const QPoint at(w->width() / 2, w->height() / 2);
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    QApplication::processEvents();
}

// Each character as a key to whatever widget has the focus.
void keys(const QString &text)
{
    // The focus widget is looked up anew for each character, because the first key may open a cell
    // editor that takes the focus, and the rest must then go to it.
    for (const QChar ch : text) {
        if (QWidget *to = QApplication::focusWidget())
            QTest::keyClicks(to, QString(ch));
    }
    QApplication::processEvents();
}

void tab()
{
    if (QWidget *to = QApplication::focusWidget())
        QTest::keyClick(to, Qt::Key_Tab);
    QApplication::processEvents();
}

// One instance runs through the whole test: lines become the written list, while a single entry in
// faults fails the test.
struct Walk {
    QStringList lines, faults;
    int boxes = 0, columns = 0;
};

// A date box: typed over, clicked, turned by the wheel, given a date that does not exist.
void walkBox(grid::MaskedDateBox *box, const QString &where, Walk &walk)
{
    const QString kept = box->Text();
    // Keyboard focus is held only within the active window, so the window is activated before
    // setFocus() and hasFocus() are relied on.
    QApplication::setActiveWindow(box->window());
    box->setFocus();
    QApplication::processEvents();
    if (!box->hasFocus())
        return; // on a page not showing
    ++walk.boxes;
    // Selects the whole text first, so the keys replace what the box held, then returns what it
    // shows while it is still being edited, before a Tab has left it.
    auto typeOver = [box](const QString &text) {
        box->setFocus();
        box->setSelStart(0);
        box->setSelLength(static_cast<int>(box->Text().size()));
        QTest::keyClicks(box, text);
        QApplication::processEvents();
        return box->Text();
    };
    // Both forms must end as the same text: "15062026" has to show as 15.06.2026, the points
    // coming from the box and not from the keys.
    const QString withPoints = typeOver(QStringLiteral("15.06.2026"));
    const QString without = typeOver(QStringLiteral("15062026"));
    // The click and the wheel both act on the date left by the second typing, so each later
    // reading is compared with 15.06.2026.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 4, box->height() / 2));
    QApplication::processEvents();
    const QString clicked = box->Text();
    wheelOver(box);
    const QString wheeled = box->Text();
    // 31.02.2026 fits the mask digit by digit but is no calendar day, so the Tab that leaves the
    // box is what puts it to the test.
    typeOver(QStringLiteral("31.02.2026"));
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
    // Only noted in the list: a box that lets the focus go adds no fault here.
    const bool refused = QApplication::focusWidget() == box;
    walk.lines << QStringLiteral("%1 | 15.06.2026 -> %2 | 15062026 -> %3 | click -> %4 | wheel -> %5 | 31.02.2026 -> %6")
                      .arg(where, withPoints, without, clicked, wheeled,
                           refused ? QStringLiteral("refused, the focus stays") : QStringLiteral("left (checked later)"));
    for (const auto &[what, text] : {std::pair{"15.06.2026", withPoints}, std::pair{"15062026", without}})
        if (text != QLatin1String("15.06.2026"))
            walk.faults << where + QStringLiteral(": ") + QLatin1String(what) + QStringLiteral(" shows ") + text;
    if (clicked != QLatin1String("15.06.2026") || wheeled != QLatin1String("15.06.2026"))
        walk.faults << where + QStringLiteral(": a click or the wheel changed the date to ") + wheeled;
    box->setMaskedText(kept);
}

// A date column of an editable grid: the first row's cell typed and the row written.
void walkColumn(grid::DataGrid *g, int col, const QString &where, Walk &walk)
{
    const auto rs = g->Recordset();
    const QString field = g->Columns(col).DataField();
    // Puts the cursor back on the first row and the wanted column before each typing, as every
    // Requery() in between loses the place. Focus on a child of the grid counts too, since an open
    // cell editor is one. False means the cell cannot be typed into.
    auto startCell = [&] {
        QApplication::setActiveWindow(g->window());
        rs->MoveFirst();
        g->setFocus();
        g->setCol(col);
        QApplication::processEvents();
        return g->hasFocus() || g->isAncestorOf(QApplication::focusWidget());
    };
    if (!startCell())
        return;
    ++walk.columns;
    const vb::Variant before = rs->Fields(field).Value();
    // Reads the recordset's current row, so callers requery and move to the first row beforehand;
    // otherwise it could show a pending value instead of the stored one. The fixed year-month-day
    // form keeps the comparison free of the column's own display format.
    auto stored = [&] {
        const vb::Variant v = rs->Fields(field).Value();
        return v.isNull() || v.isEmpty() ? QStringLiteral("<prazno>") : vb::Format(v, QStringLiteral("yyyy-mm-dd"));
    };
    // Typed whole and written with the row.
    keys(QStringLiteral("15.06.2026"));
    tab();
    // The Tab only leaves the cell; this writes the row. When it fails, the list says "not
    // written", and the stored value is still compared below.
    const bool written = g->commitEdit();
    rs->Requery();
    rs->MoveFirst();
    const QString afterWhole = stored();
    // A date that does not exist and one without points: refused, the cell stays open.
    QString refusals;
    // Unlike a masked box, a grid cell is expected to turn down "15062026" as well. Whether it was
    // refused goes to the list; a changed stored value is the fault.
    for (const QString &typed : {QStringLiteral("31.02.2026"), QStringLiteral("15062026")}) {
        if (!startCell())
            break;
        keys(typed);
        tab();
        // Must be read before setDataChanged(false) drops the typed text, or the state of the open
        // cell would be lost.
        const bool stays = g->Col() == col && g->EditActive();
        g->setDataChanged(false);
        rs->Requery();
        rs->MoveFirst();
        refusals += QStringLiteral(" | %1 -> %2, stored %3")
                        .arg(typed, stays ? QStringLiteral("refused") : QStringLiteral("left"), stored());
        // Compared with what the whole date left behind, not with the row's first value: after
        // 2026-06-15, a 31.02.2026 stored as 2026-03-03 would be a fault.
        if (stored() != afterWhole)
            walk.faults << where + QStringLiteral(": ") + typed + QStringLiteral(" stored ") + stored();
    }
    walk.lines << QStringLiteral("%1 | 15.06.2026 -> stored %2%3").arg(where, written ? afterWhole : QStringLiteral("not written"), refusals);
    if (afterWhole != QLatin1String("2026-06-15"))
        walk.faults << where + QStringLiteral(": 15.06.2026 stored ") + afterWhole;
    // The row gets its date back.
    try {
        // Later columns and windows may show the same row, so it gets its first value back. An
        // error raised here does not stop the walk.
        rs->MoveFirst();
        rs->Fields(field).setValue(before);
        rs->Update();
    } catch (const vb::Error &) {
    }
}

} // namespace datewalk

TEST(DateWalk, EveryDateBoxAndDateColumnKeepsTheDateTyped)
{
    // Declared first and so destroyed last: the folder outlives the prompter, and closeDemoFirm()
    // has run by the time it goes.
    testsupport::TempDir folder;
    testsupport::writeDemoFirm(folder.path(), 300);
    testsupport::openDemoFirm(folder.path(), [&](core::Settings &s) {
        s.partnerConnStr = testsupport::demoJet(QDir(folder.path()).filePath(QStringLiteral("PARTNER.MDB")));
        s.gaxConnStr = testsupport::demoJet(QDir(folder.path()).filePath(QStringLiteral("GAX.MDB")));
        s.delovniImenik = folder.path() + QLatin1Char('/');
    });
    core::connections().cnPart = testsupport::openDemoFile(folder.path(), "PARTNER.MDB", false);
    // A fixed "now" makes dates that windows fill in from this clock the same on every run; the
    // invalid QDateTime at the end takes it off again.
    vb::setClockForTesting(QDateTime(QDate(2025, 11, 20), QTime(9, 0)));
    app::registerAllWindows();
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    // Refused dates are expected to raise messages; the empty handler lets them pass, since this
    // test judges only texts, focus and stored values.
    prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});

    auto &registry = shell::WindowRegistry::instance();
    datewalk::Walk walk;
    for (const QString &name : registry.names()) {
        const QString opener = datewalk::kOpenedFrom.value(name);
        if (!opener.isEmpty())
            registry.show(opener);
        QWidget *w = registry.show(name);
        if (!w)
            continue;
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        // QDateEdit and QTimeEdit derive from QDateTimeEdit, so they are found too. Hidden ones
        // count as well, as reachable() is not asked.
        for (QWidget *spin : w->findChildren<QDateTimeEdit *>())
            walk.faults << name + QStringLiteral(" > ") + spin->objectName() + QStringLiteral(": a spin-box date editor");
        for (QWidget *cal : w->findChildren<QCalendarWidget *>())
            walk.faults << name + QStringLiteral(" > ") + cal->objectName() + QStringLiteral(": a calendar date editor");
        // Boxes with another mask are passed over, because walkBox() expects a four-digit year
        // with points.
        for (grid::MaskedDateBox *box : w->findChildren<grid::MaskedDateBox *>()) {
            if (datewalk::reachable(box) && !box->isReadOnly() && box->Mask() == QLatin1String("##.##.####"))
                datewalk::walkBox(box, name + QStringLiteral(" > ") + box->objectName(), walk);
        }
        for (grid::DataGrid *g : w->findChildren<grid::DataGrid *>()) {
            const auto &rs = g->Recordset();
            // The order matters: the recordset is tested for null before it is used, and an empty
            // one is skipped because walkColumn() needs a first row.
            if (!datewalk::reachable(g) || !g->AllowUpdate() || !rs || rs->State() != 1 || rs->RecordCount() == 0)
                continue;
            for (int col = 0; col < g->columnCountOf(); ++col) {
                const grid::Column &c = g->Columns(col);
                // A column with a negative field index has no field behind it, and the check comes
                // before fieldDef() is asked with that index.
                if (c.Visible() && !c.Locked() && c.fieldIndex() >= 0 && grid::isDateColumn(rs->fieldDef(c.fieldIndex()).type))
                    datewalk::walkColumn(g, col,
                               name + QStringLiteral(" > ") + g->objectName() + QStringLiteral(" > ") + c.Caption() +
                                   QStringLiteral(" (") + c.DataField() + QLatin1Char(')'),
                               walk);
            }
        }
        for (QWidget *open : registry.openWindows()) {
            // Pending edits are dropped in every open window, the opener included, so that closing
            // has none left to write or ask about.
            for (grid::DataGrid *g : open->findChildren<grid::DataGrid *>())
                g->setDataChanged(false);
            open->close();
        }
        QApplication::processEvents();
        // processEvents() does not carry out deleteLater() requests made outside a running event
        // loop, so they are sent explicitly before the next window opens.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QFile out(testsupport::buildDir() + QStringLiteral("/date-walk.txt"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write((walk.lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    std::cout << walk.lines.join(QLatin1Char('\n')).toStdString() << std::endl;
    // Without this, a walk that reached no box would find no fault and pass. The EXPECT macros do
    // not end the test, so the cleanup below still runs.
    EXPECT_GT(walk.boxes, 0);
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    vb::setClockForTesting(QDateTime());
    testsupport::closeDemoFirm();
}
