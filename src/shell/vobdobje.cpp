/*
 * Edits one stored pair of dates, the start and end of a period, in a small modeless dialog. The
 * constructor loads the pair and keeps it as display text. Saving parses both boxes again, checks
 * their order and compares them with that text, so an unchanged period causes no write. The table
 * and its row come into being only on the way to a write. A refused date, a wrong order or a
 * failed write leaves the dialog open.
 */
#include "shell/vobdobje.h"

#include "core/accountgroups.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/lockretry.h"
#include "platform/db/ado.h"
#include "platform/db/catalog.h"
#include "platform/db/recordset.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "platform/vb/error.h"
#include "platform/vb/typeddate.h"
#include "shell/windowregistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace shell {
namespace {


// These two names stand in the refusal message of a box, both when the user leaves it and when the
// period is saved.
const QString kFromCaption = QStringLiteral("Dovoljeno datumsko obdobje od");
const QString kToCaption = QStringLiteral("Dovoljeno datumsko obdobje do");

grid::MaskedDateBox *dateBox(const char *name, QWidget *parent)
{
    auto *d = new grid::MaskedDateBox(parent);
    d->setObjectName(QLatin1String(name));
    d->setMask(QStringLiteral("##.##.####"));
    d->setPromptChar(QLatin1Char(' '));
    return d;
}

// The stored date as the box shows it: an empty date is an empty box (no limit on that side).
QString shown(const vb::Variant &stored)
{
    if (stored.isNull() || stored.isEmpty())
        return QString();
    // Stored and typed dates go through this one pattern, so the save can compare them as text: 5
    // March 2011 is "05.03.2011" on both sides.
    return vb::Format(stored, QStringLiteral("dd.mm.yyyy"));
}

} // namespace

Vobdobje::Vobdobje(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Vobdobje"));
    setWindowTitle(QStringLiteral("OBDOBJE"));
    setModal(false);

    Label1 = new QLabel(QStringLiteral("Dovoljeno datumsko obdobje od:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("Dovoljeno datumsko obdobje do:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Datumod = dateBox("Datumod", this);
    Datumdo = dateBox("Datumdo", this);
    Label1->setBuddy(Datumod);
    Label2->setBuddy(Datumdo);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setFrameShape(QFrame::StyledPanel);
    cmdClose = new QPushButton(QStringLiteral("&Zapri"), bar);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    Preklici = new QPushButton(QString::fromUtf8("&Prekliči"), bar);
    Preklici->setObjectName(QStringLiteral("Preklici"));
    Preklici->setProperty("CausesValidation", false);
    // Push buttons in a QDialog are auto-default, so without these two calls Enter in a date box
    // could press one of them.
    cmdClose->setAutoDefault(false);
    Preklici->setAutoDefault(false);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    barLayout->addWidget(cmdClose);
    barLayout->addWidget(Preklici);
    barLayout->addStretch();

    auto *fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0, Qt::AlignBottom);
    fields->addWidget(Label2, 0, 1, Qt::AlignBottom);
    fields->addWidget(Datumod, 1, 0);
    fields->addWidget(Datumdo, 1, 1);
    fields->setHorizontalSpacing(12);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 4, 6, 0);
    main->addLayout(fields);
    main->addStretch();
    main->addWidget(bar);

    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(Preklici, &QPushButton::clicked, this, [this] { Preklici_Click(); });

    // The load reads the period and writes nothing: the table and its row are made only when
    // the user saves dates that differ from what is stored.
    if (core::MainTableExists(QStringLiteral("obdobje"))) {
        rs_ = std::make_shared<db::Recordset>();
        rs_->setCursorLocation(db::adUseClient);
        rs_->Open(QStringLiteral("Select * from obdobje"), core::connections().cnZev, db::adOpenStatic,
                  db::adLockOptimistic, db::adCmdText);
        // Without a row both texts stay empty, the same as for a row with two null dates. Saving
        // two empty boxes then counts as unchanged and makes no row.
        if (!rs_->EOF()) {
            storedFrom_ = shown(rs_->Fields(QStringLiteral("datumod")).Value());
            storedTo_ = shown(rs_->Fields(QStringLiteral("datumdo")).Value());
        }
    }
    Datumod->setMaskedText(storedFrom_);
    Datumdo->setMaskedText(storedTo_);
    // Leaving a box completes what was typed and refuses a text that is no date by its name.
    Datumod->setValidation([this] { return typedDate(Datumod, kFromCaption).has_value(); });
    Datumdo->setValidation([this] { return typedDate(Datumdo, kToCaption).has_value(); });

    // 3975 by 1545 twips, grown only where the fonts of this desktop need more room.
    const QSize design(grid::toPixelsTruncated(3975), grid::toPixelsTruncated(1545));
    // The size hint comes from the layout, so this must follow the filling of it. Width and height
    // are compared separately: at 96 dpi the design is 265 by 103 pixels, and a hint of 300 by 90
    // would give 300 by 103.
    setFixedSize(design.expandedTo(sizeHint()));
}

Vobdobje::~Vobdobje()
{
    // The recordset is still null when the table was absent at load and nothing was saved.
    if (rs_ && rs_->State() != db::adStateClosed)
        rs_->Close();
}

// Test the optional before the variant: an empty box is accepted and gives an optional holding an
// empty variant, not nullopt. An accepted date is also written back into the box in its full form.
std::optional<vb::Variant> Vobdobje::typedDate(grid::MaskedDateBox *box, const QString &caption)
{
    const vb::TypedDate typed = box->typedDate();
    if (typed.empty()) {
        box->setMaskedText(QString());
        return vb::Variant();
    }
    if (!typed.ok()) {
        grid::refuseTyped(box, vb::typedDateRefusal(typed, caption, box->Text()));
        return std::nullopt;
    }
    box->setMaskedText(vb::typedDateText(typed.date));
    return vb::Variant(typed.date);
}

// Stops at the first refused box, so one click brings up one message at most, and touches the
// database only after all checks have passed.
void Vobdobje::cmdClose_Click()
{
    const std::optional<vb::Variant> from = typedDate(Datumod, kFromCaption);
    if (!from)
        return;
    const std::optional<vb::Variant> to = typedDate(Datumdo, kToCaption);
    if (!to)
        return;
    // The order matters only when both sides have a limit. Equal dates pass, so 01.03.2011 to
    // 01.03.2011 is a period of one day.
    if (!from->isEmpty() && !to->isEmpty() && from->toDate() > to->toDate()) {
        ui::prompter().msgBox(QString::fromUtf8("Začetek obdobja je za koncem!"), ui::vbExclamation, windowTitle());
        Datumod->setFocus();
        return;
    }
    // The dates as stored: nothing to write.
    if (shown(*from) == storedFrom_ && shown(*to) == storedTo_) {
        close();
        return;
    }
    // An empty box is no limit on its side: an empty date.
    auto stored = [](const vb::Variant &v) { return v.isEmpty() ? vb::Variant::null() : v; };
    try {
        // This leaves the recordset on the row to write, found or just added, so it has to come
        // before the fields are set.
        openForSaving();
        rs_->Fields(QStringLiteral("datumod")).setValue(stored(*from));
        rs_->Fields(QStringLiteral("datumdo")).setValue(stored(*to));
        // Another user's write may hold the database longer than the lock wait: the user may try
        // again, or cancel and keep the dates in the window.
        if (!core::retryWhileLocked([&] { rs_->Update(); }, windowTitle())) {
            // Discards the pending values, or the whole row if it was just added. The typed dates
            // live in the boxes and stay there for another try.
            rs_->CancelUpdate();
            return;
        }
    } catch (const vb::Error &e) {
        // Nothing is lost: the window stays open with the dates the user chose.
        try {
            // An error from the cancelling itself is swallowed, so the user sees the one that made
            // the save fail.
            rs_->CancelUpdate();
        } catch (const vb::Error &) {
        }
        ui::showErrorBox(e);
        return;
    }
    close();
}

// Each step runs only when its result is missing, so a save after a failed one goes on from what
// already exists.
void Vobdobje::openForSaving()
{
    const auto &cn = core::connections().cnZev;
    // Asked again at each save, so a table that someone else made after this window opened is
    // found and used.
    if (!core::MainTableExists(QStringLiteral("obdobje"))) {
        db::Catalog catalog(cn);
        db::TableDefinition t;
        t.Name = QStringLiteral("obdobje");
        t.Columns.push_back({QStringLiteral("Datumod"), db::adDate});
        t.Columns.push_back({QStringLiteral("Datumdo"), db::adDate});
        catalog.Append(t);
    }
    if (!rs_) {
        rs_ = std::make_shared<db::Recordset>();
        rs_->setCursorLocation(db::adUseClient);
        rs_->Open(QStringLiteral("Select * from obdobje"), cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    }
    // Nothing moves the cursor after opening, so an existing first row is overwritten and further
    // rows stay as they are.
    if (rs_->EOF())
        rs_->AddNew();
}

void Vobdobje::Preklici_Click()
{
    // The boxes are not read, so a half-typed or wrong date does not matter here.
    close();
}

void Vobdobje::closeEvent(QCloseEvent *event)
{
    // Qt stacks override cursors and each restore removes one, so the loop runs until the stack is
    // empty. It also removes cursors set outside this window.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QDialog::closeEvent(event);
}

void registerVobdobje()
{
    // The window is made without a parent, and the registry sets it to be deleted when it closes.
    registerWindow(QStringLiteral("Vobdobje"), [] { return new Vobdobje; });
}

} // namespace shell
