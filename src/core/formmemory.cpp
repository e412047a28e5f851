/*
 * Writes the contents of a window's controls and the layout of its grid to an INI file as text,
 * and puts them back later. Saving and restoring both walk the list from controlsOf, so a control
 * must carry the same object name both times; valueOf turns its state into text and restore does
 * the reverse. Entries are gated by one date stamp per window section, which savedToday reads.
 * Grids go through a GridLayoutAccess picked by layoutOf, which asks the registered adapters
 * first, so an adapter has to be added before the grid it serves is saved or restored.
 */
#include "core/formmemory.h"

#include "core/globals.h"
#include "core/inifile.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/twips.h"
#include "platform/vb/convert.h"
#include "platform/vb/numberread.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>

#include <vector>

namespace core {
namespace {


// The kind decides the cast in valueOf and restore, so a widget must carry the kind that kindOf
// gave it.
enum class Kind { None, Masked, Text, MultiLine, Combo, Option, Check };

// True for an empty text, a single space, and a text that begins with a character below the space,
// such as a tab. Two spaces compare greater than one, so they do not count as blank.
bool isBlank(const QString &text)
{
    return QString::compare(text, QStringLiteral(" "), Qt::CaseSensitive) <= 0;
}

// Whether the widget is a part of another control (the line edit of a combo box or spin box,
// the editor inside a list) rather than a control of the window.
bool isInnerPart(const QWidget *w, const QWidget *form)
{
    // The walk stops at the form, so whatever the form itself is placed in does not matter.
    for (const QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QTextEdit *>(p)
            || qobject_cast<const QPlainTextEdit *>(p))
            return true;
    }
    return false;
}

// Gives None for widgets that are not remembered, such as labels, push buttons and spin boxes;
// controlsOf drops those.
Kind kindOf(const QWidget *w)
{
    // The masked box is a line edit too: it is recognised first.
    if (qobject_cast<const grid::MaskedDateBox *>(w))
        return Kind::Masked;
    if (qobject_cast<const QLineEdit *>(w))
        return Kind::Text;
    if (qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w))
        return Kind::MultiLine;
    if (qobject_cast<const QComboBox *>(w))
        return Kind::Combo;
    if (qobject_cast<const QRadioButton *>(w))
        return Kind::Option;
    if (qobject_cast<const QCheckBox *>(w))
        return Kind::Check;
    return Kind::None;
}

struct Control {
    QWidget *widget;
    Kind kind;
};

// The remembered controls of the window, in the order of its controls.
std::vector<Control> controlsOf(QWidget &form)
{
    // Nested widgets are found too, so controls inside frames and tab pages count. A control
    // without an object name is left out because the name is its key in the file; names starting
    // with "qt_" belong to Qt's own inner widgets.
    std::vector<Control> out;
    const QList<QWidget *> all = form.findChildren<QWidget *>();
    for (QWidget *w : all) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || isInnerPart(w, &form))
            continue;
        const Kind k = kindOf(w);
        if (k != Kind::None)
            out.push_back({w, k});
    }
    return out;
}

// The text written here must be one that restore can read back for the same kind.
QString valueOf(const Control &c)
{
    switch (c.kind) {
    case Kind::Masked:
        return static_cast<grid::MaskedDateBox *>(c.widget)->FormattedText();
    case Kind::Text:
        return static_cast<QLineEdit *>(c.widget)->text();
    case Kind::MultiLine:
        if (auto *p = qobject_cast<QPlainTextEdit *>(c.widget))
            return p->toPlainText();
        return static_cast<QTextEdit *>(c.widget)->toPlainText();
    case Kind::Combo:
        return static_cast<QComboBox *>(c.widget)->currentText();
    case Kind::Option:
        return static_cast<QRadioButton *>(c.widget)->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Check:
        switch (static_cast<QCheckBox *>(c.widget)->checkState()) {
        case Qt::Checked:
            return QStringLiteral("1");
        case Qt::PartiallyChecked:
            return QStringLiteral("2");
        default:
            return QStringLiteral("0");
        }
    case Kind::None:
        break;
    }
    return {};
}

// A date box with something typed that is no day of the calendar.
bool refusedDate(const grid::MaskedDateBox &box)
{
    // Only the full day mask is judged; a box with another mask, or one with nothing typed, is
    // never refused. With 31.02.2026 in the box the parse fails and the result is true.
    if (box.Mask() != QLatin1String("##.##.####") || box.ClipText().trimmed().isEmpty())
        return false;
    return !QDate::fromString(box.Text(), QStringLiteral("dd.MM.yyyy")).isValid();
}

// Puts the value into the control; a value the control does not take is passed over.
void restore(const Control &c, const QString &value)
{
    switch (c.kind) {
    case Kind::Masked: {
        auto *box = static_cast<grid::MaskedDateBox *>(c.widget);
        // A date the box refuses (one an earlier build remembered, or a hand-edited file) is not
        // put back: the box keeps its own, as it keeps a text that does not fit its mask.
        const QString before = box->Text();
        // The box has to take the text first, because refusedDate judges what a box holds and not
        // a bare string.
        box->setMaskedText(value);
        if (refusedDate(*box))
            box->setMaskedText(before);
        return;
    }
    case Kind::Text:
        static_cast<QLineEdit *>(c.widget)->setText(value);
        return;
    case Kind::MultiLine:
        if (auto *p = qobject_cast<QPlainTextEdit *>(c.widget))
            p->setPlainText(value);
        else
            static_cast<QTextEdit *>(c.widget)->setPlainText(value);
        return;
    case Kind::Combo: {
        auto *combo = static_cast<QComboBox *>(c.widget);
        if (combo->isEditable()) {
            combo->setEditText(value);
            return;
        }
        // MatchFixedString ignores case, so a saved "ljubljana" selects "Ljubljana". A text no
        // longer in the list leaves the current choice alone.
        const int i = combo->findText(value, Qt::MatchFixedString);
        if (i >= 0)
            combo->setCurrentIndex(i);
        return;
    }
    case Kind::Option:
    case Kind::Check: {
        // The words the runtime writes for a Boolean, or a number (a hand-edited file).
        int v = -1;
        if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            v = 1;
        else if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            v = 0;
        else {
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok)
                return;
            // For an option button every number but 0 means chosen, so "-1" checks it. A check box
            // keeps the number itself, and the range test below then passes over "-1" or "3".
            v = c.kind == Kind::Option ? (n != 0 ? 1 : 0) : n;
        }
        if (c.kind == Kind::Option) {
            // In an exclusive group Qt ignores unchecking the button that is checked, so the
            // choice moves when the button saved as "True" is reached, whatever the order of the
            // buttons.
            static_cast<QRadioButton *>(c.widget)->setChecked(v == 1);
        } else {
            if (v < 0 || v > 2)
                return;
            static_cast<QCheckBox *>(c.widget)->setCheckState(v == 2 ? Qt::PartiallyChecked
                                                              : v == 1 ? Qt::Checked
                                                                       : Qt::Unchecked);
        }
        return;
    }
    case Kind::None:
        return;
    }
}


QString todayText()
{
    return vb::CStr(vb::Variant(vb::Today()));
}

// A text that is no date, or whose conversion throws, counts as not saved today, so the window
// keeps its own values.
bool savedToday(const QString &section)
{
    const QString saved = ReadIni(section, QStringLiteral("FRMdatum"), formMemoryFile());
    try {
        const vb::Variant v(saved);
        return vb::IsDate(v) && vb::CDate(v) == vb::Today();
    } catch (const vb::Error &) {
        return false;
    }
}

// Controls are restored one after another, and the signals each one emits run before the next is
// set; a later saved value therefore wins over what a handler put into that control.
void restoreEntries(QWidget &form, bool always, bool textOnly)
{
    const QString section = form.objectName();
    if (!always && !savedToday(section))
        return;
    const QString file = formMemoryFile();
    for (const Control &c : controlsOf(form)) {
        if (textOnly && (c.kind == Kind::Option || c.kind == Kind::Check))
            continue;
        const QString value = ReadIni(section, c.widget->objectName(), file);
        if (isBlank(value))
            continue;
        restore(c, value);
    }
}

// Converts between twips and the view's whole pixels at 15 to the pixel, so a size can shift by
// rounding: 1510 twips become 101 pixels and read back as 1515.
class TableViewLayout : public GridLayoutAccess {
public:
    explicit TableViewLayout(QTableView &v) : view_(v) {}
    int columnCount() const override { return view_.model() ? view_.model()->columnCount() : 0; }
    double rowHeight() const override { return view_.verticalHeader()->defaultSectionSize() * grid::kTwipsPerPixel; }
    void setRowHeight(double twips) override
    {
        // The height is kept to at least one pixel: 5 twips would round to 0. A column width may
        // be 0.
        view_.verticalHeader()->setDefaultSectionSize(std::max(1, qRound(twips / grid::kTwipsPerPixel)));
    }
    double columnWidth(int column) const override { return view_.columnWidth(column) * grid::kTwipsPerPixel; }
    void setColumnWidth(int column, double twips) override
    {
        view_.setColumnWidth(column, std::max(0, qRound(twips / grid::kTwipsPerPixel)));
    }

private:
    QTableView &view_;
};

// The data grid keeps its widths and row height in twips itself.
class DataGridLayout : public GridLayoutAccess {
public:
    explicit DataGridLayout(grid::DataGrid &g) : grid_(g) {}
    int columnCount() const override { return grid_.columnCountOf(); }
    double rowHeight() const override { return grid_.RowHeight(); }
    void setRowHeight(double twips) override { grid_.setRowHeight(qRound(twips)); }
    double columnWidth(int column) const override { return grid_.Columns(column).Width(); }
    void setColumnWidth(int column, double twips) override { grid_.Columns(column).setWidth(qRound(twips)); }

private:
    grid::DataGrid &grid_;
};

// The list is created at the first call, so an adapter can be registered even while other static
// objects are being initialised.
std::vector<GridLayoutAdapter> &adapters()
{
    static std::vector<GridLayoutAdapter> list;
    return list;
}

// The newest adapter that returns an access wins, ahead of the two built-in kinds, so an adapter
// can also take over a data grid or table view. Null means the grid's layout is not remembered.
std::unique_ptr<GridLayoutAccess> layoutOf(QWidget &grid)
{
    for (auto it = adapters().rbegin(); it != adapters().rend(); ++it) {
        if (auto access = (*it)(grid))
            return access;
    }
    if (auto *data = qobject_cast<grid::DataGrid *>(&grid))
        return std::make_unique<DataGridLayout>(*data);
    if (auto *view = qobject_cast<QTableView *>(&grid))
        return std::make_unique<TableViewLayout>(*view);
    return nullptr;
}

// Reads a number of twips as the runtime wrote it (regional decimal comma); nullopt when it is
// none, or one a grid cannot take (past a whole number of 32 bits, "1E400", "NaN").
std::optional<double> number(const QString &text)
{
    // The check against Long only tests the range, which keeps qRound in the setters within an
    // int; the value returned is the one read as Double.
    const vb::NumberRead n = vb::readNumber(text, vb::NumberType::Double);
    if (!n.ok() || !vb::checkNumber(n.number(), vb::NumberType::Long).ok())
        return std::nullopt;
    return n.number();
}

// Owned by the form it watches, so it lives exactly as long as the form, and parent() can be cast
// back to QWidget.
class DoubleClickRestore : public QObject {
public:
    DoubleClickRestore(QWidget &form, bool textOnly) : QObject(&form), textOnly_(textOnly) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && watched == parent())
            restoreEntries(*static_cast<QWidget *>(parent()), true, textOnly_);
        // The event is passed on, so the form's own double click handling still runs.
        return false;
    }

private:
    bool textOnly_;
};

} // namespace

// Built anew at each call, so it follows a change of the user's program code.
QString formMemoryFile()
{
    return user().programCode + QStringLiteral("_FORME.INI");
}

// The date stamp covers the whole section: an entry skipped below keeps its older text in the
// file, yet counts as saved today from now on.
void SaveFormEntries(QWidget &form)
{
    const QString section = form.objectName();
    const QString file = formMemoryFile();
    WriteIniString(section, QStringLiteral("FRMDatum"), file, todayText());
    for (const Control &c : controlsOf(form)) {
        // A date box holding a date it refused (31.02.2026, 12.  .2026) is not remembered: the
        // window opens next time with the last date it took.
        if (c.kind == Kind::Masked && refusedDate(*static_cast<grid::MaskedDateBox *>(c.widget)))
            continue;
        WriteIniString(section, c.widget->objectName(), file, valueOf(c));
    }
}

void RestoreFormEntries(QWidget &form, bool always)
{
    restoreEntries(form, always, false);
}

void RestoreFormTextEntries(QWidget &form, bool always)
{
    restoreEntries(form, always, true);
}

// Call it once per window; each call installs a further filter, and the entries would then be
// restored once for each.
void restoreEntriesOnDoubleClick(QWidget &form, bool textOnly)
{
    form.installEventFilter(new DoubleClickRestore(form, textOnly));
}

void addGridLayoutAdapter(GridLayoutAdapter adapter)
{
    adapters().push_back(std::move(adapter));
}

void SaveGridLayout(QWidget &form, QWidget &grid)
{
    const auto layout = layoutOf(grid);
    const QString section = form.objectName();
    const QString file = formMemoryFile();
    const QString name = grid.objectName();
    // The date is written even for a grid without a layout access. RestoreGridLayout does not look
    // at it.
    WriteIniString(section, QStringLiteral("TabelaDatum"), file, todayText());
    if (!layout)
        return;
    WriteIniValue(section, name + QStringLiteral("RH"), file, vb::Variant(layout->rowHeight()));
    // Widths are keyed by column index, not by field: a grid named "Grid1" gives "Grid1CW(0)",
    // "Grid1CW(1)" and so on. After a change in the column order a saved width goes to whatever
    // column now has that index.
    for (int i = 0; i < layout->columnCount(); ++i)
        WriteIniValue(section, name + QStringLiteral("CW(%1)").arg(i), file, vb::Variant(layout->columnWidth(i)));
}

// Call it once the grid has its columns, since only those present now are given a width; a table
// view without a model has none and gets just its row height.
void RestoreGridLayout(QWidget &form, QWidget &grid)
{
    const auto layout = layoutOf(grid);
    if (!layout)
        return;
    const QString section = form.objectName();
    const QString file = formMemoryFile();
    const QString name = grid.objectName();
    const QString rh = ReadIni(section, name + QStringLiteral("RH"), file);
    if (!rh.isEmpty()) {
        // A height of 0 is passed over, while a width of 0 below is accepted, so a column closed
        // up by the user stays closed.
        if (const auto v = number(rh); v && *v > 0)
            layout->setRowHeight(*v);
    }
    for (int i = 0; i < layout->columnCount(); ++i) {
        const QString cw = ReadIni(section, name + QStringLiteral("CW(%1)").arg(i), file);
        if (cw.isEmpty())
            continue;
        if (const auto v = number(cw); v && *v >= 0)
            layout->setColumnWidth(i, *v);
    }
}

} // namespace core
