#include "platform/ui/figurefit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace ui {

namespace {

constexpr qreal kSmallest = 2.0 / 3.0; // of the box's own font size
const QString kMark = QStringLiteral("###");

bool isFigureBox(const QLineEdit *box)
{
    // A spin box's or combo box's own editor is edited while its owner has the focus.
    return box && (box->alignment() & Qt::AlignRight) && box->echoMode() == QLineEdit::Normal && !box->hasFocus()
           && !(box->parentWidget() && box->parentWidget()->hasFocus()) && !box->displayText().isEmpty();
}

QStyleOptionFrame frameOption(const QLineEdit *box)
{
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.rect = box->contentsRect();
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (box->isReadOnly())
        opt.state |= QStyle::State_ReadOnly;
    opt.features = QStyleOptionFrame::None;
    return opt;
}

// The room the box's text has, as QLineEdit lays it out (its own margin of 2 pixels a side).
QRectF textRoom(const QLineEdit *box, const QStyleOptionFrame &opt)
{
    QRect r = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
    r = r.marginsRemoved(box->textMargins());
    return QRectF(r).adjusted(2, 0, -2, 0);
}

class FigureFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint && event->type() != QEvent::ToolTip)
            return false;
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (!isFigureBox(box))
            return false;
        const FittedFigure f = fittedFigure(box);
        if (f.fits)
            return false;
        if (event->type() == QEvent::ToolTip) {
            if (!box->toolTip().isEmpty())
                return false;
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), box->displayText(), box);
            return true;
        }
        const QStyleOptionFrame opt = frameOption(box);
        QPainter p(box);
        box->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, box);
        QFont font = box->font();
        font.setPointSizeF(f.pointSize);
        p.setFont(font);
        p.setPen(box->palette().color(box->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        p.drawText(textRoom(box, opt), Qt::AlignRight | Qt::AlignVCenter, f.shown);
        return true;
    }
};

} // namespace

FittedFigure fittedFigure(const QLineEdit *box)
{
    if (!isFigureBox(box))
        return {};
    return fitFigure(box->font(), box->displayText(), textRoom(box, frameOption(box)).width());
}

FittedFigure fitFigure(const QFont &own, const QString &text, qreal room)
{
    FittedFigure f;
    QFont font = own;
    const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
    f.pointSize = size;
    if (QFontMetricsF(font).horizontalAdvance(text) <= room)
        return f;
    f.fits = false;
    for (qreal smaller = size - 0.5; smaller >= size * kSmallest; smaller -= 0.5) {
        font.setPointSizeF(smaller);
        if (QFontMetricsF(font).horizontalAdvance(text) <= room) {
            f.shown = text;
            f.pointSize = smaller;
            return f;
        }
    }
    f.shown = kMark;
    return f;
}

void installFigureFit(QObject *application)
{
    // Once an application, whichever made it.
    if (!application || application->property("zevFigureFit").toBool())
        return;
    application->setProperty("zevFigureFit", true);
    application->installEventFilter(new FigureFit(application));
}

namespace {
// Every application object of a program that links the rule gets it, the tests' own included.
void installFigureFitOnStart()
{
    // Once the application object is whole: filters set while it is being made are not used.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { installFigureFit(QCoreApplication::instance()); }, Qt::QueuedConnection);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installFigureFitOnStart)

} // namespace ui
