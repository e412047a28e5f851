/*
 * Keeps one recordset in step with four navigation buttons, a caption and any labels bound to its
 * fields. A button click goes through move, which moves the recordset; the labels are refilled
 * when the recordset reports back through MoveComplete or RecordChangeComplete, so moves made by
 * other code reach them the same way. A change of recordset goes through setRecordset, Refresh
 * included, which keeps the control registered as listener on the recordset it holds and on no
 * earlier one.
 */
#include "platform/grid/datacontrol.h"

#include "platform/db/ado.h"
#include "platform/db/connection.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace grid {

namespace {

QToolButton *navButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    // Without focus policy a click leaves the keyboard focus where it was, for instance in an open
    // grid cell.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(24);
    return b;
}

} // namespace

DataControl::DataControl(QWidget *parent) : QWidget(parent)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    first_ = navButton(this, QStringLiteral("MoveFirst"), QStringLiteral("|\u25C0"));
    previous_ = navButton(this, QStringLiteral("MovePrevious"), QStringLiteral("\u25C0"));
    next_ = navButton(this, QStringLiteral("MoveNext"), QStringLiteral("\u25B6"));
    last_ = navButton(this, QStringLiteral("MoveLast"), QStringLiteral("\u25B6|"));
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("Caption"));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setFrameShape(QFrame::Panel);
    caption_->setFrameShadow(QFrame::Sunken);
    l->addWidget(first_);
    l->addWidget(previous_);
    l->addWidget(caption_, 1);
    l->addWidget(next_);
    l->addWidget(last_);
    // The numbers are the codes move switches on: 0 first, 1 previous, 2 next, 3 last.
    connect(first_, &QToolButton::clicked, this, [this] { move(0); });
    connect(previous_, &QToolButton::clicked, this, [this] { move(1); });
    connect(next_, &QToolButton::clicked, this, [this] { move(2); });
    connect(last_, &QToolButton::clicked, this, [this] { move(3); });
    setFixedHeight(std::max(caption_->sizeHint().height(), first_->sizeHint().height()) + 2);
    updateButtons();
}

DataControl::~DataControl()
{
    // The recordset is shared and may outlive the control, so the listener pointer must come off
    // it here.
    if (rs_)
        rs_->removeListener(this);
}

void DataControl::setRecordset(std::shared_ptr<db::Recordset> rs)
{
    // Removing before adding also covers the same recordset being passed again: it ends up
    // registered once. Null is allowed and leaves blank labels and disabled buttons.
    if (rs_)
        rs_->removeListener(this);
    rs_ = std::move(rs);
    if (rs_)
        rs_->addListener(this);
    updateLabels();
    updateButtons();
    Q_EMIT recordsetChanged();
}

void DataControl::Refresh()
{
    // Opened in a local object first, so a failed Open leaves rs_ and its bindings untouched.
    auto rs = std::make_shared<db::Recordset>();
    try {
        rs->setCursorLocation(db::adUseClient);
        rs->Open(recordSource_, connection_, db::adOpenStatic, db::adLockOptimistic);
    } catch (const vb::Error &e) {
        reportError(e);
        return;
    }
    setRecordset(std::move(rs));
}

QString DataControl::Caption() const
{
    return caption_->text();
}

void DataControl::setCaption(const QString &caption)
{
    caption_->setText(caption);
}

QString DataControl::recordCaption(long absolutePosition)
{
    return QStringLiteral("Zapis: ") + (absolutePosition > 0 ? QString::number(absolutePosition) : QStringLiteral("nov"));
}

void DataControl::bindLabel(QLabel *label, const QString &field)
{
    // The label is held weakly: one deleted elsewhere is skipped by updateLabels.
    labels_.push_back({label, field});
    updateLabels();
}

void DataControl::move(int where)
{
    if (!rs_ || rs_->State() != db::adStateOpen || rs_->RecordCount() == 0)
        return;
    try {
        // Positions count from 1 and are below 1 when no record is current. With 10 records, next
        // at 10 does nothing and at 4 goes to 5; with no current record, next goes to the last
        // record and previous to the first.
        const long p = rs_->AbsolutePosition();
        switch (where) {
        case 0: rs_->MoveFirst(); break;
        // At the first or last record the control stays there.
        case 1: if (p != 1) { if (p < 1) rs_->MoveFirst(); else rs_->MovePrevious(); } break;
        case 2: if (p != rs_->RecordCount()) { if (p < 1) rs_->MoveLast(); else rs_->MoveNext(); } break;
        default: rs_->MoveLast(); break;
        }
    } catch (const vb::Error &e) {
        reportError(e);
    }
}

void DataControl::reportError(const vb::Error &e)
{
    // A move a listener of the recordset refused was explained by that listener.
    if (e.number() == db::adoerr::OperationCancelled)
        return;
    // Handlers answer through this reference, so they must be connected directly; a non-zero value
    // suppresses the message box.
    int cancelDisplay = 0;
    Q_EMIT Error(static_cast<int>(e.number()), e.description(), cancelDisplay);
    if (cancelDisplay == 0)
        ui::prompter().msgBox(e.description(), ui::vbExclamation, QString());
}

void DataControl::updateLabels()
{
    for (const BoundLabel &b : labels_) {
        if (!b.label)
            continue;
        // Stays empty when there is no current record, the value is Null or reading it fails, so a
        // label never keeps the previous record's text.
        QString text;
        try {
            if (rs_ && rs_->State() == db::adStateOpen && !rs_->EOF() && !rs_->BOF()) {
                const vb::Variant v = rs_->Fields(b.field).Value();
                if (!v.isNull() && !v.isEmpty())
                    text = vb::CStr(v);
            }
        } catch (const vb::Error &) {
        }
        b.label->setText(text);
    }
}

void DataControl::updateButtons()
{
    // Read only on construction and in setRecordset, so a recordset should be open before it is
    // bound. An empty one still enables the buttons; move ignores the click.
    const bool any = rs_ && rs_->State() == db::adStateOpen;
    for (QToolButton *b : {first_, previous_, next_, last_})
        b->setEnabled(any);
}

void DataControl::MoveComplete(int, const vb::Error *, int &, db::Recordset &)
{
    updateLabels();
}

void DataControl::RecordChangeComplete(int, long, const vb::Error *, int &, db::Recordset &)
{
    updateLabels();
}

} // namespace grid
