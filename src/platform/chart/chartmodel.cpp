/*
 * Holds a chart's data, labels and texts as plain state between drawings. Callers count columns,
 * rows and label levels from 1, while the vectors behind them start at 0. A setter that takes an
 * index checks it before storing, and a stored change ends in changed(), where a derived class
 * hooks in its drawing. Every column's values and the list of row labels are kept exactly rows_
 * long, so a checked index can be used directly. The names, point labels and text table are built
 * on request from the same state.
 */
#include "platform/chart/chartmodel.h"

#include "platform/vb/convert.h"
#include "platform/vb/error.h"

#include <algorithm>

namespace chart {
namespace {

// Distinct colours that stay apart on screen and on paper.
constexpr QRgb kPalette[] = {
    qRgb(31, 119, 180), qRgb(255, 127, 14), qRgb(44, 160, 44),  qRgb(214, 39, 40),
    qRgb(148, 103, 189), qRgb(140, 86, 75), qRgb(227, 119, 194), qRgb(127, 127, 127),
    qRgb(188, 189, 34), qRgb(23, 190, 207), qRgb(0, 0, 128),    qRgb(128, 0, 0),
};

} // namespace

QRgb seriesColour(int series)
{
    const int n = paletteSize();
    // Wraps in both directions, as % alone would leave a negative index. With 12 colours, series 1
    // and 13 both give index 0, and series 0 gives (-1 + 12) % 12 = 11.
    const int i = ((series - 1) % n + n) % n;
    return kPalette[i];
}

int paletteSize() { return static_cast<int>(std::size(kPalette)); }

ChartControl::~ChartControl() = default;

ChartModel::ChartModel() = default;

// Raises for a column outside 1 to columnCount(). Callers run it before they subtract 1 and index,
// because the vector access itself has no bounds check.
void ChartModel::checkColumn(int column) const
{
    if (column < 1 || column > columnCount())
        vb::raise(vb::err::SubscriptOutOfRange);
}

void ChartModel::checkRow(int row) const
{
    if (row < 1 || row > rows_)
        vb::raise(vb::err::SubscriptOutOfRange);
}

void ChartModel::setChartType(int code)
{
    // The code is stored unchecked; the drawing and the workbook fall back to columns for one they
    // have no case for.
    type_ = code;
    changed();
}

void ChartModel::setColumnCount(int n)
{
    n = std::max(0, n);
    columns_.resize(static_cast<size_t>(n));
    // Columns just added start with no values and must be brought to rows_ entries; for the
    // existing ones this changes nothing.
    for (Column &c : columns_)
        c.values.resize(static_cast<size_t>(rows_));
    changed();
}

void ChartModel::setRowCount(int n)
{
    rows_ = std::max(0, n);
    // Values beyond the new count are lost, and growing again brings back empty points, not the
    // old numbers.
    for (Column &c : columns_)
        c.values.resize(static_cast<size_t>(rows_));
    rowLabels_.resize(static_cast<size_t>(rows_));
    changed();
}

void ChartModel::deleteColumns(int first, int count)
{
    // Nothing to delete means no range check on `first` and no redraw.
    if (count <= 0)
        return;
    checkColumn(first);
    // A count reaching past the end is cut: with 5 columns, first 4 and count 10, last is 5 and
    // indexes 3 and 4 are erased.
    const int last = std::min(columnCount(), first + count - 1);
    columns_.erase(columns_.begin() + (first - 1), columns_.begin() + last);
    changed();
}

void ChartModel::deleteRows(int first, int count)
{
    if (count <= 0)
        return;
    checkRow(first);
    const int last = std::min(rows_, first + count - 1);
    for (Column &c : columns_)
        c.values.erase(c.values.begin() + (first - 1), c.values.begin() + last);
    rowLabels_.erase(rowLabels_.begin() + (first - 1), rowLabels_.begin() + last);
    // Lowered by the number really erased, not by `count`, so that it still matches the vectors'
    // length.
    rows_ -= last - first + 1;
    changed();
}

void ChartModel::setData(int column, int row, const QString &text)
{
    checkColumn(column);
    checkRow(row);
    std::optional<double> v;
    // Blank text makes an empty point, which is not the same as a zero.
    if (!text.trimmed().isEmpty())
        v = vb::parseNumber(text);
    columns_[static_cast<size_t>(column - 1)].values[static_cast<size_t>(row - 1)] = v;
    changed();
}

std::optional<double> ChartModel::data(int column, int row) const
{
    checkColumn(column);
    checkRow(row);
    return columns_[static_cast<size_t>(column - 1)].values[static_cast<size_t>(row - 1)];
}

// Label levels: dropping levels drops their texts; the texts of the remaining levels move down.
template <typename Labels>
static void dropLevels(Labels &labels, int first, int count)
{
    // Builds a new map because the keys of a std::map can't be changed in place. With first 2 and
    // count 1, level 1 stays, level 2 goes and level 3 becomes level 2.
    Labels kept;
    for (const auto &[level, text] : labels) {
        if (level < first)
            kept[level] = text;
        else if (level >= first + count)
            kept[level - count] = text;
    }
    labels = std::move(kept);
}

void ChartModel::setColumnLabelCount(int levels)
{
    columnLevels_ = std::max(0, levels);
    // Labels above the new count are erased, so raising the count later does not bring them back.
    for (Column &c : columns_)
        std::erase_if(c.labels, [&](const auto &p) { return p.first > columnLevels_; });
    changed();
}

void ChartModel::deleteColumnLabels(int firstLevel, int count)
{
    if (count <= 0)
        return;
    if (firstLevel < 1 || firstLevel > columnLevels_)
        vb::raise(vb::err::SubscriptOutOfRange);
    // Cut to the levels that exist, since the level count is lowered by this number: of 3 levels,
    // first 2 and count 5 removes 2.
    count = std::min(count, columnLevels_ - firstLevel + 1);
    for (Column &c : columns_)
        dropLevels(c.labels, firstLevel, count);
    columnLevels_ -= count;
    changed();
}

void ChartModel::setColumnLabel(int column, int level, const QString &text)
{
    checkColumn(column);
    if (level < 1 || level > columnLevels_)
        vb::raise(vb::err::SubscriptOutOfRange);
    columns_[static_cast<size_t>(column - 1)].labels[level] = text;
    changed();
}

QString ChartModel::columnLabel(int column, int level) const
{
    checkColumn(column);
    const auto &labels = columns_[static_cast<size_t>(column - 1)].labels;
    const auto it = labels.find(level);
    if (it != labels.end())
        return it->second;
    // Only a level 1 label that was never set gets a default such as "C3"; a label set to empty
    // text stays empty. Unlike the setter, reading a level that is not there raises nothing.
    return level == 1 ? QStringLiteral("C%1").arg(column) : QString();
}

void ChartModel::setRowLabelCount(int levels)
{
    rowLevels_ = std::max(0, levels);
    for (auto &labels : rowLabels_)
        std::erase_if(labels, [&](const auto &p) { return p.first > rowLevels_; });
    changed();
}

void ChartModel::deleteRowLabels(int firstLevel, int count)
{
    if (count <= 0)
        return;
    if (firstLevel < 1 || firstLevel > rowLevels_)
        vb::raise(vb::err::SubscriptOutOfRange);
    count = std::min(count, rowLevels_ - firstLevel + 1);
    for (auto &labels : rowLabels_)
        dropLevels(labels, firstLevel, count);
    rowLevels_ -= count;
    changed();
}

void ChartModel::setRowLabel(int row, int level, const QString &text)
{
    checkRow(row);
    if (level < 1 || level > rowLevels_)
        vb::raise(vb::err::SubscriptOutOfRange);
    rowLabels_[static_cast<size_t>(row - 1)][level] = text;
    changed();
}

QString ChartModel::rowLabel(int row, int level) const
{
    checkRow(row);
    const auto &labels = rowLabels_[static_cast<size_t>(row - 1)];
    const auto it = labels.find(level);
    if (it != labels.end())
        return it->second;
    return level == 1 ? QStringLiteral("R%1").arg(row) : QString();
}

void ChartModel::setLegendVisible(bool visible)
{
    legend_ = visible;
    changed();
}

void ChartModel::setTextVisible(TextBox box, bool visible)
{
    box_(box).visible = visible;
    changed();
}

void ChartModel::setTextPosition(TextBox box, int position)
{
    box_(box).position = position;
    changed();
}

void ChartModel::setText(TextBox box, const QString &text)
{
    box_(box).text = text;
    changed();
}

void ChartModel::setTextLayout(TextBox box, int orientation, int horizontal, int vertical)
{
    Box &b = box_(box);
    b.layout[0] = orientation;
    b.layout[1] = horizontal;
    b.layout[2] = vertical;
    changed();
}

void ChartModel::setValueAxisTitle(const QString &text)
{
    axisTitle_ = text;
    changed();
}

// The plain model has no picture to copy; derived classes override this.
void ChartModel::copyToClipboard() {}

QString ChartModel::seriesName(int column) const
{
    QStringList parts;
    // Level 1 is read even when the level count is 0, so that an unlabelled column still gets its
    // default name.
    for (int level = std::max(1, columnLevels_); level >= 1; --level) {
        const QString t = columnLabel(column, level);
        if (!t.isEmpty())
            parts << t;
    }
    return parts.join(QLatin1Char(' '));
}

QString ChartModel::pointLabel(int row) const
{
    QStringList lines;
    const int levels = std::max(1, rowLevels_);
    for (int level = 1; level <= levels; ++level)
        lines << rowLabel(row, level);
    // Only trailing empty levels are dropped. An empty one in between keeps its line, so the
    // levels after it hold their place, and at least one line remains.
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

QString ChartModel::dataAsText() const
{
    // A label with several levels contains line breaks, which would split its row of the table.
    auto oneLine = [](QString s) { return s.replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    QString out;
    for (int c = 1; c <= columnCount(); ++c)
        out += QLatin1Char('\t') + oneLine(seriesName(c));
    out += QLatin1String("\r\n");
    for (int r = 1; r <= rows_; ++r) {
        out += oneLine(pointLabel(r));
        for (int c = 1; c <= columnCount(); ++c) {
            // The tab is written for an empty point too, or the values after it would slip into
            // the wrong columns.
            out += QLatin1Char('\t');
            if (const auto v = data(c, r))
                out += vb::CStr(vb::Variant(*v));
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

} // namespace chart
