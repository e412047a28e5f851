/*
 * Shows the projects in a grid and, beside it, the current one's planned and actual costs and
 * revenues, its dates and three gauges. One recordset serves the navigator, the grid and the
 * boxes: a completed move reaches the window as a listener call, and osvezi copies the row into
 * the boxes. Three boxes can be typed in. When the focus leaves one, the event filter has its
 * content checked, written to the row and saved, and osvezi then shows what is stored. The widgets
 * must exist before the recordset is opened, because loading fills them.
 */
#include "planning/rukpro.h"

#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/lockretry.h"
#include "dialogs/formactivation.h"
#include "planning/gauges.h"
#include "planning/overview.h"
#include "planning/planwindow.h"
#include "platform/db/connection.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/gauge.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "platform/vb/typeddate.h"
#include "shell/windowregistry.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <optional>

namespace planning {

namespace {

const QString kName = QStringLiteral("RUKpro");
const QString kAmount = QStringLiteral("###,###,##0.00");
const QString kDate = QStringLiteral("dd.mm.yyyy");
// What the date box shows when there is no date: the mask ##.##.#### with blanks for the digits,
// ten characters in all.
const QString kBareMask = QStringLiteral("  .  .    ");

using grid::make;
using grid::place;

QLabel *label(QWidget *parent, const QString &text, int left, int top, int width, int height)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    place(l, left, top, width, height);
    return l;
}

// The gauges' background pictures: a scale for the bars, a dial for the needle.
QPixmap barPicture(QSize size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, QColor(236, 240, 246));
    g.setColorAt(1, QColor(206, 214, 228));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(150, 160, 180));
    // Nine marks at the tenths of the height, counted from the bottom, with a longer one in the
    // middle. At a height of 100 pixels, i = 3 lies at y = 70.
    for (int i = 1; i < 10; ++i) {
        const int y = size.height() - size.height() * i / 10;
        p.drawLine(size.width() - (i == 5 ? 12 : 6), y, size.width(), y);
    }
    return pm;
}

QPixmap dialPicture(QSize size)
{
    QPixmap pm(size);
    pm.fill(QColor(246, 246, 240));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle must fit the width, and half of it the height, less a margin of 8 pixels. For 80
    // by 79 pixels d is 72; the arc's box then starts at 4, 31 and its centre lies at y = 67,
    // which is 85 percent of the height.
    const int d = std::min(size.width(), size.height() * 2) - 8;
    const QRect arc((size.width() - d) / 2, size.height() * 85 / 100 - d / 2, d, d);
    p.setPen(QPen(QColor(0, 128, 0, 120), 6));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. This
    // is the green left quarter, from twelve to nine o'clock; the red one below is the right
    // quarter.
    p.drawArc(arc, 90 * 16, 90 * 16);
    p.setPen(QPen(QColor(160, 0, 0, 120), 6));
    p.drawArc(arc, 0, 90 * 16);
    return pm;
}

void showReading(ui::Gauge *g, const GaugeReading &r)
{
    g->setForeColor(r.color());
    g->setValue(r.value);
}

} // namespace

RUKpro::RUKpro(QWidget *parent) : QWidget(parent)
{
    // Closing the window deletes it, so nobody may keep a plain pointer to it past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(kName);
    setWindowTitle(QStringLiteral("PROJEKTI"));
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    // Has to come before Form_Load, which hands the recordset to Adodc1 and writes into the boxes.
    buildLayout();
    try {
        Form_Load();
    } catch (const vb::Error &e) {
        // Without the ledger there is nothing to show; the window stays empty. Sums of the ledger
        // that cannot be held are told in the plain box.
        if (!core::tellSumNotHeld(e))
            ui::showErrorBox(windowTitle(), e);
    }
}

RUKpro::~RUKpro()
{
    // The recordset knows this window as a listener. Without this, a later move could call into a
    // window that no longer exists. rs is null when loading failed.
    if (rs)
        rs->removeListener(this);
}

// Positions and sizes are in twips, 1440 to the inch; at 96 dpi the width of 8790 is 586 pixels.
void RUKpro::buildLayout()
{
    // A fixed layout; the window has no resize handling.
    setFixedSize(grid::toPixels(8790), grid::toPixels(5940));
    Adodc1 = make<grid::DataControl>(this, QStringLiteral("Adodc1"));
    place(Adodc1, 120, 60, 1400, 375); // wider than designed: the navigator's four buttons need it
    Option1 = make<QRadioButton>(this, QStringLiteral("Option1"), QStringLiteral("Vsi projekti"));
    place(Option1, 1560, 120, 1260, 255);
    Option2 = make<QRadioButton>(this, QStringLiteral("Option2"), QStringLiteral("Samo projekti z definiranimi planskimi podatki"));
    place(Option2, 2880, 120, 3840, 255);
    QFont narrow = Option2->font();
    narrow.setPointSizeF(7.5);
    Option2->setFont(narrow);
    Option3 = make<QRadioButton>(this, QStringLiteral("Option3"), QStringLiteral("Kritični projekti"));
    place(Option3, 6720, 120, 1980, 255);
    Option1->setChecked(true);
    // clicked comes from the user's click and not from setChecked, so Option_Click can set the
    // buttons itself without being called again.
    connect(Option1, &QRadioButton::clicked, this, [this] { Option_Click(1); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option_Click(2); });
    connect(Option3, &QRadioButton::clicked, this, [this] { Option_Click(3); });

    Tabela = make<grid::DataGrid>(this, QStringLiteral("Tabela"));
    place(Tabela, 120, 480, 4455, 5295);
    auto &c0 = Tabela->Columns().Add(0);
    c0.setCaption(QStringLiteral("Projekt"));
    c0.setDataField(QStringLiteral("nalog"));
    c0.setWidth(900);
    auto &c1 = Tabela->Columns().Add(1);
    c1.setCaption(QStringLiteral("Opis"));
    c1.setDataField(QStringLiteral("opis"));
    c1.setWidth(3100);
    // The grid is for choosing a project only; plan figures are changed in the boxes beside it,
    // where they are checked first.
    Tabela->setAllowAddNew(false);
    Tabela->setAllowUpdate(false);
    Tabela->setAllowDelete(false);
    // Adodc1 has no recordset yet; it gets one in Form_Load.
    Tabela->setDataSource(Adodc1);

    label(this, QStringLiteral("Plan:"), 4920, 495, 480, 255);
    Fpstroski = make<QLineEdit>(this, QStringLiteral("Fpstroski"));
    place(Fpstroski, 5400, 480, 1095, 285);
    Fpprihodki = make<QLineEdit>(this, QStringLiteral("Fpprihodki"));
    place(Fpprihodki, 6840, 480, 1095, 285);

    Gauge1 = make<ui::Gauge>(this, QStringLiteral("Gauge1"));
    place(Gauge1, 5520, 855, 960, 1455);
    label(this, QStringLiteral("Trenutni stoški na projektu glede na plan"), 4680, 900, 800, 1400);
    Gauge3 = make<ui::Gauge>(this, QStringLiteral("Gauge3"));
    place(Gauge3, 6975, 855, 960, 1455);
    label(this, QStringLiteral("Trenutni prihodki na projektu glede na plan"), 7995, 900, 780, 1400);
    for (ui::Gauge *g : {Gauge1, Gauge3}) {
        g->setRange(0, 100);
        g->setStyle(ui::Gauge::Style::Bar);
        // The picture is drawn to the gauge's current size, so the gauge must have been placed
        // before.
        g->setPicture(barPicture(g->size()));
    }

    Fstroski = make<QLineEdit>(this, QStringLiteral("Fstroski"));
    place(Fstroski, 5400, 2400, 1095, 285);
    Fprihodki = make<QLineEdit>(this, QStringLiteral("Fprihodki"));
    place(Fprihodki, 6840, 2400, 1095, 285);
    label(this, QStringLiteral("Datum odpiranja:"), 6120, 2865, 1500, 255);
    FdatumO = make<QLineEdit>(this, QStringLiteral("FdatumO"));
    place(FdatumO, 6120, 3120, 1215, 285);
    for (QLineEdit *f : {Fpstroski, Fpprihodki, Fstroski, Fprihodki})
        f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The actual amounts and the opening date are for reading only, and the focus passes them by.
    for (QLineEdit *f : {Fstroski, Fprihodki, FdatumO}) {
        f->setReadOnly(true);
        f->setFocusPolicy(Qt::NoFocus);
    }

    Gauge2 = make<ui::Gauge>(this, QStringLiteral("Gauge2"));
    place(Gauge2, 6165, 3540, 1200, 1185);
    Gauge2->setRange(0, 100);
    Gauge2->setStyle(ui::Gauge::Style::Needle);
    Gauge2->setPicture(dialPicture(Gauge2->size()));
    label(this, QStringLiteral("Čas trajanja projekta glede na plan"), 4680, 3840, 1400, 700);

    fplandatum = make<grid::MaskedDateBox>(this, QStringLiteral("fplandatum"));
    fplandatum->setMask(QStringLiteral("##.##.####"));
    place(fplandatum, 6120, 4800, 1215, 255);
    auto *below = label(this, QStringLiteral("Planski datum zaključka projekta"), 5280, 5100, 2900, 255);
    below->setAlignment(Qt::AlignHCenter);
    // The end date can be left only holding a valid date or nothing at all; a date that is no
    // date is named.
    // The box refuses a wrong date by this name itself.
    fplandatum->setFieldName(QStringLiteral("Planski datum zaključka projekta"));

    // Only the three boxes that can be typed in are watched. eventFilter relies on this: it treats
    // a watched widget other than fplandatum as a QLineEdit.
    for (QWidget *f : {static_cast<QWidget *>(Fpstroski), static_cast<QWidget *>(Fpprihodki),
                       static_cast<QWidget *>(fplandatum)})
        f->installEventFilter(this);

    activation_ = new dialogs::FormActivation(this);
    activation_->Activate = [this] { Tabela->setFocus(); };
}

void RUKpro::Form_Load()
{
    rs = openOverview(core::connections().cnGKShape);
    rs->addListener(this);
    Adodc1->setRecordset(rs);
    // Called directly, so that the first row is shown without waiting for a move.
    osvezi();
}

// Guards the methods that touch the current row. A null or closed recordset, a position before the
// first or after the last row, and an error while asking all count as no row.
bool RUKpro::hasRow() const
{
    try {
        return rs && rs->State() != db::adStateClosed && !rs->EOF() && !rs->BOF();
    } catch (const vb::Error &) {
        return false;
    }
}

void RUKpro::MoveComplete(int, const vb::Error *, int &, db::Recordset &)
{
    osvezi();
}

void RUKpro::osvezi()
{
    if (!hasRow())
        return;
    try {
        auto value = [this](const char *f) { return rs->Fields(QString::fromLatin1(f)).Value(); };
        // A missing amount gives an empty box and not a zero, so that no plan and a plan of 0 can
        // be told apart.
        auto amount = [](const vb::Variant &v) { return v.isNull() || v.isEmpty() ? QString() : vb::Format(v, kAmount); };
        const vb::Variant stroski = value("stroski"), pstroski = value("pstroski");
        const vb::Variant prihodki = value("prihodki"), pprihodki = value("pprihodki");
        const vb::Variant odprt = value("odprt"), plandatum = value("plandatum");
        Fstroski->setText(amount(stroski));
        Fpstroski->setText(amount(pstroski));
        Fprihodki->setText(amount(prihodki));
        Fpprihodki->setText(amount(pprihodki));
        FdatumO->setText(odprt.isNull() || odprt.isEmpty() ? QString() : vb::Format(odprt, kDate));
        fplandatum->setMaskedText(plandatum.isNull() || plandatum.isEmpty() ? kBareMask : vb::Format(plandatum, kDate));
        showReading(Gauge1, amountGauge(stroski, pstroski));
        // Revenues: a missing plan counts as 0 here.
        showReading(Gauge3, amountGauge(prihodki, pprihodki.isNull() || pprihodki.isEmpty() ? vb::Variant(0) : pprihodki));
        showReading(Gauge2, timeGauge(odprt, plandatum, vb::Today()));
    } catch (const vb::Error &) {
    }
}

// Takes 1 for all projects, 2 for those with a plan and 3 for the critical ones. Before the
// recordset is loaded there is nothing to filter, and the call does nothing.
void RUKpro::Option_Click(int option)
{
    if (!rs)
        return;
    Option1->setChecked(option == 1);
    Option2->setChecked(option == 2);
    Option3->setChecked(option == 3);
    try {
        if (option == 1) {
            rs->setFilter(QString());
        } else if (option == 2) {
            // Either planned amount is enough; a project where both are missing or 0 drops out.
            rs->setFilter(QStringLiteral("PSTROSKI > 0 OR PPRIHODKI > 0  "));
        } else if (hasRow()) {
            // Works on the rows of the recordset, hence the test for a current row first.
            markCriticalProjects(*rs);
        }
    } catch (const vb::Error &e) {
        ui::showErrorBox(windowTitle(), e);
    }
    // Done after an error as well, so that the grid matches whatever state the recordset is left
    // in.
    Tabela->ReBind();
    Tabela->Refresh();
}

// Saves the pending change of the current row. True means that it was written; false covers both a
// cancelled wait for a lock and an error, and the change has then been withdrawn from the row.
bool RUKpro::saveRow()
{
    // The error is kept and shown only after CancelUpdate, so that the row has no pending change
    // while the message box is open.
    std::optional<vb::Error> failed;
    try {
        if (core::retryWhileLocked([this] { rs->Update(); }, windowTitle()))
            return true;
    } catch (const vb::Error &e) {
        failed = e;
    }
    // Cancelled or failed: the cost centre stays as it was, the typing stays in its box.
    try {
        // A failure here is swallowed, so that the user is told the first error, the one that
        // stopped the saving.
        rs->CancelUpdate();
    } catch (const vb::Error &) {
    }
    if (failed)
        ui::showErrorBox(windowTitle(), *failed);
    return false;
}

// Checks the text of an amount box, compares it with the stored value and writes it only if it
// differs. A refused text and a failed save return before osvezi, which would overwrite what was
// typed.
void RUKpro::planAmountLeft(QLineEdit *box, const QString &field, const QString &caption)
{
    if (!hasRow())
        return;
    try {
        // A negative index means that the recordset has no such column; the text is then checked
        // against an empty definition and the test of the sum is skipped.
        const int i = rs->fieldIndex(field);
        const db::ColumnDef def = i >= 0 ? rs->fieldDef(i) : db::ColumnDef{};
        // A plan amount with which the column's stored amounts could no longer all be added is
        // refused like one its column cannot hold.
        auto fault = grid::checkTyped(box->text(), def);
        if (fault == grid::FieldFault::None && i >= 0)
            fault = grid::checkTypedSum(box->text(), *rs, i);
        if (fault != grid::FieldFault::None) {
            // Refused whole, by name: the box keeps the text and the focus, nothing is stored.
            grid::refuseTyped(box, grid::faultMessage(fault, caption, box->text(), def));
            return;
        }
        const vb::Variant stored = rs->Fields(field).Value();
        if (box->text().trimmed().isEmpty() && (stored.isNull() || stored.isEmpty()))
            return; // nothing typed where nothing is stored
        // Converted before comparing, so that the values count and not their spelling: 1500 typed
        // over a stored 1500,00 is no change.
        const vb::Currency amount = vb::CCur(vb::Variant(box->text()));
        // An amount equal to the stored one is not written again.
        if (!stored.isNull() && !stored.isEmpty() && vb::compare(stored, vb::Variant(amount)) == 0) {
            // Nothing to save, but the box gets its usual number format back.
            osvezi();
            return;
        }
        // This changes only the row in memory; saveRow writes it to the database or takes it back.
        rs->Fields(field).setValue(vb::Variant(amount));
        if (!saveRow())
            return; // the typing stays in the box
    } catch (const vb::Error &) {
        // A text that does not convert stores nothing.
    }
    // Also reached when the conversion failed, and the box then shows the stored amount again.
    osvezi();
}

void RUKpro::planDateLeft()
{
    if (!hasRow())
        return;
    // An emptied box clears the stored end date; a wrong date was refused on leaving the box.
    const vb::TypedDate d = fplandatum->typedDate();
    // Neither a date nor empty: nothing is written, so a half-typed date cannot clear the stored
    // one.
    if (!d.ok() && !d.empty())
        return;
    try {
        // At this point a date that is not ok can only be an empty box, which is stored as null.
        rs->Fields(QStringLiteral("plandatum")).setValue(d.ok() ? vb::Variant(d.date) : vb::Variant::null());
        if (!saveRow())
            return; // the typing stays in the box
    } catch (const vb::Error &) {
    }
    osvezi();
}

// Watches the three input boxes: selects their content on entry, stores it on leaving and handles
// Enter and the decimal point. Returning true swallows the key; other events go on to the box.
bool RUKpro::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::FocusIn: {
        // The lengths cover a full entry: 10 characters for dd.mm.yyyy and 14 for an amount such
        // as 123,456,789.00.
        const int n = w == fplandatum ? 10 : 14;
        QPointer<QWidget> guard(w);
        // Put off until the current event is done, because the mouse click that brings the focus
        // would set the cursor and drop the selection again. By then the box may be gone or have
        // lost the focus, so both are tested.
        QTimer::singleShot(0, this, [this, guard, n] {
            if (!guard || !guard->hasFocus())
                return;
            if (guard == fplandatum) {
                fplandatum->setSelStart(0);
                fplandatum->setSelLength(n);
            } else {
                static_cast<QLineEdit *>(guard.data())->setSelection(0, n);
            }
        });
        break;
    }
    case QEvent::FocusOut: {
        // The window giving the focus away (to a message box, a menu, another window) is no
        // leaving of the box: the box keeps what it holds and is checked when the user leaves it.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (w == Fpstroski)
            planAmountLeft(Fpstroski, QStringLiteral("pstroski"), QStringLiteral("Plan stroškov"));
        else if (w == Fpprihodki)
            planAmountLeft(Fpprihodki, QStringLiteral("pprihodki"), QStringLiteral("Plan prihodkov"));
        else if (w == fplandatum)
            planDateLeft();
        // Breaks without swallowing the event, so the box still handles its own loss of focus.
        break;
    }
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Moving the focus also stores the entry: the box gets a FocusOut and goes through the
            // same check as when it is left with Tab.
            Tabela->setFocus(); // Enter goes to the project list
            return true;
        }
        // The date box is left out, since points are part of its mask. In an amount box a typed
        // 12.5 becomes 12,5.
        if (w != fplandatum && k->text() == QLatin1String(".")) {
            // A decimal point typed by habit is the decimal comma.
            static_cast<QLineEdit *>(w)->insert(QStringLiteral(","));
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void registerOverviewWindow()
{
    // Only the way to create the window is registered here. A window made by it has no parent and
    // is freed when it closes, through WA_DeleteOnClose.
    shell::registerWindow(kName, [] { return new RUKpro; });
}

} // namespace planning
