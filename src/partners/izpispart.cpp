#include "partners/izpispart.h"

#include "core/formmemory.h"
#include "core/globals.h"
#include "core/keys.h"
#include "dialogs/gridr.h"
#include "partners/numbering.h"
#include "partners/pickerrules.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/keypreview.h"
#include "platform/grid/twips.h"
#include "platform/vb/error.h"
#include "report/frmotisk.h"
#include "report/handover.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace partners {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

QComboBox *freeCombo(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}
} // namespace

std::vector<vb::Variant> partnerListParams(const PrintCriteria &c)
{
    QString e0 = QStringLiteral(" "), e1 = QStringLiteral("& "), e2, e3 = QStringLiteral("& "),
            e4 = QStringLiteral("& ");
    if (isFilled(c.from)) {
        const QString from = quoted(c.from);
        e0 += QStringLiteral("Partnerji");
        if (!isFilled(c.to)) {
            e0 += QStringLiteral(": ") + c.from + QStringLiteral("  ");
            e1 += QStringLiteral(" and  Idepa='") + from + QStringLiteral("'   ");
            e4 += QStringLiteral(" and  KUPCENIK.Idepa='") + from + QStringLiteral("'   ");
        } else {
            const QString to = quoted(c.to);
            e0 += QStringLiteral(" od: ") + c.from + QStringLiteral(" do: ") + c.to + QStringLiteral("   ");
            e1 += QStringLiteral(" and  Idepa>='") + from + QStringLiteral("' and  Idepa<='") + to + QStringLiteral("' ");
            e4 += QStringLiteral(" and  KUPCENIK.Idepa>='") + from + QStringLiteral("' and  KUPCENIK.Idepa<='") + to
                  + QStringLiteral("' ");
        }
    }
    if (isFilled(c.group)) {
        e1 += QStringLiteral(" and skupina LIKE '%") + db::likeText(c.group) + QStringLiteral("%' ");
        e4 += QStringLiteral(" and KUPCENIK.IDEPA LIKE '%S") + db::likeText(c.group) + QStringLiteral("%' ");
        e0 += QStringLiteral(" Skupina: ") + c.group + QStringLiteral(" ") + c.groupName + kCrLf;
    }
    if (isFilled(c.article)) {
        e3 += QStringLiteral(" and ident= '") + quoted(c.article) + QStringLiteral("' ");
        e0 += QStringLiteral(" Šifra artikla: ") + c.article + QStringLiteral(" ") + kCrLf;
    }
    if (e0 != QStringLiteral(" "))
        e0 += kCrLf;
    static const char *const words[] = {"nazivu", "šifrah partnerjev", "skupini in nazivih", "skupini in šifrah"};
    static const char *const orders[] = {"& naziv", "& idepa", "& skupina,NAZIV", "& skupina,idepa"};
    static const char *const descending[] = {"& naziv", "& idepa", "& skupina DESC,NAZIV", "& skupina DESC,idepa"};
    const int o = std::clamp(c.order, 0, 3);
    e0 += QStringLiteral("Ureditev po: ") + QString::fromUtf8(words[o]);
    e2 = QString::fromLatin1(c.descending ? descending[o] : orders[o]);
    e0 += kCrLf;
    if (c.descending)
        e2 += QStringLiteral(" DESC");
    return {vb::Variant(e0), vb::Variant(e1), vb::Variant(e2), vb::Variant(e3), vb::Variant(e4)};
}

Izpis_part::Izpis_part(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Izpis_part"));
    setWindowTitle(QStringLiteral("IZPIS POSLOVNIH PARTNERJEV"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *v = new QVBoxLayout(this);

    auto *fp = new QGroupBox(QStringLiteral("Partner:"), this);
    fp->setObjectName(QStringLiteral("FramePartner"));
    auto *gp = new QGridLayout(fp);
    for (int i = 0; i < 2; ++i) {
        Idepa[i] = freeCombo(fp, QStringLiteral("Idepa(%1)").arg(i));
        NazivP[i] = new QLabel(fp);
        NazivP[i]->setObjectName(QStringLiteral("NazivP(%1)").arg(i));
        NazivP[i]->setMinimumWidth(grid::toPixels(3000));
        gp->addWidget(new QLabel(i == 0 ? QStringLiteral("Od:") : QStringLiteral("Do:"), fp), i, 0);
        gp->addWidget(Idepa[i], i, 1);
        gp->addWidget(NazivP[i], i, 2);
        Idepa[i]->installEventFilter(this);
    }
    v->addWidget(fp);

    auto *fs = new QGroupBox(QStringLiteral("Skupina:"), this);
    fs->setObjectName(QStringLiteral("FrameSkupina"));
    auto *gs = new QGridLayout(fs);
    skupina = freeCombo(fs, QStringLiteral("skupina"));
    skupina->installEventFilter(this);
    imeskup = new QLabel(fs);
    imeskup->setObjectName(QStringLiteral("imeskup"));
    Ident = freeCombo(fs, QStringLiteral("Ident"));
    gs->addWidget(skupina, 0, 0);
    gs->addWidget(imeskup, 0, 1);
    gs->addWidget(new QLabel(QStringLiteral("Šifra artikla        (cenik po kupcih):"), fs), 1, 0);
    gs->addWidget(Ident, 1, 1);
    v->addWidget(fs);

    auto *fo = new QGroupBox(QStringLiteral("Sort:"), this);
    fo->setObjectName(QStringLiteral("FrameSort"));
    auto *go = new QHBoxLayout(fo);
    const char *names[] = {"Naziv", "Šifra", "Skupina,naziv", "Skupina, šifra"};
    for (int i = 0; i < 4; ++i) {
        Opsort[i] = new QRadioButton(QString::fromUtf8(names[i]), fo);
        Opsort[i]->setObjectName(QStringLiteral("Opsort(%1)").arg(i));
        go->addWidget(Opsort[i]);
    }
    Opsort[0]->setChecked(true);
    Check1 = new QCheckBox(QStringLiteral("Padajoče"), fo);
    Check1->setObjectName(QStringLiteral("Check1"));
    go->addWidget(Check1);
    v->addWidget(fo);

    auto *b = new QHBoxLayout;
    Preklici = new QPushButton(QStringLiteral("&Prekliči"), this);
    Preklici->setObjectName(QStringLiteral("Preklici"));
    Dodaj = new QPushButton(QStringLiteral("&V redu"), this);
    Dodaj->setObjectName(QStringLiteral("Dodaj"));
    b->addStretch();
    b->addWidget(Dodaj);
    b->addWidget(Preklici);
    v->addLayout(b);
    connect(Dodaj, &QPushButton::clicked, this, [this] { dodaj_Click(); });
    connect(Preklici, &QPushButton::clicked, this, [this] { close(); });

    adjustSize();
    if (QScreen *sc = screen()) {
        const QRect a = sc->geometry();
        move(a.left() + (a.width() - width()) / 2, a.top() + (a.height() - height()) / 2);
    }
    preview_ = std::make_unique<grid::KeyPreview>(this);
    preview_->KeyDown = [this](int &k, int s) { keyDown(k, s); };
    preview_->KeyPress = [this](int &k) { keyPress(k); };
    const auto &cn = core::connections().cnPart;
    try {
        rsPartnerji = std::make_shared<db::Recordset>();
        rsPartnerji->setCursorLocation(db::adUseClient);
        rsPartnerji->Open(QStringLiteral("Select idepa AS Šifra ,  Naziv , Kraj , Davst as Davčna, ziro as [Žiro "
                                         "račun], Skupina FROM PARTNER "),
                          cn, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        rsSkupine = std::make_shared<db::Recordset>();
        rsSkupine->setCursorLocation(db::adUseClient);
        rsSkupine->Open(QStringLiteral("SELECT Skup as Skupina, Opis from partskup"), cn, db::adOpenStatic,
                        db::adLockOptimistic, db::adCmdText);
    } catch (const vb::Error &) {
    }
    core::RestoreFormEntries(*this, false);
}

Izpis_part::~Izpis_part() = default;

PrintCriteria Izpis_part::criteria() const
{
    PrintCriteria c;
    c.from = Idepa[0]->currentText();
    c.to = Idepa[1]->currentText();
    c.group = skupina->currentText();
    c.groupName = imeskup->text();
    c.article = Ident->currentText();
    for (int i = 0; i < 4; ++i)
        if (Opsort[i]->isChecked())
            c.order = i;
    c.descending = Check1->isChecked();
    return c;
}

void Izpis_part::dodaj_Click()
{
    report::ReportRequest r;
    r.ImeIzpisa = QStringLiteral("POR_SIFPART");
    r.reportParams = partnerListParams(criteria());
    r.hideFax = true;
    // Refused while another report waits in the printer: the dialog stays with its entries.
    if (!report::frmOTISK::handOver(r))
        return;
    core::SaveFormEntries(*this);
    close();
}

void Izpis_part::openPartnerPicker(int index)
{
    if (!rsPartnerji)
        return;
    const PickerQuery q = partnerPicker(Idepa[index]->currentText(), false);
    try {
        rsPartnerji->setFilter(q.filter);
    } catch (const vb::Error &) {
        rsPartnerji->setFilter(QString());
    }
    try {
        rsPartnerji->setSort(q.sort);
    } catch (const vb::Error &) {
    }
    auto &p = dialogs::GridR::instance();
    p.rs = rsPartnerji;
    p.xcombo = Idepa[index];
    p.Xfield = QStringLiteral("Šifra");
    p.xtext = NazivP[index];
    p.Tfield = QStringLiteral("Naziv");
    p.Tabela->ClearFields();
    p.Tabela->setRecordset(rsPartnerji);
    const QRect f = frameGeometry();
    const QPoint at = grid::toTwips(Idepa[index]->mapTo(this, QPoint(0, 0)));
    p.setTop(grid::toTwips(f.top()) + at.y() + grid::toTwips(Idepa[index]->height()) + 300);
    p.setLeft(grid::toTwips(f.left()) + at.x() + 50);
    p.maxh = grid::toTwips(f.height()) + grid::toTwips(f.top()) + 500;
    p.maxw = grid::toTwips(f.width()) + grid::toTwips(f.left()) - 350;
    p.Show();
}

void Izpis_part::openGroupPicker()
{
    if (!rsSkupine)
        return;
    try {
        rsSkupine->setSort(QStringLiteral("Skupina"));
        if (!(rsSkupine->EOF() && rsSkupine->BOF())) {
            rsSkupine->MoveFirst();
            rsSkupine->Find(positionCriterion(QStringLiteral("Skupina"), skupina->currentText()));
            if (rsSkupine->EOF())
                rsSkupine->MoveFirst();
        }
    } catch (const vb::Error &) {
    }
    auto &p = dialogs::GridR::instance();
    p.rs = rsSkupine;
    p.xcombo = skupina;
    p.Xfield = QStringLiteral("Skupina");
    p.xtext = imeskup;
    p.Tfield = QStringLiteral("Opis");
    p.Tabela->ClearFields();
    p.Tabela->setRecordset(rsSkupine);
    const QRect f = frameGeometry();
    const QPoint at = grid::toTwips(skupina->mapTo(this, QPoint(0, 0)));
    p.setTop(grid::toTwips(f.top()) + at.y() + grid::toTwips(skupina->height()) + 300);
    p.setLeft(grid::toTwips(f.left()) + at.x() + 50);
    p.maxh = grid::toTwips(f.height()) + grid::toTwips(f.top()) + 300;
    p.Levo = false;
    p.Show();
}

void Izpis_part::keyDown(int &keyCode, int)
{
    QWidget *f = QApplication::focusWidget();
    auto in = [f](QComboBox *c) { return f && (f == c || f == c->lineEdit()); };
    const int partner = in(Idepa[0]) ? 0 : in(Idepa[1]) ? 1 : -1;
    if (keyCode == 27) {
        keyCode = 0;
        close();
    } else if (keyCode == 40 || keyCode == 34) {
        if (partner >= 0) {
            keyCode = 0;
            openPartnerPicker(partner);
        } else if (in(skupina)) {
            keyCode = 0;
            openGroupPicker();
        } else if (keyCode == 40) {
            keyCode = 0;
            core::SendKeysSafe(QStringLiteral("{tab}"));
        } else {
            keyCode = 0;
        }
    } else if (keyCode == 38) {
        keyCode = 0;
        core::SendKeysSafe(QStringLiteral("+{tab}"));
    }
}

void Izpis_part::keyPress(int &keyAscii)
{
    QWidget *f = QApplication::focusWidget();
    auto in = [f](QComboBox *c) { return f && (f == c || f == c->lineEdit()); };
    const bool code = in(Idepa[0]) || in(Idepa[1]) || in(skupina);
    const bool option = f == Check1 || f == Opsort[0] || f == Opsort[1] || f == Opsort[2] || f == Opsort[3];
    if (keyAscii == 13 && (code || option)) {
        keyAscii = 0;
        core::SendKeysSafe(QStringLiteral("{tab}"));
    } else if (code && keyAscii > 90) {
        const QString up = QString(QChar(keyAscii)).toUpper();
        if (up.size() == 1)
            keyAscii = up.at(0).unicode();
    }
}

bool Izpis_part::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < 2; ++i)
            if (watched == Idepa[i]) {
                openPartnerPicker(i);
                return true;
            }
        if (watched == skupina) {
            openGroupPicker();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Izpis_part::mouseDoubleClickEvent(QMouseEvent *e)
{
    core::RestoreFormEntries(*this, true);
    QWidget::mouseDoubleClickEvent(e);
}

} // namespace partners
