/*
 * A single modeless window that searches the recordset for a text in the grid's current column.
 * Grid and recordset come from targets() and are looked up again at each use, so the caller sets
 * them there and may change them between presses. instance() creates or resets the window, Show
 * brings it up, and activate fills in the labels and the default direction. The OK button runs
 * Naslednji, which first checks the text against the field's type and then searches. Every way of
 * closing ends in Unload, which hides the window and keeps the object.
 */
#include "dialogs/adofind.h"

#include "dialogs/findsearch.h"
#include "dialogs/formactivation.h"
#include "dialogs/targets.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/twips.h"
#include "platform/ui/prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace dialogs {

namespace {
// The object and its loaded state are kept apart: Unload clears only g_loaded, and the next
// instance() prepares the same object afresh.
ADOFind *g_instance = nullptr;
bool g_loaded = false;

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // No button is the default: Enter presses only the button that has the focus.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}
} // namespace

ADOFind &ADOFind::instance()
{
    if (!g_instance) {
        g_instance = new ADOFind;
        // The window has no parent that would delete it, so this routine does when the application
        // object is destroyed.
        qAddPostRoutine([] {
            delete g_instance;
            g_instance = nullptr;
        });
    }
    // Runs on the first call and on the first one after an Unload. While the window is loaded,
    // further calls leave its position and remembered texts alone.
    if (!g_loaded) {
        g_loaded = true;
        // Loaded: centred on the screen, the list of searched texts empty.
        g_instance->IsciText->clear();
        if (QScreen *s = QGuiApplication::primaryScreen())
            g_instance->move(s->geometry().center() - g_instance->rect().center());
    }
    return *g_instance;
}

bool ADOFind::isLoaded()
{
    return g_loaded;
}

ADOFind::ADOFind() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("ADOFind"));
    setWindowTitle(QStringLiteral("Iskanje"));
    setModal(false);
    setFixedSize(grid::toPixels(QSize(6705, 1140)));
    // Positions and sizes are given in twips, 1440 to the inch, and converted here.
    auto at = [](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(grid::toPixels(QRect(left, top, width, height)));
    };
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    IsciText = new QComboBox(this);
    IsciText->setObjectName(QStringLiteral("IsciText"));
    IsciText->setEditable(true);
    // The box adds nothing by itself on Enter; texts enter the list through rememberText.
    IsciText->setInsertPolicy(QComboBox::NoInsert);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Kriterij = new QComboBox(this);
    Kriterij->setObjectName(QStringLiteral("Kriterij"));
    Kriterij->setEditable(true);
    Kriterij->setInsertPolicy(QComboBox::NoInsert);
    Kriterij->addItems({QString::fromLatin1(kFindUp), QString::fromLatin1(kFindFromTop),
                        QString::fromLatin1(kFindFromBottom), QString::fromLatin1(kFindDown)});
    OK = button(this, "OK", QStringLiteral("&Naslednji"));
    Preklici = button(this, "Preklici", QStringLiteral("&Prekliči"));
    at(Label1, 60, 90, 1050, 315);
    at(IsciText, 1170, 60, 4335, 315);
    at(Label2, 60, 570, 1050, 315);
    at(Kriterij, 1170, 540, 2400, 315);
    at(OK, 5580, 60, 1035, 375);
    at(Preklici, 5580, 540, 1035, 375);

    // In an editable combo box the typing happens in the inner line edit, so both objects are
    // watched.
    IsciText->installEventFilter(this);
    IsciText->lineEdit()->installEventFilter(this);
    OK->installEventFilter(this);
    Preklici->installEventFilter(this);
    connect(OK, &QPushButton::clicked, this, [this] { Naslednji(); });
    connect(Preklici, &QPushButton::clicked, this, [this] { Unload(); });

    activation_ = new FormActivation(this);
    activation_->Activate = [this] { activate(); };
    activation_->Deactivate = [this] { Unload(); };
}

void ADOFind::Show()
{
    show();
    raise();
    activateWindow();
    // Activated once, also where the window system does not make it the active window.
    activation_->activateNow();
}

void ADOFind::activate()
{
    // Errors are passed over: a grid without a current column leaves the label as it was.
    setWindowTitle(QStringLiteral("Iskanje"));
    grid::DataGrid *g = targets().findGrid;
    if (g && g->Col() >= 0) {
        try {
            Label1->setText(g->Columns(g->Col()).Caption() + QStringLiteral(" ="));
        } catch (const vb::Error &) {
        }
    }
    Label2->setText(QStringLiteral("Išči:"));
    OK->setText(QStringLiteral("&Naslednji"));
    Preklici->setText(QStringLiteral("&Prekliči"));
    // Each activation puts the direction back to kFindDown, whatever was chosen before.
    Kriterij->setEditText(QString::fromLatin1(kFindDown));
    IsciText->setFocus();
    // The caller's blank (or the last text) is selected, so what is typed replaces it.
    IsciText->lineEdit()->selectAll();
}

void ADOFind::Unload()
{
    activation_->reset();
    hide();
    g_loaded = false;
}

void ADOFind::rememberText()
{
    const QString t = IsciText->currentText();
    // Letter case counts: "Miza" and "miza" become two entries, while an exact repeat or an empty
    // text adds none.
    if (t.isEmpty() || IsciText->findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    IsciText->addItem(t);
    // Set again so that the field shows this text whatever adding the entry did to the current
    // item.
    IsciText->setEditText(t);
}

// Searches with the caller's field, text and direction instead of the window's, and shows no
// message: the result is left to the caller. Without a recordset the answer is false.
bool ADOFind::Isci(const QString &DF, const QString &TEKST, int KAM)
{
    const auto &rs = targets().findRecordset;
    if (!rs)
        return false;
    return findFromCurrent(*rs, DF, TEKST, KAM);
}

void ADOFind::Naslednji()
{
    const auto &rs = targets().findRecordset;
    grid::DataGrid *g = targets().findGrid;
    // The order matters: ADO lets BOF and EOF be read only on an open recordset, so the state is
    // tested first. Both true together mean that it has no rows.
    if (!rs || rs->State() != db::adStateOpen || (rs->BOF() && rs->EOF()))
        return;
    QString field, caption;
    if (g && g->Col() >= 0) {
        field = g->Columns(g->Col()).DataField();
        caption = g->Columns(g->Col()).Caption().trimmed();
    }
    // A text the field cannot hold is refused by the field's name and why, not searched for.
    int type = -1;
    // type stays -1 when the field cannot be read, for instance because the grid has no current
    // column; findTextRefusal then gets -1 instead of the error ending the press.
    try {
        type = rs->Fields(field).Type();
    } catch (const vb::Error &) {
    }
    // The refusal names the column as its heading does; the field name stands in for a blank
    // heading.
    const QString refusal = findTextRefusal(type, caption.isEmpty() ? field : caption, IsciText->currentText());
    if (!refusal.isEmpty()) {
        ui::prompter().msgBox(refusal, ui::vbExclamation, QStringLiteral("Ne najdem!"));
        // The message box took the focus, so the window takes it back with the text selected,
        // ready to be typed over.
        activateWindow();
        IsciText->setFocus();
        IsciText->lineEdit()->selectAll();
        return;
    }
    // Kriterij is editable, so its text may differ from the four listed directions and is passed
    // on as typed.
    const FindOutcome r = findInRecordset(*rs, field, IsciText->currentText(), Kriterij->currentText());
    if (r == FindOutcome::NotFound)
        ui::prompter().msgBox(QStringLiteral("V bazi ni podobnega zapisa!"), ui::vbOKOnly, QStringLiteral("Ne najdem!"));
    // The next press searches on from the row found.
    activateWindow();
}

void ADOFind::keyPressEvent(QKeyEvent *e)
{
    // Esc does nothing here, and Enter presses only the button that has the focus.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // QDialog's own handler would call reject for Esc and click a default button for Enter;
        // accepting the key here keeps both from happening.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// QDialog turns a close request into reject, so this override makes the close box do the same as
// Preklici.
void ADOFind::reject()
{
    // Reached through the window's close box only: Esc never gets this far (keyPressEvent).
    Unload();
}

bool ADOFind::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (enter && (watched == IsciText || watched == IsciText->lineEdit())) {
            // The first Enter only moves to OK, and the text is remembered as the focus leaves the
            // field; a second Enter then starts the search. Returning true ends the key here,
            // before the field handles it.
            OK->setFocus();
            return true;
        }
        if (enter && (watched == OK || watched == Preklici)) {
            // Qt lets Enter press a focused button only if it is default or auto-default, and
            // button() turns both off, so the click is made here.
            static_cast<QPushButton *>(watched)->click();
            return true;
        }
    }
    // The loss of focus is only observed: the event goes on to the base class and the field still
    // handles it.
    if (event->type() == QEvent::FocusOut && (watched == IsciText->lineEdit() || watched == IsciText))
        rememberText();
    return QDialog::eventFilter(watched, event);
}

} // namespace dialogs
