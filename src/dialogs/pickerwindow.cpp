#include "dialogs/pickerwindow.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/twips.h"
#include "platform/vb/datetime.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>

namespace dialogs {

PickerGeometry screenClamped(const PickerGeometry &g, int rowHeight)
{
    QScreen *screen = QGuiApplication::screenAt(grid::toPixels(QPoint(g.left, g.top)));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return g;
    const QRect s = grid::toTwips(screen->geometry());
    return clampToScreen(g, rowHeight, s.left(), s.top(), s.width(), s.height());
}

void focusControl(QWidget *control)
{
    if (!control)
        return;
    // The other window becomes active at once (as the focus moves in one step), not when the
    // window system gets round to it: keys sent next must reach the control.
    if (QWidget *w = control->window(); w && !w->isActiveWindow()) {
        w->activateWindow();
        QApplication::setActiveWindow(w);
    }
    control->setFocus(Qt::OtherFocusReason);
}

PickerWindow::PickerWindow(const QString &name, int loadedWidth, int loadedHeight)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), loadedWidth_(loadedWidth), loadedHeight_(loadedHeight)
{
    setObjectName(name);
    Tabela = new grid::DataGrid(this);
    Tabela->setObjectName(QStringLiteral("Tabela"));
    // The picker never changes its list: a typed key searches, it does not edit.
    Tabela->setAllowUpdate(false);
    Tabela->setAllowAddNew(false);
    Tabela->setAllowDelete(false);
    resize(grid::toPixels(QSize(loadedWidth_, loadedHeight_)));
}

PickerWindow::~PickerWindow()
{
    detach();
}

int PickerWindow::Left() const { return isVisible() ? grid::toTwips(x()) : left_; }
void PickerWindow::setLeft(int twips)
{
    left_ = twips;
    move(grid::toPixels(twips), y());
}
int PickerWindow::Top() const { return isVisible() ? grid::toTwips(y()) : top_; }
void PickerWindow::setTop(int twips)
{
    top_ = twips;
    move(x(), grid::toPixels(twips));
}
int PickerWindow::Width() const { return grid::toTwips(width()); }
int PickerWindow::Height() const { return grid::toTwips(height()); }

void PickerWindow::load()
{
    if (loaded_)
        return;
    loaded_ = true;
    typeAhead_.reset();
    resize(grid::toPixels(QSize(loadedWidth_, loadedHeight_)));
    onLoad();
}

void PickerWindow::Unload()
{
    detach();
    hide();
    loaded_ = false;
    rs.reset();
    Tabela->setRecordset(nullptr);
    // The mouse pointer goes back to the default.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void PickerWindow::attach()
{
    detach();
    attached_ = rs;
    if (attached_)
        attached_->addListener(this);
}

void PickerWindow::detach()
{
    if (attached_)
        attached_->removeListener(this);
    attached_.reset();
}

PickerInput PickerWindow::pickerInput(int left, int top, bool levo, int maxw, int maxh) const
{
    PickerInput in;
    in.left = left;
    in.top = top;
    in.levo = levo;
    in.maxw = maxw;
    in.maxh = maxh;
    for (int i = 0; i < Tabela->Columns().Count(); ++i)
        in.columnsWidth += Tabela->Columns(i).Width();
    in.rowHeight = Tabela->RowHeight();
    // The rows the grid shows at the window's loaded size (its height less 30 twips).
    in.visibleRows = Tabela->VisibleRowsFor(loadedHeight_ - 30);
    return in;
}

void PickerWindow::showAt(PickerGeometry g)
{
    g = screenClamped(g, Tabela->RowHeight());
    left_ = g.left;
    top_ = g.top;
    setGeometry(QRect(grid::toPixels(QPoint(g.left, g.top)), grid::toPixels(QSize(g.width, g.height))));
    show();
    raise();
    // The picker takes the focus at once (its grid's loss of the focus closes it again).
    activateWindow();
    QApplication::setActiveWindow(this);
}

void PickerWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The grid is aligned to the top and always the window's height less 30 twips.
    Tabela->setGeometry(0, 0, width(), std::max(0, height() - grid::toPixels(30)));
}

void PickerWindow::typeAheadKey(int ascii)
{
    if (!rs || rs->State() != db::adStateOpen || Tabela->Col() < 0)
        return;
    const QString field = Tabela->Columns(Tabela->Col()).DataField();
    typeAhead_.type(QChar(ascii), vb::Timer(), *rs, field);
}

} // namespace dialogs
