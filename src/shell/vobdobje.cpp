#include "shell/vobdobje.h"

#include "core/accountgroups.h"
#include "core/globals.h"
#include "core/lockretry.h"
#include "platform/db/ado.h"
#include "platform/db/catalog.h"
#include "platform/db/recordset.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "shell/windowregistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {
namespace {


QDateEdit *datePicker(const char *name, QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// The stored date, or the given day of this year for an empty one.
QDate shown(const vb::Variant &stored, int month, int day)
{
    if (stored.isNull() || stored.isEmpty())
        return QDate(vb::Year(vb::Today()), month, day);
    return vb::toQDate(stored.toDate());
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
    Datumod = datePicker("Datumod", this);
    Datumdo = datePicker("Datumdo", this);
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

    // The load: the table when it is missing, the row when there is none.
    const auto &cn = core::connections().cnZev;
    if (!core::MainTableExists(QStringLiteral("obdobje"))) {
        db::Catalog catalog(cn);
        db::TableDefinition t;
        t.Name = QStringLiteral("obdobje");
        t.Columns.push_back({QStringLiteral("Datumod"), db::adDate});
        t.Columns.push_back({QStringLiteral("Datumdo"), db::adDate});
        catalog.Append(t);
    }
    rs_ = std::make_shared<db::Recordset>();
    rs_->setCursorLocation(db::adUseClient);
    rs_->Open(QStringLiteral("Select * from obdobje"), cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    if (rs_->EOF()) {
        const int year = vb::Year(vb::Today());
        rs_->AddNew();
        rs_->Fields(QStringLiteral("datumod")).setValue(vb::Variant(vb::DateSerial(year, 1, 1)));
        rs_->Fields(QStringLiteral("datumdo")).setValue(vb::Variant(vb::DateSerial(year, 12, 31)));
        rs_->Update();
    }
    Datumod->setDate(shown(rs_->Fields(QStringLiteral("datumod")).Value(), 1, 1));
    Datumdo->setDate(shown(rs_->Fields(QStringLiteral("datumdo")).Value(), 12, 31));

    // 3975 by 1545 twips, grown only where the fonts of this desktop need more room.
    const QSize design(grid::toPixelsTruncated(3975), grid::toPixelsTruncated(1545));
    setFixedSize(design.expandedTo(sizeHint()));
}

Vobdobje::~Vobdobje()
{
    if (rs_ && rs_->State() != db::adStateClosed)
        rs_->Close();
}

void Vobdobje::cmdClose_Click()
{
    const QDate from = Datumod->date();
    const QDate to = Datumdo->date();
    if (from > to) {
        ui::prompter().msgBox(QString::fromUtf8("Začetek obdobja je za koncem!"), ui::vbExclamation, windowTitle());
        Datumod->setFocus();
        return;
    }
    try {
        rs_->Fields(QStringLiteral("datumod")).setValue(vb::Variant(vb::fromQDate(from)));
        rs_->Fields(QStringLiteral("datumdo")).setValue(vb::Variant(vb::fromQDate(to)));
        // Another user's write may hold the database longer than the lock wait: the user may try
        // again, or cancel and keep the dates in the window.
        if (!core::retryWhileLocked([&] { rs_->Update(); }, windowTitle())) {
            rs_->CancelUpdate();
            return;
        }
    } catch (const vb::Error &e) {
        // Nothing is lost: the window stays open with the dates the user chose.
        try {
            rs_->CancelUpdate();
        } catch (const vb::Error &) {
        }
        ui::showErrorBox(e);
        return;
    }
    close();
}

void Vobdobje::Preklici_Click()
{
    close();
}

void Vobdobje::closeEvent(QCloseEvent *event)
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QDialog::closeEvent(event);
}

void registerVobdobje()
{
    registerWindow(QStringLiteral("Vobdobje"), [] { return new Vobdobje; });
}

} // namespace shell
