/*
 * Builds the range fields and buttons that the statement print dialogs share, checks the codes
 * typed there and guards the print run. A derived dialog ends its construction with finishLoad,
 * which opens picker_ for the drop-down and lookup_ for finding a code's description. Leaving a
 * code field leads through onFocusChanged to nalog_Validate, which also moves the statement
 * window's list to the lower code. A click on Dodaj passes through runGuarded to the dialog's own
 * Dodaj_Click, for which handOver and waitForReportPrinter are provided. While running_ is set,
 * closing merely sets cancel_; the real close comes at the end of runGuarded.
 */
#include "obolprint/printframe.h"

#include "core/globals.h"
#include "core/keys.h"
#include "core/ledgersums.h"
#include "core/longwork.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "dialogs/gridr.h"
#include "obolprint/printsource.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/escape.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "platform/ui/settle.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

namespace obolprint {

namespace {

int waitInterval = 1000;

QRect twips(int left, int top, int width, int height) { return grid::toPixels(QRect(left, top, width, height)); }

// Doubles single quotes so that a typed text can stand inside a quoted filter or search criterion:
// D'A becomes D''A. Without this a quote in the text would end the literal early.
QString doubled(QString s) { return s.replace(QLatin1Char('\''), QStringLiteral("''")); }

} // namespace

void PrintFrame::setWaitInterval(int ms) { waitInterval = ms; }

PrintFrame::PrintFrame(const QString &name, const QString &caption, const FrameLayout &layout,
                       std::shared_ptr<PrintSource> source)
    : QWidget(nullptr, Qt::Dialog), layout_(layout), source_(std::move(source))
{
    setObjectName(name);
    // An accepted close also deletes the dialog, so code that runs after close() must not count on
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    buildFrame(caption);
}

PrintFrame::~PrintFrame()
{
    // The children go after this body, and the focus they give up must not reach a frame that
    // is no longer one.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The picker is one shared window holding pointers to this dialog's combo box and label. It is
    // unloaded only if it still shows this dialog's picker_; another dialog may have taken it over
    // since.
    auto &picker = dialogs::GridR::instance();
    if (picker.isVisible() && picker.rs == picker_)
        picker.Unload();
}

// Later calls use the new source, but a picker_ already cloned by finishLoad stays on the list of
// the earlier one.
void PrintFrame::setSource(std::shared_ptr<PrintSource> source) { source_ = std::move(source); }

void PrintFrame::buildFrame(const QString &caption)
{
    setWindowTitle(caption);
    // The forms' font: a small bold sans serif (the layouts are measured for it).
    QFont bold = font();
    bold.setPointSizeF(7.5);
    bold.setBold(true);
    setFont(bold);
    setFixedSize(grid::toPixels(layout_.formTwips));

    Frame1 = new QGroupBox(QStringLiteral("Obseg izpisa"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twips(120, 120, 4335, layout_.frame1Height));
    Frame2 = new QGroupBox(QStringLiteral("NALOGI ZA IZPIS"), Frame1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twips(120, layout_.frame2Top, 4095, 1335));
    // Disabling the group disables the two code fields in it as well, and rangeAccepted then skips
    // the range.
    Frame2->setEnabled(layout_.frame2Enabled);

    auto label = [this](const char *name, const QString &text, const QRect &r) {
        auto *l = new QLabel(text, Frame2);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Od:"), twips(120, 360, 375, 255));
    Label3 = label("Label3", QStringLiteral("Do:"), twips(120, 840, 375, 255));
    for (int i = 0; i < 2; ++i) {
        const int top = i == 0 ? 360 : 840;
        nalog[i] = new QComboBox(Frame2);
        nalog[i]->setObjectName(QStringLiteral("nalog_%1").arg(i));
        nalog[i]->setEditable(true);
        // Text confirmed with Enter must not become an item of the combo box's own list.
        nalog[i]->setInsertPolicy(QComboBox::NoInsert);
        nalog[i]->setGeometry(twips(480, top, 1575, 315));
        nalog[i]->installEventFilter(this);
        Nalopis[i] = new QLabel(Frame2);
        Nalopis[i]->setObjectName(QStringLiteral("Nalopis_%1").arg(i));
        Nalopis[i]->setFrameShape(QFrame::Box);
        Nalopis[i]->setGeometry(twips(2160, top, 1815, 375));
    }
    QFont plain = font();
    plain.setBold(false);
    Preklici = new QPushButton(QStringLiteral("&Prekliči"), this);
    Preklici->setObjectName(QStringLiteral("Preklici"));
    Preklici->setFont(plain);
    Preklici->setGeometry(twips(layout_.preklicLeft, layout_.buttonsTop, 975, 300));
    Dodaj = new QPushButton(QStringLiteral("&V redu"), this);
    Dodaj->setObjectName(QStringLiteral("Dodaj"));
    Dodaj->setFont(plain);
    Dodaj->setGeometry(twips(3480, layout_.buttonsTop, 975, 300));
    for (auto *b : {Preklici, Dodaj}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(Preklici, &QPushButton::clicked, this, [this] { Preklici_Click(); });
    // Esc closes the dialog as "Prekliči" does.
    ui::cancelOnEscape(Preklici);
    connect(Dodaj, &QPushButton::clicked, this, [this] { runGuarded([this] { Dodaj_Click(); }); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) { onFocusChanged(old, now); });
}

// Has to run after the derived dialog has created its controls: findChildren sees just those that
// exist by then. The combo boxes already received the filter in buildFrame, but Qt keeps one entry
// per filter object, so a key is still handled once.
void PrintFrame::finishLoad()
{
    // Centred on the screen.
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect a = s->geometry();
        move(a.x() + (a.width() - width()) / 2, a.y() + (a.height() - height()) / 2);
    }
    // The keys of the form: every control.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus && !qobject_cast<QLineEdit *>(w))
            w->installEventFilter(this);

    const auto &c = core::connections();
    const auto &s = core::settings();
    auto list = layout_.pickerFromList && source_ ? source_->list() : nullptr;
    if (list && list->State() == db::adStateOpen) {
        // nalog_DropDown filters and sorts this recordset. Working on a clone keeps that away from
        // the window's own list, whose current row is the current cost centre.
        picker_ = list->Clone();
    } else {
        picker_ = std::make_shared<db::Recordset>();
        picker_->setCursorLocation(db::adUseClient);
        // Every cost centre the user may see.
        QString sql = QStringLiteral("SELECT Nalog, Opis  FROM NALOGI");
        // The condition is glued directly behind "true", so nalogiCondition() must bring its own
        // leading space and AND.
        if (core::costCentresRestricted())
            sql += QStringLiteral(" WHERE true") + core::nalogiCondition();
        picker_->Open(sql, c.cnTol, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    }
    lookup_ = std::make_shared<db::Recordset>();
    if (c.sqlTol || s.mdbIndex) {
        lookup_->setCursorLocation(db::adUseClient);
        lookup_->Open(QStringLiteral("SELECT TOP 1 * FROM nalogi"), c.cnTol, db::adOpenKeyset, db::adLockPessimistic,
                      db::adCmdText);
    } else {
        // An index can be chosen only on a table opened directly, which is why setIndex appears in
        // this branch and the other one opens a one-row query instead.
        lookup_->Open(QStringLiteral("nalogi"), c.cnTol, db::adOpenKeyset, db::adLockPessimistic, db::adCmdTableDirect);
        lookup_->setIndex(QStringLiteral("nalogi"));
    }
}

// Accepts the combo box or the line edit inside it, as focus and key events may name either.
// Returns 0 for the lower field, 1 for the upper, and -1 for other objects and for null.
int PrintFrame::indexOf(const QObject *o) const
{
    for (int i = 0; i < 2; ++i)
        if (o && (o == nalog[i] || o == nalog[i]->lineEdit()))
            return i;
    return -1;
}

// Writes opis only when the code is found, so the caller has to test the result before using it.
bool PrintFrame::lookUp(const QString &code, QString &opis)
{
    const bool found = core::FindNalog(*lookup_, code);
    if (found)
        opis = core::NzString(lookup_->Fields(QStringLiteral("Opis")).Value());
    return found;
}

// Checks one code field as it is left. Setting cancel asks onFocusChanged to bring the focus back;
// a code that lookUp does not find leaves cancel false and the descriptions as they were.
void PrintFrame::nalog_Validate(int index, bool &cancel)
{
    const QString t = nalog[index]->currentText();
    // An empty text or a single space counts as blank. Blanking either field clears the upper code
    // and its description; blanking the lower one also disables the upper field, since a range
    // needs its start first. It is enabled again once a lower code has been found.
    if (!(t > QLatin1String(" "))) {
        nalog[1]->setEditText(QString());
        Nalopis[1]->clear();
        if (index == 0) {
            Nalopis[0]->clear();
            nalog[1]->setEnabled(false);
        }
        return;
    }
    // A cost centre the user may not see is refused by name; the focus stays in the field.
    if (!core::acceptCostCentre(t)) {
        cancel = true;
        return;
    }
    QString opis;
    if (!lookUp(t, opis))
        return;
    Nalopis[index]->setText(opis);
    if (index == 0) {
        nalog[1]->setEnabled(true);
        auto list = source_ ? source_->list() : nullptr;
        // An empty list has no row to move to.
        if (list && list->State() == db::adStateOpen && !(list->BOF() && list->EOF())) {
            if (list->EOF() || list->BOF() || core::NzString(list->Fields(QStringLiteral("nalog")).Value()) != t) {
                // Find searches onward from the current row, so the search starts at the top. With
                // >= a code absent from a list sorted by code lands on the next one: with rows
                // 100, 200 and 300, code 150 stops at 200.
                list->MoveFirst();
                list->Find(QStringLiteral("nalog >= '") + doubled(t) + QStringLiteral("' "));
            }
        }
    } else if (QString::compare(nalog[1]->currentText(), nalog[0]->currentText(), Qt::CaseSensitive) < 0) {
        // The upper code must not be below the lower one, and equal codes pass. Codes compare as
        // text, not as numbers: from "9" to "10" is refused because "1" sorts before "9".
        cancel = true;
    }
}

void PrintFrame::nalog_DropDown(int index)
{
    if (!picker_)
        return;
    const QString t = nalog[index]->currentText();
    if (t > QLatin1String(" ")) {
        // A numeric text narrows the picker by code, other text by description, each sorted by the
        // same field. Typing 12 lists codes from '12' on, typing MAR lists descriptions from 'MAR'
        // on, and a blank field lists everything in picker_.
        if (vb::IsNumeric(vb::Variant(t))) {
            picker_->setFilter(QStringLiteral("Nalog >='") + doubled(t.trimmed()) + QStringLiteral("' "));
            picker_->setSort(QStringLiteral("Nalog"));
        } else {
            picker_->setFilter(QStringLiteral("Opis >='") + doubled(t.trimmed()) + QStringLiteral("' "));
            picker_->setSort(QStringLiteral("Opis"));
        }
    } else {
        picker_->setFilter(QString());
        picker_->setSort(QStringLiteral("Nalog"));
    }
    // The picker is shared between dialogs, so its recordset, target controls and field names are
    // set anew on each call, before Show.
    auto &p = dialogs::GridR::instance();
    p.rs = picker_;
    p.xcombo = nalog[index];
    p.Xfield = QStringLiteral("Nalog");
    p.xtext = Nalopis[index];
    p.Tfield = QStringLiteral("Opis");
    p.Tabela->ClearFields();
    p.Tabela->setRecordset(p.rs);
    const QPoint field = nalog[index]->mapTo(this, QPoint(0, 0));
    // geometry() is the dialog's place on the screen, so adding the field's place inside the
    // dialog gives screen coordinates. The picker takes them in twips; 400, 50 and 500 are
    // therefore twips too, not pixels.
    const QPoint form = geometry().topLeft();
    p.setTop(grid::toTwips(form.y() + field.y() + nalog[index]->height()) + 400);
    p.setLeft(grid::toTwips(form.x() + field.x()) + 50);
    p.maxh = grid::toTwips(height() + form.y()) + 500;
    p.Show();
}

void PrintFrame::Preklici_Click()
{
    if (running_) {
        // Nothing sets cancel_ back to false, so a cancelled run ends with runGuarded closing the
        // dialog.
        cancel_ = true;
        return;
    }
    close();
}

void PrintFrame::onFocusChanged(QWidget *old, QWidget *now)
{
    const int i = indexOf(old);
    // A code is checked only when the focus moves to another control of this dialog. Moving to
    // Preklici is exempt, or a refused code would keep the user from cancelling; so are moves to
    // another window and between a combo box and its own line edit.
    if (i < 0 || !now || now == Preklici || !isAncestorOf(now) || indexOf(now) == i)
        return;
    bool cancel = false;
    nalog_Validate(i, cancel);
    if (cancel) {
        QPointer<QComboBox> field = nalog[i];
        // The focus change is still being processed here, so the focus is given back from the
        // event loop. The field may be gone by then, hence the QPointer.
        QTimer::singleShot(0, this, [field] {
            if (field)
                field->setFocus();
        });
        // A button that took the focus does not act.
        if (now == Dodaj)
            Dodaj->setProperty("refused", true);
    }
}

bool PrintFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const int i = indexOf(watched);
    if (i >= 0) {
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            core::SendKeysSafe(QStringLiteral("{tab}"), false);
            return true;
        }
        const QString text = k->text();
        // Turns a typed small letter into its capital: "a" (97) is inserted as "A", while digits
        // and capitals take the normal path. insert() also replaces selected text, as ordinary
        // typing does.
        if (text.size() == 1 && text[0].unicode() > 90 && text.toUpper() != text && k->modifiers() == Qt::NoModifier) {
            nalog[i]->lineEdit()->insert(text.toUpper());
            return true;
        }
    }
    // The arrows step through the controls as Shift+Tab and Tab do; in a code field Down opens the
    // picker as well.
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
        core::SendKeysSafe(k->key() == Qt::Key_Up ? QStringLiteral("+{tab}") : QStringLiteral("{tab}"), false);
        if (k->key() == Qt::Key_Down && i >= 0)
            nalog_DropDown(i);
        // A check box or a button would move the focus on the arrow as well, one control
        // further than the key's own step.
        if (qobject_cast<QCheckBox *>(watched) || qobject_cast<QPushButton *>(watched))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PrintFrame::closeEvent(QCloseEvent *event)
{
    if (running_) {
        cancel_ = true;
        // Accepting the close would let the dialog be deleted while the run is still on the call
        // stack, waiting in its event loop.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// params is a copy of its own, so the text added to the header below does not pile up in a vector
// the caller uses for several sheets.
bool PrintFrame::handOver(const QString &report, std::vector<vb::Variant> params, std::shared_ptr<db::Recordset> rs,
                          bool wide, bool onOwnPage)
{
    // The header of a user limited to some cost centres says whose cost centres it holds.
    core::addUserCentresToHeader(params);
    report::ReportRequest r;
    r.ImeIzpisa = report;
    r.reportParams = std::move(params);
    r.Rs0 = std::move(rs);
    if (onOwnPage)
        r.Vsaknasvojostran = true;
    // The statement sheets are not faxed; the fixed-layout report keeps the button.
    r.hideFax = !onOwnPage;
    r.landscape = wide;
    return report::frmOTISK::handOver(r);
}

bool PrintFrame::waitForReportPrinter()
{
    // Looks at the printer once per waitInterval and lets events through in between, so the user
    // can work in the printer or press Preklici. A cancel does not cut the wait short: it shows in
    // the result once the printer is closed or the statement window is gone.
    while (report::frmOTISK::instance()->isLoaded() && source_ && source_->window()) {
        QEventLoop loop;
        QTimer::singleShot(waitInterval, &loop, &QEventLoop::quit);
        const ui::UserYield yielding;
        loop.exec();
    }
    return !cancel_ && source_ && source_->window();
}

void PrintFrame::runGuarded(const std::function<void()> &run)
{
    // onFocusChanged leaves this mark when a code was refused on the way to the button. It uses up
    // one click; the next one runs.
    if (Dodaj->property("refused").toBool()) {
        Dodaj->setProperty("refused", false);
        return;
    }
    if (running_)
        return;
    // A run waits for the report printer sheet after sheet and lets the user work meanwhile: it
    // is long work, refused while another runs.
    const auto work = core::LongWork::start(windowTitle());
    if (!work)
        return;
    // Each sheet reads the statement and the cost centres' code list when it is printed: a save to
    // them made meanwhile is refused in the run's words until the run ends.
    const auto &c = core::connections();
    for (const auto &cn : {c.cnZevShape, c.cnZev})
        if (cn)
            work->reads(*cn, {{QStringLiteral("Obol_*"), QStringLiteral("obol obdobja")},
                              {QStringLiteral("OBOL_KUMULATIVNI"), QStringLiteral("kumulativni obol")}});
    if (c.cnTol)
        work->reads(*c.cnTol, {{QStringLiteral("NALOGI"), QStringLiteral("šifrant stroškovnih mest")}});
    // Set only after the early returns above, so a refused start leaves the dialog free to close.
    running_ = true;
    closing_ = false;
    Dodaj->setEnabled(false);
    try {
        // The range as it stands, however it was filled: a cost centre the user may not see
        // starts nothing.
        if (rangeAccepted())
            run();
    } catch (const vb::Error &e) {
        // A failed run keeps the dialog open even if unloadAfterRun was called before the error; a
        // cancel still closes it.
        closing_ = false;
        // Sums of the statement that cannot be held are told in the plain box.
        core::showError(e);
    }
    // Must be cleared before close(), because closeEvent ignores a close while running_ is set.
    running_ = false;
    Dodaj->setEnabled(true);
    if (closing_ || cancel_)
        close();
}

// Only marks the wish, and runGuarded acts on it. Calling close() here would be ignored and taken
// for a cancel, as the run is still on.
void PrintFrame::unloadAfterRun() { closing_ = true; }

bool PrintFrame::statementWindowOpen()
{
    if (source_ && source_->window())
        return true;
    ui::prompter().msgBox(QStringLiteral("Ni okna z obolom, iz katerega bi se izpisalo. Odprite obol in izpis zaženite "
                                         "v njegovem oknu."),
                          ui::vbOKOnly | ui::vbExclamation, windowTitle());
    return false;
}

bool PrintFrame::rangeAccepted()
{
    // A range the dialog does not use (hidden or disabled by its mode) is not looked at.
    if (Frame2->isHidden() || !Frame2->isEnabled())
        return true;
    // Stops at the first refused field and puts the focus there. The upper field is passed over
    // while it is disabled, that is, until a lower code has been found.
    for (QComboBox *f : nalog) {
        if (f->isEnabled() && !core::acceptCostCentre(f->currentText())) {
            f->setFocus();
            return false;
        }
    }
    return true;
}

} // namespace obolprint
