/*
 * Lays out the dialog for the factor, the method and the kind of overhead, and hands what was
 * typed to delitevVGPRun. One event filter on the two text fields drives the input: it filters
 * keys, turns Enter into Tab, and calls the field's check when the focus really leaves it. The
 * checks share warning_, set while a message is up so that its focus changes start no second
 * check. They hold nothing back: the button passes the field texts on after testing only the size
 * of the factor.
 */
#include "allocation/factordialog.h"

#include "core/keys.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/twips.h"
#include "platform/print/printfont.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/numberread.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace allocation {

namespace {

const QString kTitle = QStringLiteral("NAPAKA PRI VNOSU");

} // namespace

// The host is kept by reference and must outlive the dialog.
DelitevVGP::DelitevVGP(Host &host, QWidget *parent) : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("delitevVGP"));
    setWindowTitle(QStringLiteral("DELITEV REŽIJSKIH STROŠKOV"));
    setModal(true);
    QFont f(print::installedFamily(QStringLiteral("MS Sans Serif")));
    f.setPointSizeF(8.25);
    f.setBold(true);
    // The stand-in families run wider than the bitmap font the layout was measured in: their
    // narrow cut keeps the captions inside their places.
    f.setStretch(QFont::Condensed);
    setFont(f);
    // Sizes and places are in twips, 1440 to the inch: Frame1 runs from 120 to 4935 of the 5085
    // across.
    setFixedSize(grid::toPixels(QSize(5085, 4665)));

    Frame1 = grid::make<QGroupBox>(this, "Frame1", QStringLiteral("Prilagoditev delitve"));
    grid::place(Frame1, 120, 120, 4815, 3855);
    Label1 = grid::make<QLabel>(Frame1, "Label1", QStringLiteral("Faktor (delež kumulativnih rež. str., ki se delijo):"));
    grid::place(Label1, 360, 360, 4215, 255);
    delitvenifaktor = grid::make<QLineEdit>(Frame1, "delitvenifaktor");
    grid::place(delitvenifaktor, 3720, 600, 855, 375);
    Label2 = grid::make<QLabel>(Frame1, "Label2", QStringLiteral("Način delitve:"));
    grid::place(Label2, 2520, 1200, 1215, 375);
    nacindelitve = grid::make<QLineEdit>(Frame1, "nacindelitve");
    grid::place(nacindelitve, 3720, 1200, 855, 375);
    Label3 = grid::make<QLabel>(Frame1, "Label3", QStringLiteral("1 =  brez kontrole kumulative"));
    grid::place(Label3, 240, 1560, 2775, 375);
    Label4 = grid::make<QLabel>(Frame1, "Label4", QStringLiteral("2 =  kumulativni prihodki ne smejo preseči stroškov"));
    grid::place(Label4, 240, 1920, 4455, 255);
    Label5 = grid::make<QLabel>(Frame1, "Label5", QStringLiteral("3 =  kumulativno se prihodki izenačijo s stroški "));
    grid::place(Label5, 240, 2280, 4215, 375);
    Frame2 = grid::make<QGroupBox>(Frame1, "Frame2", QStringLiteral("Režijski stroški za delitev:"));
    grid::place(Frame2, 240, 2760, 3015, 855);
    Option1 = grid::make<QRadioButton>(Frame2, "Option1", QStringLiteral("Kumulativni"));
    grid::place(Option1, 120, 360, 1575, 255);
    Option2 = grid::make<QRadioButton>(Frame2, "Option2", QStringLiteral("Mesečni"));
    grid::place(Option2, 1800, 360, 1095, 255);
    // The two radio buttons share Frame2 as parent, so Qt keeps them exclusive and choice() needs
    // to read only this one.
    Option1->setChecked(true);
    QFont regular = f;
    regular.setBold(false);
    Preklici = grid::make<QPushButton>(this, "Preklici", QStringLiteral("&Prekliči"));
    grid::place(Preklici, 2520, 4200, 975, 300);
    VGPdelitev_NOVA = grid::make<QPushButton>(this, "VGPdelitev_NOVA", QStringLiteral("&V redu"));
    grid::place(VGPdelitev_NOVA, 3840, 4200, 975, 300);
    for (QPushButton *b : {Preklici, VGPdelitev_NOVA}) {
        b->setFont(regular);
        // QDialog makes its buttons auto-default, so Enter pressed outside the text fields could
        // otherwise press one and start the run.
        b->setAutoDefault(false);
    }
    // Each call puts its second widget right after its first, so the calls follow the chain from
    // front to back.
    setTabOrder(delitvenifaktor, nacindelitve);
    setTabOrder(nacindelitve, Option1);
    setTabOrder(Option1, Preklici);
    setTabOrder(Preklici, VGPdelitev_NOVA);

    // Load: the defaults.
    nacindelitve->setText(QStringLiteral("2"));
    delitvenifaktor->setText(QStringLiteral("1"));
    // Only these two fields get the filter; eventFilter relies on it when it takes a field that is
    // not the factor for the method.
    delitvenifaktor->installEventFilter(this);
    nacindelitve->installEventFilter(this);

    connect(Preklici, &QPushButton::clicked, this, [this] { reject(); });
    connect(VGPdelitev_NOVA, &QPushButton::clicked, this, [this] { VGPDELITEV_NOVA_Click(); });
}

FactorChoice DelitevVGP::choice() const
{
    return {delitvenifaktor->text(), nacindelitve->text(), Option1->isChecked()};
}

void DelitevVGP::VGPDELITEV_NOVA_Click()
{
    // A factor no amount can hold is refused by the field's name; the focus stays in it.
    if (grid::refuseTooLarge(delitvenifaktor, delitvenifaktor->text(), QStringLiteral("Faktor"), vb::NumberType::Currency,
                             kTitle))
        return;
    // Nothing is closed here, so the run can be repeated with other values; the window shows the
    // new statement once exec() returns in delitevVGPsfaktorji.
    delitevVGPRun(host_, choice());
}

// The leading number of a field; one no Double holds is refused by the field's name: nullopt.
std::optional<double> DelitevVGP::typed(QLineEdit *field, const QString &text, const QString &name)
{
    const vb::NumberRead n = vb::readNumber(text, vb::NumberType::Double, vb::NumberSyntax::Leading);
    if (n.ok())
        return n.number();
    // The flag stays up exactly as long as the refusal: a FocusOut caused by it would otherwise
    // check the same text again and stack a second message.
    warning_ = true;
    grid::refuseTyped(field, grid::tooLargeMessage(name), kTitle);
    warning_ = false;
    // An empty result means the user has already been told, so the callers return without a
    // message of their own.
    return std::nullopt;
}

void DelitevVGP::delitvenifaktor_Validate()
{
    // text() returns a copy, so the comma is replaced only for this reading: "0,5" is checked as
    // 0.5 and stays "0,5" in the field.
    const std::optional<double> typedFactor =
        typed(delitvenifaktor, delitvenifaktor->text().replace(QLatin1Char(','), QLatin1Char('.')), QStringLiteral("Faktor"));
    if (!typedFactor)
        return;
    const double v = *typedFactor;
    // Zero is outside the range and 12 is inside it: 0 and 12.5 warn, 0.01 and 12 do not.
    if (v <= 0 || v > 12) {
        warning_ = true;
        ui::prompter().msgBox(QStringLiteral("VNESI SMISELN FAKTOR !"), ui::vbOKOnly, kTitle);
        warning_ = false;
    }
}

void DelitevVGP::nacindelitve_Validate()
{
    const std::optional<double> typedMethod = typed(nacindelitve, nacindelitve->text(), QStringLiteral("Način delitve"));
    if (!typedMethod)
        return;
    const double v = *typedMethod;
    // Small whole numbers are exact in a double, so plain comparison is enough; 2.5 warns.
    if (v != 1 && v != 2 && v != 3) {
        warning_ = true;
        ui::prompter().msgBox(QStringLiteral("VNESI NAČIN DELITVE 1 , 2 ali 3 !"), ui::vbOKOnly, kTitle);
        warning_ = false;
    }
}

// Subtracting the window's own centre turns the screen's centre into a top left corner: a 340 by
// 300 window on a 1920 by 1080 screen at the origin goes to 790, 390. This is repeated at every
// show.
void DelitevVGP::showEvent(QShowEvent *event)
{
    // Centred on the screen.
    if (const QScreen *s = screen())
        move(s->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

// Returning true swallows the event before the field sees it.
bool DelitevVGP::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field)
        return QDialog::eventFilter(watched, event);
    // The selection is queued because the field handles this event, and a mouse click that caused
    // it, after the filter; either could replace a selection made now.
    if (event->type() == QEvent::FocusIn) {
        // The text selected from its start (at most 20 characters).
        QMetaObject::invokeMethod(field, [field] { field->setSelection(0, 20); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::FocusOut && !warning_) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Opening a context menu or switching to another window takes the focus away without the
        // user having left the field, so neither starts a check.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            if (field == delitvenifaktor)
                delitvenifaktor_Validate();
            else
                nacindelitve_Validate();
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // Enter moves on as Tab does, and is swallowed so that it does not also reach the
            // field or the dialog.
            core::SendKeysSafe(QStringLiteral("{tab}"));
            return true;
        }
        // Keys without text, such as the arrows, skip the character tests.
        if (field == delitvenifaktor && !ke->text().isEmpty()) {
            const QChar ch = ke->text().at(0);
            // Compares character codes: letters lie above '9' and are dropped, while digits,
            // comma, minus and control characters such as Backspace lie below and go on.
            if (ch.unicode() > '9')
                return true;
            if (ch == QLatin1Char('.')) {
                // A typed point enters the field as a comma. The replacement goes straight to the
                // field's event(), which bypasses this filter, and the point itself is swallowed
                // so that only one character appears.
                QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, ke->modifiers(), QStringLiteral(","));
                field->event(&comma);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace allocation
