/*
 * Shows the agreements of one partner: a grid over a recordset, with the current agreement's text
 * in a rich text editor below it. Each move of the recordset reports to the window, which loads
 * that row's text; edits travel the other way, first into the row's field and then, through one
 * common write routine, into the database. Starting another agreement, printing a new one and
 * closing stop if that write fails. A flag marks the times when the window itself changes the text
 * or the row, so that this is not taken for typing.
 */
#include "communication/dogovori.h"

#include "communication/agreements.h"
#include "core/globals.h"
#include "core/lockretry.h"
#include "dialogs/frmtisk.h"
#include "partners/sifstranke.h"
#include "platform/grid/closeguard.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/twips.h"
#include "platform/text/codepage.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

namespace communication {

namespace {

// Positions and sizes are laid out in twips, as the window was designed, truncated to pixels.
constexpr grid::Rounding kRounding = grid::Rounding::Truncated;

// Hands out the partner list's own recordset, not a clone, so moving it here would move the list.
// Null when the list is not loaded, which onRow accepts.
std::shared_ptr<db::Recordset> partnerCursor()
{
    partners::sifStranke *list = partners::sifStranke::loaded();
    return list ? list->rs : nullptr;
}

// The order matters: the pointer is tested before use, and State 0 means closed, where asking for
// EOF or BOF would be an error. An error while asking counts as having no row.
bool onRow(const std::shared_ptr<db::Recordset> &r)
{
    try {
        return r && r->State() != 0 && !r->EOF() && !r->BOF();
    } catch (const vb::Error &) {
        return false;
    }
}

// Null, a missing field and a read error all give an empty string, so callers cannot tell them
// apart.
QString text(db::Recordset &r, const char *field)
{
    try {
        const vb::Variant v = r.Fields(QString::fromLatin1(field)).Value();
        return v.isNull() ? QString() : v.toString();
    } catch (const vb::Error &) {
        return QString();
    }
}

} // namespace

// Lets a caller check for a current partner before creating the window; the constructor itself
// goes on without one and leaves code, name and fax empty.
bool Dogovori::canOpen()
{
    return onRow(partnerCursor());
}

// The order of the steps counts: the signals are connected before the boxes are filled, and the
// recordset is open and in the grid before the first text is shown.
Dogovori::Dogovori(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Dogovori"));
    setWindowTitle(QStringLiteral("Dogovori"));
    // An accepted close deletes the object, so nothing may use the window after that.
    setAttribute(Qt::WA_DeleteOnClose);
    const int barHeight = 22;
    // One pixel is 15 twips, so the body is 628 by 404 pixels and the window, with the menu bar's
    // 22, is 426 high.
    resize(9420 / 15, 6060 / 15 + barHeight);

    menu = new QMenuBar(this);
    menu->setGeometry(0, 0, width(), barHeight);
    QMenu *datoteka = menu->addMenu(QStringLiteral("&Datoteka"));
    datoteka->setObjectName(QStringLiteral("Datoteka"));
    auto add = [&](const char *name, const QString &caption) {
        QAction *a = datoteka->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    NoviDogovor = add("NoviDogovor", QStringLiteral("Nov &dogovor"));
    Natisni = add("Natisni", QStringLiteral("&Natisni seznam dogovorov"));
    mnutisk = add("mnutisk", QStringLiteral("Na&tisni izbrani dogovor"));
    datoteka->addSeparator();
    MenuZapri = add("MenuZapri", QStringLiteral("&Zapri"));

    auto *body = new QWidget(this);
    body->setGeometry(0, barHeight, 9420 / 15, 6060 / 15);
    TabelaCaption = new QLabel(body);
    TabelaCaption->setObjectName(QStringLiteral("TabelaCaption"));
    TabelaCaption->setAlignment(Qt::AlignCenter);
    TabelaCaption->setFrameShape(QFrame::Panel);
    TabelaCaption->setGeometry(grid::toPixels(0, 120, 8175, 300, kRounding));
    Tabela = new grid::DataGrid(body);
    Tabela->setObjectName(QStringLiteral("Tabela"));
    Tabela->setGeometry(grid::toPixels(0, 420, 8175, 1755, kRounding));
    Novi = new QPushButton(QStringLiteral("&Nov dogovor"), body);
    Novi->setObjectName(QStringLiteral("Novi"));
    Novi->setGeometry(grid::toPixels(8280, 120, 1095, 375, kRounding));
    OK = new QPushButton(QStringLiteral("&Posodobi"), body);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setGeometry(grid::toPixels(8280, 840, 1095, 375, kRounding));
    Preklici = new QPushButton(QStringLiteral("P&rekliči"), body);
    Preklici->setObjectName(QStringLiteral("Preklici"));
    Preklici->setGeometry(grid::toPixels(8280, 1560, 1095, 375, kRounding));
    auto *line = new QFrame(body);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(grid::toPixels(0, 2370, 9360, 60, kRounding));
    klavzula = new Klavzula(Klavzula::Host::Agreements, body);
    klavzula->setGeometry(grid::toPixels(0, 2520, 9375, 3495, kRounding));

    connect(Novi, &QPushButton::clicked, this, [this] { Novi_Click(); });
    connect(NoviDogovor, &QAction::triggered, this, [this] { Novi_Click(); });
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    connect(Preklici, &QPushButton::clicked, this, [this] { Preklici_Click(); });
    connect(mnutisk, &QAction::triggered, this, [this] { mnutisk_Click(); });
    connect(Natisni, &QAction::triggered, this, [this] { Natisni_Click(); });
    connect(MenuZapri, &QAction::triggered, this, [this] { close(); });
    // Typing goes into the row's field at once, which leaves the row with a pending change that
    // writeCurrent later finds by its edit mode.
    connect(klavzula->RACTXT, &RichTextBox::userEdited, this, [this] { takeText(); });
    klavzula->RACTXT->installEventFilter(this);
    klavzula->beforeSave = [this] { writeCurrent(); };
    // The question warns that embedded pictures and objects cannot be kept by the editor and will
    // be lost on saving; the answer is returned to the editor.
    klavzula->RACTXT->confirmDropEmbedded = [] {
        return ui::prompter().askYesNo(
            QStringLiteral("Besedilo dogovora vsebuje vdelane predmete (slike ali predmete drugih programov), "
                           "ki jih urejevalnik ne more ohraniti. Ob shranjevanju se bodo izgubili. Želite "
                           "besedilo vseeno spremeniti?"),
            QStringLiteral("Dogovori"), true);
    };

    // 1. Centred on the screen.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // 2.-3. The partner of the list, read once: its code, name and fax.
    if (auto p = partnerCursor(); onRow(p)) {
        code_ = text(*p, "Idepa");
        name_ = text(*p, "naziv");
        fax_ = text(*p, "Fax");
    }
    TabelaCaption->setText(code_ + QStringLiteral("  ") + name_);
    // 4. The partner's agreements.
    rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(agreementsQuery(code_), core::connections().cnPart, db::adOpenStatic, db::adLockOptimistic);
    auto cols = Tabela->Columns();
    // Always removes index 0, since the remaining columns move up after each removal.
    while (cols.Count() > 0)
        cols.Remove(0);
    // The widths are twips and add up to 7815 of the grid's 8175.
    const struct {
        const char *field, *caption;
        int width;
    } columns[] = {{"datum", "Datum", 1515}, {"opis", "Opis", 5820}, {"ur", "Ur", 480}};
    for (const auto &c : columns) {
        grid::Column &col = cols.Add(cols.Count());
        col.setDataField(QString::fromLatin1(c.field));
        col.setCaption(QString::fromLatin1(c.caption));
        col.setWidth(c.width);
    }
    Tabela->setRecordset(rs);
    // The window listens only from here on, so the row that opening made current has not been
    // reported and its text is loaded by the direct call that follows.
    rs->addListener(this);
    showText();
    // 5. The boxes; choosing their first entries puts the focus into the editor, which starts an
    // agreement for a partner without any.
    klavzula->Polnifonte();
    RACTXT_GotFocus();
    // 6. The start values.
    klavzula->startValues();
    // 7. The focus in the grid.
    Tabela->setFocus();
}

// The recordset is shared with the grid, a child widget that is destroyed only after this body.
// Without the removal, a late move could call into a window already partly gone.
Dogovori::~Dogovori()
{
    if (rs)
        rs->removeListener(this);
}

bool Dogovori::hasRow() const
{
    return onRow(rs);
}

// Reacts to a move from any source, whether a click in the grid or AddNew, and ignores the reason
// and the error: the text is simply read again from wherever the recordset now stands.
void Dogovori::MoveComplete(int, const vb::Error *, int &, db::Recordset &)
{
    showText();
}

// Loading changes the editor, so `showing_` is set meanwhile to keep takeText from writing the
// text straight back. The same flag, set by Novi_Click, makes this method do nothing during
// AddNew. No row, an empty text and RTF that fails to load all leave an empty box.
void Dogovori::showText()
{
    if (showing_)
        return;
    showing_ = true;
    RichTextBox *box = klavzula->RACTXT;
    const QString stored = hasRow() ? text(*rs, "Text") : QString();
    if (stored.isEmpty() || !box->loadRtf(text::encodeCp1250(stored)))
        box->clearText();
    showing_ = false;
}

// Fills only the field of the current row; nothing reaches the database until writeCurrent calls
// Update.
void Dogovori::takeText()
{
    if (showing_ || !hasRow())
        return;
    try {
        rs->Fields(QStringLiteral("Text")).setValue(vb::Variant(QString::fromLatin1(klavzula->RACTXT->rtf())));
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
    }
}

// True means that nothing is left pending, which includes having no recordset or no change. False
// means that the user gave up waiting for the lock or saw an error, and callers must then stay on
// the row.
bool Dogovori::writeCurrent()
{
    if (!rs || rs->EditMode() == db::adEditNone)
        return true;
    try {
        // Another user's write may hold the database longer than the lock wait: the user may
        // try again, or cancel and keep the text in the window.
        if (!core::retryWhileLocked([&] { rs->Update(); }, windowTitle()))
            return false;
        // Reset only after a successful Update, so a failed write leaves the text marked as edited
        // for the next attempt.
        klavzula->RACTXT->setUserModified(false);
        return true;
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
        return false;
    }
}

// Only watches: the event is passed on, so the editor still receives its focus.
bool Dogovori::eventFilter(QObject *o, QEvent *e)
{
    if (o == klavzula->RACTXT && e->type() == QEvent::FocusIn)
        RACTXT_GotFocus();
    return QWidget::eventFilter(o, e);
}

// The edit mode is tested as well, so that a new row already begun does not lead to a second
// AddNew.
void Dogovori::RACTXT_GotFocus()
{
    if (!hasRow() && rs && rs->EditMode() != db::adEditAdd)
        Novi_Click();
}

void Dogovori::Novi_Click()
{
    if (!rs)
        return;
    // Cell input and pending changes of the current row are written before leaving it. If either
    // step is refused, no new agreement is started.
    if (hasRow() && (!grid::settleOpenCells(this) || !writeCurrent()))
        return;
    try {
        // AddNew moves the recordset and so calls MoveComplete; the flag holds back the reload
        // while the row is half filled. Both the normal and the error path must clear it, or later
        // moves would no longer show their text.
        showing_ = true;
        rs->AddNew();
        rs->Fields(QStringLiteral("datum")).setValue(vb::Variant(vb::Now()));
        rs->Fields(QStringLiteral("idepa")).setValue(vb::Variant(code_));
        showing_ = false;
    } catch (const vb::Error &e) {
        showing_ = false;
        ui::showErrorBox(e);
    }
    klavzula->RACTXT->clearText();
    Tabela->scrollToCurrent();
}

void Dogovori::OK_Click()
{
    if (!hasRow())
        return;
    // The hours or the date being typed in the list go with the agreement.
    if (!grid::settleOpenCells(this))
        return;
    // The text goes back only when it was edited: a text nobody changed stays as stored.
    if (klavzula->RACTXT->userModified())
        takeText();
    // The result needs no handling: after a failure the change stays pending and can be saved
    // again or cancelled.
    writeCurrent();
}

// The marks of the editor and the grid are dropped first, so that the discarded input no longer
// counts as a change. Undoing an edit need not move the recordset, so the stored text is loaded by
// a direct call at the end.
void Dogovori::Preklici_Click()
{
    if (!rs)
        return;
    klavzula->RACTXT->setUserModified(false);
    Tabela->setDataChanged(false);
    try {
        if (rs->EditMode() != db::adEditNone)
            rs->CancelUpdate();
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
    }
    Tabela->Refresh();
    showText();
}

void Dogovori::mnutisk_Click()
{
    if (!hasRow())
        return;
    // An agreement not yet written has no key: it is written first.
    if (rs->EditMode() == db::adEditAdd) {
        if (!grid::settleOpenCells(this))
            return;
        if (klavzula->RACTXT->userModified())
            takeText();
        if (!writeCurrent())
            return;
    }
    report::ReportRequest r;
    r.ImeIzpisa = QStringLiteral("DOK_DOG");
    // Three parameters are passed, but only the last is filled, with the condition that picks this
    // one agreement by partner code and key.
    r.reportParams.assign(3, vb::Variant());
    r.reportParams[2] = vb::Variant(agreementCondition(code_, rs->Fields(QStringLiteral("KLJUC")).Value()));
    // The fax of this window's partner, whatever the list shows now.
    r.Mfax = fax_;
    report::frmOTISK::handOver(r);
}

// Printing gets a clone with its own position, so running through the list does not move this
// window's current row. An empty list prints nothing.
void Dogovori::Natisni_Click()
{
    if (!rs || rs->RecordCount() == 0)
        return;
    // The grid printer takes the list; the report hand-over stays with what waits in the report
    // printer.
    dialogs::printList(Tabela, rs->Clone(), TabelaCaption->text());
}

// Pending changes are written without a question; to discard them, Preklici has to come first. If
// the write fails, the close is refused and the text stays in the window.
void Dogovori::closeEvent(QCloseEvent *e)
{
    if (hasRow() && klavzula->RACTXT->userModified())
        takeText();
    if (!writeCurrent()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

} // namespace communication
