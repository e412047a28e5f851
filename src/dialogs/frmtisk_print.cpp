/*
 * Measures and draws a recordset as a table, one printed line per row. PostaviSirine walks the
 * rows once for the column widths, fitTableToPage may cut the table width, and printRows walks
 * them again, with glava for each page and PisiVrstico for each row. The steps share their results
 * through the print state, so the widths must be measured, in the chosen font, before anything is
 * drawn. Both walks move the recordset's current row and end past the last one.
 */
#include "dialogs/frmtisk_print.h"

#include "platform/grid/datagrid.h"
#include "platform/print/printsurface.h"
#include "platform/text/codepage.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/format.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace dialogs {

namespace {

// A measure as the whole twips the widths are kept in (halves to even, as VB assigns).
int whole(double twips)
{
    // With the usual rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(twips));
}

// Numbers and dates (ADO types 2 to 7) stand right-aligned in their column.
bool rightAligned(int adoType)
{
    return adoType >= db::adSmallInt && adoType <= db::adDate;
}

} // namespace

void GridPrintState::resetFont()
{
    font = print::FontSpec();
    font.name = QStringLiteral("Arial CE");
    font.size = 10;
}

std::vector<GridPrintColumn> gridPrintColumns(grid::DataGrid &grid)
{
    std::vector<GridPrintColumn> out;
    grid::Columns cols = grid.Columns();
    for (int i = 0; i < cols.Count(); ++i) {
        const grid::Column &c = cols.Item(i);
        out.push_back({c.Caption(), c.DataField(), c.NumberFormat()});
    }
    return out;
}

bool readLogo(QString &logo)
{
    const QString path = vb::findFileNoCase(vb::appPath() + QStringLiteral("/logo.TXT"));
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // A read that fails midway still returns bytes; they must not replace the logo.
    if (f.error() != QFile::NoError)
        return false;
    logo = text::decodeCp1250(bytes);
    return true;
}

GridPrinter::GridPrinter(print::PrintSurface &printer, GridPrintState &state,
                         std::vector<GridPrintColumn> columns, db::Recordset &rows, QString title)
    : p_(printer), s_(state), columns_(std::move(columns)), rs_(rows), title_(std::move(title))
{
}

// Looks a column's field up once and keeps the index, since every cell asks for it. -2 stands for
// not looked up yet and -1 for a column without a field; a named field missing from the recordset
// throws.
int GridPrinter::fieldOf(int col)
{
    if (fields_.size() != columns_.size())
        fields_.assign(columns_.size(), -2);
    int &f = fields_[static_cast<size_t>(col)];
    if (f == -2) {
        const QString &field = columns_[static_cast<size_t>(col)].dataField;
        // A column bound to no field (a caption of its own) prints empty.
        if (field.trimmed().isEmpty())
            return f = -1;
        f = rs_.fieldIndex(field);
        if (f < 0)
            throw vb::Error(3265, QStringLiteral("ADODB.Recordset"),
                            QStringLiteral("Stolpca %1 ni v podatkih izpisa.")
                                .arg(columns_[static_cast<size_t>(col)].dataField));
    }
    return f;
}

QString GridPrinter::cellText(int col)
{
    const int f = fieldOf(col);
    if (f < 0)
        return QString();
    const vb::Variant &v = rs_.fieldValueRef(f);
    if (v.isNull() || v.isEmpty())
        return QString();
    const QString &format = columns_[static_cast<size_t>(col)].format;
    // A yes/no field prints in the words of the program, not as "True"/"False".
    if (v.type() == vb::VarType::Boolean && format.isEmpty())
        return v.boolValue() ? QStringLiteral("Da") : QStringLiteral("Ne");
    try {
        return format.isEmpty() ? vb::CStr(v) : vb::Format(v, format);
    } catch (const vb::Error &) {
        return v.toString();
    }
}

void GridPrinter::SETFONT()
{
    print::FontSpec f = s_.font;
    f.charset = 238;
    p_.setFont(f);
}

// Each width is the larger of the bold caption and the widest value. With widths 1000 and 2000 and
// an "H" of 150 twips, the gap is 225 and the table 1000 + 225 + 2000 + 225 = 3450. The printer is
// left with bold off.
void GridPrinter::PostaviSirine()
{
    const size_t n = columns_.size();
    s_.widths.assign(n, 0);
    p_.setFontBold(false);
    s_.gap = whole(1.5 * p_.TextWidth(QStringLiteral("H")));
    p_.setFontBold(true);
    for (size_t i = 0; i < n; ++i)
        s_.widths[i] = whole(p_.TextWidth(columns_[i].caption));
    p_.setFontBold(false);
    // BOF and EOF together mean no rows, where MoveFirst would fail; the captions alone then give
    // the widths.
    if (!(rs_.BOF() && rs_.EOF())) {
        rs_.MoveFirst();
        while (!rs_.EOF()) {
            for (size_t i = 0; i < n; ++i) {
                const int w = whole(p_.TextWidth(cellText(static_cast<int>(i))));
                if (w > s_.widths[i])
                    s_.widths[i] = w;
            }
            rs_.MoveNext();
        }
    }
    s_.tableWidth = 0;
    for (size_t i = 0; i < n; ++i)
        s_.tableWidth += s_.widths[i] + s_.gap;
}

bool GridPrinter::fitTableToPage()
{
    if (s_.tableWidth <= p_.ScaleWidth())
        return false;
    // Only the total is cut, which moves the rules and the date; the column widths stay. A table
    // of 12000 on a page of 10500 becomes 10500, and a second call returns false.
    s_.tableWidth = whole(p_.ScaleWidth());
    return true;
}

void GridPrinter::glava()
{
    ++s_.pageNumber;
    const bool bold = p_.FontBold();

    p_.setCurrentX(0);
    p_.setCurrentY(0);
    p_.Print(s_.logo);
    // The date and page number go back to the top beside the logo, so its lower edge is kept and
    // the title starts below whichever reaches further down.
    const int belowLogo = whole(p_.CurrentY());

    p_.setCurrentY(0);
    const QString date = QStringLiteral("Datum: ") + vb::CStr(vb::Variant(vb::Today()));
    // The date ends at the right edge of the table, and the page number starts at the same x.
    const double x = s_.tableWidth - p_.TextWidth(date);
    p_.setCurrentX(x);
    p_.Print(date);
    p_.setCurrentX(x);
    p_.Print(QStringLiteral("Stran: ") + QString::number(s_.pageNumber));
    if (belowLogo > p_.CurrentY())
        p_.setCurrentY(belowLogo);

    p_.setFontBold(true);
    p_.setFontSize(s_.font.size + 2);
    p_.setCurrentX(0);
    p_.Print(title_);
    p_.setFontSize(s_.font.size);

    p_.Line(0, p_.CurrentY(), s_.tableWidth, p_.CurrentY());
    p_.setCurrentY(p_.CurrentY() + 10);

    double cx = 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const QString &caption = columns_[i].caption;
        if (p_.TextWidth(caption) + cx <= p_.Width()) {
            p_.setCurrentX(cx);
            p_.Print(caption, print::StayOnLine);
        }
        // Advances past a caption left out too, so columns keep their places.
        cx += s_.widths[i] + s_.gap;
    }
    // Ends the line that StayOnLine kept open.
    p_.Print();

    p_.Line(0, p_.CurrentY(), s_.tableWidth, p_.CurrentY());
    p_.setCurrentY(p_.CurrentY() + 10);
    p_.setFontBold(bold);
}

void GridPrinter::PisiVrstico()
{
    const double printable = p_.ScaleWidth();
    double x = 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const int col = static_cast<int>(i);
        const QString text = cellText(col);
        const double w = p_.TextWidth(text);
        if (w + x <= printable) {
            const int f = fieldOf(col);
            // A number 300 wide in a column 800 wide at x 1000 starts at 1000 + 800 - 300 = 1500.
            // A column without a field stays left-aligned.
            p_.setCurrentX(f >= 0 && rightAligned(rs_.fieldDef(f).type) ? x + s_.widths[i] - w : x);
            p_.Print(text, print::StayOnLine);
        }
        x += s_.widths[i] + s_.gap;
    }
    p_.Print();
}

void GridPrinter::printRows()
{
    p_.ensurePage();
    SETFONT();
    p_.setCurrentX(0);
    p_.setCurrentY(0);
    // glava counts up before printing, so the first page is number 1.
    s_.pageNumber = 0;
    glava();
    if (!(rs_.BOF() && rs_.EOF())) {
        // Two letters "H" in the font of the rows, measured again only where a page begins.
        double room = 2 * p_.TextWidth(QStringLiteral("H"));
        rs_.MoveFirst();
        while (!rs_.EOF()) {
            // With a room of 460 on a page 15000 high, a row at 14600 goes to a new page, as 15060
            // exceeds the height.
            if (p_.CurrentY() + room > p_.ScaleHeight()) {
                p_.NewPage();
                // Before glava, which measures the date in the current font and restores the bold
                // setting it finds.
                SETFONT();
                glava();
                room = 2 * p_.TextWidth(QStringLiteral("H"));
            }
            PisiVrstico();
            rs_.MoveNext();
        }
    }
    // Reached without rows as well: an empty list prints a page with just the header.
    p_.EndDoc();
}

} // namespace dialogs
