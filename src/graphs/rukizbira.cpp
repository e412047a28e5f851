/*
 * Fills a tree with accounts or cost centres, lets the user tick nodes, and writes the ticks back
 * to the table the rows came from. The two fill methods read rows sorted by code, so groups are
 * added before the leaves below them; finish then derives the group pictures from the leaves.
 * nodes_ finds parents by key during the fill, while order_ drives both finish and save.
 * tipSeznama_, set by the fill, decides which table a confirmation writes, so a fill has to come
 * first.
 */
#include "graphs/rukizbira.h"

#include "graphs/layout.h"
#include "graphs/rukgrafi.h"

#include "core/userlevel.h"
#include "core/globals.h"
#include "core/lockretry.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "shell/windowregistry.h"

#include "platform/ui/escape.h"
#include "platform/db/recordset.h"
#include "platform/ui/errorbox.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

namespace graphs {
namespace {

// Item data roles, both kept on column 0: the key ties a node to its row, and the picture number
// is the tick state the code reads; the icon only shows it.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;

// Same pixmap size and frame as emptyBox, so a click changes the box without moving it or the
// text.
QIcon tickedBox()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(QColor(255, 255, 128));
    p.drawRect(1, 1, 13, 13);
    QPen tick(QColor(0, 150, 0));
    tick.setWidth(2);
    p.setPen(tick);
    p.drawLine(4, 8, 7, 11);
    p.drawLine(7, 11, 12, 4);
    return QIcon(pm);
}

QIcon emptyBox()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 13, 13);
    return QIcon(pm);
}

// A row is offered as a leaf when its mark is Null or begins with "1" or a later character
// ("1+", "1-"); the project marks "+" and "-" and an empty mark are not offered.
bool offered(const vb::Variant &mark)
{
    // Null means the row has not been marked yet. It is offered, and pictureOfMark shows it
    // ticked.
    if (mark.isNull())
        return true;
    const QString t = core::NzString(mark);
    // Compares character codes: "1-" passes because its first character equals '1', while "+" and
    // "-" sort below the digits and fail.
    return !t.isEmpty() && t.at(0).unicode() >= u'1';
}

// Null and "1+" give 1 (ticked); "1-" gives 2, as does a plain "1", since only the closing plus
// counts.
int pictureOfMark(const vb::Variant &mark)
{
    return mark.isNull() || core::NzString(mark).endsWith(QLatin1Char('+')) ? 1 : 2;
}

// A static client-side cursor holds the whole result, so RecordCount is exact and MoveFirst works;
// polniSTRM uses both.
std::shared_ptr<db::Recordset> readOnly(const QString &sql)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, core::connections().cnTol, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    return rs;
}

} // namespace

RUKizbira::RUKizbira(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RUKizbira"));
    setWindowTitle(QStringLiteral("Izbira"));
    resize(grid::toPixelsTruncated(6780), grid::toPixelsTruncated(5940));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    grid::place(TreeView1, 120, 120, 6375, 5295, kRounding);
    Potrditev = new QPushButton(QStringLiteral("Potrditev"), this);
    Potrditev->setObjectName(QStringLiteral("Potrditev"));
    grid::place(Potrditev, 5400, 5520, 1095, 375, kRounding);
    Preklic = new QPushButton(QStringLiteral("Prekliči"), this);
    Preklic->setObjectName(QStringLiteral("Preklic"));
    grid::place(Preklic, 120, 5520, 1215, 375, kRounding);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { TreeView1_NodeClick(n); });
    connect(Potrditev, &QPushButton::clicked, this, [this] { Potrditev_Click(); });
    connect(Preklic, &QPushButton::clicked, this, [this] { Preklic_Click(); });
    ui::cancelOnEscape(Preklic);
}

RUKizbira::~RUKizbira() = default;

QString RUKizbira::keyOf(const QTreeWidgetItem *node) { return node->data(0, kKeyRole).toString(); }
int RUKizbira::pictureOf(const QTreeWidgetItem *node) { return node->data(0, kPictureRole).toInt(); }

void RUKizbira::setPicture(QTreeWidgetItem *node, int picture)
{
    // Built on the first call, when the application object that QPixmap needs already exists, and
    // then shared by all nodes.
    static const QIcon ticked = tickedBox();
    static const QIcon empty = emptyBox();
    node->setData(0, kPictureRole, picture);
    node->setIcon(0, picture == 1 ? ticked : empty);
}

// The tree owns the items and deletes them here. nodes_ and order_ hold plain pointers to them, so
// all three must be emptied together.
void RUKizbira::clearTree()
{
    TreeView1->clear();
    nodes_.clear();
    order_.clear();
}

QTreeWidgetItem *RUKizbira::add(const QString &key, std::initializer_list<QString> parents, const QString &text,
                                int picture)
{
    // The first row to use a key decides the node's text, picture and place; later calls change
    // nothing.
    if (QTreeWidgetItem *existing = nodes_.value(key))
        return existing;
    QTreeWidgetItem *parent = nullptr;
    // Parents are tried from the nearest level outwards, so callers must list the deepest one
    // first.
    for (const QString &p : parents)
        if ((parent = nodes_.value(p)))
            break;
    auto *n = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    n->setText(0, text);
    n->setData(0, kKeyRole, key);
    setPicture(n, picture);
    nodes_.insert(key, n);
    order_.append(n);
    return n;
}

// The length of the trimmed code gives the level: 4, 40, 400 and 4000 become R4, R40, S400 below
// it and D4000 below that. Sorting by konto is what puts each group ahead of its members.
void RUKizbira::polnikonte()
{
    tipSeznama_ = QStringLiteral("KONTI");
    auto rs = readOnly(QStringLiteral("SELECT * from konti where konto like '4%' or konto like '7%' order by konto"));
    clearTree();
    // Placeholders that match no key, so a lookup before the first group of a level finds nothing.
    QString c1 = QStringLiteral("?"), c2 = QStringLiteral("??"), c3 = QStringLiteral("???");
    while (!rs->EOF()) {
        const QString konto = core::NzString(rs->Fields(QStringLiteral("konto")).Value());
        const QString naziv = core::NzString(rs->Fields(QStringLiteral("naziv")).Value());
        const int len = vb::Trim(konto).size();
        const QString code = konto.left(len);
        const QString text = code + QLatin1Char(' ') + naziv;
        // A level missing from the chart of accounts: the node hangs under the nearest one there.
        if (len == 1) {
            add(QLatin1Char('R') + code, {}, text, 1);
            c1 = code;
        } else if (len == 2) {
            add(QLatin1Char('R') + code, {QLatin1Char('R') + c1}, text, 1);
            c2 = code;
        } else if (len == 3) {
            // With 40 read last and no row for 41, account 410 does not start with "40" and goes
            // straight under R4.
            if (code.startsWith(c2))
                add(QLatin1Char('S') + code, {QLatin1Char('R') + c2, QLatin1Char('R') + c1}, text, 1);
            else
                add(QLatin1Char('S') + code, {QLatin1Char('R') + c1}, text, 1);
            c3 = code;
        } else {
            // Only leaves are filtered by their mark; group rows are added whatever theirs is. The
            // leaf key keeps konto as stored, because save seeks the row with it.
            const vb::Variant mark = rs->Fields(QStringLiteral("izbran")).Value();
            if (offered(mark))
                add(QLatin1Char('D') + konto, {QLatin1Char('S') + c3, QLatin1Char('R') + c2, QLatin1Char('R') + c1},
                    konto + QLatin1Char(' ') + naziv, pictureOfMark(mark));
        }
        rs->MoveNext();
    }
    finish();
}

// Groups come from the codes themselves. A lone row 120001 creates R1 and S1200, both carrying its
// description, and then D120001 under S1200.
void RUKizbira::polniSTRM()
{
    tipSeznama_ = QStringLiteral("STRM");
    std::shared_ptr<db::Recordset> rs;
    try {
        // The cost centres the user may see, and only they can be marked.
        rs = readOnly(QStringLiteral("SELECT * from nalogi where true") + core::nalogiCondition() +
                      QStringLiteral(" order by nalog"));
    } catch (const vb::Error &e) {
        // rs stays null after a failed read, so the old tree is still cleared and the window is
        // left empty.
        ui::showErrorBox(e);
    }
    clearTree();
    if (!rs || rs->RecordCount() == 0)
        return;
    rs->MoveFirst();
    QString root = QStringLiteral("?"), group = QStringLiteral("????");
    while (!rs->EOF()) {
        const QString nalog = core::NzString(rs->Fields(QStringLiteral("nalog")).Value());
        const QString opis = core::NzString(rs->Fields(QStringLiteral("Opis")).Value());
        const QString code = vb::Trim(nalog);
        const QString first = code.left(1);
        if (code.size() == 1 || first != root) {
            add(QLatin1Char('R') + first, {}, first + QLatin1Char(' ') + opis, 1);
            root = first;
        }
        // A four-character code is both group and leaf: 1200 gives S1200 and, below it, D1200. A
        // longer code opens a group only when its first four characters differ from the current
        // one.
        if (code.size() == 4 || (code.size() > 4 && code.left(4) != group)) {
            add(QLatin1Char('S') + code.left(4), {QLatin1Char('R') + root}, code.left(4) + QLatin1Char(' ') + opis, 1);
            group = code.left(4);
        }
        if (!code.isEmpty()) {
            QString parent;
            if (code.size() < 4) {
                parent = QLatin1Char('R') + root;
                group = root; // the next longer code opens a group of its own
            } else {
                parent = QLatin1Char('S') + group;
            }
            const vb::Variant mark = rs->Fields(QStringLiteral("izbran")).Value();
            if (offered(mark))
                add(QLatin1Char('D') + nalog, {parent, QLatin1Char('R') + root}, nalog + QLatin1Char(' ') + opis,
                    pictureOfMark(mark));
        }
        rs->MoveNext();
    }
    finish();
}

// Groups were added as ticked; here each one without a ticked leaf below it, or without children,
// is set to 2. izbran looks only at leaf pictures, so the order of this loop does not affect the
// result.
void RUKizbira::finish()
{
    for (QTreeWidgetItem *n : order_) {
        const QString key = keyOf(n);
        if (key.startsWith(QLatin1Char('R')))
            n->setExpanded(true);
        if (!key.startsWith(QLatin1Char('D'))) {
            const vb::Variant any = izbran(n);
            if (!(any.type() == vb::VarType::Boolean && any.boolValue()))
                setPicture(n, 2);
        }
    }
    if (!order_.isEmpty())
        TreeView1->scrollToItem(order_.last());
}

// Searches depth first and stops at the first ticked "D" node. A ticked group does not count by
// itself, and an unticked leaf yields Empty from the recursive call, which is read as false.
vb::Variant RUKizbira::izbran(QTreeWidgetItem *node) const
{
    const int n = node->childCount();
    if (n == 0)
        return vb::Variant();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *child = node->child(i);
        if (pictureOf(child) == 1 && keyOf(child).startsWith(QLatin1Char('D')))
            return vb::Variant(true);
        const vb::Variant below = izbran(child);
        const bool value = below.type() == vb::VarType::Boolean && below.boolValue();
        if (value || i == n - 1)
            return vb::Variant(value);
    }
    return vb::Variant(false);
}

// Goes downwards only: the pictures of the nodes above stay as they were, even if their last
// ticked leaf is cleared.
void RUKizbira::oznaci_v_globino(QTreeWidgetItem *node)
{
    const int picture = pictureOf(node);
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        setPicture(child, picture);
        oznaci_v_globino(child);
    }
}

void RUKizbira::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    setPicture(node, pictureOf(node) == 1 ? 2 : 1);
    oznaci_v_globino(node);
}

// Walks all nodes, groups included, and skips keys with no row, such as a group derived from a
// longer code. Where S1200 and D1200 name the same row, the leaf was added later, so its tick is
// the one that remains.
void RUKizbira::save(const QString &table, const QString &index)
{
    auto rs = std::make_shared<db::Recordset>();
    // Index and Seek in ADO need a server-side cursor on a table opened directly; a client cursor
    // or an SQL text would not support them.
    rs->setCursorLocation(db::adUseServer);
    rs->Open(table, core::connections().cnTol, db::adOpenKeyset, db::adLockOptimistic, db::adCmdTableDirect);
    rs->setIndex(index);
    for (QTreeWidgetItem *n : order_) {
        if (!core::SeekEqual(*rs, core::SeekKey(keyOf(n).mid(1))))
            continue;
        // The project overview's marks ("+" critical, "-") share the column: they are kept.
        const QString current = core::NzString(rs->Fields(QStringLiteral("izbran")).Value());
        // Such rows get no leaf, but a group node can still lead here, for example account 400
        // marked "+".
        if (current.startsWith(QLatin1Char('+')) || current.startsWith(QLatin1Char('-')))
            continue;
        rs->Fields(QStringLiteral("izbran")).setValue(vb::Variant(pictureOf(n) == 1 ? QStringLiteral("1+") : QStringLiteral("1-")));
        rs->Update();
    }
    rs->Close();
}

void RUKizbira::shranikonte() { save(QStringLiteral("konti"), QStringLiteral("konti")); }
void RUKizbira::shraniSTRM() { save(QStringLiteral("nalogi"), QStringLiteral("nalogi")); }

// The marks must be stored before GRAF runs. On an error or a cancelled retry the method returns
// early, so the window stays open with its ticks.
void RUKizbira::Potrditev_Click()
{
    try {
        // Another user's write may hold the database longer than the lock wait: the user may try
        // again (the marks are written afresh), or cancel and keep the ticks in the window.
        const bool written = core::retryWhileLocked([&] {
            // Repeating this is harmless: the marks depend only on the ticks in the tree, so a
            // second pass writes the same values again.
            if (tipSeznama_ == QLatin1String("KONTI"))
                shranikonte();
            else
                shraniSTRM();
        }, windowTitle());
        if (!written)
            return;
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
        return;
    }
    // The graphs window rebuilds its current graph; when it is gone nothing is drawn.
    if (auto *graphsWindow = dynamic_cast<RUKGRAFI *>(shell::WindowRegistry::instance().openWindow(QStringLiteral("RUKGRAFI"))))
        graphsWindow->GRAF();
    close();
}

// Ticks live only in the tree until the confirmation, so closing drops them without touching the
// database.
void RUKizbira::Preklic_Click() { close(); }

// Below 1000 twips of width or 2000 of height, that dimension's layout is left alone, which keeps
// the computed sizes positive.
void RUKizbira::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (grid::toTwips(width()) > 1000) {
        TreeView1->resize(width() - grid::toPixelsTruncated(250), TreeView1->height());
        // Needs the tree's new width, so it follows the resize. QRect::right() is one pixel short
        // of the edge, hence the + 1; subtracting the button's own 1095 twips lines up both right
        // edges.
        Potrditev->move(TreeView1->geometry().right() + 1 - grid::toPixelsTruncated(1095), Potrditev->y());
    }
    if (grid::toTwips(height()) > 2000) {
        // The tree starts 120 twips down, so it ends 880 above the bottom edge, and the buttons,
        // starting at 800, keep a gap of about 80.
        TreeView1->resize(TreeView1->width(), height() - grid::toPixelsTruncated(1000));
        Potrditev->move(Potrditev->x(), height() - grid::toPixelsTruncated(800));
        Preklic->move(Preklic->x(), height() - grid::toPixelsTruncated(800));
    }
}

} // namespace graphs
