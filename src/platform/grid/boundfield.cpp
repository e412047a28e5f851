/*
 * Keeps a window's boxes and the current row of a recordset in step, in both directions. show()
 * fills a control from the row and write() takes a marked control back into it; the binding's
 * changed flag tells which side holds the newer value. Focus loss, commit calls, cursor moves and
 * the window's close lead into write(), and the recordset's events lead back into show(). Flags
 * shared by the methods keep the two directions apart: showing_ stops a fill from counting as
 * typing, writing_ stops a store from refilling boxes, and refused_ tells the callers that a typed
 * text was turned down.
 */
#include "platform/grid/boundfield.h"

#include "platform/grid/closeguard.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "platform/vb/typeddate.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace grid {

namespace {

const QString kDatePattern = QStringLiteral("dd.mm.yyyy");

// write() makes two choices by this: an emptied box becomes Null rather than an empty text, and a
// typed text goes through CCur or CDbl.
bool isNumericType(int type)
{
    switch (type) {
    case db::adSmallInt:
    case db::adInteger:
    case db::adSingle:
    case db::adDouble:
    case db::adCurrency:
    case db::adDecimal:
    case db::adTinyInt:
    case db::adUnsignedTinyInt:
    case db::adBigInt:
    case db::adNumeric:
        return true;
    default:
        return false;
    }
}

// Goes by the column, not the control: a plain text box bound to such a column has its text read
// as a date in write() too.
bool isDateType(int type)
{
    return type == db::adDate || type == db::adDBDate || type == db::adDBTimeStamp;
}

} // namespace

BoundFields::BoundFields(QObject *parent) : QObject(parent) {}

// The recordset is shared and can outlive this object, so it must stop calling it before the
// bindings go.
BoundFields::~BoundFields()
{
    if (rs_)
        rs_->removeListener(this);
    for (Binding &b : bindings_)
        if (b.control)
            b.control->removeEventFilter(this);
}

void BoundFields::setRecordset(std::shared_ptr<db::Recordset> rs)
{
    if (rs_ == rs) {
        refresh();
        return;
    }
    // The old recordset has to lose its listener while rs_ still points to it; otherwise its later
    // moves would go on refilling these controls.
    if (rs_)
        rs_->removeListener(this);
    rs_ = std::move(rs);
    if (rs_)
        rs_->addListener(this);
    refresh();
}

void BoundFields::add(QWidget *control, Kind kind, const QString &field, const QString &format,
                      const QString &caption)
{
    if (!control)
        return;
    // A known control already has its filter and signal connection, so just the binding's data is
    // replaced.
    if (Binding *b = find(control)) {
        b->field = field;
        b->format = format;
        b->kind = kind;
        b->caption = caption;
        show(*b);
        return;
    }
    bindings_.push_back({control, kind, field, format, false, caption});
    control->installEventFilter(this);
    // One guard serves the whole set of bindings. A guard for each control could run
    // settleBeforeClose(), and its question, several times for one close.
    if (!closeGuarded_) {
        closeGuarded_ = true;
        guardWindowClose(control, [this] { return settleBeforeClose(); });
    }
    if (kind == Kind::Check) {
        connect(static_cast<QCheckBox *>(control), &QCheckBox::stateChanged, this,
                [this, control] { markChanged(control); });
    } else {
        connect(static_cast<QLineEdit *>(control), &QLineEdit::textChanged, this,
                [this, control] { markChanged(control); });
    }
    show(bindings_.back());
}

void BoundFields::bindText(QLineEdit *box, const QString &field, const QString &displayFormat, const QString &caption)
{
    add(box, Kind::Text, field, displayFormat, caption);
}

void BoundFields::bindDate(MaskedDateBox *box, const QString &field, const QString &caption)
{
    add(box, Kind::Date, field, kDatePattern, caption);
    // The box refuses a wrong date by the name the binding gives it.
    box->setFieldName(caption.isEmpty() ? field : caption);
}

void BoundFields::bindCheck(QCheckBox *box, const QString &field)
{
    add(box, Kind::Check, field, {}, {});
}

void BoundFields::unbind(QWidget *control)
{
    // The control keeps the text it shows, and a change not yet written is dropped together with
    // the binding.
    for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
        if (it->control == control) {
            if (control) {
                control->removeEventFilter(this);
                disconnect(control, nullptr, this, nullptr);
            }
            bindings_.erase(it);
            return;
        }
    }
}

bool BoundFields::isBound(const QWidget *control) const
{
    return find(control) != nullptr;
}

QString BoundFields::DataField(const QWidget *control) const
{
    const Binding *b = find(control);
    return b ? b->field : QString();
}

// A control destroyed while bound leaves a null pointer in its binding. The first test passes over
// it, so a search for null never matches a dead binding.
BoundFields::Binding *BoundFields::find(const QWidget *control)
{
    for (Binding &b : bindings_)
        if (b.control && b.control == control)
            return &b;
    return nullptr;
}

const BoundFields::Binding *BoundFields::find(const QWidget *control) const
{
    for (const Binding &b : bindings_)
        if (b.control && b.control == control)
            return &b;
    return nullptr;
}

// The state is tested before EOF and BOF, and a vb::Error from these calls counts as no row:
// show() then empties the controls and write() stores nothing.
bool BoundFields::hasRow() const
{
    try {
        return rs_ && rs_->State() != db::adStateClosed && !rs_->EOF() && !rs_->BOF();
    } catch (const vb::Error &) {
        return false;
    }
}

// No row, an unknown field and a failed read end the same way: v stays Null and the control is
// emptied. The mark is cleared at the end, so a text typed but not written is gone.
void BoundFields::show(Binding &b)
{
    if (!b.control)
        return;
    vb::Variant v = vb::Variant::null();
    if (hasRow()) {
        try {
            const int i = rs_->fieldIndex(b.field);
            if (i >= 0)
                v = rs_->fieldValue(i);
        } catch (const vb::Error &) {
        }
    }
    // A counter rather than a flag, so that a show() started from inside another one does not
    // reopen marking when it ends.
    ++showing_;
    switch (b.kind) {
    case Kind::Text: {
        auto *box = static_cast<QLineEdit *>(b.control.data());
        QString text;
        if (!v.isNull() && !v.isEmpty())
            text = b.format.isEmpty() ? v.toString() : vb::Format(v, b.format);
        if (box->text() != text)
            box->setText(text);
        break;
    }
    case Kind::Date: {
        auto *box = static_cast<MaskedDateBox *>(b.control.data());
        QString text;
        if (!v.isNull() && !v.isEmpty()) {
            try {
                text = vb::Format(vb::Variant(vb::CDate(v)), kDatePattern);
            } catch (const vb::Error &) {
            }
        }
        // A text the box does not take must not leave the previous row's date standing.
        if (!box->setMaskedText(text))
            box->setMaskedText(QString());
        break;
    }
    case Kind::Check: {
        auto *box = static_cast<QCheckBox *>(b.control.data());
        bool on = false;
        if (!v.isNull() && !v.isEmpty()) {
            try {
                on = vb::CBool(v);
            } catch (const vb::Error &) {
            }
        }
        box->setChecked(on);
        break;
    }
    }
    --showing_;
    b.changed = false;
}

void BoundFields::refresh()
{
    for (Binding &b : bindings_)
        show(b);
}

void BoundFields::refresh(QWidget *control)
{
    if (Binding *b = find(control))
        show(*b);
}

bool BoundFields::DataChanged(const QWidget *control) const
{
    const Binding *b = find(control);
    return b && b->changed;
}

void BoundFields::setDataChanged(QWidget *control, bool changed)
{
    if (Binding *b = find(control))
        b->changed = changed;
}

bool BoundFields::anyChanged() const
{
    for (const Binding &b : bindings_)
        if (b.control && b.changed)
            return true;
    return false;
}

void BoundFields::clearChanged()
{
    for (Binding &b : bindings_)
        b.changed = false;
}

void BoundFields::markChanged(QWidget *control)
{
    if (showing_)
        return;
    if (Binding *b = find(control))
        b->changed = true;
}

// Stores one marked control in steps: check the typed text, convert it, let holds judge the value,
// store it if it differs, then show the field again. A refusal leaves before the last step and so
// keeps the typed text; a conversion or store that fails goes through it and brings the row's
// value back. True also covers having nothing to do: no mark, no row or no such field.
bool BoundFields::write(Binding &b)
{
    if (!b.control || !b.changed)
        return true;
    b.changed = false;
    if (!hasRow())
        return true;
    const int i = rs_->fieldIndex(b.field);
    if (i < 0)
        return true;
    const vb::Variant stored = rs_->fieldValue(i);
    const db::ColumnDef def = rs_->fieldDef(i);
    const int type = def.type;
    vb::Variant value;
    bool ok = true;
    if (b.kind == Kind::Check) {
        value = vb::Variant(static_cast<QCheckBox *>(b.control.data())->isChecked());
    } else {
        QString text;
        bool empty;
        if (b.kind == Kind::Date) {
            auto *box = static_cast<MaskedDateBox *>(b.control.data());
            text = box->Text();
            empty = box->ClipText().trimmed().isEmpty();
        } else {
            text = static_cast<QLineEdit *>(b.control.data())->text();
            empty = text.isEmpty();
        }
        if (!empty) {
            // The check works on a copy of the column's definition, so that a date box is held to
            // the date rule even over a column of another type.
            db::ColumnDef rule = def;
            if (b.kind == Kind::Date)
                rule.type = db::adDate;
            FieldFault fault = checkTyped(text, rule);
            if (fault == FieldFault::None)
                fault = checkTypedSum(text, *rs_, i);
            if (fault != FieldFault::None)
                return refuse(b, faultMessage(fault, captionOf(b), text, rule));
        }
        if (empty) {
            // An emptied amount that was 5 becomes Null. An emptied text field that held "abc"
            // becomes an empty text, while one that held Null stays Null.
            if (isNumericType(type) || isDateType(type) || stored.isNull())
                value = vb::Variant::null();
            else
                value = vb::Variant(QString());
        } else if (b.kind == Kind::Date || isDateType(type)) {
            if (const vb::TypedDate d = vb::readTypedDate(text); d.ok())
                value = vb::Variant(d.date);
            else
                ok = false;
        } else if (isNumericType(type)) {
            try {
                value = type == db::adCurrency ? vb::Variant(vb::CCur(vb::Variant(text.trimmed())))
                                               : vb::Variant(vb::CDbl(vb::Variant(text.trimmed())));
            } catch (const vb::Error &) {
                ok = false;
            }
        } else {
            value = vb::Variant(text);
        }
    }
    // Asked about the converted value, and just when it differs, so a box left with its old value
    // cannot bring this refusal.
    if (ok && !value.sameAs(stored) && holds && !holds(b.control, value))
        return refuse(b, tooLargeMessage(captionOf(b)));
    if (ok && !value.sameAs(stored)) {
        writing_ = true;
        try {
            rs_->setFieldValue(i, value);
        } catch (const vb::Error &) {
            ok = false;
        }
        writing_ = false;
    }
    // Showing the field again gives the box its display form: with the pattern ##,##0.00 a typed
    // 1234,5 comes back as 1.234,50 where the regional settings use a decimal comma.
    show(b);
    if (!ok && onWriteFailed)
        onWriteFailed(b.control);
    return ok;
}

QString BoundFields::captionOf(const Binding &b) { return b.caption.isEmpty() ? b.field : b.caption; }

bool BoundFields::refuse(Binding &b, const QString &message)
{
    // Refused whole: nothing written, the text stays as typed and marked.
    b.changed = true;
    // Callers need this beside the false result: a failed conversion answers false as well, but a
    // refusal is what stops commitAll() and Update().
    refused_ = true;
    // The binding is not touched after this point. The box may be destroyed while the message is
    // up, and the guarded pointer then turns null.
    QPointer<QWidget> box = b.control;
    if (quiet_)
        return false; // left for a control that checks nothing (a cancel)
    refuseTyped(box, message);
    if (box && onWriteFailed)
        onWriteFailed(box);
    return false;
}

bool BoundFields::commit(QWidget *control)
{
    refused_ = false;
    Binding *b = find(control);
    return b ? write(*b) : true;
}

bool BoundFields::commitAll()
{
    bool ok = true;
    bool refused = false;
    for (size_t k = 0; k < bindings_.size(); ++k) {
        refused_ = false;
        // write() stands first so that it runs even after an earlier control failed. If the first
        // of three does not convert, the other two are still written and the answer is false.
        ok = write(bindings_[k]) && ok;
        if (refused_) {
            // One refusal at a time: the box that holds it has the focus back.
            refused = true;
            break;
        }
    }
    refused_ = refused;
    return ok;
}

bool BoundFields::Update()
{
    // A refusal leaves the row unwritten. A plain failure of one control does not: the row is
    // written with the other values, and the answer is still false.
    const bool ok = commitAll();
    if (refused_)
        return false;
    if (rs_ && hasRow())
        rs_->Update();
    return ok;
}

bool BoundFields::rowPending(const db::Recordset &rs)
{
    try {
        if (rs.State() == db::adStateClosed)
            return false;
        // An edit in progress counts before the cursor is looked at. The status bits then catch a
        // batch row whose edit has ended but which is still new or modified.
        if (rs.EditMode() != db::adEditNone)
            return true;
        if (rs.EOF() || rs.BOF())
            return false;
        const int status = rs.Status();
        return (status & (db::adRecNew | db::adRecModified)) != 0;
    } catch (const vb::Error &) {
        return false;
    }
}

bool BoundFields::pendingChange() const
{
    return anyChanged() || (rs_ && rowPending(*rs_));
}

bool BoundFields::eventFilter(QObject *watched, QEvent *event)
{
    // A box the focus only passes through while another box takes it back after its refusal is
    // checked when it is left for good.
    if (event->type() == QEvent::FocusOut && !takingFocusBack()) {
        auto *control = static_cast<QWidget *>(watched);
        if (find(control)) {
            // commit() can show a message and run handlers that destroy the control, so onLeft is
            // called just while it still lives.
            QPointer<QWidget> guard(control);
            // A control that does not make the box check its value (a cancel button) takes the
            // focus without a refusal; the text stays marked, nothing is written.
            const QWidget *to = QApplication::focusWidget();
            quiet_ = to && to->property("CausesValidation").isValid() && !to->property("CausesValidation").toBool();
            commit(control);
            quiet_ = false;
            if (guard && onLeft && !refused_)
                onLeft(control);
        }
    }
    return QObject::eventFilter(watched, event);
}

void BoundFields::holdMovesWhileChanged(std::function<void()> refused)
{
    hold_ = true;
    moveRefused_ = std::move(refused);
}

bool BoundFields::settleBeforeClose()
{
    if (!pendingChange())
        return true;
    if (hold_) {
        if (moveRefused_)
            moveRefused_();
        return false;
    }
    QString reason; // why the database refused the row; a refused value was told already
    try {
        if (Update())
            return true;
    } catch (const vb::Error &e) {
        reason = e.description();
    }
    QWidget *anyControl = nullptr;
    for (const Binding &b : bindings_)
        if (b.control)
            anyControl = b.control;
    const QString title = anyControl ? anyControl->window()->windowTitle() : QString();
    if (ui::prompter().msgBox(reason.isEmpty() ? QStringLiteral("Sprememba ni shranjena. Zaprem okno brez nje?")
                                               : QStringLiteral("Sprememba ni shranjena: ") + reason
                                                     + QStringLiteral("\r\nZaprem okno brez nje?"),
                              ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, title)
        != ui::vbYes)
        return false;
    // The marks go first, so a box that loses the focus while the window closes writes nothing. An
    // error from the cancel must not keep the window open after the user's yes.
    clearChanged();
    try {
        if (rs_ && rs_->EditMode() != db::adEditNone)
            rs_->CancelUpdate();
    } catch (const vb::Error &) {
    }
    return true;
}

void BoundFields::WillMove(int reason, int &status, db::Recordset &rs)
{
    // A requery drops the edit anyway.
    if (reason == db::adRsnRequery)
        return;
    if (hold_) {
        if (!pendingChange())
            return;
        status = db::adStatusCancel;
        if (told_)
            return;
        // Set before the handler runs, since the handler may itself try a move. The timer starts
        // after it, so an event loop inside the handler, such as a message box runs, cannot clear
        // the flag early.
        told_ = true;
        if (moveRefused_)
            moveRefused_();
        // The moves the same command tries after this one are refused without a word; the next
        // command's are told again.
        QTimer::singleShot(0, this, [this] { told_ = false; });
        return;
    }
    // Any other move keeps what the user typed: the marked controls go into the row, and the row
    // is written as the cursor leaves it.
    if (!anyChanged())
        return;
    try {
        commitAll();
        if (rs.EditMode() != db::adEditNone)
            rs.Update();
    } catch (...) {
        // The row stays in its edit: the move writes it once more and raises the error to the
        // command that moved, which tells it.
    }
}

void BoundFields::MoveComplete(int, const vb::Error *, int &, db::Recordset &)
{
    refresh();
}

// Marked controls are left alone: showing them would replace a text that has not reached the row
// yet.
void BoundFields::RecordChangeComplete(int, long, const vb::Error *, int &, db::Recordset &)
{
    for (Binding &b : bindings_)
        if (!b.changed)
            show(b);
}

void BoundFields::FieldChangeComplete(long, const vb::Error *, int &, db::Recordset &)
{
    if (writing_)
        return;
    for (Binding &b : bindings_)
        if (!b.changed)
            show(b);
}

} // namespace grid
