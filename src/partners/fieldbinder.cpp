/*
 * Keeps widgets and the current row of one recordset equal in both directions. The binder listens
 * to the recordset: a completed move leads to refresh, which fills the controls through show. An
 * edit by the user runs the other way through write, which changes the field but does not update
 * the row. The flag loading_ separates the two directions, so that filling a control is not taken
 * for typing. A recordset must be set before the first bind.
 */
#include "partners/fieldbinder.h"

#include "platform/vb/error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace partners {

FieldBinder::FieldBinder(QObject *parent) : QObject(parent) {}

FieldBinder::~FieldBinder()
{
    // The recordset may live on in other windows and must not keep calling a destroyed listener.
    if (rs_)
        rs_->removeListener(this);
}

// The old recordset is left first, otherwise its moves would still redraw the controls. The
// bindings are kept but nothing is redrawn: the caller follows with refresh.
void FieldBinder::setRecordset(std::shared_ptr<db::Recordset> rs)
{
    if (rs_)
        rs_->removeListener(this);
    rs_ = std::move(rs);
    if (rs_)
        rs_->addListener(this);
}

QString FieldBinder::display(const vb::Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return QString();
    return v.toString();
}

void FieldBinder::bind(QWidget *control, const QString &field)
{
    if (!rs_)
        throw vb::Error(91, QStringLiteral("FieldBinder"), QStringLiteral("Ni nabora zapisov."));
    const int index = rs_->fieldIndex(field);
    if (index < 0)
        throw vb::Error(3265, QStringLiteral("FieldBinder"),
                        QStringLiteral("Polja ") + field + QStringLiteral(" ni v naboru zapisov."));
    // A control bound again only changes its column. Its signal is connected already, and a second
    // connection would write each edit twice.
    const bool known = bound_.contains(control);
    bound_.insert(control, rs_->fieldDef(index).name);
    // A text box takes no more than its column holds: the typing stops where the column does.
    if (const long limit = grid::textLimitOf(rs_->fieldDef(index)); limit > 0) {
        if (auto *e = qobject_cast<QLineEdit *>(control))
            e->setMaxLength(static_cast<int>(limit));
        else if (auto *c = qobject_cast<QComboBox *>(control); c && c->lineEdit())
            c->lineEdit()->setMaxLength(static_cast<int>(limit));
    }
    // Shown before the signal is connected, so the first filling cannot reach the field as an
    // edit.
    show(control, bound_.value(control));
    if (known)
        return;
    QPointer<QWidget> guard(control);
    auto onEdit = [this, guard] {
        if (!loading_ && guard && bound_.contains(guard))
            write(guard);
    };
    if (auto *e = qobject_cast<QLineEdit *>(control))
        connect(e, &QLineEdit::textChanged, this, onEdit);
    else if (auto *c = qobject_cast<QComboBox *>(control))
        connect(c, &QComboBox::editTextChanged, this, onEdit);
    else if (auto *b = qobject_cast<QCheckBox *>(control))
        connect(b, &QCheckBox::toggled, this, onEdit);
    else if (auto *m = qobject_cast<QPlainTextEdit *>(control))
        connect(m, &QPlainTextEdit::textChanged, this, onEdit);
}

void FieldBinder::unbind(QWidget *control)
{
    // The signal stays connected, but its handler finds the control no longer bound and writes
    // nothing. The keys are plain pointers, so a control must be unbound before it is destroyed if
    // the binder lives on.
    bound_.remove(control);
}

void FieldBinder::refresh()
{
    for (auto it = bound_.constBegin(); it != bound_.constEnd(); ++it)
        show(it.key(), it.value());
    // Last, because the callback may read the controls just filled.
    if (afterRefresh)
        afterRefresh();
}

void FieldBinder::show(QWidget *control, const QString &field)
{
    vb::Variant v;
    try {
        if (rs_ && rs_->State() != 0 && !rs_->EOF() && !rs_->BOF())
            v = rs_->Fields(field).Value();
    } catch (const vb::Error &) {
    }
    // Setting a text or a check mark emits the change signal at once; without the flag, showing a
    // row would write into it.
    loading_ = true;
    if (auto *e = qobject_cast<QLineEdit *>(control)) {
        e->setText(display(v));
        // A text longer than its box shows its beginning.
        e->setCursorPosition(0);
    } else if (auto *c = qobject_cast<QComboBox *>(control)) {
        c->setEditText(display(v));
    } else if (auto *b = qobject_cast<QCheckBox *>(control)) {
        b->setChecked(!v.isNull() && !v.isEmpty() && v.toBool());
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(control)) {
        QString t = display(v);
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m->setPlainText(t);
    }
    loading_ = false;
}

void FieldBinder::store(QWidget *control)
{
    if (bound_.contains(control))
        write(control);
}

// Only line edits and combo boxes are checked. For other controls, an unbound one or a missing
// column the result is empty, which reads as accepted.
QString FieldBinder::check(QWidget *control, const QString &caption) const
{
    if (!rs_ || !bound_.contains(control))
        return {};
    const int index = rs_->fieldIndex(bound_.value(control));
    if (index < 0)
        return {};
    QString text;
    if (auto *e = qobject_cast<QLineEdit *>(control))
        text = e->text();
    else if (auto *c = qobject_cast<QComboBox *>(control))
        text = c->currentText();
    else
        return {};
    const db::ColumnDef &def = rs_->fieldDef(index);
    // As in every editor: an amount with which the column's stored amounts could no longer all be
    // added is refused like one the column cannot hold.
    auto fault = grid::checkTyped(text, def);
    if (fault == grid::FieldFault::None)
        fault = grid::checkTypedSum(text, *rs_, index);
    return grid::faultMessage(fault, caption, text, def);
}

void FieldBinder::write(QWidget *control)
{
    if (!rs_ || rs_->State() == 0 || rs_->EOF() || rs_->BOF())
        return;
    const QString field = bound_.value(control);
    vb::Variant value;
    if (auto *e = qobject_cast<QLineEdit *>(control)) {
        value = e->text().isEmpty() ? vb::Variant::null() : vb::Variant(e->text());
    } else if (auto *c = qobject_cast<QComboBox *>(control)) {
        value = c->currentText().isEmpty() ? vb::Variant::null() : vb::Variant(c->currentText());
    } else if (auto *b = qobject_cast<QCheckBox *>(control)) {
        value = vb::Variant(b->isChecked());
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(control)) {
        QString t = m->toPlainText();
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        value = t.isEmpty() ? vb::Variant::null() : vb::Variant(t);
    }
    try {
        // The shown texts are compared, so a stored number 5 and the typed text 5 are the same and
        // the row is not marked as changed. An emptied box becomes Null only where something was
        // stored before.
        const vb::Variant old = rs_->Fields(field).Value();
        // An empty text stays as it is stored (an empty text or Null).
        const bool same = display(old) == display(value) && (old.isNull() == value.isNull() || display(old).isEmpty());
        if (!same)
            rs_->Fields(field).setValue(value);
    } catch (const vb::Error &) {
        // A value the column refuses (too long, not a number) stays in the control only.
    }
}

void FieldBinder::MoveComplete(int, const vb::Error *, int &, db::Recordset &)
{
    // The reason, the error and the status are not looked at: whatever the move was, the row now
    // current is shown.
    refresh();
}

} // namespace partners
