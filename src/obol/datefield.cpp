/*
 * Sets up a masked box for date entry by giving it a mask, a validation callback and an event
 * filter that it owns. The filter defers its focus work with zero-delay timers, so the box handles
 * the event first. On leaving, the validation accepts or refuses the text, and the callback runs
 * once the focus is really gone.
 */
#include "obol/datefield.h"

#include "platform/grid/maskeddatebox.h"
#include "platform/vb/typeddate.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace obol {

namespace {

class DateFieldFilter : public QObject {
public:
    DateFieldFilter(grid::MaskedDateBox &box, DateFieldLeft left)
        : QObject(&box), box_(&box), left_(std::move(left))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != box_)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            // Selecting at once could be undone by the box's own focus handling, which follows
            // this filter; 10 is the length of "##.##.####".
            QTimer::singleShot(0, box_, [b = box_] {
                b->setSelStart(0);
                b->setSelLength(10);
            });
            break;
        case QEvent::KeyPress: {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Enter goes on as a Tab would.
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QApplication::sendEvent(box_, &tab);
                // The Enter is swallowed here; the Tab sent above passes this filter untouched.
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            if (left_) {
                // The widget taking the focus is known now; by the time the field's check has
                // run, a click that took it may have moved it on.
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                QTimer::singleShot(0, box_, [b = box_, f = left_, reason, to = QPointer<QWidget>(QApplication::focusWidget())] {
                    // A box that has the focus again by now was not left.
                    if (b && !b->hasFocus())
                        f(reason, to.data());
                });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<grid::MaskedDateBox> box_;
    DateFieldLeft left_;
};

} // namespace

bool checkStatementDateField(grid::MaskedDateBox &box, bool required)
{
    const vb::TypedDate d = box.typedDate();
    if (d.empty())
        return !required;
    if (!d.ok())
        return false;
    // Written back only after a successful parse, so a refused entry stays as typed.
    box.setMaskedText(vb::typedDateText(d.date));
    return true;
}

void attachStatementDateField(grid::MaskedDateBox &box, bool required, DateFieldLeft left)
{
    box.setMask(QStringLiteral("##.##.####"));
    box.setValidation([b = &box, required] { return checkStatementDateField(*b, required); });
    box.installEventFilter(new DateFieldFilter(box, std::move(left)));
}

} // namespace obol
