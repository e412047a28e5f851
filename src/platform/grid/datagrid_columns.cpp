// The grid's columns: a column's field, caption, width, format and the values it shows; the list of them.
#include "platform/grid/datagrid.h"

#include "platform/db/ado.h"
#include "platform/grid/recordsetmodel.h"
#include "platform/grid/twips.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

#include <QHeaderView>
#include <QLineEdit>

#include <algorithm>
#include <memory>

namespace grid {

namespace {

const QString kSource = QStringLiteral("DataGrid");

// Decides the side of a dbgGeneral column in alignmentFor: dates count as numbers and go right,
// while text, yes/no values and Null go left.
bool isNumberValue(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Integer: case vb::VarType::Long: case vb::VarType::Double:
    case vb::VarType::Currency: case vb::VarType::Date:
        return true;
    default:
        return false;
    }
}

} // namespace

void Column::setDataField(const QString &field)
{
    dataField_ = field;
    // Naming a field by hand makes the layout a designed one, so the columns are no longer
    // generated from the recordset's fields.
    grid_->autoColumns_ = false;
    const auto &rs = grid_->Recordset();
    // The index is looked up at once only on an open recordset; otherwise it is -1, and valueAt
    // gives Null and editable refuses the cell until the column is bound.
    field_ = rs && rs->State() == db::adStateOpen ? rs->fieldIndex(field) : -1;
    grid_->columnLayoutChanged(index_);
}

void Column::setCaption(const QString &caption)
{
    caption_ = caption;
    grid_->columnLayoutChanged(index_);
}

int Column::Width() const
{
    return width_;
}

void Column::setWidth(int twips)
{
    width_ = std::max(0, twips);
    grid_->columnLayoutChanged(index_);
}

int Column::Left() const
{
    // Adds up pixels from the grid's outer edge: the frame, the row header when shown, then the
    // column's place in the viewport, which is negative once the column is scrolled off to the
    // left. Only the sum is converted to twips.
    const int x = grid_->frameWidth() + (grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0)
        + grid_->columnViewportPosition(index_);
    return toTwips(x);
}

void Column::setAlignment(int alignment)
{
    alignment_ = alignment;
    grid_->columnLayoutChanged(index_);
}

void Column::setNumberFormat(const QString &pattern)
{
    numberFormat_ = pattern;
    grid_->columnLayoutChanged(index_);
}

void Column::setVisible(bool visible)
{
    visible_ = visible;
    grid_->columnLayoutChanged(index_);
}

void Column::setButton(bool button)
{
    button_ = button;
    grid_->columnLayoutChanged(index_);
}

QString Column::Text() const
{
    // A pending change hides the field's value. The open editor is asked first because it holds
    // the latest typing; pendingText_ serves a change set by code with no editor open.
    if (grid_->cellModified_ && grid_->pendingCol_ == index_) {
        if (QLineEdit *e = grid_->openEditorWidget())
            return e->text();
        return grid_->pendingText_;
    }
    const int row = grid_->currentModelRow();
    // A row at or past recordRows() is the empty last row, which has no record to read.
    if (row < 0 || row >= grid_->recordRows())
        return QString();
    return textAt(grid_->recordPosition(row));
}

void Column::setText(const QString &text)
{
    // Only the current column can hold a pending change. Any other column goes straight to its
    // field, with an empty text stored as Null.
    if (index_ == grid_->Col())
        grid_->setCurrentCellText(text);
    else
        grid_->writeCellOfOtherColumn(index_, text.isEmpty() ? vb::Variant::null() : vb::Variant(text));
}

vb::Variant Column::Value() const
{
    // While the cell is changed its value is the typed text as a string, not yet converted to the
    // field's type, so a BeforeColUpdate handler reads "12" and not the number 12.
    if (grid_->cellModified_ && grid_->pendingCol_ == index_)
        return vb::Variant(Text());
    const int row = grid_->currentModelRow();
    if (row < 0 || row >= grid_->recordRows())
        return vb::Variant::null();
    return valueAt(grid_->recordPosition(row));
}

void Column::setValue(const vb::Variant &value)
{
    // True only while commitCell is writing this very cell. The value is parked for commitCell to
    // pick up after the handler returns; going on to setCurrentCellValue would treat it as new
    // typing.
    if (grid_->committing_ && index_ == grid_->pendingCol_) {
        // A check of the cell gives the value the cell takes in place of the typed text.
        grid_->checkedValue_ = value;
        grid_->hasCheckedValue_ = true;
        return;
    }
    if (index_ == grid_->Col())
        grid_->setCurrentCellValue(value);
    else
        grid_->writeCellOfOtherColumn(index_, value);
}

vb::Variant Column::valueAt(long position) const
{
    const auto &rs = grid_->Recordset();
    if (field_ < 0 || !rs || rs->State() != db::adStateOpen)
        return vb::Variant::null();
    // A value that cannot be read counts as Null, so showing a row does not raise an error for one
    // bad cell.
    try {
        return rs->fieldValueAt(position, field_);
    } catch (const vb::Error &) {
        return vb::Variant::null();
    }
}

QString Column::textAt(long position) const
{
    return formatValue(valueAt(position));
}

void Column::setBooleanTexts(const QString &yes, const QString &no, const QString &null)
{
    yes_ = yes;
    no_ = no;
    null_ = null;
    grid_->viewport()->update();
}

vb::Variant Column::booleanOf(const QString &text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return vb::Variant::null();
    auto is = [&t](const QString &word) {
        // Matches the whole word or its first letter alone. With "DA" and "NE", " d " is trimmed
        // to "d" and gives True, "ne" gives False, and "dax" matches neither. The yes word is
        // tried first, so it wins a letter both words begin with.
        return t.compare(word, Qt::CaseInsensitive) == 0 || (t.size() == 1 && t.compare(word.left(1), Qt::CaseInsensitive) == 0);
    };
    if (is(yes_))
        return vb::Variant(true);
    if (is(no_))
        return vb::Variant(false);
    // During commitCell this error is caught there, reported through dataError, and the cell stays
    // open.
    vb::raise(vb::err::TypeMismatch);
}

QString Column::formatValue(const vb::Variant &value) const
{
    // Must come before the general blank test below, or a yes/no column would lose its own text
    // for Null.
    if (value.isNull() && !yes_.isEmpty())
        return null_;
    if (value.isNull() || value.isEmpty() || value.isObject())
        return QString();
    try {
        if (!yes_.isEmpty())
            return vb::CBool(value) ? yes_ : no_;
        if (!numberFormat_.isEmpty())
            return vb::Format(value, numberFormat_);
        return vb::CStr(value);
    } catch (const vb::Error &) {
        // A value that the words or the pattern cannot be applied to is still shown, as its plain
        // text, instead of raising.
        return value.toString();
    }
}

Qt::Alignment Column::alignmentFor(const vb::Variant &value) const
{
    switch (alignment_) {
    case dbgLeft: return Qt::AlignLeft | Qt::AlignVCenter;
    case dbgRight: return Qt::AlignRight | Qt::AlignVCenter;
    case dbgCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    // Takes dbgGeneral and any number outside the known alignments.
    default: return (isNumberValue(value) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
}

// ---- Columns ----------------------------------------------------------------------------------

int Columns::Count() const
{
    return grid_->columnCountOf();
}

Column &Columns::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw vb::Error(vb::err::SubscriptOutOfRange, kSource, QStringLiteral("Stolpca %1 ni v mreži.").arg(index));
    return grid_->column(index);
}

Column *Columns::byField(const QString &dataField) const
{
    // The first match wins when several columns show the same field.
    for (int i = 0; i < Count(); ++i)
        if (grid_->column(i).DataField().compare(dataField, Qt::CaseInsensitive) == 0)
            return &grid_->column(i);
    return nullptr;
}

Column &Columns::Add(int index)
{
    // The editor stands in a cell of the old numbering, so it is closed before the columns shift.
    grid_->closeOpenEditor();
    auto &cols = grid_->columns_;
    // An index equal to Count() is valid and appends. With three columns, Add(1) pushes the old 1
    // and 2 to 2 and 3, while Add(9) becomes Add(3).
    if (index < 0 || index > Count())
        index = Count();
    // The list holds pointers, so references to the other columns stay good when it grows or
    // shifts.
    cols.insert(cols.begin() + index, std::make_unique<Column>(grid_, index));
    // Each column keeps its own position and uses it to reach its cells, so index_ must equal the
    // place in the list after every insert or removal.
    for (int i = 0; i < Count(); ++i)
        cols[static_cast<size_t>(i)]->index_ = i;
    grid_->autoColumns_ = false;
    grid_->model_->columnsChanged();
    grid_->applyColumnLayout();
    return *cols[static_cast<size_t>(index)];
}

void Columns::Remove(int index)
{
    // Called only for its range check: a bad index raises error 9 before anything is closed or
    // erased.
    Item(index);
    grid_->closeOpenEditor();
    auto &cols = grid_->columns_;
    // Destroys the column; a reference or pointer to it kept by a caller is dead from here on.
    cols.erase(cols.begin() + index);
    for (int i = 0; i < Count(); ++i)
        cols[static_cast<size_t>(i)]->index_ = i;
    grid_->autoColumns_ = false;
    grid_->model_->columnsChanged();
    grid_->applyColumnLayout();
}

} // namespace grid
