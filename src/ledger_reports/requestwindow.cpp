/*
 * Gives report request windows their shared behaviour: fields placed in twips, checked as the
 * focus leaves them and again when "V redu" is clicked, with a shared picker window for the codes.
 * The fields have to be added before finishLoad, which installs the key handling and restores
 * remembered entries. Codes use a LookupPair, one recordset to pick from and one to seek in. The
 * checks run before dodaj_Click; handOverAndClose and handOverAndStay pass a finished request to
 * the printer once its dates prove readable. While busy is set, the window neither closes nor
 * starts another request.
 */
#include "ledger_reports/requestwindow.h"
#include <cmath>
#include "platform/vb/numberread.h"
#include "platform/grid/fieldcheck.h"

#include "platform/fonts/facenames.h"
#include "ledger_reports/pickerqueries.h"

#include "core/dates.h"
#include "core/formmemory.h"
#include "core/globals.h"
#include "core/keys.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "dialogs/gridr.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/keypreview.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace ledger_reports {

using grid::toPixels;

namespace {
// In twips like the other layout numbers; at 15 twips to the pixel, 315 makes 21 pixels.
constexpr int kFieldHeight = 315;

QRect twipRect(int left, int top, int width, int height)
{
    return toPixels(QRect(left, top, width, height));
}

// Decides whether a move of the focus from self to target calls for a check of self. Moves to
// nowhere, within the control or to another window do not; otherwise the target's CausesValidation
// property decides, and a widget without that property counts as true.
bool causesValidation(const QWidget *target, const QWidget *self)
{
    if (!target || target == self || self->isAncestorOf(target) || target->window() != self->window())
        return false;
    const QVariant p = target->property("CausesValidation");
    return !p.isValid() || p.toBool();
}
} // namespace

CodeCombo::CodeCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Without this, Enter would add the typed text to the combo's own item list.
    setInsertPolicy(QComboBox::NoInsert);
}

// The base popup is not called: the arrow runs the callback that addCode points at openPicker, and
// without a callback nothing opens.
void CodeCombo::showPopup()
{
    if (dropDown)
        dropDown();
}

void CodeCombo::focusOutEvent(QFocusEvent *e)
{
    const Qt::FocusReason reason = e->reason();
    // Switching to another window or opening a popup is let through unchecked. For the other
    // reasons Qt has already moved the focus when this event arrives, so focusWidget() is the
    // control being entered.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
        && causesValidation(QApplication::focusWidget(), this) && !validateNow()) {
        // The focus comes back to the field, so the base class is not told that it was left.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    QComboBox::focusOutEvent(e);
}

// Opens the two recordsets behind a code field: a sortable list for the picker and a keyed one for
// checking a typed code. An error is shown in a box and the pair is returned without recordsets.
LookupPair openLookupPair(const std::shared_ptr<db::Connection> &cn, bool sqlServer, const QString &listSql,
                          const QString &table, const QString &index, const QString &keyColumns,
                          const QString &codeColumn, const QString &descColumn, const QString &listDescColumn)
{
    LookupPair p;
    p.codeColumn = codeColumn;
    p.descColumn = descColumn;
    p.listDescColumn = listDescColumn;
    try {
        auto list = std::make_shared<db::Recordset>();
        // ADO sorts and filters on the client, and the picker searches set a sort on this list
        // each time.
        list->setCursorLocation(db::adUseClient);
        list->Open(listSql, cn, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        auto keyed = std::make_shared<db::Recordset>();
        if (sqlServer || core::settings().mdbIndex) {
            // The seek then searches the columns of the ORDER BY.
            keyed->Open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ") + keyColumns, cn,
                        db::adOpenKeyset, db::adLockReadOnly, db::adCmdText);
        } else {
            // Index and Seek need the table itself opened directly, not a SELECT over it.
            keyed->Open(table, cn, db::adOpenKeyset, db::adLockReadOnly, db::adCmdTableDirect);
            keyed->setIndex(index);
        }
        // Assigned only once both have opened, so after an error both stay null: openPicker then
        // does nothing and checkCode skips the lookup.
        p.list = list;
        p.keyed = keyed;
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
    }
    return p;
}

namespace {

// A number is shown with two decimals, anything else as 0; an amount past the money type is
// left as typed for the box's number check.
void checkAmount(QLineEdit *box)
{
    const vb::NumberRead n = vb::readNumber(box->text(), vb::NumberType::Currency);
    if (n.fault == vb::NumberFault::OutOfRange)
        return;
    if (n.ok())
        box->setText(vb::Format(n.value, QStringLiteral("##,##0.00")));
    else
        box->setText(QStringLiteral("0"));
}

// The check on every leaving of the box, also when nothing was typed (the line edit's
// editingFinished comes only after a change).
class AmountCheck : public QObject {
public:
    // The box is the parent, so the filter lives as long as the box and needs no other owner.
    explicit AmountCheck(QLineEdit *box) : QObject(box), box_(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A leaving without a change sends no editingFinished and leaves the mark set. It is
        // cleared on entry, or the next Enter in the box would go unchecked.
        if (watched == box_ && event->type() == QEvent::FocusIn)
            box_->setProperty("amountChecked", false);
        if (watched == box_ && event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                checkAmount(box_);
                // The line edit's own editingFinished of this leaving follows: it is not checked twice.
                box_->setProperty("amountChecked", true);
            }
        }
        // The event goes on to the line edit, whose own focus handling sends the editingFinished
        // that the mark is meant for.
        return false;
    }

private:
    QLineEdit *box_;
};

} // namespace

void attachAmountCheck(QLineEdit *box)
{
    new AmountCheck(box);
    // Enter, and an edit finished otherwise, check the box as well.
    QObject::connect(box, &QLineEdit::editingFinished, box, [box] {
        // On Enter no FocusOut came first, so the mark is false and the check runs here; on
        // leaving, the filter has already checked and the mark is used up below.
        if (!box->property("amountChecked").toBool())
            checkAmount(box);
        box->setProperty("amountChecked", false);
    });
}

bool checkDateField(grid::MaskedDateBox &box)
{
    // A completed date is written back in full ("5 .05.2025" as "05.05.2025").
    if (core::ValidateDateBox(box))
        return true;
    beep();
    return false;
}

RequestWindow::RequestWindow(const QString &name, const QString &caption, int widthTwips, int heightTwips)
{
    setObjectName(name);
    setWindowTitle(caption);
    setWindowFlag(Qt::Window);
    // Closing destroys the window, so it must be created with new and not be used after close()
    // has taken effect.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f(fonts::family(QStringLiteral("MS Sans Serif")));
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);
    // The design size, taken as the inner size: the frames of the layout reach its edges.
    setFixedSize(toPixels(QSize(widthTwips, heightTwips)));
    // Centred on the whole screen, taskbar included, using the fixed size set just above: a window
    // 600 pixels wide on a screen of 1920 starts at 660.
    if (QScreen *s = QApplication::primaryScreen()) {
        const QRect a = s->geometry();
        move(a.x() + (a.width() - width()) / 2, a.y() + (a.height() - height()) / 2);
    }
}

// The picker is one instance shared by the windows and may still refer to a combo of this one. It
// is unloaded here, while the combos still exist; they are destroyed after this body, with the
// base class.
RequestWindow::~RequestWindow()
{
    auto &picker = dialogs::GridR::instance();
    for (auto &c : codes_) {
        if (picker.isLoaded() && picker.xcombo == c->combo)
            picker.Unload();
    }
}

QGroupBox *RequestWindow::addFrame(const QString &caption, int left, int top, int width, int height)
{
    auto *g = new QGroupBox(caption, this);
    g->setGeometry(twipRect(left, top, width, height));
    return g;
}

grid::MaskedDateBox *RequestWindow::addDate(QWidget *parent, const QString &name, int left, int top,
                                            bool commaToPoint, bool withHandlers)
{
    auto *b = new grid::MaskedDateBox(parent);
    b->setObjectName(name);
    b->setMask(QStringLiteral("##.##.####"));
    b->setPromptChar(QLatin1Char(' '));
    b->setGeometry(twipRect(left, top, 1095, kFieldHeight));
    // Read back by keyPress, which drops a typed comma in boxes where this is false.
    b->setProperty("commaToPoint", commaToPoint);
    if (withHandlers) {
        b->setValidation([b] { return checkDateField(*b); });
        // Ten characters are the full length of the mask, so entering the field selects the whole
        // date.
        selectOnFocus(b, 10);
    } else {
        // A box without handlers gets no check and no selection, and keyPress leaves its Enter
        // alone instead of turning it into Tab.
        withoutEnterTab(b);
    }
    return b;
}

RequestWindow::CodeField &RequestWindow::addCode(QWidget *parent, const QString &name, const QString &labelName,
                                                 CodeKind kind, LookupPair *pair, int left, int top, int width,
                                                 int labelLeft, int labelWidth)
{
    auto f = std::make_unique<CodeField>();
    f->combo = new CodeCombo(parent);
    f->combo->setObjectName(name);
    f->combo->setGeometry(twipRect(left, top, width, kFieldHeight));
    // The description label is optional; checkCode fills it only when there is one.
    if (!labelName.isEmpty()) {
        f->label = new QLabel(parent);
        f->label->setObjectName(labelName);
        f->label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        f->label->setGeometry(twipRect(labelLeft, top, labelWidth, kFieldHeight));
    }
    f->kind = kind;
    f->pair = pair;
    f->userCentres = kind == CodeKind::CostCentre;
    f->upperCase = kind != CodeKind::Currency;
    if (kind == CodeKind::Currency)
        f->maxhExtra = -300;
    else if (kind == CodeKind::Account)
        f->maxhExtra = 0;
    // The callbacks keep this plain pointer. It stays valid as more fields are added, because
    // codes_ holds the fields by unique_ptr and only the owners move.
    CodeField *raw = f.get();
    f->combo->dropDown = [this, raw] { openPicker(*raw); };
    f->combo->validate = [this, raw] { return checkCode(*raw); };
    codes_.push_back(std::move(f));
    return *raw;
}

QLineEdit *RequestWindow::addText(QWidget *parent, const QString &name, int left, int top, int width,
                                  bool rightAligned)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(twipRect(left, top, width, kFieldHeight));
    if (rightAligned)
        e->setAlignment(Qt::AlignRight);
    return e;
}

QRadioButton *RequestWindow::addOption(QWidget *parent, const QString &name, const QString &caption, int left,
                                       int top, int width)
{
    auto *o = new QRadioButton(caption, parent);
    o->setObjectName(name);
    o->setGeometry(twipRect(left, top, width, 255));
    return o;
}

QCheckBox *RequestWindow::addCheck(QWidget *parent, const QString &name, const QString &caption, int left, int top,
                                   int width)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setGeometry(twipRect(left, top, width, 255));
    return c;
}

QLabel *RequestWindow::addLabel(QWidget *parent, const QString &text, int left, int top, int width)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(twipRect(left, top, width, 255));
    return l;
}

void RequestWindow::addButtons(int prekliciLeft, int vreduLeft, int top)
{
    Preklici = new QPushButton(QStringLiteral("&Prekliči"), this);
    Preklici->setObjectName(QStringLiteral("Preklici"));
    Preklici->setGeometry(twipRect(prekliciLeft, top, 975, 420));
    // Leaving a field for it checks nothing.
    Preklici->setProperty("CausesValidation", false);
    Dodaj = new QPushButton(QStringLiteral("&V redu"), this);
    Dodaj->setObjectName(QStringLiteral("Dodaj"));
    Dodaj->setGeometry(twipRect(vreduLeft, top, 975, 420));
    // Runs the checks in order and stops at the first that fails: the field holding the focus, the
    // number limits and box rules, then the cost centres. Only when all have passed does
    // dodaj_Click run.
    connect(Dodaj, &QPushButton::clicked, this, [this] {
        if (busy)
            return;
        // A click does not always take the focus from a field: check the field being left.
        QWidget *fw = QApplication::focusWidget();
        if (auto *b = qobject_cast<grid::MaskedDateBox *>(fw); b && b->window() == this && !b->validateNow()) {
            beep();
            return;
        }
        for (auto &c : codes_) {
            if ((c->combo == fw || c->combo->isAncestorOf(fw)) && !c->combo->validateNow())
                return;
        }
        if (!boxesAccepted())
            return;
        // Every cost-centre field, also one the focus never left (and one whose own check
        // takes any prefix).
        for (auto &c : codes_)
            if (c->userCentres && c->combo->isEnabled() && !core::acceptCostCentre(c->combo->currentText(), true)) {
                c->combo->setFocus(Qt::OtherFocusReason);
                return;
            }
        dodaj_Click();
    });
    connect(Preklici, &QPushButton::clicked, this, [this] {
        if (!busy)
            close();
    });
}

void RequestWindow::withoutEnterTab(QWidget *w)
{
    noEnterTab_.append(w);
}

// Refuses a number outside its type, or beyond the limit in either direction; a limit of 0 or less
// adds none. With a limit of 100, -100 passes and 100.01 is refused with a message naming the
// caption.
bool RequestWindow::numberFits(const NumberCheck &n)
{
    const vb::NumberRead r = vb::readNumber(n.box->text(), n.type, n.syntax);
    if (r.fault != vb::NumberFault::OutOfRange && (n.limit <= 0 || std::fabs(r.number()) <= n.limit))
        return true;
    grid::refuseTyped(n.box, grid::tooLargeMessage(n.caption), QStringLiteral("NAPAKA PRI VNOSU"));
    return false;
}

void RequestWindow::addNumberCheck(QLineEdit *box, const QString &caption, vb::NumberType type, double limit,
                                   vb::NumberSyntax syntax)
{
    numbers_.push_back({box, caption, type, limit, syntax});
    // The slot finds its check by index, since a reference to the element might not survive a
    // later push_back.
    const size_t index = numbers_.size() - 1;
    // Checked as the box is left for a control that checks what it leaves (not "Prekliči").
    connect(box, &QLineEdit::editingFinished, this, [this, index] {
        const QWidget *to = QApplication::focusWidget();
        if (to && to->property("CausesValidation").isValid() && !to->property("CausesValidation").toBool())
            return;
        // No message comes up while a report is being made or while the window is not shown.
        if (!busy && isVisible())
            numberFits(numbers_[index]);
    });
}

void RequestWindow::addBoxRule(QWidget *box, std::function<bool()> accepted)
{
    rules_.emplace_back(box, std::move(accepted));
}

// Stops at the first refusal, so the user gets one message at a time; the number checks come
// before the added rules.
bool RequestWindow::boxesAccepted()
{
    for (const NumberCheck &n : numbers_)
        if (!numberFits(n))
            return false;
    for (const auto &[box, accepted] : rules_)
        if (box && !accepted())
            return false;
    return true;
}

void RequestWindow::addAmountCheck(QLineEdit *box, const QString &caption)
{
    // Attached first because Qt calls slots in the order of connection: the amount is already
    // rewritten when the number check reads it, and one too large arrives there as typed.
    attachAmountCheck(box);
    addNumberCheck(box, caption, vb::NumberType::Currency);
}

void RequestWindow::finishLoad()
{
    preview_ = new grid::KeyPreview(this);
    preview_->KeyDown = [this](int &keyCode, int shift) { keyDown(keyCode, shift); };
    preview_->KeyPress = [this](int &keyAscii) { keyPress(keyAscii); };
    // Only fields that exist by now and were marked by selectOnFocus get the filter, so both have
    // to happen before finishLoad.
    for (auto *b : findChildren<QLineEdit *>()) {
        if (b->property("selectOnFocus").isValid())
            b->installEventFilter(this);
    }
    core::RestoreFormEntries(*this, false);
}

RequestWindow::CodeField *RequestWindow::codeField(const QString &name)
{
    for (auto &c : codes_) {
        if (c->combo->objectName() == name)
            return c.get();
    }
    return nullptr;
}

// Accepts or refuses the text of a code field; false keeps the focus in the field and stops "V
// redu". Blank text passes, and so does a code with no keyed recordset to seek in. A code that is
// found also fills the label and runs the field's found callback.
bool RequestWindow::checkCode(CodeField &f)
{
    const QString text = f.combo->currentText();
    // The home currency is replaced by a blank field: with eurSit set, a typed "EUR" is cleared
    // and accepted without a lookup.
    if (f.kind == CodeKind::Currency) {
        const QString home = core::settings().eurSit ? QStringLiteral("EUR") : QStringLiteral("SIT");
        if (text == home) {
            f.combo->setEditText(QString());
            return true;
        }
    }
    if (!filled(text))
        return true;
    if (f.userCentres && !core::acceptCostCentre(text, true))
        return false;
    if (!f.pair || !f.pair->keyed)
        return true;
    bool found = false;
    try {
        found = core::SeekEqual(*f.pair->keyed, core::SeekKey(text));
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
        // Accepted after the error box, or a failing database would hold the user in the field.
        return true;
    }
    if (!found)
        return false;
    // The successful seek left the recordset on the matching row; the description is read from it
    // and the found callback gets the same row.
    if (f.label)
        f.label->setText(core::NzString(f.pair->keyed->Fields(f.pair->descColumn).Value()));
    if (f.found)
        f.found(*f.pair->keyed);
    return true;
}

// Prepares the list from the typed text, then points the shared picker at this field and shows it
// under the combo. Accounts and currencies keep the whole list and only move to a row; cost
// centres and partners are filtered.
void RequestWindow::openPicker(CodeField &f)
{
    if (!f.pair || !f.pair->list)
        return;
    db::Recordset &list = *f.pair->list;
    const QString text = f.combo->currentText();
    try {
        switch (f.kind) {
        case CodeKind::Account:
            positionList(list, QStringLiteral("Konto"), text);
            break;
        case CodeKind::Currency:
            positionList(list, QStringLiteral("Sifra"), text);
            break;
        case CodeKind::CostCentre:
            applyQuery(list, costCentreSearch(text));
            break;
        case CodeKind::Partner:
            applyQuery(list, partnerSearch(text));
            break;
        case CodeKind::Other:
            if (f.prepare)
                f.prepare(list, text);
            break;
        }
    } catch (const vb::Error &e) {
        // A search text the filter cannot take: the whole list.
        list.setFilter(QString());
        if (!(list.EOF() && list.BOF()))
            list.MoveFirst();
    }
    auto &p = dialogs::GridR::instance();
    p.rs = f.pair->list;
    p.xcombo = f.combo;
    p.Xfield = f.pair->codeColumn;
    // Without a description column in the list, the picker is given no label to fill.
    p.xtext = f.pair->listDescColumn.isEmpty() ? nullptr : f.label;
    p.Tfield = f.pair->listDescColumn;
    // The picker's grid serves one list after another, so the fields of the previous one are
    // cleared before the new list is bound.
    p.Tabela->ClearFields();
    p.Tabela->setRecordset(p.rs);
    const QPoint under = f.combo->mapToGlobal(QPoint(0, f.combo->height()));
    const QRect win = frameGeometry();
    const int extraTop = f.kind == CodeKind::Currency ? 300 : 0;
    // Screen pixels are converted to the picker's twips. maxh and maxw are built from the screen
    // positions of this window's bottom and right edges, not from its height and width.
    p.setTop(grid::toTwips(under.y()) + extraTop);
    p.setLeft(grid::toTwips(under.x()) + 50);
    p.maxh = grid::toTwips(win.y() + win.height()) + f.maxhExtra;
    p.maxw = f.kind == CodeKind::Partner ? grid::toTwips(win.x() + win.width()) - 350 : 0;
    p.Levo = false;
    p.Show();
}

void RequestWindow::keyDown(int &keyCode, int shift)
{
    (void)shift;
    QWidget *fw = QApplication::focusWidget();
    // Down (40) and Page Down (34) open the picker in a code field that allows it. Elsewhere Down
    // falls through to the Tab below, while Page Down is left as it is.
    if (keyCode == 40 || keyCode == 34) {
        for (auto &c : codes_) {
            if ((c->combo == fw || c->combo->isAncestorOf(fw)) && c->opensPickerByKey) {
                keyCode = 0;
                openPicker(*c);
                return;
            }
        }
    }
    if (keyCode == 38) {
        keyCode = 0;
        // In SendKeys notation the plus is Shift, so Up goes to the previous field.
        core::SendKeysSafe(QStringLiteral("+{tab}"));
    } else if (keyCode == 40) {
        keyCode = 0;
        core::SendKeysSafe(QStringLiteral("{tab}"));
    }
}

void RequestWindow::keyPress(int &keyAscii)
{
    if (keyAscii == 27) {
        keyAscii = 0;
        if (!busy)
            close();
        return;
    }
    QWidget *fw = QApplication::focusWidget();
    if (keyAscii == 13) {
        // Outside a dialog, Qt does not click a focused push button on Enter, so it is done here.
        if (auto *button = qobject_cast<QPushButton *>(fw)) {
            keyAscii = 0;
            button->click();
            return;
        }
        for (QWidget *w : noEnterTab_) {
            if (w == fw)
                return;
        }
        keyAscii = 0;
        core::SendKeysSafe(QStringLiteral("{tab}"));
        return;
    }
    if (auto *b = qobject_cast<grid::MaskedDateBox *>(fw)) {
        // Only some date fields take a comma for the point; the others refuse it.
        if (keyAscii == ',' && !b->property("commaToPoint").toBool())
            keyAscii = 0;
        return;
    }
    // Codes up to 90, "Z", need no change. Above it "a" (97) becomes "A" (65), while "ß", whose
    // upper case is the two letters "SS", stays as typed.
    if (keyAscii > 90) {
        for (auto &c : codes_) {
            if ((c->combo == fw || c->combo->isAncestorOf(fw)) && c->upperCase) {
                const QString up = QString(QChar(keyAscii)).toUpper();
                if (up.size() == 1)
                    keyAscii = up.at(0).unicode();
                return;
            }
        }
    }
}

void RequestWindow::mouseDoubleClickEvent(QMouseEvent *e)
{
    (void)e;
    core::RestoreFormEntries(*this, true);
}

void RequestWindow::selectOnFocus(QLineEdit *e, int count)
{
    // Only a mark: finishLoad installs the filter on marked fields, and eventFilter reads the
    // count.
    e->setProperty("selectOnFocus", count);
}

bool RequestWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *e = qobject_cast<QLineEdit *>(watched)) {
            const int count = e->property("selectOnFocus").toInt();
            QPointer<QLineEdit> guard(e);
            // Delayed until the current events are done, because the mouse press that gave the
            // focus would otherwise set the cursor and drop the selection. The count is cut to the
            // text: 10 on a text of 4 characters selects 4.
            QTimer::singleShot(0, e, [guard, count] {
                if (guard)
                    guard->setSelection(0, std::min<int>(count, int(guard->text().size())));
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RequestWindow::closeEvent(QCloseEvent *e)
{
    // Catches every way of closing, the title bar included, where the checks on Esc and "Prekliči"
    // would not reach.
    if (busy) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

bool RequestWindow::ledgerDatesReadable(const Request &r)
{
    const QString error = archivedDatesError(r);
    if (error.isEmpty())
        return true;
    inputError(error);
    return false;
}

void RequestWindow::handOverAndClose(const Request &r)
{
    if (!ledgerDatesReadable(r))
        return;
    // Refused while another report waits in the printer: the window stays with its entries.
    if (!handOver(r))
        return;
    // Saved only for a request the printer took, and before close(), while the fields still hold
    // their entries.
    core::SaveFormEntries(*this);
    close();
}

void RequestWindow::handOverAndStay(const Request &r)
{
    if (!ledgerDatesReadable(r))
        return;
    handOver(r);
    // The result of handOver is not looked at here: the entries are saved even when the printer
    // did not take the request.
    core::SaveFormEntries(*this);
}

void RequestWindow::inputError(const QString &text)
{
    ui::prompter().msgBox(text, ui::vbOKOnly, QStringLiteral("NAPAKA PRI VNOSU"));
}

} // namespace ledger_reports
