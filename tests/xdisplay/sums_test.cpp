// Sums of stored amounts and figures on a real display, with real keys, clicks and menus:
// factors whose sum no number holds are named by column and rows and never shown as a figure, a
// factor typed that would make the sum unheld is refused by the column's caption with the cell
// kept; a paste through a box's or a cell's context menu ("Prilepi") longer than the field is
// refused by name, never cut; a figure too wide for its box shows its sign and leading digits.
#include "xdisplay/demowindows.h"
#include "xdisplay/realinput.h"

#include "codelists/sifnal.h"
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/twips.h"
#include "platform/ui/figurefit.h"
#include "platform/ui/pasteguard.h"
#include "shell/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

extern "C" {
#include <xdo.h>
}

namespace {

xdo_t *pointer()
{
    static xdo_t *x = xdo_new(qgetenv("DISPLAY").constData());
    return x;
}

// Opens the context menu of `w` by a real right click at `pos` (its centre when not given) and
// chooses its "Prilepi" by a real click. The menu runs a loop of its own: a timer, which runs in
// it, finds the menu and clicks the entry.
void pasteByMenu(QWidget *w, QPoint pos = QPoint(-1, -1))
{
    ASSERT_TRUE(pointer());
    if (pos.x() < 0)
        pos = w->rect().center();
    bool chosen = false, enabled = false;
    QTimer chooser;
    chooser.setInterval(50);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        chooser.stop();
        QAction *paste = ui::pasteActionOf(menu);
        if (!paste) {
            menu->close();
            return;
        }
        enabled = paste->isEnabled();
        // A popup is no framed window: the click goes straight to where the menu shows the entry.
        const QPoint entry = menu->mapToGlobal(menu->actionGeometry(paste).center());
        xdo_move_mouse(pointer(), entry.x(), entry.y(), 0);
        XSync(pointer()->xdpy, False);
        // The menu has seen the pointer on the entry before the button is pressed.
        xdisplay::drain();
        xdo_click_window(pointer(), CURRENTWINDOW, 1);
        XSync(pointer()->xdpy, False);
        chosen = true;
    });
    chooser.start();
    const QPoint at = w->mapToGlobal(pos);
    xdo_move_mouse(pointer(), at.x(), at.y(), 0);
    XSync(pointer()->xdpy, False);
    xdisplay::drain();
    xdo_click_window(pointer(), CURRENTWINDOW, 3);
    XSync(pointer()->xdpy, False);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return chosen; })) << "no context menu with \"Prilepi\"";
    EXPECT_TRUE(enabled);
    xdisplay::waitUntil([] { return !QApplication::activePopupWidget(); });
}

// The height in pixels of the leftmost mark of dark ink in `area` of `shot` (its first run of
// columns with ink); -1 when there is none.
int firstMarkHeight(const QImage &shot, const QRect &area)
{
    auto inkIn = [&](int x) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(shot.pixel(x, y)) < 128)
                return true;
        return false;
    };
    int x = area.left();
    while (x <= area.right() && !inkIn(x))
        ++x;
    if (x > area.right())
        return -1;
    int top = area.bottom(), bottom = area.top();
    for (; x <= area.right() && inkIn(x); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(shot.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom - top;
}

} // namespace

class SumsOnRealDisplay : public ::testing::Test {
protected:
    void SetUp() override { xdisplay::openDemoWindows(dir.path()); }
    void TearDown() override
    {
        for (QWidget *w : shell::WindowRegistry::instance().openWindows())
            delete w;
        // The windows' last events (the window manager's unmaps among them) reach no later test.
        xdisplay::drain();
        xdisplay::closeDemoWindows();
    }
    QString factor3(const QString &centre)
    {
        auto rs = core::connections().cnTol->ExecuteRecordset(
            QStringLiteral("SELECT faktor3 FROM nalogi WHERE nalog='%1'").arg(centre));
        const vb::Variant v = rs->Fields(QStringLiteral("faktor3")).Value();
        return v.isNull() ? QString() : v.toString();
    }

    QTemporaryDir dir;
    testsupport::EnvGuard windir{"ZEV_WINDIR", dir.path()};
    testsupport::EnvGuard home{"ZEV_HOME", dir.path()};
    xdisplay::ModalWatchdog watchdog;
};

// A "Faktor 3" of 1e308 stored by another program beside one typed: the list opens with a box
// naming the column and the rows and no figure for the sum ("INF" before); 1E308 typed into a
// second centre's "Faktor 3" is refused by the caption, the cell kept with the text, nothing stored.
TEST_F(SumsOnRealDisplay, FactorsWhoseSumCannotBeHeldAreNamedAndATypedOneIsRefused)
{
    auto &cn = core::connections().cnTol;
    auto list = cn->ExecuteRecordset(QStringLiteral("SELECT nalog FROM nalogi ORDER BY nalog"));
    ASSERT_GE(list->RecordCount(), 3);
    const QString first = list->Fields(QStringLiteral("nalog")).Value().toString();
    list->MoveNext();
    const QString second = list->Fields(QStringLiteral("nalog")).Value().toString();
    list->MoveNext();
    const QString third = list->Fields(QStringLiteral("nalog")).Value().toString();
    cn->Execute(QStringLiteral("UPDATE nalogi SET faktor3 = NULL"));
    cn->Execute(QStringLiteral("UPDATE nalogi SET faktor3 = 1e308 WHERE nalog IN ('%1','%2')").arg(first, second));

    QPointer<codelists::sifNAL> w;
    {
        xdisplay::ModalAnswer ok("Return", {});
        w = dynamic_cast<codelists::sifNAL *>(shell::WindowRegistry::instance().show(QStringLiteral("sifNAL")));
        ASSERT_TRUE(w);
        ASSERT_TRUE(ok.waitAnswered());
        EXPECT_EQ(ok.text, QStringLiteral("Vsota stolpca \"Faktor 3\" je prevelika, program je ne more izračunati "
                                          "(vrstice %1, %2).")
                               .arg(first, second));
    }
    ASSERT_TRUE(xdisplay::activate(w));
    EXPECT_EQ(w->F3->text(), "");

    // The stored rows mended: one centre's factor back to nothing.
    cn->Execute(QStringLiteral("UPDATE nalogi SET faktor3 = NULL WHERE nalog = '%1'").arg(second));
    w->rs->Requery();
    w->rs->Find(QStringLiteral("nalog='%1'").arg(third));
    ASSERT_FALSE(w->rs->EOF());
    grid::DataGrid *g = w->Tabela;
    g->setCol(7);
    xdisplay::drain();
    const QRect cell = g->visualRect(g->currentIndex());
    xdisplay::click(g->viewport(), cell.center());
    xdisplay::drain();
    {
        xdisplay::ModalAnswer ok("Return", {});
        xdisplay::type(QStringLiteral("1E308"));
        xdisplay::keys("Tab");
        ASSERT_TRUE(ok.waitAnswered());
        EXPECT_TRUE(ok.text.endsWith(QStringLiteral("Število v polju \"Faktor 3\" je preveliko!"))) << ok.text.toStdString();
    }
    xdisplay::drain();
    EXPECT_EQ(g->Col(), 7);
    EXPECT_TRUE(g->EditActive());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "1E308");
    EXPECT_EQ(factor3(third), "");
    xdisplay::keys("Escape");
    xdisplay::drain();
}

// A text longer than the field pasted through the context menu's "Prilepi", into a box of a
// window ("Naziv" of the firm's data, 50 characters) and into a grid's cell ("Opis" of a cost
// centre): refused by the field's name, nothing of it pasted; a text that fits is pasted.
TEST_F(SumsOnRealDisplay, APasteByTheContextMenuLongerThanTheFieldIsRefusedByName)
{
    QWidget *firm = shell::WindowRegistry::instance().show(QStringLiteral("Vmaticni"));
    ASSERT_TRUE(firm);
    ASSERT_TRUE(xdisplay::activate(firm));
    auto *naziv = firm->findChild<QLineEdit *>(QStringLiteral("Naziv"));
    ASSERT_TRUE(naziv);
    const QString before = naziv->text();
    QApplication::clipboard()->setText(QString(60, QLatin1Char('x')));
    {
        xdisplay::ModalAnswer ok("Return", {});
        naziv->selectAll();
        pasteByMenu(naziv);
        ASSERT_TRUE(ok.waitAnswered());
        EXPECT_EQ(ok.text, QStringLiteral("Polje \"Naziv\" sprejme največ 50 znakov!"));
    }
    EXPECT_EQ(naziv->text(), before);
    EXPECT_TRUE(xdisplay::waitUntil([naziv] { return naziv->hasFocus(); }));
    QApplication::clipboard()->setText(QStringLiteral("Kovina d.o.o."));
    naziv->selectAll();
    pasteByMenu(naziv);
    EXPECT_TRUE(xdisplay::waitUntil([naziv] { return naziv->text() == QLatin1String("Kovina d.o.o."); }))
        << naziv->text().toStdString();
    delete firm;
    xdisplay::drain();

    auto *w = dynamic_cast<codelists::sifNAL *>(shell::WindowRegistry::instance().show(QStringLiteral("sifNAL")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(xdisplay::activate(w));
    grid::DataGrid *g = w->Tabela;
    w->rs->MoveFirst();
    g->setCol(1);
    xdisplay::drain();
    xdisplay::click(g->viewport(), g->visualRect(g->currentIndex()).center());
    xdisplay::keys("F2");
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(xdisplay::waitUntil([&] {
        editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return editor && g->EditActive();
    }));
    const QString opis = editor->text();
    QApplication::clipboard()->setText(QString(editor->maxLength() + 5, QLatin1Char('y')));
    {
        xdisplay::ModalAnswer ok("Return", {});
        editor->selectAll();
        pasteByMenu(editor);
        ASSERT_TRUE(ok.waitAnswered());
        EXPECT_EQ(ok.text, QStringLiteral("Polje \"Opis\" sprejme največ %1 znakov!").arg(editor->maxLength()));
    }
    EXPECT_EQ(editor->text(), opis);
    xdisplay::keys("Escape");
    xdisplay::drain();
}

// A figure wider than its box, shown without the focus: its sign and leading digits are on the
// screen (the whole figure in a smaller font), never its end alone; with the focus it is edited as
// typed. A figure no smaller font fits shows "###".
TEST_F(SumsOnRealDisplay, AFigureWiderThanItsBoxKeepsItsSignAndLeadingDigits)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Figure"));
    auto *box = new QLineEdit(&window);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setReadOnly(true);
    auto *other = new QLineEdit(&window);
    const int width = QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("99.999.750.000,00")) + 12;
    box->setGeometry(10, 10, width, 24);
    other->setGeometry(10, 50, 100, 24);
    box->setText(QStringLiteral("-899.999.999.750.000,00"));
    window.resize(width + 40, 90);
    ASSERT_TRUE(xdisplay::activate(&window));
    other->setFocus();
    xdisplay::drain();

    // What the screen shows: ink from the left margin on, with a blank margin at both ends (the
    // text whole), where the end alone would fill the box from its left edge.
    const QImage shot = box->grab().toImage();
    const QRect inner = box->contentsRect().adjusted(2, 4, -2, -4);
    auto inkIn = [&](int x) {
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            if (qGray(shot.pixel(x, y)) < 128)
                return true;
        return false;
    };
    int leftInk = -1, rightInk = -1;
    for (int x = inner.left(); x <= inner.right(); ++x)
        if (inkIn(x)) {
            if (leftInk < 0)
                leftInk = x;
            rightInk = x;
        }
    ASSERT_GE(leftInk, 0);
    EXPECT_GT(leftInk, inner.left() + 1) << "the figure is cut on the left";
    EXPECT_LT(rightInk, inner.right());
    // The first mark on the left is the minus sign: a short stroke, where a digit stands tall.
    EXPECT_LE(firstMarkHeight(shot, inner), 2) << "the first mark is no minus sign";
    const ui::FittedFigure f = ui::fittedFigure(box);
    EXPECT_FALSE(f.fits);
    EXPECT_EQ(f.shown, box->text());
    EXPECT_LT(f.pointSize, box->font().pointSizeF());

    // A grid's cell of a figure: the same.
    grid::FlexGrid g(&window);
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setRows(2);
    g.setCols(1);
    // Room for the figure's end only, in the grid's own font.
    g.setColWidth(0, grid::toTwips(QFontMetrics(g.font()).horizontalAdvance(QStringLiteral("99.999.750.000,00")) + 4));
    g.setColAlignment(0, grid::flexAlignRightCenter);
    g.setTextMatrix(1, 0, QStringLiteral("-899.999.999.750.000,00")); // not the current cell
    g.setGeometry(10, 10, width + 30, 80);
    g.show();
    xdisplay::drain();
    const QImage cellShot = g.viewport()->grab(g.cellRect(1, 0)).toImage();
    const int mark = firstMarkHeight(cellShot, cellShot.rect().adjusted(0, 1, 0, -1));
    ASSERT_GE(mark, 0) << "nothing shown in the cell";
    EXPECT_LE(mark, 2) << "the cell's first mark is no minus sign";
    g.hide();

    box->setText(QStringLiteral("-899.999.999.750.000.000.000.000.000,00"));
    EXPECT_EQ(ui::fittedFigure(box).shown, "###");
    // With the focus the box shows its own text for editing.
    box->setFocus();
    xdisplay::drain();
    EXPECT_TRUE(ui::fittedFigure(box).fits);
}
