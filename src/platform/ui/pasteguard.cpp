#include "platform/ui/pasteguard.h"

#include "platform/ui/prompter.h"

#include <QAction>
#include <QCoreApplication>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace ui {

namespace {

constexpr const char *kCaption = "fieldCaption";
// QLineEdit's own limit when none is set.
constexpr int kNoLimit = 32767;

// What the box's paste would insert.
QString pastedText(QClipboard::Mode mode)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return {};
    return clipboard->text(mode);
}

bool guarded(const QLineEdit *e)
{
    return e && !e->isReadOnly() && e->isEnabled() && e->maxLength() < kNoLimit && e->inputMask().isEmpty();
}

// Refuses `pasted` when it does not fit `box`: true when it was refused (nothing pasted).
bool refuseLongText(QLineEdit *box, const QString &pasted)
{
    if (!guarded(box) || pasteFits(box, pasted))
        return false;
    QPointer<QLineEdit> kept(box);
    prompter().msgBox(pasteTooLongMessage(fieldCaptionOf(box), box->maxLength()), vbExclamation, QStringLiteral("NAPAKA!"));
    if (kept)
        kept->setFocus();
    return true;
}

bool refuseLongPaste(QLineEdit *box, QClipboard::Mode mode)
{
    return refuseLongText(box, pastedText(mode));
}

// A text dropped into `box` by drag and drop: it is put in at the drop point, beside what the box
// holds (a move inside the box itself lengthens nothing). One that does not fit whole is refused
// like a paste: the drop is ignored (the dragged text stays where it came from) and the box's
// refusal is told once the drag has ended, not inside the drag's own handling.
bool refuseLongDrop(QLineEdit *box, QDropEvent *drop)
{
    const QMimeData *data = drop->mimeData();
    if (!data || !data->hasText())
        return false;
    if (drop->source() == box && drop->dropAction() == Qt::MoveAction)
        return false;
    const QString dropped = data->text();
    if (box->text().size() + dropped.size() <= box->maxLength())
        return false;
    drop->setDropAction(Qt::IgnoreAction);
    drop->ignore();
    QPointer<QLineEdit> kept(box);
    QTimer::singleShot(0, box, [kept] {
        if (!kept)
            return;
        prompter().msgBox(pasteTooLongMessage(fieldCaptionOf(kept), kept->maxLength()), vbExclamation,
                          QStringLiteral("NAPAKA!"));
        if (kept)
            kept->setFocus();
    });
    return true;
}

} // namespace

QAction *pasteActionOf(const QMenu *menu)
{
    // The entry's caption as the line edit makes it, in the language loaded ("&Prilepi").
    const QString caption = QLineEdit::tr("&Paste").remove(QLatin1Char('&'));
    for (QAction *a : menu->actions())
        if (a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == caption)
            return a;
    return nullptr;
}

namespace {

class PasteGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ContextMenu:
        case QEvent::MouseButtonRelease:
        case QEvent::Drop:
            break;
        default:
            return false;
        }
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (!guarded(box))
            return false;
        if (event->type() == QEvent::Drop)
            return refuseLongDrop(box, static_cast<QDropEvent *>(event));
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            return key->matches(QKeySequence::Paste) && refuseLongPaste(box, QClipboard::Clipboard);
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            return mouse->button() == Qt::MiddleButton && QGuiApplication::clipboard()
                   && QGuiApplication::clipboard()->supportsSelection()
                   && refuseLongPaste(box, QClipboard::Selection);
        }
        // The box's own menu, its "Prilepi" put through the same check.
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        if (!menu)
            return false;
        if (QAction *paste = pasteActionOf(menu.get())) {
            QObject::disconnect(paste, &QAction::triggered, box, nullptr);
            QPointer<QLineEdit> target(box);
            QObject::connect(paste, &QAction::triggered, box, [target] {
                if (target && !refuseLongPaste(target, QClipboard::Clipboard))
                    target->paste();
            });
        }
        QPointer<QMenu> shown(menu.get());
        menu->exec(menuEvent->globalPos());
        if (!shown)
            menu.release();
        return true;
    }
};

} // namespace

QString fieldCaptionOf(const QLineEdit *box)
{
    const QString caption = box->property(kCaption).toString();
    if (!caption.isEmpty())
        return caption;
    if (!box->accessibleName().isEmpty())
        return box->accessibleName();
    // The label the box stands for: its buddy, else the nearest label left of it on its line.
    QString label;
    if (const QWidget *parent = box->parentWidget()) {
        const QRect g = box->geometry();
        int nearest = -1;
        for (const QLabel *l : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            const QRect lg = l->geometry();
            if (l->buddy() == box) {
                label = l->text();
                break;
            }
            if (l->isVisibleTo(parent) && lg.right() <= g.left() + 2 && lg.top() <= g.center().y()
                && lg.bottom() >= g.center().y() && lg.right() > nearest) {
                nearest = lg.right();
                label = l->text();
            }
        }
    }
    label = label.remove(QLatin1Char('&')).trimmed();
    if (label.endsWith(QLatin1Char(':')))
        label.chop(1);
    return label.isEmpty() ? box->objectName() : label.trimmed();
}

void setFieldCaption(QLineEdit *box, const QString &caption)
{
    box->setProperty(kCaption, caption);
}

QString pasteTooLongMessage(const QString &fieldName, int maxLength)
{
    return QStringLiteral("Polje \"%1\" sprejme največ %2 znakov!").arg(fieldName).arg(maxLength);
}

bool pasteFits(const QLineEdit *box, const QString &pasted)
{
    return box->text().size() - box->selectedText().size() + pasted.size() <= box->maxLength();
}

bool insertPasted(QLineEdit *box, const QString &text)
{
    if (refuseLongText(box, text))
        return false;
    box->insert(text);
    return true;
}

void installPasteGuard(QObject *application)
{
    // Once an application, whichever made it.
    if (!application || application->property("zevPasteGuard").toBool())
        return;
    application->setProperty("zevPasteGuard", true);
    application->installEventFilter(new PasteGuard(application));
}

namespace {
// Every application object of a program that links the rule gets it, the tests' own included.
void installPasteGuardOnStart()
{
    // Once the application object is whole: filters set while it is being made are not used.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { installPasteGuard(QCoreApplication::instance()); }, Qt::QueuedConnection);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installPasteGuardOnStart)

} // namespace ui
