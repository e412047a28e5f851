#include "codelists/dropdowncombo.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace codelists {

DropDownCombo::DropDownCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void DropDownCombo::showPopup()
{
    if (onDropDown)
        onDropDown();
}

void DropDownCombo::focusInEvent(QFocusEvent *e)
{
    QComboBox::focusInEvent(e);
    if (onGotFocus)
        onGotFocus();
}

void DropDownCombo::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    if (!window()->isVisible() || window()->testAttribute(Qt::WA_WState_Hidden))
        return; // the window is closing
    const bool toOtherWindow = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
    if (!toOtherWindow && onValidate) {
        // A refused value takes the focus back once the move that took it is over; queued before
        // anything the check itself queues (a picker opened then keeps the focus).
        QTimer::singleShot(0, this, [this] {
            if (refocus_) {
                refocus_ = false;
                setFocus(Qt::OtherFocusReason);
            }
        });
        refocus_ = !onValidate();
        if (refocus_)
            return;
    }
    if (onLostFocus)
        onLostFocus();
}

} // namespace codelists
