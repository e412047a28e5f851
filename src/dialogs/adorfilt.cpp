/*
 * Runs the filter window: it turns the user's entries into conditions, tries the resulting text on
 * the list's recordset and keeps it for the next showing. Building, undoing and reusing saved
 * filters go through the filterslots functions, which change the slot numbered ast and return the
 * text for SQLText. The recordset's filter and sort are set only in PreveriSQL(), which confirm()
 * and saveFilter() call. activate() reads the slot into the widgets, and deactivate(), confirm()
 * and Unload() write the text back, so ast has to be set before Show().
 */
#include "dialogs/adorfilt.h"

#include "platform/db/ado.h"

#include "dialogs/filterslots.h"
#include "dialogs/formactivation.h"
#include "dialogs/targets.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace dialogs {

namespace {
ADORfilt *g_instance = nullptr;
// Kept apart from g_instance because the window object outlives Unload(): false only means that
// instance() has to run load() again before handing it out.
bool g_loaded = false;

const QString kTitleError = QStringLiteral("Filter vsebuje napako!");

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // No button is the default or the cancel button of the window.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    // Qt would otherwise add the typed text to the list on Enter; here the lists change only
    // through code, for Isci in rememberValue().
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Null when the calling list has set no data control. Callers must test it: PreveriSQL() then
// fails and SestaviSQLText() goes on with an unknown field type.
std::shared_ptr<db::Recordset> filterRecordset()
{
    grid::DataControl *dc = targets().filterDataControl;
    return dc ? dc->Recordset() : nullptr;
}
} // namespace

ADORfilt &ADORfilt::instance()
{
    if (!g_instance) {
        g_instance = new ADORfilt;
        // The dialog has no parent to delete it, and a widget must not outlive the application
        // object, so it is deleted while QApplication shuts down.
        qAddPostRoutine([] {
            delete g_instance;
            g_instance = nullptr;
        });
    }
    // load() runs before the caller gets the reference, so what a list then puts into ImePolja,
    // Isci, Label1 or SortFilter is not wiped. After a confirmation g_loaded is still true and the
    // earlier entries stay.
    if (!g_loaded)
        g_instance->load();
    return *g_instance;
}

bool ADORfilt::isLoaded()
{
    return g_loaded;
}

ADORfilt::ADORfilt() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("ADORfilt"));
    setWindowTitle(QStringLiteral("Filter"));
    setModal(false);
    // The size is given in twips; at 15 twips to the pixel it is 453 by 365.
    resize(grid::toPixels(QSize(6795, 5475)));

    ImePolja = combo(this, "ImePolja");
    Operacija = combo(this, "Operacija");
    Isci = combo(this, "Isci");
    Logical = combo(this, "Logical");
    Sfilterbox = combo(this, "Sfilterbox");
    SortFilter = new QLineEdit(this);
    SortFilter->setObjectName(QStringLiteral("SortFilter"));
    Frame1 = new QGroupBox(QStringLiteral("SQL"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 = new QLabel(Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    SQLText = new QPlainTextEdit(Frame1);
    SQLText->setObjectName(QStringLiteral("SQLText"));
    SQLText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SQLText->setTabChangesFocus(true);

    OK = button(this, QStringLiteral("OK"), QStringLiteral("&V redu"));
    Nazaj = button(this, QStringLiteral("Nazaj"), QStringLiteral("&Brisi zadnji filter"));
    Posodobi = button(this, QStringLiteral("Posodobi"), QStringLiteral("Pos&odobi"));
    Prekliči = button(this, QStringLiteral("Prekliči"), QStringLiteral("&Prekliči"));
    ShraniFilter = button(this, QStringLiteral("ShraniFilter"), QStringLiteral("&Shrani filter"));
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("Odstrani "));
    DodajFilter = button(this, QStringLiteral("DodajFilter"), QStringLiteral("Dodaj shranjeni filter"));
    ZamenjajFilter = button(this, QStringLiteral("ZamenjajFilter"), QStringLiteral("Zamenjaj s shranjenim filtrom"));

    auto *fields = new QGridLayout;
    const std::pair<const char *, QWidget *> rows[] = {{"Ime polja:", ImePolja},   {"Operacija:", Operacija},
                                                       {"Iskani niz:", Isci},       {"Operator:", Logical},
                                                       {"Shranjeni filtri:", Sfilterbox}, {"Sort:", SortFilter}};
    int r = 0;
    for (const auto &[label, field] : rows) {
        auto *l = new QLabel(QString::fromUtf8(label), this);
        l->setBuddy(field);
        fields->addWidget(l, r, 0, Qt::AlignRight);
        fields->addWidget(field, r, 1);
        ++r;
    }
    auto *savedButtons = new QHBoxLayout;
    savedButtons->addWidget(Command1);
    savedButtons->addWidget(DodajFilter);
    savedButtons->addWidget(ZamenjajFilter);
    // r is 6 after the loop, so the three saved-filter buttons take the row below the six fields
    // and span both columns.
    fields->addLayout(savedButtons, r++, 0, 1, 2);
    auto *rightColumn = new QVBoxLayout;
    for (QPushButton *b : {OK, Nazaj, Posodobi, Prekliči, ShraniFilter})
        rightColumn->addWidget(b);
    rightColumn->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(rightColumn);
    auto *sql = new QVBoxLayout(Frame1);
    sql->addWidget(Label1);
    sql->addWidget(SQLText);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Frame1, 1);

    // An editable combo box shares keys and focus with its inner line edit, so both are watched
    // for Enter and for the loss of focus.
    Isci->installEventFilter(this);
    Isci->lineEdit()->installEventFilter(this);

    connect(OK, &QPushButton::clicked, this, [this] { confirm(); });
    connect(Nazaj, &QPushButton::clicked, this, [this] { undo_filter(); });
    connect(Posodobi, &QPushButton::clicked, this, [this] { Posodobi_Click(); });
    connect(Prekliči, &QPushButton::clicked, this, [this] { cancel(); });
    connect(ShraniFilter, &QPushButton::clicked, this, [this] { saveFilter(); });
    connect(Command1, &QPushButton::clicked, this, [this] { removeSaved(); });
    connect(DodajFilter, &QPushButton::clicked, this, [this] { addSavedFilter(); });
    connect(ZamenjajFilter, &QPushButton::clicked, this, [this] { replaceSavedFilter(); });

    activation_ = new FormActivation(this);
    activation_->Activate = [this] { activate(); };
    activation_->Deactivate = [this] { deactivate(); };
}

// Puts the fields back to their starting values but leaves ast alone. Clearing Isci also drops its
// remembered values, so they last until the next Unload().
void ADORfilt::load()
{
    g_loaded = true;
    // Loaded in the middle of the screen, with empty texts and the saved-filter buttons off.
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
    ImePolja->clear();
    Isci->clear();
    Sfilterbox->clear();
    Operacija->setEditText(QStringLiteral("="));
    Logical->setEditText(QStringLiteral("AND"));
    Label1->setText(QStringLiteral("SELECT * FROM Partnerji WHERE "));
    SQLText->clear();
    SortFilter->clear();
    DodajFilter->setEnabled(false);
    ZamenjajFilter->setEnabled(false);
    neše = false;
}

void ADORfilt::Show()
{
    // Reset for each showing, so that cancel() does not take back a condition that an earlier
    // showing had built.
    builtThisShowing_ = false;
    show();
    raise();
    activateWindow();
    // Activated once, also where the window system does not make it the active window.
    activation_->activateNow();
}

// Shows the subscript error for an ast outside 0 to 30 in a box instead of throwing it out of the
// activation callback.
void ADORfilt::reportSlotError()
{
    ui::showErrorBox(vb::Error(vb::err::SubscriptOutOfRange, QStringLiteral("ZEV"),
                               vb::errorDescription(vb::err::SubscriptOutOfRange)));
}

// Refills the dialog from the slot each time it becomes active. Logical is usable only when the
// slot already has a condition to join to.
void ADORfilt::activate()
{
    FilterSlot *s = filterSlot(ast);
    if (!s) {
        reportSlotError();
        return;
    }
    Logical->setEnabled(s->filterConditionCount > 0);
    SQLText->setPlainText(s->filterCurrentText);
    Sfilterbox->clear();
    // confirm() fills the unused places with empty texts, so blank entries are skipped here. No
    // entry is selected afterwards.
    for (const QString &f : s->filterSavedFilters)
        if (!f.trimmed().isEmpty())
            Sfilterbox->addItem(f);
    Sfilterbox->setCurrentIndex(-1);
    if (Sfilterbox->count() > 0) {
        DodajFilter->setEnabled(true);
        ZamenjajFilter->setEnabled(true);
    }
}

void ADORfilt::deactivate()
{
    // The text is kept even when it was never applied, so the next activate() shows it again as it
    // stood.
    if (FilterSlot *s = filterSlot(ast))
        s->filterCurrentText = SQLText->toPlainText();
    if (neše) {
        // The user has to finish with "&V redu" or "&Prekliči" first.
        raise();
        activateWindow();
    }
}

// Checks the filter by setting it: on success it is already in force when this returns true. On
// failure moveRefused_ tells the callers whether the list refused to leave its row or the text
// itself failed.
bool ADORfilt::PreveriSQL()
{
    auto rs = filterRecordset();
    if (!rs)
        return false;
    QString oldSort;
    moveRefused_ = false;
    try {
        // Read before anything is changed, because the failure path needs it to put the sort back.
        oldSort = rs->Sort();
        rs->setFilter(SQLText->toPlainText().trimmed());
        // An empty sort text leaves the recordset's present sort as it is rather than removing it.
        if (greaterThanBlank(SortFilter->text()))
            rs->setSort(SortFilter->text());
        if (grid::DataGrid *g = targets().filterGrid) {
            g->Refresh();
            g->ReBind();
        }
        return true;
    } catch (const vb::Error &e) {
        // A list that may not leave its row (a change pending) refused the filter and said why:
        // the filter is not put in force and nothing else is asked.
        if (e.number() == db::adoerr::OperationCancelled) {
            moveRefused_ = true;
            return false;
        }
        // Each step back has its own try, so that a failure to remove the filter does not keep the
        // old sort from being restored.
        try {
            rs->setFilter(QString());
        } catch (const vb::Error &) {
        }
        try {
            rs->setSort(oldSort);
        } catch (const vb::Error &) {
        }
        return false;
    }
}

void ADORfilt::SestaviSQLText()
{
    FilterSlot *s = filterSlot(ast);
    if (!s)
        return;
    // -1 stands for a field the recordset does not have, or for no recordset at all;
    // valueRefusal() lets any value through for it.
    int type = -1;
    if (auto rs = filterRecordset()) {
        try {
            type = rs->Fields(ImePolja->currentText()).Type();
        } catch (const vb::Error &) {
            type = -1;
        }
    }
    // A value no number of the field's type: refused by the field's name, no condition made.
    if (const std::optional<QString> refusal = valueRefusal(type, ImePolja->currentText(), Isci->currentText())) {
        grid::refuseTyped(Isci, *refusal);
        return;
    }
    // The new text is put together from the slot's conditions; the present text is passed only so
    // that an empty one starts the list of conditions again.
    SQLText->setPlainText(buildCondition(*s, SQLText->toPlainText(), type, ImePolja->currentText(),
                                         Operacija->currentText(), Isci->currentText(), Logical->currentText()));
    builtThisShowing_ = true;
}

void ADORfilt::Posodobi_Click()
{
    // Once a condition stands, the next one needs a joining operator, so the user may now choose
    // it.
    Logical->setEnabled(true);
    SestaviSQLText();
}

// Takes back the last condition in the slot. When none is left it goes through brisi_filter(),
// which also sets the focus hold.
void ADORfilt::undo_filter()
{
    FilterSlot *s = filterSlot(ast);
    if (!s)
        return;
    bool cleared = false;
    const QString text = undoCondition(*s, cleared);
    if (cleared)
        brisi_filter();
    else
        SQLText->setPlainText(text);
}

void ADORfilt::brisi_filter()
{
    SQLText->clear();
    if (FilterSlot *s = filterSlot(ast))
        s->filterConditionCount = 0;
    // The recordset still has its former filter at this point; the hold keeps the user here until
    // the emptied filter is confirmed or cancelled.
    neše = true;
    Logical->setEnabled(false);
}

void ADORfilt::confirm()
{
    // Success hides the window without Unload(), so the next instance() finds it loaded and keeps
    // its fields.
    if (PreveriSQL()) {
        neše = false;
        if (FilterSlot *s = filterSlot(ast)) {
            // Saved filters reach the slot only here, so those added or removed before a cancel
            // are forgotten. The first 20 entries are kept; place 20, the last of the 21, is
            // always emptied.
            for (int i = 0; i < kSavedFilters; ++i)
                s->filterSavedFilters[static_cast<size_t>(i)] = i < 20 && i < Sfilterbox->count() ? Sfilterbox->itemText(i) : QString();
            s->filterCurrentText = SQLText->toPlainText();
        }
        activation_->reset();
        hide();
        return;
    }
    // The list has already told the user why it may not move, so the window closes without the
    // question about correcting the filter.
    if (moveRefused_) {
        Unload();
        return;
    }
    // Yes keeps the window open and holds the focus until a later confirm() succeeds or the user
    // cancels; no is the same as cancelling.
    if (ui::prompter().askYesNo(QStringLiteral("Ali želiš popraviti filter?"), kTitleError))
        neše = true;
    else
        cancel();
}

void ADORfilt::cancel()
{
    // Only a condition built while the dialog was shown this time is taken back.
    if (builtThisShowing_)
        undo_filter();
    // Must follow undo_filter(), which sets neše again when it removes the last condition; with
    // the hold left on, deactivate() would bring the window back.
    neše = false;
    Unload();
}

void ADORfilt::Unload()
{
    // Stored after any undo in cancel(), so the slot gets the text without the condition taken
    // back.
    if (FilterSlot *s = filterSlot(ast))
        s->filterCurrentText = SQLText->toPlainText();
    activation_->reset();
    hide();
    g_loaded = false;
}

void ADORfilt::saveFilter()
{
    // The check applies the filter to the list as well. A text that fails can still be saved if
    // the user says yes, but not when the list refused to move.
    bool add = PreveriSQL();
    if (!add && !moveRefused_)
        add = ui::prompter().askYesNo(QStringLiteral("Ali ga vseeno želiš shraniti?"), kTitleError);
    if (!add)
        return;
    Sfilterbox->addItem(SQLText->toPlainText());
    Sfilterbox->setCurrentIndex(Sfilterbox->count() - 1);
    DodajFilter->setEnabled(true);
    ZamenjajFilter->setEnabled(true);
}

void ADORfilt::removeSaved()
{
    const int i = Sfilterbox->currentIndex();
    // The box is editable, so its text can differ from the selected entry; an entry is removed
    // only when the text shown is exactly that entry.
    if (i < 0 || Sfilterbox->itemText(i) != Sfilterbox->currentText())
        return;
    Sfilterbox->removeItem(i);
    Sfilterbox->setCurrentIndex(-1);
}

void ADORfilt::addSavedFilter()
{
    FilterSlot *s = filterSlot(ast);
    if (!s)
        return;
    SQLText->setPlainText(addSaved(*s, SQLText->toPlainText(), Logical->currentText(), Sfilterbox->currentText()));
    // Counts as a built condition, so cancel() takes the joined filter back too.
    builtThisShowing_ = true;
}

void ADORfilt::replaceSavedFilter()
{
    FilterSlot *s = filterSlot(ast);
    if (!s)
        return;
    SQLText->setPlainText(replaceWithSaved(*s, Sfilterbox->currentText()));
}

void ADORfilt::rememberValue()
{
    const QString t = Isci->currentText();
    // Empty values and exact duplicates are not added; "novak" and "Novak" are two entries.
    if (t.isEmpty() || Isci->findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    Isci->addItem(t);
    // Keeps the typed text in the field, whatever adding the entry did to the current selection.
    Isci->setEditText(t);
}

void ADORfilt::keyPressEvent(QKeyEvent *e)
{
    // No default and no cancel button: Esc and Enter do nothing in the window itself.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void ADORfilt::reject()
{
    // Reached through the window's close box only (Esc never gets this far): as "&Prekliči".
    cancel();
}

bool ADORfilt::eventFilter(QObject *watched, QEvent *event)
{
    const bool inIsci = watched == Isci || watched == Isci->lineEdit();
    if (inIsci && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the value field works as "Pos&odobi"; returning true ends the key press
            // here, before the combo box handles it.
            Posodobi_Click();
            return true;
        }
    }
    if (inIsci && event->type() == QEvent::FocusOut)
        rememberValue();
    return QDialog::eventFilter(watched, event);
}

} // namespace dialogs
