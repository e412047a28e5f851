#include "codelists/frmskzal.h"

#include "core/ledgersums.h"
#include "core/longwork.h"
#include "platform/db/recordset.h"
#include "platform/grid/twips.h"
#include "platform/vb/error.h"
#include "platform/ui/guardedapp.h"
#include "platform/ui/settle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

namespace codelists {

namespace {
QPointer<FRmskzal> current;

QLabel *boxLabel(QWidget *parent, const char *name, const char *colour)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Box);
    l->setMinimumWidth(grid::toPixels(1800));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (colour)
        l->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(colour)));
    return l;
}
} // namespace

FRmskzal &FRmskzal::instance()
{
    if (!current)
        current = new FRmskzal;
    return *current;
}

bool FRmskzal::isOpen()
{
    return !current.isNull();
}

FRmskzal::FRmskzal() : QDialog(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FRmskzal"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Closed while the totals grow, the window goes at once and the totals stop (compute()).
    ui::guardsItsOwnWork(this);
    setWindowTitle(QStringLiteral("Zaloga v skladišču"));
    auto *g = new QGridLayout(this);
    SKl = new QLabel(this);
    SKl->setObjectName(QStringLiteral("SKl"));
    SKl->setFrameShape(QFrame::Box);
    kosov = boxLabel(this, "kosov", "rgb(0,128,0)");
    nvrednost = boxLabel(this, "nvrednost", "rgb(0,0,255)");
    Vpvrednost = boxLabel(this, "Vpvrednost", "rgb(0,0,255)");
    Mpvrednost = boxLabel(this, "Mpvrednost", "rgb(0,0,255)");
    g->addWidget(new QLabel(QStringLiteral("Skladišče:"), this), 0, 0);
    g->addWidget(SKl, 0, 1, 1, 2);
    const struct {
        const char *caption;
        QLabel *value;
        const char *unit;
    } rows[] = {{"Število artiklov:", kosov, "Kosov"},
                {"Nabavna vrednost:", nvrednost, "Sit"},
                {"VP vrednost:", Vpvrednost, "Sit"},
                {"MP vrednost:", Mpvrednost, "Sit"}};
    int r = 1;
    for (const auto &row : rows) {
        g->addWidget(new QLabel(QString::fromUtf8(row.caption), this), r, 0);
        g->addWidget(row.value, r, 1);
        g->addWidget(new QLabel(QString::fromLatin1(row.unit), this), r, 2);
        ++r;
    }
    setFixedSize(sizeHint().expandedTo(QSize(grid::toPixels(4500), 0)));
}

bool FRmskzal::event(QEvent *e)
{
    const bool r = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return r;
}

void FRmskzal::Form_Activate()
{
    if (!totalsPending_)
        return;
    totalsPending_ = false;
    compute();
}

void FRmskzal::showTotals(const StockTotals &t)
{
    kosov->setText(t.articlesText());
    nvrednost->setText(StockTotals::valueText(t.purchase));
    Vpvrednost->setText(StockTotals::valueText(t.wholesale));
    Mpvrednost->setText(StockTotals::valueText(t.retail));
}

void FRmskzal::compute()
{
    const auto list = rs;
    if (!list || list->EOF())
        return;
    // Long work: the user may go on working while the totals grow, but starts no other long work
    // meanwhile, and the firm stays until the totals have ended.
    const auto work = core::LongWork::start(QStringLiteral("Vrednost zalog"));
    if (!work)
        return;
    // What the totals read stays as it is until they end: a save of an article's stock or prices
    // made meanwhile in another window is refused in the totals' words.
    if (const auto cn = list->ActiveConnection())
        work->reads(*cn, {{QStringLiteral("Sklad"), QStringLiteral("zaloge artiklov")},
                          {QStringLiteral("Katalog"), QStringLiteral("katalog artiklov")}});
    // The amounts of the stock are added only when all of them can be: stored by another program,
    // two values may each fit while their sum does not.
    try {
        core::requireSummedAmounts(list->ActiveConnection(), stockValueSums());
    } catch (const vb::Error &e) {
        if (!core::tellSumNotHeld(e))
            throw;
        return;
    }
    // The totals walk a clone of the list, its filter as it stands now: the user's filters, sorts,
    // deletes and moves in the list's window move the list, not the rows being added.
    const auto rows = list->Clone(db::adLockReadOnly);
    const QString filter = list->Filter().isString() ? list->Filter().toString() : QString();
    if (!filter.isEmpty())
        rows->setFilter(filter);
    QPointer<FRmskzal> self(this);
    StockTotals t;
    try {
        if (!rows->EOF())
            rows->MoveFirst();
        while (!rows->EOF()) {
            if (t.add(*rows)) {
                showTotals(t);
                // The totals grow on the screen; the user may go on working meanwhile.
                ui::yieldToUser();
                if (!self || rows->State() == 0 || !self->isVisible())
                    return;
            }
            rows->MoveNext();
        }
        showTotals(t);
        for (QLabel *l : {kosov, nvrednost, Vpvrednost, Mpvrednost}) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
    } catch (const vb::Error &) {
        // The figures reached so far stay, not in bold.
    }
}

void FRmskzal::closeEvent(QCloseEvent *e)
{
    rs.reset();
    QDialog::closeEvent(e);
}

} // namespace codelists
