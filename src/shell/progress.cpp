#include "shell/progress.h"

#include "core/globals.h"
#include "core/longwork.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/settle.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace shell {
namespace {

QPointer<Frmstatus> g_frmstatus;
QPointer<Grafstat> g_grafstat;
QPointer<DAOstat> g_daostat;

const QString kPripravaPodatkov = QStringLiteral("Priprava podatkov");

QProgressBar *makeBar(QWidget *parent, const QString &name)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

void closeExisting(QWidget *w)
{
    if (w) {
        w->close();
        delete w;
    }
}

// The progress windows open, each with the depth of the yields to the user it was opened at: a
// task opened at a lesser depth is still running under the one starting now, which the user
// started while the first let the user's clicks through.
struct OpenWindow {
    QPointer<QWidget> window;
    int depth;
};
std::vector<OpenWindow> &openWindows()
{
    static std::vector<OpenWindow> list;
    return list;
}

// Refuses a task started while other work runs around the caller (the user started it while that
// work let the user's clicks through), unless the task is a part of that work (`partOf`):
//  - beside another task's progress window: the second would take the first one's window, its
//    "Prekini" and its stop request, or work beside it on the same data;
//  - inside long work that shows none (the stock totals, a printout run waiting for its sheet,
//    the letters' run, an export): the task would read or write what that work walks.
// Every task that shows its progress crosses this, whatever window started it.
void refuseBesideRunning(const QString &caption, const core::PartOfWork &partOf)
{
    auto &list = openWindows();
    list.erase(std::remove_if(list.begin(), list.end(), [](const OpenWindow &w) { return !w.window; }), list.end());
    const int depth = ui::detail::yieldDepth;
    for (const OpenWindow &w : list) {
        if (w.depth >= depth || !w.window->isVisible())
            continue;
        const QString running = w.window->windowTitle();
        const bool stoppable = w.window->findChild<QPushButton *>(QStringLiteral("Command1")) != nullptr;
        throw vb::Error(kTaskRunning, QStringLiteral("ZEV"),
                        QStringLiteral("Teče opravilo »%1«. Počakajte, da se konča%2, nato začnite novo.")
                            .arg(running, stoppable ? QStringLiteral(", ali ga ustavite z gumbom »Prekini«") : QString()));
    }
    const QString refusal = core::insideLongWorkRefusal(caption, partOf);
    if (!refusal.isEmpty())
        throw vb::Error(ui::kWorkRunning, QStringLiteral("ZEV"), refusal);
}

void registerOpen(QWidget *w)
{
    openWindows().push_back({w, ui::detail::yieldDepth});
}

} // namespace

RecordsetProgress::RecordsetProgress(std::shared_ptr<db::Recordset> recordset,
                                     const QString &caption)
    : rs(std::move(recordset))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog);
    setWindowTitle(caption);
    core::runState().stopRequested = false;
    if (rs) rs->addListener(this);
    work_ = std::make_unique<core::LongWork>(caption);
}

RecordsetProgress::~RecordsetProgress() { release(); }

void RecordsetProgress::release()
{
    if (rs) {
        rs->removeListener(this);
        rs.reset();
    }
}

void RecordsetProgress::closeEvent(QCloseEvent *e)
{
    // The recordset may be inside its event dispatch: the reference is released with the window.
    closed_ = true;
    QWidget::closeEvent(e);
    if (e->isAccepted())
        work_.reset();
}

// The work is told by the caption the window shows now (a build's stage).
static void followCaption(QEvent *e, const QWidget &w, core::LongWork *work)
{
    if (e->type() == QEvent::WindowTitleChange && work)
        work->rename(w.windowTitle());
}

void RecordsetProgress::changeEvent(QEvent *e)
{
    followCaption(e, *this, work_.get());
    QWidget::changeEvent(e);
}

void RecordsetProgress::MoveComplete(int, const vb::Error *, int &, db::Recordset &r)
{
    if (closed_) return;
    if (r.EOF()) {
        close();
        return;
    }
    const long count = r.RecordCount();
    const long pos = r.AbsolutePosition();
    if (count > 0 && pos > 0) bar_->setValue(int(float(pos) / float(count) * 100.0f));
    rowChanged();
    // The bar repaints and a click on the stop button is seen between two rows.
    ui::yieldToUser();
}

// ---------------------------------------------------------------------------------------------

Frmstatus::Frmstatus(std::shared_ptr<db::Recordset> r, const QString &caption)
    : RecordsetProgress(std::move(r), caption)
{
    setObjectName(QStringLiteral("Frmstatus"));
    resize(409, 140);
    auto *lay = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFrameShape(QFrame::Box);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFrameShape(QFrame::Box);
    ProgressBar1 = makeBar(this, QStringLiteral("ProgressBar1"));
    bar_ = ProgressBar1;
    Command1 = new QPushButton(QStringLiteral("Prekini"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(Label3), static_cast<QWidget *>(ProgressBar1),
                       static_cast<QWidget *>(Command1)})
        lay->addWidget(w);
    connect(Command1, &QPushButton::clicked, this, [this] {
        core::runState().stopRequested = true;
        close();
    });
    rowChanged();
}

void Frmstatus::rowChanged()
{
    // A recordset without the fields leaves the labels empty.
    auto fieldText = [this](const char *name) {
        try {
            if (!rs || rs->EOF() || rs->BOF()) return QString();
            const int i = rs->fieldIndex(QString::fromLatin1(name));
            if (i < 0) return QString();
            const vb::Variant v = rs->fieldValue(i);
            return v.isNull() ? QString() : v.toString();
        } catch (const vb::Error &) {
            return QString();
        }
    };
    Label2->setText(fieldText("skl"));
    Label3->setText(fieldText("ident"));
}

Frmstatus *Frmstatus::open(std::shared_ptr<db::Recordset> rs, const QString &caption, const core::PartOfWork &partOf)
{
    refuseBesideRunning(caption, partOf);
    closeExisting(g_frmstatus);
    g_frmstatus = new Frmstatus(std::move(rs), caption);
    registerOpen(g_frmstatus);
    return g_frmstatus;
}

Frmstatus *Frmstatus::current() { return g_frmstatus; }

// ---------------------------------------------------------------------------------------------

Grafstat::Grafstat(std::shared_ptr<db::Recordset> r, const QString &caption)
    : RecordsetProgress(std::move(r), caption.isEmpty() ? kPripravaPodatkov : caption)
{
    setObjectName(QStringLiteral("Grafstat"));
    resize(298, 43);
    auto *lay = new QVBoxLayout(this);
    PBar = makeBar(this, QStringLiteral("PBar"));
    bar_ = PBar;
    lay->addWidget(PBar);
}

void Grafstat::closeEvent(QCloseEvent *e)
{
    core::runState().stopRequested = true;
    RecordsetProgress::closeEvent(e);
}

Grafstat *Grafstat::open(std::shared_ptr<db::Recordset> rs, const QString &caption)
{
    refuseBesideRunning(caption.isEmpty() ? kPripravaPodatkov : caption, {});
    closeExisting(g_grafstat);
    g_grafstat = new Grafstat(std::move(rs), caption);
    registerOpen(g_grafstat);
    return g_grafstat;
}

Grafstat *Grafstat::current() { return g_grafstat; }

// ---------------------------------------------------------------------------------------------

DAOstat::DAOstat(const QString &caption)
{
    setObjectName(QStringLiteral("DAOstat"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog);
    setWindowTitle(caption.isEmpty() ? kPripravaPodatkov : caption);
    resize(262, 43);
    auto *lay = new QVBoxLayout(this);
    PBar = makeBar(this, QStringLiteral("PBar"));
    lay->addWidget(PBar);
    core::runState().stopRequested = false;
    work_ = std::make_unique<core::LongWork>(windowTitle());
}

DAOstat::~DAOstat() = default;

void DAOstat::changeEvent(QEvent *e)
{
    followCaption(e, *this, work_.get());
    QWidget::changeEvent(e);
}

void DAOstat::closeEvent(QCloseEvent *e)
{
    core::runState().stopRequested = true;
    QWidget::closeEvent(e);
    if (e->isAccepted())
        work_.reset();
}

DAOstat *DAOstat::open(const QString &caption)
{
    refuseBesideRunning(caption.isEmpty() ? kPripravaPodatkov : caption, {});
    closeExisting(g_daostat);
    g_daostat = new DAOstat(caption);
    registerOpen(g_daostat);
    return g_daostat;
}

DAOstat *DAOstat::current() { return g_daostat; }

QString runningTaskStopButton()
{
    QString caption;
    for (const OpenWindow &w : openWindows()) {
        if (!w.window || !w.window->isVisible())
            continue;
        if (const auto *stop = w.window->findChild<QPushButton *>(QStringLiteral("Command1")))
            caption = stop->text();
    }
    return caption;
}

} // namespace shell
