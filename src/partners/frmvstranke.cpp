/*
 * Runs the window in which one partner of the list is entered or changed. The binder ties the
 * boxes to the current row of RSpart, while the contract and the telephones have recordsets of
 * their own and are settled when their page is left or the partner is saved. Leaving a field runs
 * its check, and a code not found opens the shared picker. saveAll gathers the typing of the
 * pages, then checks and writes the row; closingSteps cancels what is still pending and gives the
 * list back its buttons. Most steps test loaded_, closing_ and Novi, so these must be set before
 * the calls that depend on them.
 */
#include "partners/frmvstranke.h"
#include "partners/frmvstranke_p.h"

#include "core/gonerow.h"
#include "core/globals.h"
#include "core/keys.h"
#include "core/lockretry.h"
#include "core/lookups.h"
#include "core/dates.h"
#include "core/tols.h"
#include "dialogs/gridr.h"
#include "partners/dosfile.h"
#include "partners/fieldbinder.h"
#include "partners/numbering.h"
#include "partners/sifstranke.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/closeguard.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/keypreview.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/rtf/rtf.h"
#include "platform/text/codepage.h"
#include "platform/vb/format.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "shell/windowregistry.h"
#include "platform/ui/settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace partners {

using vstranke::ignoreErrors;
using vstranke::openList;

namespace {

int twipsOf(int pixels)
{
    return grid::toTwips(pixels);
}

// The line edit inside a combo is found as a line edit, other inner widgets of a combo by their
// parent. A null widget gives false.
bool isSingleLineField(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
           || (w && qobject_cast<QComboBox *>(w->parentWidget()));
}

QString const kEmbeddedQuestion =
    QStringLiteral("Besedilo vsebuje vdelane predmete, ki se pri shranjevanju izgubijo. Shranim?");

} // namespace

frmVStranke::frmVStranke(sifStranke *list) : QWidget(nullptr, Qt::Window), list_(list)
{
    setObjectName(QStringLiteral("frmVStranke"));
    setWindowTitle(QStringLiteral("Vnos stranke"));
    // Qt is not to delete the window on close; unload and closeEvent ask for the deletion
    // themselves, after closingSteps has run.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *lay = new QVBoxLayout(this);
    SSTab1 = grid::make<QTabWidget>(this, QStringLiteral("SSTab1"));
    lay->addWidget(SSTab1);
    buildMain();
    buildContract();
    buildOther();
    resize(grid::toPixels(QSize(10800, 7200)));
    // Connected only after the pages are built: a tab widget reports a current page as soon as the
    // first one is added, and the handler would then meet controls not made yet.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) { onPageChanged(tab); });
    connect(qApp, &QApplication::focusChanged, this, &frmVStranke::onFocusChanged);
    preview_ = std::make_unique<grid::KeyPreview>(this);
    preview_->KeyDown = [this](int &k, int s) { keyDown(k, s); };
    preview_->KeyPress = [this](int &k) { keyPress(k); };
    // The program's end and the firm switch ask the editor before the list whose row it holds.
    grid::letGoBefore(this, list);
}

frmVStranke::~frmVStranke()
{
    // The children go after this body, and a focused one moves the focus as it goes: this
    // window must no longer hear of it.
    disconnect(qApp, &QApplication::focusChanged, this, &frmVStranke::onFocusChanged);
    // The binder leaves its recordset here, while the boxes still exist, so that a move made by
    // another window cannot reach them during the destruction.
    binder_.reset();
    contractBinder_.reset();
}

// ---- loading, showing, closing ------------------------------------------------------------------

void frmVStranke::Show()
{
    // Only a window not yet loaded goes through load. A loaded one is bound anew when RSpart has
    // been replaced by another recordset; otherwise the current row is just read again, as it may
    // have moved or changed since.
    if (!loaded_)
        load();
    else if (binder_ && binder_->recordset() != RSpart) {
        binder_->setRecordset(RSpart);
        binder_->refresh();
    } else if (binder_) {
        binder_->refresh();
    }
    // Repeated at each showing, because Novi may differ from the last time.
    updatePagesEnabled();
    show();
    raise();
    activateWindow();
}

void frmVStranke::load()
{
    // Set before anything else, since the steps that follow, and the handlers they can call, test
    // these two flags.
    loaded_ = true;
    closing_ = false;
    if (list_)
        list_->Vazur = true;
    // Each duplicate warning is shown once for a loading; Dodaj_Click clears the flags as well.
    addressWarned = taxWarned = false;
    if (QScreen *sc = screen()) {
        const QRect a = sc->availableGeometry();
        move(a.left() + (a.width() - width()) / 2, a.top() + (a.height() - height()) / 2);
    }
    const auto &cn = core::connections().cnPart;
    // Each list is opened under its own guard, so a table that cannot be opened does not keep the
    // others, or the window itself, from opening.
    ignoreErrors([&] { requeryPostKeys(); });
    ignoreErrors([&] { rsPoste = openList(QStringLiteral("SELECT POSTA as Pošta, Kraj from kraji"), cn); });
    // A code list that cannot be opened (its table renamed or missing) leaves its picker closed;
    // the picker then says why instead of doing nothing.
    auto openCodeList = [&](std::shared_ptr<db::Recordset> &list, QString &why, const char *sql, const char *table) {
        list.reset();
        why.clear();
        try {
            list = openList(QString::fromUtf8(sql), cn);
        } catch (const vb::Error &e) {
            list.reset();
            QString database = core::settings().partnerConnStr;
            // Takes the name of the database out of the connection text for the message: from
            // "Provider=X;Data Source=D:\Data\part.mdb;Mode=Y" it captures D:\Data\part.mdb,
            // everything up to the next semicolon.
            static const QRegularExpression source(
                QStringLiteral("(?:Data Source|Initial Catalog|Database)\\s*=\\s*([^;]+)"),
                QRegularExpression::CaseInsensitiveOption);
            if (const auto m = source.match(database); m.hasMatch())
                database = m.captured(1).trimmed();
            why = QStringLiteral("Tabele %1 v bazi partnerjev %2 ni mogoče odpreti, zato izbira ni mogoča.")
                      .arg(QString::fromLatin1(table), QDir::toNativeSeparators(database))
                + QLatin1Char('\r') + e.description();
        }
    };
    openCodeList(rsSkupine, skupineMissing_, "SELECT Skup as Skupina, Opis from partskup", "partskup");
    openCodeList(rsValute, valuteMissing_, "SELECT * from Valute", "Valute");
    postChanged_ = groupsChanged_ = false;
    bindPartner();
    // The second and third function are limits where the marker file is in the working folder.
    const QString marker =
        vb::findFileNoCase(QDir(core::settings().delovniImenik).filePath(QStringLiteral("LIMIT.INI")));
    if (QFileInfo::exists(marker)) {
        LabelFunkcija2->setText(QStringLiteral("Zapadlo STOP"));
        LabelFunkcija3->setText(QStringLiteral("Limit STOP"));
    } else {
        LabelFunkcija2->setText(QStringLiteral("Funkcija:"));
        LabelFunkcija3->setText(QStringLiteral("Funkcija:"));
    }
    FrameIntrastat->setEnabled(false);
    // Quietly, because a normal page change would first try to settle the page shown before.
    showPageQuietly(0);
}

// The columns in the table below must exist: bind throws for a missing one and nothing here
// catches it. The columns after the table are tested or bound under a guard, because older
// databases may lack them.
void frmVStranke::bindPartner()
{
    binder_ = std::make_unique<FieldBinder>();
    binder_->setRecordset(RSpart);
    // Runs after every refresh, so also after each move of the recordset: the code and name shown
    // on the contract page follow the row, and the texts of pages 0 and 2 are remembered as the
    // state that later typing is compared with.
    binder_->afterRefresh = [this] {
        refreshOrtf();
        Pidepa->setText(Idepa->text());
        Pnaziv->setText(Naziv->text());
        rememberShown(0);
        rememberShown(2);
    };
    const std::pair<QWidget *, const char *> main[] = {
        {Idepa, "Idepa"},       {Naziv, "naziv"},         {Naziv1, "naziv1"},
        {Konos1, "konos1"},     {Konos2, "konos2"},       {Konos3, "konos3"},
        {Funkcija1, "funkcija1"}, {Funkcija2, "funkcija2"}, {Funkcija3, "funkcija3"},
        {Ulica, "ulica"},       {PostneStevilke, "posta"}, {ImeKraja, "kraj"},
        {Telefon1, "telefon1"}, {Telefon2, "telefon2"},   {Telefon3, "telefon3"},
        {Fax, "fax"},           {Email, "email"},         {Oznaka, "Oznaka"},
        {Opismemo, "opis"},     {Davst, "davst"},         {Valuta, "Valuta"},
        {Skupina, "Skupina"},   {Drzava, "Drzava"},       {Zavezanec, "Zavezanec"},
        {Ziro, "ziro"}};
    for (const auto &[w, f] : main)
        binder_->bind(w, QString::fromLatin1(f));
    // The column DRZ decides for a whole group of boxes, including the rich text. Those whose own
    // column is missing are enabled with the group but stay unbound.
    const bool hasDrz = core::FieldExists(*RSpart, QStringLiteral("DRZ"));
    iracdavcna->setEnabled(hasDrz);
    DRZ->setEnabled(hasDrz);
    www->setEnabled(hasDrz);
    ORTF->setEnabled(hasDrz);
    if (hasDrz) {
        if (core::FieldExists(*RSpart, QStringLiteral("iracdavcna")))
            binder_->bind(iracdavcna, QStringLiteral("iracdavcna"));
        binder_->bind(DRZ, QStringLiteral("Drz"));
        if (core::FieldExists(*RSpart, QStringLiteral("www")))
            binder_->bind(www, QStringLiteral("www"));
    }
    const bool hasEan = core::FieldExists(*RSpart, QStringLiteral("EAN"));
    ean->setEnabled(hasEan);
    if (hasEan)
        binder_->bind(ean, QStringLiteral("ean"));
    // From here on a column an older database lacks is passed over.
    TRK->setEnabled(core::FieldExists(*RSpart, QStringLiteral("TRK2")));
    ignoreErrors([this] { binder_->bind(TRK, QStringLiteral("TRK2")); });
    if (core::FieldExists(*RSpart, QStringLiteral("oddelki"))) {
        FrameOddelki->setEnabled(true);
        ignoreErrors([this] { binder_->bind(oddelki, QStringLiteral("oddelki")); });
        ignoreErrors([this] { binder_->bind(Sektor, QStringLiteral("Sektor")); });
    } else {
        FrameOddelki->setEnabled(false);
        Sektor->setEnabled(false);
    }
    Provizija->setEnabled(core::FieldExists(*RSpart, QStringLiteral("provizija")));
    ignoreErrors([this] { binder_->bind(Provizija, QStringLiteral("provizija")); });
    ignoreErrors([this] {
        const long n1 = RSpart->Fields(QStringLiteral("naziv1")).DefinedSize();
        const long n = RSpart->Fields(QStringLiteral("naziv")).DefinedSize();
        if (n1 > 0)
            Naziv1->setMaxLength(static_cast<int>(n1));
        if (n > 0)
            Naziv->setMaxLength(static_cast<int>(n));
    });
    // Only now, with everything bound, does a refresh fill the boxes together and run afterRefresh
    // for the first time; bind alone does not call it.
    binder_->refresh();
}

// The rich text is not bound by the binder, so each refresh loads it here from the column OBJEKTI.
// Without the column or a current row the box stays empty.
void frmVStranke::refreshOrtf()
{
    storedOrtf_.clear();
    loadingOrtf_ = true;
    ORTF->clear();
    try {
        if (ORTF->isEnabled() && RSpart && !RSpart->EOF() && !RSpart->BOF()
            && core::FieldExists(*RSpart, QStringLiteral("OBJEKTI"))) {
            const QString stored = core::NzString(RSpart->Fields(QStringLiteral("OBJEKTI")).Value());
            // Kept as it was stored, apart from the box: takeOrtf searches it for embedded objects
            // that the box itself does not show.
            storedOrtf_ = stored.toUtf8();
            // Text that does not begin as RTF is taken as plain text. RTF goes to the reader as
            // Windows-1250 bytes, the reverse of what takeOrtf does when it stores.
            if (stored.startsWith(QLatin1String("{\\rtf")))
                rtf::read(text::encodeCp1250(stored), *ORTF->document());
            else
                ORTF->setPlainText(stored);
        }
    } catch (const vb::Error &) {
    }
    loadingOrtf_ = false;
    // Cleared last, since filling the box is no change made by the user.
    ortfModified = false;
}

// Closes without asking: typing not yet saved is dropped by closingSteps. Callers that must ask or
// save do so first. The object itself lives until control is back in the event loop, so a handler
// of this window may still finish.
void frmVStranke::unload()
{
    if (!loaded_)
        return;
    closingSteps();
    hide();
    deleteLater();
}

// Shared by unload and closeEvent. closing_ lets the body run once per loading, even when one way
// of closing leads into the other, and it also silences the field checks and page changes while
// the window goes.
void frmVStranke::closingSteps()
{
    if (closing_)
        return;
    closing_ = true;
    if (QApplication::activePopupWidget() == nullptr && dialogs::GridR::instance().isLoaded())
        ignoreErrors([] { dialogs::GridR::instance().Unload(); });
    ignoreErrors([this] {
        // The recordset belongs to the list too, so an unfinished row must not be left in it. This
        // comes before leaveNewPartner, which moves the recordset back to an earlier row.
        if (hasPendingChanges()) {
            RSpart->CancelBatch();
            if (binder_)
                binder_->refresh();
            ui::yieldToUser();
        }
    });
    leaveNewPartner();
    if (list_) {
        list_->Gumbi->setEnabled(true);
        list_->Vazur = false;
    }
    ignoreErrors([this] {
        if (rsPoste && rsPoste->State() != 0)
            rsPoste->Close();
    });
    binder_.reset();
    contractBinder_.reset();
    loaded_ = false;
}

bool frmVStranke::hasPendingChanges() const
{
    if (!RSpart || RSpart->State() == 0)
        return false;
    // Only an unfinished edit of the current row counts, and a row being added is one. A closed
    // recordset was ruled out above, before its edit mode is asked for.
    if (RSpart->EditMode() != db::adEditNone)
        return true;
    return false;
}

void frmVStranke::setCodeLocked(bool locked)
{
    Idepa->setReadOnly(locked);
}

void frmVStranke::closeEvent(QCloseEvent *e)
{
    // Closed other than by its cancel (the close box, Alt+F4, the program's end, a firm switch)
    // with typing on a page: the user chooses to store it, to close without it, or to stay.
    if (!closing_ && loaded_ && (partnerTyped() || contractTyped())) {
        const int answer = ui::prompter().msgBox(QStringLiteral("Podatki partnerja so spremenjeni. Jih shranim?"),
                                                 ui::vbYesNoCancel | ui::vbQuestion, windowTitle());
        // A save that is refused or fails keeps the window open just as Cancel does, so the typing
        // is still there. No falls through to closingSteps, which cancels the pending row.
        if (answer == ui::vbCancel || (answer == ui::vbYes && !saveAll(QStringLiteral("NAPAKA !")))) {
            e->ignore();
            return;
        }
    }
    closingSteps();
    QWidget::closeEvent(e);
    deleteLater();
}

// Notices whether the list was moved to another partner while this window was in the background.
// The bookmark is kept when the window is left and compared when it is entered again.
bool frmVStranke::event(QEvent *e)
{
    if (e->type() == QEvent::WindowDeactivate && RSpart && loaded_) {
        ignoreErrors([this] {
            haveDeactivated_ = false;
            if (!RSpart->EOF() && !RSpart->BOF()) {
                deactivatedAt_ = RSpart->Bookmark();
                haveDeactivated_ = true;
            }
        });
    } else if (e->type() == QEvent::WindowActivate && loaded_) {
        // Starts as true when no bookmark could be kept, for instance with no current row; then
        // the first page is shown as for another partner. With the same row the user returns to
        // the page that was left. The change of page goes through onPageChanged, so typing on the
        // contract page is still asked about.
        bool moved = !haveDeactivated_;
        ignoreErrors([&] {
            if (haveDeactivated_ && RSpart && !RSpart->EOF() && !RSpart->BOF())
                moved = db::Recordset::compareBookmarks(RSpart->Bookmark(), deactivatedAt_) != 0;
        });
        if (moved)
            SSTab1->setCurrentIndex(0);
        if (list_)
            list_->Vazur = true;
    }
    return QWidget::event(e);
}

// Ends the entry of a new partner and goes back to the row marked by oldrec, when it marks one.
// The pending row must have been cancelled before. For an existing partner only the lock of the
// code is lifted.
void frmVStranke::leaveNewPartner()
{
    if (Novi) {
        Novi = false;
        ignoreErrors([this] {
            if (!oldrec.isEmpty() && !oldrec.isNull())
                RSpart->setBookmark(oldrec);
        });
    }
    setCodeLocked(false);
}

// Cancels without a question and without testing for pending changes. By the time unload runs
// closingSteps, Novi is false, so the return to the earlier row is not made twice.
void frmVStranke::Preklici_Click()
{
    ignoreErrors([this] { RSpart->CancelBatch(); });
    leaveNewPartner();
    unload();
}

void frmVStranke::updatePagesEnabled()
{
    // A new partner's contract and phones would be stored under the placeholder code: those
    // pages wait for the first save.
    SSTab1->setTabEnabled(1, !Novi);
    SSTab1->setTabEnabled(4, !Novi);
}

// Lists the contents of a page's controls as text, in the order Qt finds them. Two lists of one
// page can therefore be compared item by item to see whether anything was typed. Texts are
// trimmed, so "Kranj" and "Kranj " are equal. An unknown page gives an empty list.
QStringList frmVStranke::shownOn(int page) const
{
    QStringList texts;
    QWidget *p = SSTab1 ? SSTab1->widget(page) : nullptr;
    if (!p)
        return texts;
    for (QWidget *c : p->findChildren<QWidget *>()) {
        if (auto *e = qobject_cast<QLineEdit *>(c)) {
            if (!qobject_cast<QComboBox *>(e->parentWidget())) // a combo's text is read from the combo
                texts << e->text().trimmed();
        } else if (auto *b = qobject_cast<QComboBox *>(c)) {
            texts << b->currentText().trimmed();
        } else if (auto *k = qobject_cast<QAbstractButton *>(c); k && k->isCheckable()) {
            texts << (k->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(c)) {
            texts << m->toPlainText().trimmed();
        }
    }
    return texts;
}

void frmVStranke::rememberShown(int page)
{
    // The pages are numbered 0 to 4; other numbers are ignored.
    if (page >= 0 && page < 5)
        shownAt_[page] = shownOn(page);
}

bool frmVStranke::partnerTyped() const
{
    if (!loaded_ || !RSpart)
        return false;
    // The rich text reaches the row only when it is taken for saving, so the row's edit mode would
    // not show a change in it.
    if (ortfModified)
        return true;
    // A new partner is a pending row from the start: only what the user typed into it counts.
    if (Novi)
        return shownOn(0) != shownAt_[0] || shownOn(2) != shownAt_[2];
    return hasPendingChanges();
}

bool frmVStranke::contractTyped() const
{
    // Compared with the texts remembered for page 1; without an open contract there is nothing to
    // lose.
    return loaded_ && rsPogodba && contractBinder_ && shownOn(1) != shownAt_[1];
}

bool frmVStranke::phoneTyped() const
{
    return loaded_ && rsTelefoni && Tabela && Tabela->isEnabled() && Tabela->DataChanged();
}

// Changes the page without settling the old one. The handler returns at once while the flag is up,
// so shownPage_ has to be set here. The former flag is put back, not simply cleared, which keeps a
// call made inside another one correct.
void frmVStranke::showPageQuietly(int page)
{
    const bool was = switchingBack_;
    switchingBack_ = true;
    SSTab1->setCurrentIndex(page);
    switchingBack_ = was;
    shownPage_ = page;
}

// Brings the typing of a page to an end before the page is left or the partner saved. False means
// that the caller must stop and the page must stay. With `ask` false, as in saveAll, the contract
// is stored without a question.
bool frmVStranke::settlePage(int page, bool ask)
{
    switch (page) {
    case 1:
        if (!contractTyped())
            return true;
        if (ask) {
            const int answer = ui::prompter().msgBox(QStringLiteral("Pogodbeni podatki so spremenjeni. Jih shranim?"),
                                                     ui::vbYesNoCancel | ui::vbQuestion, windowTitle());
            if (answer == ui::vbCancel)
                return false;
            // No restores the contract and still lets the page be left; only Cancel or a failed
            // store holds it.
            if (answer == ui::vbNo) {
                Ppreklici_Click();
                return true;
            }
        }
        return storeContract();
    case 4:
        // A telephone being typed is written as leaving its row writes it; a refusal keeps the
        // page with the row, as the grid shows why.
        if (!phoneTyped())
            return true;
        if (Tabela->commitEdit())
            return true;
        // saveAll may settle this page while another one is in front; the page with the refused
        // telephone is then brought up.
        if (SSTab1->currentIndex() != 4)
            showPageQuietly(4);
        return false;
    default:
        // The partner's own fields and the rich text stay in their boxes over a page change.
        return true;
    }
}

void frmVStranke::onPageChanged(int tab)
{
    if (switchingBack_)
        return;
    const int from = shownPage_;
    // The tab widget has already switched when this runs, so a refusal is carried out by switching
    // back. SSTab1_Click runs for the new page only after the old one is settled.
    if (from != tab && loaded_ && !closing_ && !settlePage(from, true)) {
        showPageQuietly(from);
        return;
    }
    shownPage_ = tab;
    SSTab1_Click(tab);
}

// ---- keyboard and leaving fields -------------------------------------------------------------------

void frmVStranke::keyDown(int &keyCode, int)
{
    QWidget *f = QApplication::focusWidget();
    if (f == oddelki)
        return; // the departments text keeps its own keys
    // The numbers are the Windows key codes: 40 is Down, 34 Page Down, 45 Insert and 27 Escape.
    // Down and Page Down open the picker of the code box that has the focus, as kept by
    // eventFilter in the focus flags.
    if (keyCode == 40 || keyCode == 34) {
        // The key is not swallowed.
        if (focusPosta_)
            openPicker(Picker::PostneStevilke);
        else if (focusKraj_)
            openPicker(Picker::ImeKraja);
        else if (focusSkupina_)
            openPicker(Picker::Skupina);
        else if (focusValuta_)
            openPicker(Picker::Valuta);
        else if (focusPposta_)
            openPicker(Picker::Pposta);
    } else if (keyCode == 45 && SSTab1->currentIndex() == 4 && Tabela->isEnabled() && f != Tabela) {
        // A code set to 0 swallows the key. Insert pressed outside the grid adds a telephone row;
        // with the focus on the grid itself it is left to the grid.
        keyCode = 0;
        AddPhoneRow();
    } else if (keyCode == 27) {
        keyCode = 0;
        unload();
    }
}

void frmVStranke::keyPress(int &keyAscii)
{
    QWidget *f = QApplication::focusWidget();
    // Multi-line boxes and the telephone grid need Enter and the typed letters unchanged.
    if (!f || f == oddelki || f == Opismemo || f == ORTF || f == ORTF->viewport() || f == Tabela
        || Tabela->isAncestorOf(f))
        return;
    if (keyAscii == 13) {
        if (isSingleLineField(f)) {
            keyAscii = 0;
            core::SendKeysSafe(QStringLiteral("{TAB}"));
        }
        return;
    }
    const bool upper = f == Idepa || f == DRZ || f == Davst || f == Skupina || f == Valuta
                       || f == Skupina->lineEdit() || f == Valuta->lineEdit();
    // Codes up to 90 are digits, signs and capitals and pass as they are. Above that, a (97)
    // becomes A (65) and č (269) becomes Č (268). The length test keeps ß as it is, because its
    // upper case is the two letters SS.
    if (upper && keyAscii > 90) {
        const QString up = QString(QChar(keyAscii)).toUpper();
        if (up.size() == 1)
            keyAscii = up.at(0).unicode();
    }
}

bool frmVStranke::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *w = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::FocusIn) {
        if (w == Idepa)
            QTimer::singleShot(0, Idepa, [this] { Idepa->setSelection(0, 8); });
        else if (w == pdatumpog)
            QTimer::singleShot(0, pdatumpog, [this] { pdatumpog->setSelection(0, 10); });
        else if (w == oddelki)
            preview_->KeyDown = nullptr, preview_->KeyPress = nullptr;
        // The focus may arrive at the combo or at the line edit inside it; both count as the same
        // field.
        auto owner = [w](QComboBox *c) { return w == c || w == c->lineEdit(); };
        if (owner(PostneStevilke)) {
            focusPosta_ = true;
            // The list is read again only when the postal code window was opened from here, and
            // only on the return to this box, when the user may have added codes there.
            if (postChanged_) {
                ignoreErrors([this] { rsPoste->Requery(); });
                ignoreErrors([this] { requeryPostKeys(); });
                postChanged_ = false;
            }
        } else if (owner(ImeKraja)) {
            focusKraj_ = true;
        } else if (owner(Skupina)) {
            focusSkupina_ = true;
            if (groupsChanged_) {
                ignoreErrors([this] { rsSkupine->Requery(); });
                groupsChanged_ = false;
            }
        } else if (owner(Valuta)) {
            focusValuta_ = true;
        } else if (owner(Pposta)) {
            focusPposta_ = true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        auto owner = [w](QComboBox *c) { return w == c || w == c->lineEdit(); };
        if (owner(PostneStevilke))
            focusPosta_ = false;
        else if (owner(ImeKraja))
            focusKraj_ = false;
        else if (owner(Skupina))
            focusSkupina_ = false;
        else if (owner(Valuta))
            focusValuta_ = false;
        else if (owner(Pposta))
            focusPposta_ = false;
    } else if (event->type() == QEvent::MouseButtonPress) {
        // The drop-down arrow of a code combo opens its picker instead of a list.
        if (auto *c = qobject_cast<QComboBox *>(w); c && c->property("picker").isValid()) {
            // The property holds the Picker value as a number. Returning true keeps the click from
            // the combo, which would otherwise open its own list as well.
            openPicker(static_cast<Picker>(c->property("picker").toInt()));
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && (w == pdatumpog || w == Pzapade)) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            core::SendKeysSafe(QStringLiteral("{tab}"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Runs the check of the field just left. Both the old and the new widget must lie in this window,
// so going to a picker or another program checks nothing.
void frmVStranke::onFocusChanged(QWidget *old, QWidget *now)
{
    if (!loaded_ || closing_ || !old || !now || !isAncestorOf(now) || !isAncestorOf(old))
        return;
    // A cancel button does not cause the validation of the field left.
    if (now == Preklici || now == Ppreklici)
        return;
    auto is = [old](QWidget *c) {
        auto *cb = qobject_cast<QComboBox *>(c);
        return old == c || (cb && old == cb->lineEdit());
    };
    // The focus has already moved when the check fails. It is sent back from the event loop, once
    // the present change of focus is complete.
    auto keep = [](QWidget *w) { QTimer::singleShot(0, w, [w] { w->setFocus(); }); };
    if (is(Naziv)) {
        Naziv_Validate();
    } else if (is(Ulica)) {
        kontrola_NASLOVA();
    } else if (is(Davst)) {
        kontrola_DAVCNE();
    } else if (is(Email)) {
        Email_LostFocus();
    } else if (is(Skupina)) {
        // The defaults of Skupina_LostFocus are set only for an accepted group; a refused one
        // brings the user back to the box.
        if (!Skupina_Validate())
            keep(Skupina);
        else
            Skupina_LostFocus();
    } else if (is(PostneStevilke)) {
        if (!PostneStevilke_Validate())
            keep(PostneStevilke);
    } else if (is(Pposta)) {
        if (!Pposta_Validate())
            keep(Pposta);
    } else if (is(ImeKraja)) {
        ImeKraja_Validate();
    } else if (old == oddelki) {
        oddelki_LostFocus();
    }
}

// Fills the two fields only while they are Null or empty, so a choice already stored, also a
// stored false, is not changed. Each field has its own guard: a failure at the first does not stop
// the second.
void frmVStranke::applyDefaults()
{
    ignoreErrors([this] {
        if (core::IsNullOrEmpty(RSpart->Fields(QStringLiteral("Zavezanec")).Value())) {
            RSpart->Fields(QStringLiteral("Zavezanec")).setValue(vb::Variant(true));
            binder_->refresh();
        }
    });
    ignoreErrors([this] {
        if (core::FieldExists(*RSpart, QStringLiteral("iracdavcna"))
            && core::IsNullOrEmpty(RSpart->Fields(QStringLiteral("iracdavcna")).Value())) {
            RSpart->Fields(QStringLiteral("iracdavcna")).setValue(vb::Variant(false));
            binder_->refresh();
        }
    });
}

void frmVStranke::Naziv_Validate()
{
    applyDefaults();
}

void frmVStranke::Skupina_LostFocus()
{
    focusSkupina_ = false;
    applyDefaults();
}

void frmVStranke::Email_LostFocus()
{
    // An emptied box is stored as one blank and not as empty text. Trimming that blank gives empty
    // again and the blank comes back, so leaving the field repeatedly changes nothing.
    QString t = Email->text().trimmed();
    if (t.isEmpty())
        t = QStringLiteral(" ");
    if (t != Email->text())
        Email->setText(t);
    binder_->store(Email);
}

void frmVStranke::oddelki_LostFocus()
{
    // Put back before any of the returns below; otherwise the window would stay without its key
    // handling.
    preview_->KeyDown = [this](int &k, int s) { keyDown(k, s); };
    preview_->KeyPress = [this](int &k) { keyPress(k); };
    if (!binder_ || !binder_->isBound(oddelki))
        return;
    binder_->store(oddelki);
    // An existing partner is written at once; a new one only by its first save.
    if (Novi)
        return;
    storeTyped();
}

void frmVStranke::setCaptionGroup(const QString &code, const QString &opis)
{
    QString caption = windowTitle();
    // An earlier group is cut off first, so that groups do not pile up: "Vnos stranke - Skupina: 1
    // Kupci" followed by group 2 Dobavitelji becomes "Vnos stranke - Skupina: 2 Dobavitelji".
    const int dash = caption.indexOf(QStringLiteral(" - "));
    if (dash >= 0)
        caption = caption.left(dash);
    setWindowTitle(caption + QStringLiteral(" - ") + QStringLiteral("Skupina: ") + code + QStringLiteral(" ") + opis);
}

// The group is required: a blank one is refused like an unknown one, unlike a postal code, which
// may be blank. When the group list could not be opened every group is refused, and the picker
// tells why.
bool frmVStranke::Skupina_Validate()
{
    const QString text = Skupina->currentText();
    bool found = false;
    if (isFilled(text) && rsSkupine) {
        try {
            if (!(rsSkupine->EOF() && rsSkupine->BOF())) {
                // A filter left on the list would hide groups from the search. EOF and BOF
                // together mean an empty list, where MoveFirst has no row to go to.
                rsSkupine->setFilter(QString());
                rsSkupine->MoveFirst();
                rsSkupine->Find(QStringLiteral("skupina= '") + quoted(text) + QStringLiteral("' "));
                found = !rsSkupine->EOF();
            }
        } catch (const vb::Error &) {
            found = false;
        }
    }
    if (!found) {
        QTimer::singleShot(0, this, [this] { openPicker(Picker::Skupina); });
        return false;
    }
    // The search left the list on the row it found, so the caption can be read from it.
    setCaptionGroup(core::NzString(rsSkupine->Fields(QStringLiteral("Skupina")).Value()),
                    core::NzString(rsSkupine->Fields(QStringLiteral("Opis")).Value()));
    return true;
}

void frmVStranke::requeryPostKeys()
{
    const auto &cn = core::connections().cnPart;
    auto r = std::make_shared<db::Recordset>();
    // An ordinary query serves a server database or the mdbIndex setting. Otherwise the table is
    // opened directly, because an index can be set, and a key sought in it, only on a table opened
    // that way.
    if (core::connections().sqlPart || core::settings().mdbIndex) {
        r->Open(QStringLiteral("SELECT * FROM KRAJI ORDER BY POSTA"), cn, db::adOpenDynamic, db::adLockOptimistic,
                db::adCmdText);
    } else {
        r->Open(QStringLiteral("KRAJI"), cn, db::adOpenKeyset, db::adLockOptimistic, db::adCmdTableDirect);
        r->setIndex(QStringLiteral("POSTA"));
    }
    // Assigned only after everything above has succeeded, so a failed opening leaves the former
    // list in place.
    rsPosteKey = r;
}

// Postal codes added meanwhile in their own window are seen: the keyed list is opened afresh.
bool frmVStranke::findPostCode(const QString &text)
{
    // On success rsPosteKey stands on the row found, and the callers read the place from there. A
    // list that cannot be opened counts as a code not found.
    try {
        requeryPostKeys();
        return core::SeekEqual(*rsPosteKey, core::SeekKey(text.trimmed()));
    } catch (const vb::Error &) {
        return false;
    }
}

bool frmVStranke::PostneStevilke_Validate()
{
    bool ok = true;
    const QString text = PostneStevilke->currentText();
    if (isFilled(text)) {
        if (!findPostCode(text)) {
            ok = false;
            QTimer::singleShot(0, this, [this] { openPicker(Picker::PostneStevilke); });
        } else {
            // Setting the combo's text also reaches the bound field, since the binder hears the
            // change like typing.
            ImeKraja->setEditText(core::NzString(rsPosteKey->Fields(QStringLiteral("Kraj")).Value()));
        }
    }
    // The address is checked for a refused code too; the warning has no influence on the result.
    kontrola_NASLOVA();
    return ok;
}

// The contract page's counterpart of PostneStevilke_Validate: a blank code is accepted, and the
// place goes into Pkraj. No address check is made here.
bool frmVStranke::Pposta_Validate()
{
    const QString text = Pposta->currentText();
    if (!isFilled(text))
        return true;
    if (!findPostCode(text)) {
        QTimer::singleShot(0, this, [this] { openPicker(Picker::Pposta); });
        return false;
    }
    Pkraj->setText(core::NzString(rsPosteKey->Fields(QStringLiteral("Kraj")).Value()));
    return true;
}

void frmVStranke::ImeKraja_Validate()
{
    kontrola_NASLOVA();
}

void frmVStranke::kontrola_NASLOVA()
{
    // Only warns and does not refuse the address. The flag goes up when a warning was really
    // shown, so an address without a match is looked up again the next time. A query that fails is
    // passed over, as it must not hinder the entry.
    if (addressWarned || !isFilled(Ulica->text()))
        return;
    try {
        if (showDuplicateWarning(addressWarningQuery(Idepa->text(), Ulica->text(), ImeKraja->currentText()),
                                 kAddressHeading))
            addressWarned = true;
    } catch (const vb::Error &) {
    }
}

void frmVStranke::kontrola_DAVCNE()
{
    if (taxWarned || !isFilled(Davst->text()))
        return;
    try {
        if (showDuplicateWarning(taxWarningQuery(Idepa->text(), Davst->text()), kTaxHeading))
            taxWarned = true;
    } catch (const vb::Error &) {
    }
}

void frmVStranke::Poste_Click()
{
    auto &reg = shell::WindowRegistry::instance();
    if (reg.has(QStringLiteral("sifposte")))
        reg.show(QStringLiteral("sifposte"));
    // The list is not read now, while the other window may still be in use, but when the focus
    // comes back to the code box.
    postChanged_ = true;
}

void frmVStranke::skupine_Click()
{
    auto &reg = shell::WindowRegistry::instance();
    if (reg.has(QStringLiteral("sifskupine")))
        reg.show(QStringLiteral("sifskupine"));
    groupsChanged_ = true;
}

// ---- pickers ---------------------------------------------------------------------------------------

void frmVStranke::showPicker(QComboBox *combo, const std::shared_ptr<db::Recordset> &list, const QString &xfield,
                             QWidget *xtext, const QString &tfield, int top, int left, int maxh, int maxw, bool levo)
{
    if (!list)
        return;
    // One picker window is shared by all the boxes. Each value is therefore set anew, also the
    // empty ones, or a choice could still be tied to the box served before. The columns are
    // cleared before the next list is attached.
    auto &p = dialogs::GridR::instance();
    p.rs = list;
    p.xcombo = combo;
    p.Xfield = xfield;
    p.xtext = xtext;
    p.Tfield = tfield;
    p.Tabela->ClearFields();
    p.Tabela->setRecordset(list);
    p.setTop(top);
    p.setLeft(left);
    p.maxh = maxh;
    p.maxw = maxw;
    p.Levo = levo;
    p.Show();
}

void frmVStranke::openPicker(Picker which)
{
    // Positions are counted in twips from the screen's corner: the window's corner plus the
    // control's place in it. With the window at 1500, the box at 2000 in it and a box height of
    // 300, the picker's top is 1500 + 2000 + 300 + 300 = 4100.
    const QRect wf = frameGeometry();
    const int wTop = twipsOf(wf.top()), wLeft = twipsOf(wf.left()), wHeight = twipsOf(wf.height()),
              wWidth = twipsOf(wf.width());
    auto at = [this](QWidget *c) { return grid::toTwips(c->mapTo(this, QPoint(0, 0))); };
    auto size = [](QWidget *c) { return grid::toTwips(c->size()); };
    // Narrows and sorts the list by what stands in the box. A sort that fails is passed over, and
    // the list opens in the order it has.
    auto apply = [](const std::shared_ptr<db::Recordset> &list, const PickerQuery &q) {
        try {
            list->setFilter(q.filter);
        } catch (const vb::Error &) {
            // A filter that does not check opens the whole list.
            list->setFilter(QString());
        }
        try {
            list->setSort(q.sort);
        } catch (const vb::Error &) {
        }
    };
    // Unlike apply it keeps the whole list and only puts the cursor on the row that matches the
    // text, or on the first row when none does.
    auto position = [](const std::shared_ptr<db::Recordset> &list, const QString &column, const QString &text) {
        try {
            list->setFilter(QString());
            list->setSort(column);
            if (list->EOF() && list->BOF())
                return;
            list->MoveFirst();
            list->Find(positionCriterion(column, text));
            if (list->EOF())
                list->MoveFirst();
        } catch (const vb::Error &) {
            ignoreErrors([&] { list->MoveFirst(); });
        }
    };
    switch (which) {
    // The code and the place share one list and are each other's second field, so either choice
    // can fill both.
    case Picker::PostneStevilke:
    case Picker::ImeKraja: {
        QComboBox *c = which == Picker::PostneStevilke ? PostneStevilke : ImeKraja;
        apply(rsPoste, which == Picker::PostneStevilke ? postCodePicker(c->currentText())
                                                        : placePicker(c->currentText()));
        const QPoint p = at(c);
        const QSize s = size(c);
        if (which == Picker::PostneStevilke)
            showPicker(c, rsPoste, QStringLiteral("Pošta"), ImeKraja, QStringLiteral("Kraj"),
                       wTop + p.y() + s.height() + 300, wLeft + p.x() + 50, wTop + wHeight - 300, 0, false);
        else
            showPicker(c, rsPoste, QStringLiteral("kraj"), PostneStevilke, QStringLiteral("Pošta"),
                       wTop + p.y() + s.height() + 300, wLeft + p.x() + 50, wTop + wHeight - 300, 0, false);
        break;
    }
    case Picker::Skupina:
    case Picker::Valuta: {
        QComboBox *c = which == Picker::Skupina ? Skupina : Valuta;
        const QString column = which == Picker::Skupina ? QStringLiteral("Skupina") : QStringLiteral("Sifra");
        const auto &list = which == Picker::Skupina ? rsSkupine : rsValute;
        if (!list) {
            const QString &why = which == Picker::Skupina ? skupineMissing_ : valuteMissing_;
            if (!why.isEmpty())
                ui::prompter().msgBox(why, ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Napaka"));
            return;
        }
        position(list, column, c->currentText());
        const QPoint p = at(c);
        const QSize s = size(c);
        showPicker(c, list, column, nullptr, QString(), wTop + p.y() + s.height() + 300,
                   wLeft + p.x() + s.width() + 50, wTop + wHeight - 300, 0, true);
        break;
    }
    case Picker::Pposta: {
        apply(rsPoste, postCodePicker(Pposta->currentText()));
        const QPoint p = at(Pposta);
        showPicker(Pposta, rsPoste, QStringLiteral("Pošta"), Pkraj, QStringLiteral("Kraj"),
                   wTop + p.y() + size(Pposta).height() + 300, wLeft + p.x() + 50, wTop + wHeight - 900, 0, false);
        break;
    }
    case Picker::Pplacnik:
    case Picker::Preferent: {
        if (!rsPartnerji)
            return;
        const bool referent = which == Picker::Preferent;
        QComboBox *c = referent ? Preferent : Pplacnik;
        apply(rsPartnerji, partnerPicker(c->currentText(), referent));
        const QPoint p = at(c);
        if (!referent) {
            showPicker(c, rsPartnerji, QStringLiteral("Šifra"), Pplacniknaz, QStringLiteral("Naziv"),
                       wTop + p.y() + size(c).height() + 300, wLeft + p.x() + 50, wTop + wHeight - 900,
                       wLeft + wWidth - 350, false);
        } else {
            // This picker opens above its box, which stands low on the page. With the box at 6000
            // its top is 3000 and its lower limit 6350; the right limit is the end of the
            // description box.
            const QPoint o = at(prefopis);
            showPicker(c, rsPartnerji, QStringLiteral("Šifra"), prefopis, QStringLiteral("Naziv"), wTop + p.y() - 3000,
                       wLeft + p.x() + 50, wTop + p.y() + 350, wLeft + o.x() + size(prefopis).width(), false);
        }
        break;
    }
    case Picker::Pstrm: {
        if (!rsStrm)
            return;
        apply(rsStrm, costCentrePicker(Pstrm->currentText()));
        const QPoint p = at(Pstrm);
        showPicker(Pstrm, rsStrm, QStringLiteral("STRM"), Pstrmopis, QStringLiteral("opis"), wTop + p.y() - 2000,
                   wLeft + p.x() + 50, wTop + p.y() + 350, wLeft + p.x() + size(Pstrmopis).width(), false);
        break;
    }
    }
}

// ---- saving ----------------------------------------------------------------------------------------

bool frmVStranke::kontrola()
{
    // The qualified name is needed: inside the class the plain name means this method and hides
    // the function that does the checking.
    return partners::kontrola(*RSpart, Skupina->currentText(), Idepa->text(), Novi);
}

void frmVStranke::POSODOBI_ZAPIS()
{
    // Update ends the edit of the row, UpdateBatch then sends it to the database. The DOS file
    // comes last, so that it is written only for a row whose save has gone through; an error in
    // either step leaves before it.
    if (RSpart->EditMode() != db::adEditNone)
        RSpart->Update();
    RSpart->UpdateBatch();
    zapisdos(*RSpart);
}

bool frmVStranke::saveRetryingWhileLocked(const QString &title)
{
    // Another user's write may hold the database longer than the lock wait: the user may try
    // again or cancel, and what was typed stays in the window.
    bool saved = false;
    // The check is repeated with every attempt, because another user may have changed the data
    // while this one waited.
    const bool done = core::retryWhileLocked([&] {
        saved = kontrola();
        if (saved)
            POSODOBI_ZAPIS();
    }, title);
    // Both are needed. After an accepted check `saved` is already true even if the write then met
    // a lock and the user cancelled; only `done` tells that. When the check refuses, it is the
    // other way round.
    return done && saved;
}

bool frmVStranke::saveAll(const QString &title)
{
    // The pages' typing first: a telephone being typed, the contract; then the rich text goes
    // into the partner's row, which is checked, numbered and written.
    if (!settlePage(4, false) || !settlePage(1, false))
        return false;
    // A rich text that cannot be taken, or that the user decides not to overwrite, does not stop
    // the save of the other fields. It stays marked as changed.
    const bool ortfTaken = ortfModified && takeOrtf();
    bool saved = false;
    try {
        saved = saveRetryingWhileLocked(title);
    } catch (const vb::Error &e) {
        // Any other error leaves the row and the boxes as they are, so the user can correct the
        // entry and save again.
        if (!core::isGoneRowError(e.number())) {
            ui::prompter().msgBox(e.description(), ui::vbOKOnly, title);
            return false;
        }
        // The partner deleted (or given another code) by another user or window since the list
        // read it: nothing is saved, what was typed is dropped and the list is read again.
        ui::prompter().msgBox(QStringLiteral("Partnerja %1 ni več: medtem ga je izbrisal ali mu spremenil šifro drug "
                                             "uporabnik ali drugo okno. Sprememba ni shranjena. Seznam partnerjev je "
                                             "prebran znova.")
                                  .arg(Idepa->text().trimmed()),
                              ui::vbOKOnly | ui::vbExclamation, title);
        try {
            if (RSpart && RSpart->EditMode() != db::adEditNone)
                RSpart->CancelUpdate();
        } catch (const vb::Error &) {
        }
        if (list_)
            core::rereadGridLater(*list_->Tabela);
        return false;
    }
    // Only a successful save makes the taken text the stored one. After a failure ortfModified is
    // still set, and the next save takes the text again.
    if (saved && ortfTaken) {
        storedOrtf_ = takenOrtf_.toUtf8();
        ortfModified = false;
    }
    return saved;
}

// Saves and keeps the window open. With the first save a new partner turns into an existing one:
// the code is locked and the contract and telephone pages open up. After a failure Novi stays set.
void frmVStranke::Dodaj_Click()
{
    if (saveAll(QStringLiteral("NAPAKA!"))) {
        if (Novi) {
            Novi = false;
            setCodeLocked(true);
            setWindowTitle(QStringLiteral("AŽURIRANJE PODATKOV"));
            updatePagesEnabled();
        }
        if (list_)
            list_->Gumbi->setEnabled(true);
    }
    // Shows the row as it stands after the attempt, including values the check has put into it.
    if (binder_)
        binder_->refresh();
    activateWindow();
    addressWarned = taxWarned = false;
}

void frmVStranke::zapri_Click()
{
    if (!saveAll(QStringLiteral("NAPAKA !")))
        return;
    // Cleared before closing: leaveNewPartner would otherwise take the list back to the row marked
    // by oldrec, and not leave it on the partner just saved.
    Novi = false;
    if (list_) {
        list_->Gumbi->setEnabled(true);
        list_->Vazur = false;
    }
    // Closed the way its own close does: nothing typed is left to ask about.
    grid::letGo(this);
}

// Ends only the edit of the current row. The check of the partner, UpdateBatch and the DOS file
// belong to saveAll. False means that the user gave up waiting or that an error was shown.
bool frmVStranke::storeTyped()
{
    // Another user's write may hold the database longer than the lock wait: the user may try
    // again or cancel, and what was typed stays in the window for the next save.
    try {
        return core::retryWhileLocked([&] {
            if (RSpart->EditMode() != db::adEditNone)
                RSpart->Update();
        }, QStringLiteral("NAPAKA!"));
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(e.description(), ui::vbOKOnly, QStringLiteral("NAPAKA!"));
        return false;
    }
}

void frmVStranke::Command2_Click()
{
    if (Novi)
        return; // stored with the first save
    storeTyped();
}

// Puts the rich text into the current row without updating it; the caller does that. takenOrtf_
// holds the text in the meantime, so storedOrtf_ still describes what was there before. False
// leaves the field as it was.
bool frmVStranke::takeOrtf()
{
    if (!core::FieldExists(*RSpart, QStringLiteral("OBJEKTI"))) {
        ui::prompter().msgBox(QStringLiteral("Baza partnerjev nima stolpca OBJEKTI, zato besedila ni mogoče shraniti."),
                              ui::vbOKOnly | ui::vbInformation, QStringLiteral("Opozorilo"));
        return false;
    }
    // The stored text may hold objects this box cannot show: they would be lost.
    if (storedOrtf_.contains("\\object")
        && ui::prompter().msgBox(kEmbeddedQuestion, ui::vbYesNo | ui::vbExclamation, QStringLiteral("Opozorilo"))
               != ui::vbYes)
        return false;
    try {
        takenOrtf_ = text::decodeCp1250(rtf::write(*ORTF->document()));
        RSpart->Fields(QStringLiteral("OBJEKTI")).setValue(vb::Variant(takenOrtf_));
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(e.description(), ui::vbOKOnly, QStringLiteral("NAPAKA!"));
        return false;
    }
    return true;
}

void frmVStranke::Command3_Click()
{
    if (!core::FieldExists(*RSpart, QStringLiteral("OBJEKTI"))) {
        takeOrtf(); // says why
        return;
    }
    // Only a text the user has changed is written.
    if (!ortfModified || !takeOrtf())
        return;
    // A text not yet stored stays changed, so that the next "Posodobi" writes it.
    if (!Novi && !storeTyped())
        return;
    storedOrtf_ = takenOrtf_.toUtf8();
    ortfModified = false;
}

} // namespace partners
