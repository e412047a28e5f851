/*
 * Lets the user check one label's values through a modal dialog that talks to the report run only
 * through the shared report variables. The constructor fills the boxes from them, and each button
 * writes its outcome back and closes the dialog. Printing takes over the boxes after checking the
 * numbers; the other buttons drop what was typed and leave just a zero count or a word in VAR(0).
 * The variables must therefore exist before the dialog is built.
 */
#include "report/frmparnal.h"

#include "report/handover.h"

#include "platform/grid/fieldcheck.h"
#include "platform/grid/twips.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/numberread.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace report {

namespace {

// The window was laid out truncating twips to whole pixels.
constexpr grid::Rounding kRounding = grid::Rounding::Truncated;

QString fieldText(const vb::Variant &v)
{
    return v.isNull() ? QString() : vb::CStr(v);
}

} // namespace

std::vector<QString> labelPromptTexts(const std::vector<vb::Variant> &vars)
{
    // Seven elements for six boxes: VAR(0) has no box, it carries the word "VSE" or "CANCEL" that
    // a button leaves.
    if (vars.size() < 7)
        vb::raise(vb::err::SubscriptOutOfRange);
    return {fieldText(vars[1]), fieldText(vars[2]), fieldText(vars[3]),
            fieldText(vars[4]), fieldText(vars[5]), fieldText(vars[6])};
}

void labelPromptAccept(std::vector<vb::Variant> &vars, const std::vector<QString> &texts)
{
    // Both sizes are checked before the first assignment, so a vector that is too short leaves the
    // variables as they were.
    if (vars.size() < 7 || texts.size() < 6)
        vb::raise(vb::err::SubscriptOutOfRange);
    vars[1] = vb::Variant(texts[0]);
    vars[3] = vb::Variant(texts[2]);
    vars[2] = vb::Variant(texts[1]);
    // The prices go back as formatted text, while the count below goes back as a number: "12 kos"
    // gives 12.
    vars[5] = vb::Variant(vb::Format(vb::Variant(texts[4]), QStringLiteral("##,##0.00")));
    vars[6] = vb::Variant(vb::Format(vb::Variant(texts[5]), QStringLiteral("##,##0.00")));
    // The count as Val reads it; the window refused a count no number holds before (0 here).
    vars[4] = vb::Variant(vb::readNumber(texts[3], vb::NumberType::Double, vb::NumberSyntax::Leading).number());
}

FrmPARnal::FrmPARnal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPARnal"));
    setWindowTitle(QStringLiteral("Parametri nalepke"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(grid::toPixelsTruncated(5835), grid::toPixelsTruncated(3195) - 25);
    move(grid::toPixelsTruncated(2760), grid::toPixelsTruncated(3750));
    auto label = [this](const char *name, const QString &text, int l, int t, int w) {
        auto *lb = new QLabel(text, this);
        lb->setObjectName(QLatin1String(name));
        lb->setGeometry(grid::toPixels(l, t, w, 255, kRounding));
    };
    label("Label1", QStringLiteral("Šifra:"), 120, 120, 1935);
    label("Label2", QStringLiteral("Koda:"), 2520, 120, 1815);
    label("Label3", QStringLiteral("Naziv:"), 120, 840, 2775);
    label("Label4", QStringLiteral("Vp cena:"), 120, 1560, 1935);
    label("Label5", QStringLiteral("Mp cena:"), 2640, 1560, 1695);
    label("Label6", QStringLiteral("Število nalepk:"), 120, 2280, 1815);
    QLineEdit *ident = field("Ident", 120, 360, 2175);
    QLineEdit *koda = field("Koda", 2520, 360, 1935);
    QLineEdit *naziv = field("Naziv", 120, 1080, 4335);
    QLineEdit *vp = field("Vpcena", 120, 1800, 2175);
    QLineEdit *mp = field("Mpcena", 2640, 1800, 1815);
    QLineEdit *kol = field("kolicina", 120, 2520, 2175);
    // Index i here belongs to VAR(i+1), the order both label functions count on. The boxes are
    // created in another order, Koda before Naziv and the prices before the count, and that
    // creation order is the one Tab and Enter follow.
    fields_ = {ident, naziv, koda, kol, vp, mp};
    auto button = [this](const char *name, const QString &text, int l, int t, int w, void (FrmPARnal::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(grid::toPixels(l, t, w, 495, kRounding));
        // Buttons in a dialog are auto-default otherwise, which would let Enter press one of them.
        b->setAutoDefault(false);
        // The narrow buttons of the original wrap their captions; here the font shrinks to fit.
        QFont f = b->font();
        // Half a point at a time, so 9 points reach the floor of 6 in at most six steps; a caption
        // still too wide then stays at 6.
        while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(text) > b->width() - 6)
            f.setPointSizeF(f.pointSizeF() - 0.5);
        b->setFont(f);
        connect(b, &QPushButton::clicked, this, slot);
    };
    button("Preskoci", QStringLiteral("Preskoči nalepko"), 4680, 240, 1095, &FrmPARnal::Preskoci_Click);
    button("CancelButton", QStringLiteral("Prekini tiskanje"), 4680, 840, 1095, &FrmPARnal::CancelButton_Click);
    button("OKButton", QStringLiteral("Izpiši nalepke"), 3240, 2400, 1215, &FrmPARnal::OKButton_Click);
    button("Command1", QStringLiteral("Izpiši vse"), 4680, 2400, 1095, &FrmPARnal::Command1_Click);
    const std::vector<QString> texts = labelPromptTexts(handover().ReportVars);
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(texts[i]);
}

QLineEdit *FrmPARnal::field(const char *name, int left, int top, int width)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(grid::toPixels(left, top, width, 285, kRounding));
    e->installEventFilter(this);
    return e;
}

// Sees the keys of the six boxes only, as field() installs it on each. Returning true swallows
// Enter, so neither the box nor the dialog acts on it; other events pass on.
bool FrmPARnal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter moves on to the next field.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The checks stop at the first refusal, so the user gets one message at a time. The first two
// calls return true on refusal and are negated, the last returns true on acceptance.
bool FrmPARnal::boxesAccepted()
{
    // The prices are shown formatted and the count is read as a number: a value no number holds
    // is refused by the field's name, the focus back in it.
    return !grid::refuseTooLarge(fields_[4], fields_[4]->text(), QStringLiteral("Vp cena"), vb::NumberType::Double,
                                 QStringLiteral("Parametri nalepke"))
        && !grid::refuseTooLarge(fields_[5], fields_[5]->text(), QStringLiteral("Mp cena"), vb::NumberType::Double,
                                 QStringLiteral("Parametri nalepke"))
        && grid::typedLeadingNumber(fields_[3], QStringLiteral("Število nalepk"), vb::NumberType::Double,
                                    QStringLiteral("Parametri nalepke"));
}

void FrmPARnal::OKButton_Click()
{
    // A refusal comes before anything is written: the dialog stays open and the variables keep
    // their values.
    if (!boxesAccepted())
        return;
    std::vector<QString> texts;
    for (QLineEdit *e : fields_)
        texts.push_back(e->text());
    labelPromptAccept(handover().ReportVars, texts);
    accept();
}

void FrmPARnal::Preskoci_Click()
{
    // Only the count changes, and edits in the boxes are dropped unchecked. The index relies on
    // the constructor having raised an error for fewer than seven variables.
    handover().ReportVars[4] = vb::Variant(0.0);
    accept();
}

void FrmPARnal::Command1_Click()
{
    handover().ReportVars[0] = vb::Variant(QStringLiteral("VSE"));
    accept();
}

void FrmPARnal::CancelButton_Click()
{
    // Cancelling also ends in accept(), so the word in VAR(0) is what tells it apart, not the
    // dialog's result.
    handover().ReportVars[0] = vb::Variant(QStringLiteral("CANCEL"));
    accept();
}

void showLabelPrompt()
{
    FrmPARnal w;
    // The result is ignored. Closing by Escape or the title bar writes nothing, so the variables
    // stay as prepared.
    w.exec();
}

} // namespace report
