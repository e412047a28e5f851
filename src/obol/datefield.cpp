#include "obol/datefield.h"

#include "core/dates.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/convert.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace obol {

namespace {

class DateFieldFilter : public QObject {
public:
    DateFieldFilter(grid::MaskedDateBox &box, std::function<void()> left)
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
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            if (left_)
                QTimer::singleShot(0, box_, [b = box_, f = left_] {
                    if (b && !b->hasFocus())
                        f();
                });
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<grid::MaskedDateBox> box_;
    std::function<void()> left_;
};

} // namespace

bool checkStatementDateField(grid::MaskedDateBox &box, bool required)
{
    const QString text = core::CompleteDate(box.Text());
    if (text.isEmpty())
        return !required;
    if (!vb::IsDate(vb::Variant(text)))
        return false;
    box.setMaskedText(text);
    return true;
}

void attachStatementDateField(grid::MaskedDateBox &box, bool required, std::function<void()> left)
{
    box.setMask(QStringLiteral("##.##.####"));
    box.setValidation([b = &box, required] { return checkStatementDateField(*b, required); });
    box.installEventFilter(new DateFieldFilter(box, std::move(left)));
}

} // namespace obol
