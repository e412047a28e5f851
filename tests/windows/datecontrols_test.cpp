// Every date field and every date column of the editable grids of every window of the menu,
// on the demo firm: a text that is no date typed in and left with Tab keeps the focus where it
// was typed, and never shows a bare type error ("Številka napake: 13").
#include "everywindow.h"
#include "app/allwindows.h"
#include "shell/windowregistry.h"

#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"
#include "platform/vb/datetime.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QHash<QString, QString> kOpenedFrom{{QStringLiteral("Dogovori"), QStringLiteral("sifStranke")}};

bool reachable(const QWidget *w)
{
    return w->isVisible() && w->isEnabled();
}

QString bareError(const QStringList &texts)
{
    for (const QString &t : texts)
        if (t.contains(QStringLiteral("Številka napake")) || t.contains(QStringLiteral("Neujemanje tipov")))
            return t;
    return {};
}

// The date boxes of a window: each gets a wrong date and a Tab.
void walkDateBoxes(QWidget *window, const QString &name, QStringList &prompted, QStringList &faults, int &walked)
{
    for (grid::MaskedDateBox *box : window->findChildren<grid::MaskedDateBox *>()) {
        if (!reachable(box) || box->isReadOnly() || box->Mask().isEmpty())
            continue;
        const QString where = name + QStringLiteral(" > ") + box->objectName();
        const QString kept = box->Text();
        prompted.clear();
        QApplication::setActiveWindow(box->window());
        box->setFocus();
        QApplication::processEvents();
        if (!box->hasFocus())
            continue; // on a page not showing
        ++walked;
        box->setSelStart(0);
        box->setSelLength(static_cast<int>(box->Text().size()));
        QTest::keyClicks(box, QStringLiteral("32.13.2026"));
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        // Another control of the window taking the focus breaks the rule. (A window that lost
        // its activation on this display is no such control: the focus is with none of them.)
        if (QWidget *now = QApplication::focusWidget(); now && now != box)
            faults << where + QStringLiteral(": the focus left a wrong date for ") + now->objectName();
        if (const QString e = bareError(prompted); !e.isEmpty())
            faults << where + QStringLiteral(": ") + e;
        box->setMaskedText(kept);
    }
}

// The date columns of a window's editable grids: "3212" typed into the first row's cell and
// left with Tab.
void walkDateColumns(QWidget *window, const QString &name, QStringList &prompted, QStringList &faults, int &walked)
{
    for (grid::DataGrid *g : window->findChildren<grid::DataGrid *>()) {
        const auto &rs = g->Recordset();
        if (!reachable(g) || !g->AllowUpdate() || !rs || rs->State() != 1 || rs->RecordCount() == 0)
            continue;
        for (int col = 0; col < g->columnCountOf(); ++col) {
            const grid::Column &c = g->Columns(col);
            if (!c.Visible() || c.Locked() || c.fieldIndex() < 0 || !grid::isDateColumn(rs->fieldDef(c.fieldIndex()).type))
                continue;
            const QString where = name + QStringLiteral(" > ") + g->objectName() + QStringLiteral(" > ") + c.Caption();
            prompted.clear();
            QApplication::setActiveWindow(g->window());
            rs->MoveFirst();
            g->setFocus();
            g->setCol(col);
            QApplication::processEvents();
            if (!g->hasFocus() && !g->isAncestorOf(QApplication::focusWidget()))
                continue;
            ++walked;
            for (const QChar ch : QStringLiteral("3212"))
                QTest::keyClicks(QApplication::focusWidget(), QString(ch));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            if (g->Col() != col || !g->EditActive())
                faults << where + QStringLiteral(": the cursor left a wrong date");
            if (const QString e = bareError(prompted); !e.isEmpty())
                faults << where + QStringLiteral(": ") + e;
            g->setDataChanged(false);
        }
    }
}

} // namespace

TEST(WindowDates, AWrongDateKeepsTheFocusInEveryDateFieldAndCell)
{
    windowstest::openFirmWithEveryWindow();
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    QStringList prompted;
    prompts.setProblemHandler([&](const ui::ScriptedPrompter::Call &c) { prompted << c.text; });

    auto &registry = shell::WindowRegistry::instance();
    QStringList faults;
    int walked = 0;
    for (const QString &name : registry.names()) {
        const QString opener = kOpenedFrom.value(name);
        if (!opener.isEmpty())
            registry.show(opener);
        QWidget *w = registry.show(name);
        if (!w)
            continue;
        // What a window does once it shows (a deferred fill, a first look-up, each a timer of no
        // delay, the next set by the one before) is over first.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        walkDateBoxes(w, name, prompted, faults, walked);
        walkDateColumns(w, name, prompted, faults, walked);
        for (QWidget *open : registry.openWindows()) {
            for (grid::DataGrid *g : open->findChildren<grid::DataGrid *>())
                g->setDataChanged(false);
            open->close();
        }
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(walked, 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    testsupport::closeDemoFirm();
}
