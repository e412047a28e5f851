/*
 * Builds an RTF editing panel, used for letters and for agreements, whose toolbar formats the text
 * box below it. A choice in a box or a formatting button becomes a partial character format that
 * applyFormat merges into RACTXT; in the other direction, cursor and selection moves make
 * RACTXT_SelChange show the format found there. Opening and saving go through file dialogs, and
 * the host kind decides how an opened text enters the editor. The owner calls Polnifonte to fill
 * the boxes and then startValues, whose font replaces the one Polnifonte applied.
 */
#include "communication/klavzula.h"

#include "platform/rtf/rtf.h"
#include "platform/ui/pasteguard.h"
#include "platform/ui/prompter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace communication {

// The order matters: Polnifonte fills Barve in this order, and Barve_Click and RACTXT_SelChange
// use the box's index directly as an index here. The values hold red in the lowest byte, then
// green, then blue.
const ColourEntry kColours[4] = {{"Črno", 0}, {"Modro", 16711680}, {"Rdeče", 255}, {"Zeleno", 65280}};

// Unpacks red from the low byte, unlike the usual RRGGBB order. 16711680 is 0xFF0000, so red and
// green come out 0 and blue 255; 255 comes out as pure red.
QColor colourOfValue(long value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

namespace {

// Kept inside a function so that it is constructed on first use, whatever the order in which other
// static objects start. Until setFontSources fills it, it is empty and fontBoxEntries asks Qt
// instead.
std::function<QStringList()> &displayFamilies()
{
    static std::function<QStringList()> f;
    return f;
}
std::function<int()> &printerFonts()
{
    static std::function<int()> f;
    return f;
}

// The inverse of colourOfValue, for comparing an editor colour with kColours: pure blue gives 255
// << 16 = 16711680, the entry "Modro". Alpha is dropped.
long valueOfColour(const QColor &c)
{
    return long(c.red()) | (long(c.green()) << 8) | (long(c.blue()) << 16);
}

// These strings are keys as well as captions: each is stored in its button's "description"
// property, which button() searches and KLavtlb_ButtonClick compares. Changing one here means
// changing those comparisons too. They are UTF-8, so they are read with fromUtf8.
const char *const kButtons[6] = {"Krepko", "Podčrtano", "Copy", "Paste", "Čitaj", "Shrani"};

} // namespace

// Replaces both sources at once; an empty function brings back the default for that source. Boxes
// already filled keep their entries until Polnifonte runs again.
void setFontSources(std::function<QStringList()> families, std::function<int()> printerFontCount)
{
    displayFamilies() = std::move(families);
    printerFonts() = std::move(printerFontCount);
}

QStringList fontBoxEntries()
{
    const QStringList display = displayFamilies() ? displayFamilies()() : QFontDatabase::families();
    // The printer's own count limits the list; without one the display's fonts are counted.
    long n = printerFonts() ? printerFonts()() : 0;
    // A printer that reports no fonts, or no printer source at all, must not empty the list, so
    // the display's count takes over.
    if (n <= 0)
        n = display.size();
    if (n > 60)
        n = 60;
    QStringList out;
    for (long i = 0; i <= n && i < display.size(); ++i)
        out << display[int(i)];
    return out;
}

Klavzula::Klavzula(Host host, QWidget *parent) : QFrame(parent), host_(host)
{
    setObjectName(QStringLiteral("Klavzula"));
    setFrameShape(QFrame::NoFrame);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    KLavtlb = new QToolBar(this);
    KLavtlb->setObjectName(QStringLiteral("KLavtlb"));
    KLavtlb->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Barve = new QComboBox(this);
    Barve->setObjectName(QStringLiteral("Barve"));
    Barve->setMinimumWidth(72);
    Barve->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbFontName = new QComboBox(this);
    cmbFontName->setObjectName(QStringLiteral("cmbFontName"));
    cmbFontName->setEditable(true);
    cmbFontName->setMinimumWidth(113);
    cmbFontName->setMaximumWidth(150);
    CmbFontsize = new QComboBox(this);
    CmbFontsize->setObjectName(QStringLiteral("CmbFontsize"));
    CmbFontsize->setEditable(true);
    CmbFontsize->setMinimumWidth(49);
    KLavtlb->addWidget(Barve);
    KLavtlb->addWidget(cmbFontName);
    KLavtlb->addWidget(CmbFontsize);
    for (const char *d : kButtons) {
        const QString text = QString::fromUtf8(d);
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("KLavtlb_") + text);
        // Copy and Paste are the buttons' keys; the user reads the Slovenian words.
        const QString shown = text == QLatin1String("Copy")    ? QStringLiteral("Kopiraj")
                              : text == QLatin1String("Paste") ? QStringLiteral("Prilepi")
                                                               : text;
        b->setText(shown);
        b->setProperty("description", text);
        if (text != QLatin1String("Shrani"))
            b->setToolTip(shown);
        // Only bold and underline stay pressed. For these two, clicked carries the new checked
        // state, which becomes the format's on or off; for the other buttons it is false and
        // ignored.
        const bool twoState = text == QLatin1String("Krepko") || text.startsWith(QLatin1String("Pod"));
        b->setCheckable(twoState);
        if (text == QLatin1String("Krepko")) {
            QFont f = b->font();
            f.setBold(true);
            b->setFont(f);
        } else if (twoState) {
            QFont f = b->font();
            f.setUnderline(true);
            b->setFont(f);
        }
        connect(b, &QToolButton::clicked, this, [this, b](bool down) {
            KLavtlb_ButtonClick(b->property("description").toString(), down);
        });
        KLavtlb->addWidget(b);
        buttons << b;
    }
    top->addWidget(KLavtlb, 1);
    // Only the letter window has the file label. With another host Label2 is not created here, so
    // the open and save methods test it before use.
    if (host == Host::Letters) {
        Label2 = new QLabel(this);
        Label2->setObjectName(QStringLiteral("Label2"));
        Label2->setFrameShape(QFrame::Box);
        Label2->setMinimumWidth(90);
        Label2->setMaximumWidth(100);
        top->addWidget(Label2);
    }
    v->addLayout(top);
    RACTXT = new RichTextBox(this);
    RACTXT->setObjectName(QStringLiteral("RACTXT"));
    v->addWidget(RACTXT, 1);

    // activated and clicked fire on user action only, not on setCurrentIndex or setChecked. That
    // lets RACTXT_SelChange update the boxes and buttons without formatting the text again.
    connect(Barve, qOverload<int>(&QComboBox::activated), this, [this] { Barve_Click(); });
    connect(cmbFontName, qOverload<int>(&QComboBox::activated), this, [this] { cmbFontName_Click(); });
    connect(CmbFontsize, qOverload<int>(&QComboBox::activated), this, [this] { CmbFontsize_Click(); });
    connect(RACTXT, &QTextEdit::cursorPositionChanged, this, [this] { RACTXT_SelChange(); });
    connect(RACTXT, &QTextEdit::selectionChanged, this, [this] { RACTXT_SelChange(); });
}

QToolButton *Klavzula::button(const QString &description) const
{
    for (QToolButton *b : buttons)
        if (b->property("description").toString() == description)
            return b;
    return nullptr;
}

void Klavzula::Polnifonte()
{
    filling_ = true;
    Barve->clear();
    for (const ColourEntry &c : kColours)
        Barve->addItem(QString::fromUtf8(c.name), QVariant::fromValue(qlonglong(c.value)));
    Barve->setCurrentIndex(0);
    cmbFontName->clear();
    cmbFontName->addItems(fontBoxEntries());
    if (cmbFontName->count() > 0)
        cmbFontName->setCurrentIndex(0);
    CmbFontsize->clear();
    for (int s = 8; s <= 72; s += 2)
        CmbFontsize->addItem(QString::number(s));
    // Index 1 is "10", as the sizes run 8, 10, 12 up to 72; it has to agree with the 10 points
    // applied below.
    CmbFontsize->setCurrentIndex(1);
    filling_ = false;
    // Selecting the entries counts as choosing them: black, the first font and 10 on the
    // selection. This is the program's formatting, not an edit.
    RACTXT->quietly([&] {
        QTextCharFormat f;
        f.setForeground(colourOfValue(0));
        if (cmbFontName->count() > 0)
            rtf::setFace(f, cmbFontName->itemText(0));
        f.setFontPointSize(10);
        RACTXT->mergeCurrentCharFormat(f);
    });
    RACTXT->setFocus();
}

// Expects the size box to be filled already, since findText selects "10" only if the entry exists.
// The font name is set as edit text, so it shows even when the list has no such entry.
void Klavzula::startValues()
{
    RACTXT->quietly([&] {
        QTextCharFormat f;
        rtf::setFace(f, QStringLiteral("Arial CE"));
        f.setFontPointSize(10);
        f.setFontWeight(QFont::Normal);
        f.setFontItalic(false);
        f.setFontUnderline(false);
        RACTXT->mergeCurrentCharFormat(f);
    });
    CmbFontsize->setEditText(QStringLiteral("10"));
    const int i = CmbFontsize->findText(QStringLiteral("10"));
    if (i >= 0)
        CmbFontsize->setCurrentIndex(i);
    cmbFontName->setEditText(QStringLiteral("Arial CE"));
    if (QToolButton *b = button(QStringLiteral("Krepko")))
        b->setChecked(false);
}

// Merging changes only the properties set in f, so switching bold keeps the face, size and colour.
// It runs outside quietly, unlike the formatting in Polnifonte and startValues, because here the
// user is the one formatting.
void Klavzula::applyFormat(const QTextCharFormat &f)
{
    RACTXT->mergeCurrentCharFormat(f);
}

void Klavzula::KLavtlb_ButtonClick(const QString &description, bool down)
{
    if (description == QLatin1String("Krepko")) {
        QTextCharFormat f;
        f.setFontWeight(down ? QFont::Bold : QFont::Normal);
        applyFormat(f);
    }
    if (description.left(3) == QLatin1String("Pod")) {
        QTextCharFormat f;
        f.setFontUnderline(down);
        applyFormat(f);
    }
    if (description == QLatin1String("Copy"))
        EditCopy();
    if (description == QLatin1String("Paste"))
        EditPaste();
    if (description == QStringLiteral("Čitaj"))
        Gumb_RTFcitaj();
    if (description == QLatin1String("Shrani"))
        Gumb_RTFshrani();
}

// Copies from whichever widget has the focus, not just from RACTXT. This works from the toolbar
// because a tool button does not take the focus when clicked. The clipboard is cleared first, so
// copying with nothing selected leaves it empty.
void Klavzula::EditCopy()
{
    QClipboard *clip = QApplication::clipboard();
    clip->clear();
    QWidget *w = QApplication::focusWidget();
    QString text;
    // Qt separates paragraphs in selectedText with U+2029, which other programs may not show as a
    // line break.
    if (auto *t = qobject_cast<QTextEdit *>(w))
        text = t->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n'));
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        text = p->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n'));
    else if (auto *l = qobject_cast<QLineEdit *>(w))
        text = l->selectedText();
    else if (auto *c = qobject_cast<QComboBox *>(w))
        text = c->lineEdit() ? c->lineEdit()->selectedText() : QString();
    else if (auto *v = qobject_cast<QAbstractItemView *>(w))
        text = v->currentIndex().data().toString();
    if (!text.isEmpty())
        clip->setText(text);
}

// Inserts at the focused widget's cursor as plain text, so formatting on the clipboard is lost and
// the text takes the format in force there. Item views have no branch, so nothing is pasted into
// them.
void Klavzula::EditPaste()
{
    const QString text = QApplication::clipboard()->text();
    QWidget *w = QApplication::focusWidget();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        t->insertPlainText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->insertPlainText(text);
    else if (auto *l = qobject_cast<QLineEdit *>(w))
        ui::insertPasted(l, text); // a text longer than the box is refused by its name
    else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // A box that is not editable, such as Barve, has no line edit.
        if (c->lineEdit())
            ui::insertPasted(c->lineEdit(), text);
    }
}

void Klavzula::Gumb_RTFcitaj()
{
    ui::FileDialogOptions o;
    o.filter = QStringLiteral("Rich Text Format|*.rtf");
    const QString path = ui::prompter().openFileName(o);
    if (path.isEmpty())
        return; // cancelled: nothing is read
    QFile f(path);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    // The bytes are parsed into a scratch document first, so an unreadable file or one that is not
    // valid RTF leaves the editor's text as it was.
    QTextDocument probe;
    if (!bytes.isEmpty() && rtf::read(bytes, probe).ok) {
        if (host_ == Host::Agreements) {
            // The opened text becomes the agreement's text: an edit of the user's.
            rtf::read(bytes, *RACTXT->document());
            if (afterOpen)
                afterOpen();
        } else {
            RACTXT->loadRtf(bytes);
        }
    }
    if (Label2) {
        Label2->setText(path);
        Label2->setToolTip(path);
    }
}

// beforeSave runs ahead of the dialog, so its effects remain even when the user then cancels.
void Klavzula::Gumb_RTFshrani()
{
    if (beforeSave)
        beforeSave();
    ui::FileDialogOptions o;
    o.filter = QStringLiteral("Rich Text Format|*.rtf");
    o.fileName = host_ == Host::Letters ? QStringLiteral("Dopis.rtf") : QStringLiteral("Dogovor.rtf");
    const QString path = ui::prompter().saveFileName(o);
    if (path.isEmpty())
        return; // cancelled: nothing is written
    QString error;
    if (!rtf::writeFile(path, *RACTXT->document(), {}, &error)) {
        ui::prompter().msgBox(QStringLiteral("Datoteke ni mogoče zapisati: ") + path +
                                  (error.isEmpty() ? QString() : QStringLiteral("\r") + error),
                              ui::vbCritical, QStringLiteral("Napaka"));
        return;
    }
    // Reached only after a successful write, so a failed one leaves the old name. The letter
    // window uses this label as the body's file: saveBody writes to it, and bodyToPrint returns it
    // when there is no unsaved edit.
    if (Label2) {
        Label2->setText(path);
        Label2->setToolTip(path);
    }
}

// A property that selectionFormat leaves unset keeps its box or button as it was. A colour outside
// kColours likewise leaves Barve on its last entry.
void Klavzula::RACTXT_SelChange()
{
    const SelectionFormat s = RACTXT->selectionFormat();
    if (s.size)
        CmbFontsize->setEditText(QString::number(*s.size));
    if (s.family)
        cmbFontName->setEditText(*s.family);
    if (s.color) {
        const long v = valueOfColour(*s.color);
        for (int i = 0; i < 4; ++i)
            if (kColours[i].value == v)
                Barve->setCurrentIndex(i);
    }
    if (s.bold)
        if (QToolButton *b = button(QStringLiteral("Krepko")))
            b->setChecked(*s.bold);
    if (s.underline)
        if (QToolButton *b = button(QStringLiteral("Podčrtano")))
            b->setChecked(*s.underline);
}

void Klavzula::Barve_Click()
{
    if (QWidget *w = window())
        w->show();
    const int i = Barve->currentIndex();
    if (i >= 0 && i < 4) {
        QTextCharFormat f;
        f.setForeground(colourOfValue(kColours[i].value));
        applyFormat(f);
    }
    RACTXT->setFocus();
}

void Klavzula::cmbFontName_Click()
{
    QTextCharFormat f;
    rtf::setFace(f, cmbFontName->currentText());
    applyFormat(f);
    RACTXT->setFocus();
}

void Klavzula::CmbFontsize_Click()
{
    const double size = CmbFontsize->currentText().toDouble();
    if (size > 0) {
        QTextCharFormat f;
        f.setFontPointSize(size);
        applyFormat(f);
    }
    RACTXT->setFocus();
}

} // namespace communication
