#include "platform/grid/maskeddatebox.h"

#include "platform/grid/fieldcheck.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "platform/vb/typeddate.h"
#include "platform/ui/prompter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace grid {
namespace {

bool isMaskPlace(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('9') || c == QLatin1Char('?') || c == QLatin1Char('A')
           || c == QLatin1Char('a') || c == QLatin1Char('&') || c == QLatin1Char('C');
}

// The input-mask character of the line edit for a place of the masked edit notation.
QChar qtPlace(QChar c)
{
    switch (c.unicode()) {
    case '#':
    case '9':
        return QLatin1Char('9');
    case '?':
        return QLatin1Char('a');
    case 'A':
    case 'a':
        return QLatin1Char('n');
    default:
        return QLatin1Char('x');
    }
}

bool isQtMaskSpecial(QChar c)
{
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");
    return special.contains(c);
}

} // namespace

MaskedDateBox::MaskedDateBox(QWidget *parent) : QLineEdit(parent)
{
    setMask(QStringLiteral("##.##.####"));
}

MaskedDateBox::~MaskedDateBox()
{
    watchApplication(false);
}

void MaskedDateBox::setMask(const QString &mask)
{
    mask_ = mask;
    literals_.clear();
    placeKinds_.clear();
    QString qt;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        QChar c = mask.at(i);
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            c = mask.at(++i);
            literals_ += c;
            placeKinds_ += QChar();
            if (isQtMaskSpecial(c))
                qt += QLatin1Char('\\');
            qt += c;
        } else if (isMaskPlace(c)) {
            literals_ += QChar();
            placeKinds_ += c;
            qt += qtPlace(c);
        } else {
            literals_ += c;
            placeKinds_ += QChar();
            if (isQtMaskSpecial(c))
                qt += QLatin1Char('\\');
            qt += c;
        }
    }
    if (mask.isEmpty())
        setInputMask(QString());
    else
        setInputMask(qt + QLatin1Char(';') + prompt_);
}

void MaskedDateBox::setPromptChar(QChar c)
{
    const QString keep = Text();
    prompt_ = c;
    setMask(mask_);
    setMaskedText(keep);
}

bool MaskedDateBox::isInputPlace(int index) const
{
    return index >= 0 && index < literals_.size() && literals_.at(index).isNull();
}

bool MaskedDateBox::takes(int index, QChar c) const
{
    switch (placeKinds_.at(index).unicode()) {
    case '#':
    case '9':
        return c.isDigit() && c.unicode() < 128;
    case '?':
        return c.isLetter();
    case 'A':
    case 'a':
        return c.isLetterOrNumber();
    default:
        return !c.isNull();
    }
}

int MaskedDateBox::firstEmptyPlace() const
{
    const QString shown = displayText();
    for (int i = 0; i < literals_.size(); ++i) {
        if (isInputPlace(i) && (i >= shown.size() || shown.at(i) == prompt_ || shown.at(i) == QLatin1Char(' ')))
            return i;
    }
    return static_cast<int>(literals_.size());
}

bool MaskedDateBox::fitsMask(const QString &text) const
{
    if (text.size() != literals_.size())
        return false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isInputPlace(i)) {
            if (c != literals_.at(i))
                return false;
        } else if (c != prompt_ && c != QLatin1Char(' ') && !takes(i, c)) {
            return false;
        }
    }
    return true;
}

QString MaskedDateBox::Text() const
{
    return mask_.isEmpty() ? text() : displayText();
}

bool MaskedDateBox::setMaskedText(const QString &value)
{
    if (mask_.isEmpty()) {
        setText(value);
        return true;
    }
    if (value.isEmpty()) {
        clear();
        return true;
    }
    if (!fitsMask(value))
        return false;
    // The line edit takes a blank for a place not filled in.
    QString t = value;
    for (int i = 0; i < t.size(); ++i) {
        if (isInputPlace(i) && t.at(i) == prompt_)
            t[i] = QLatin1Char(' ');
    }
    setText(t);
    return true;
}

QString MaskedDateBox::ClipText() const
{
    if (mask_.isEmpty())
        return text();
    const QString shown = displayText();
    QString out;
    for (int i = 0; i < shown.size(); ++i) {
        if (isInputPlace(i) && shown.at(i) != prompt_)
            out += shown.at(i);
    }
    return out;
}

QString MaskedDateBox::FormattedText() const
{
    const QString t = Text();
    if (format_.isEmpty())
        return t;
    for (int i = 0; i < t.size(); ++i) {
        if (isInputPlace(i) && t.at(i) == prompt_)
            return t;
    }
    // A date the box's own check would refuse (a year outside the firm's range) is no date here
    // either: the one reader of typed dates decides.
    const vb::TypedDate d = vb::readTypedDate(t);
    if (!d.ok())
        return t;
    return vb::Format(vb::Variant(d.date), format_);
}

int MaskedDateBox::SelStart() const
{
    return hasSelectedText() ? static_cast<int>(selectionStart()) : cursorPosition();
}

void MaskedDateBox::setSelStart(int position)
{
    deselect();
    setCursorPosition(position);
}

int MaskedDateBox::SelLength() const
{
    return hasSelectedText() ? static_cast<int>(selectionLength()) : 0;
}

void MaskedDateBox::setSelLength(int length)
{
    const int start = SelStart();
    if (length <= 0) {
        setSelStart(start);
        return;
    }
    setSelection(start, length);
}

bool MaskedDateBox::isDateBox() const
{
    return mask_ == QLatin1String("##.##.####");
}

vb::TypedDate MaskedDateBox::typedDate() const
{
    return vb::readTypedDate(Text());
}

QString MaskedDateBox::fieldName() const
{
    if (!fieldName_.isEmpty())
        return fieldName_;
    auto plain = [](QString t) { return t.remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed(); };
    QWidget *parent = parentWidget();
    if (parent) {
        const QList<QLabel *> labels = parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        for (QLabel *l : labels)
            if (l->buddy() == this && !plain(l->text()).isEmpty())
                return plain(l->text());
        // The label nearest before the box: on its row to its left, else above it.
        const QRect me = geometry();
        QLabel *best = nullptr;
        int bestDistance = 0;
        for (QLabel *l : labels) {
            if (plain(l->text()).isEmpty())
                continue;
            const QRect r = l->geometry();
            const bool sameRow = r.bottom() >= me.top() && r.top() <= me.bottom() && r.right() <= me.left() + 2;
            const bool above = r.bottom() <= me.top() + 2 && r.right() >= me.left() && r.left() <= me.right();
            if (!sameRow && !above)
                continue;
            const int distance = sameRow ? me.left() - r.right() : (me.top() - r.bottom()) + 1000;
            if (!best || distance < bestDistance) {
                best = l;
                bestDistance = distance;
            }
        }
        if (best)
            return plain(best->text());
        // A box alone in a frame goes by the frame's title.
        if (const auto *frame = qobject_cast<const QGroupBox *>(parent); frame && !plain(frame->title()).isEmpty())
            return plain(frame->title());
    }
    if (!accessibleName().isEmpty())
        return accessibleName();
    return objectName();
}

bool MaskedDateBox::checkTypedDate()
{
    if (!isDateBox())
        return true;
    const QString typed = Text();
    const vb::TypedDate d = vb::readTypedDate(typed);
    if (d.empty())
        return true;
    if (!d.ok()) {
        ui::prompter().msgBox(vb::typedDateRefusal(d, fieldName(), typed), ui::vbOKOnly | ui::vbExclamation,
                              QStringLiteral("NAPAKA!"));
        return false;
    }
    setMaskedText(vb::typedDateText(d.date));
    return true;
}

bool MaskedDateBox::validateNow()
{
    if (inValidation_)
        return true;
    inValidation_ = true;
    bool ok = checkTypedDate();
    if (ok && validate_)
        ok = validate_();
    inValidation_ = false;
    return ok;
}

void MaskedDateBox::keyPressEvent(QKeyEvent *event)
{
    QString typed = event->text();
    if (typed == QLatin1String(","))
        typed = QStringLiteral(".");
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (!mask_.isEmpty() && typed.size() == 1 && mods == Qt::NoModifier) {
        const QChar c = typed.at(0);
        const int pos = hasSelectedText() ? static_cast<int>(selectionStart()) : cursorPosition();
        // A separator typed moves on past the next such literal; the places skipped stay as they are
        // (those selected are emptied).
        if (!isInputPlace(pos) || !takes(pos, c)) {
            // The box already stepped over this separator after the last place of the part.
            if (pos > 0 && !isInputPlace(pos - 1) && literals_.at(pos - 1) == c && !hasSelectedText()) {
                event->accept();
                return;
            }
            for (int i = pos; i < literals_.size(); ++i) {
                if (!isInputPlace(i) && literals_.at(i) == c) {
                    // Typed over a selection, the separator replaces it: the places selected
                    // are emptied, not kept as if typed.
                    if (hasSelectedText())
                        del();
                    deselect();
                    setCursorPosition(i + 1);
                    event->accept();
                    return;
                }
            }
        }
        if (typed != event->text()) {
            QKeyEvent replaced(event->type(), Qt::Key_Period, event->modifiers(), typed, event->isAutoRepeat(),
                               static_cast<quint16>(event->count()));
            QLineEdit::keyPressEvent(&replaced);
            event->setAccepted(replaced.isAccepted());
            return;
        }
    }
    if (mask_.isEmpty() && typed != event->text()) {
        QKeyEvent replaced(event->type(), Qt::Key_Period, event->modifiers(), typed, event->isAutoRepeat(),
                           static_cast<quint16>(event->count()));
        QLineEdit::keyPressEvent(&replaced);
        event->setAccepted(replaced.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool MaskedDateBox::causesValidation(const QWidget *target) const
{
    if (!target || target == this || target->window() != window())
        return false;
    const QVariant p = target->property("CausesValidation");
    return !p.isValid() || p.toBool();
}

void MaskedDateBox::focusInEvent(QFocusEvent *event)
{
    watchApplication(true);
    QLineEdit::focusInEvent(event);
    // Given the focus by its window (opened or activated) or by the program, with the cursor
    // after the last place, where no key is taken: the text is selected, as when the box is
    // reached with Tab, so that the first key typed starts the date anew.
    const Qt::FocusReason reason = event->reason();
    if (!mask_.isEmpty() && !hasSelectedText()
        && (reason == Qt::ActiveWindowFocusReason || reason == Qt::OtherFocusReason)) {
        bool placeAhead = false;
        for (int i = cursorPosition(); i < literals_.size() && !placeAhead; ++i)
            placeAhead = isInputPlace(i);
        if (!placeAhead)
            selectAll();
    }
}

void MaskedDateBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // The blank places are narrow: a click into them lands after the mask's last place, where
    // nothing can be typed.
    if (!mask_.isEmpty() && event->button() == Qt::LeftButton && !hasSelectedText()) {
        const int first = firstEmptyPlace();
        if (cursorPosition() > first)
            setCursorPosition(first);
    }
}

void MaskedDateBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    // In a box with nothing typed the word a double click selects is blanks and separators, which
    // the next digits would replace: the typing starts at the first place, as after a click.
    if (!mask_.isEmpty() && event->button() == Qt::LeftButton && ClipText().trimmed().isEmpty()) {
        deselect();
        setCursorPosition(firstEmptyPlace());
    }
}

void MaskedDateBox::focusOutEvent(QFocusEvent *event)
{
    // A box the focus only passes through while another takes it back is left unchecked.
    const bool already = validated_ || takingFocusBack();
    validated_ = false;
    const Qt::FocusReason reason = event->reason();
    if (!already && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
        && causesValidation(QApplication::focusWidget()) && !validateNow()) {
        // The focus stays here; the click that moved it is refused too (the filter stays on).
        QApplication::beep();
        swallowRelease_ = false;
        {
            const TakingFocusBack back;
            setFocus(Qt::OtherFocusReason);
        }
        refusedFocusChange_ = true;
        QTimer::singleShot(0, this, [this] { refusedFocusChange_ = false; });
        return;
    }
    watchApplication(false);
    QLineEdit::focusOutEvent(event);
}

bool MaskedDateBox::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The press that tried to move the focus away when the validation refused it.
        if (refusedFocusChange_ && watched != this && watched->isWidgetType()) {
            swallowRelease_ = true;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (swallowRelease_ && watched != this) {
            swallowRelease_ = false;
            return true;
        }
        break;
    case QEvent::Shortcut:
        // A mnemonic moves the focus and acts at once: validate before it does either.
        if (hasFocus() && watched->isWidgetType() && causesValidation(static_cast<QWidget *>(watched))) {
            if (!validateNow()) {
                QApplication::beep();
                return true;
            }
            validated_ = true;
            QTimer::singleShot(0, this, [this] { validated_ = false; });
        }
        break;
    default:
        break;
    }
    return QLineEdit::eventFilter(watched, event);
}

void MaskedDateBox::watchApplication(bool on)
{
    if (on == watching_ || !qApp)
        return;
    watching_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

} // namespace grid
