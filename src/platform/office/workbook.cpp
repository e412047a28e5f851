/*
 * Collects sheets of cells in memory and turns them into an .xlsx file in one pass. Cells, fits
 * and names go to the sheet at active_, and a new sheet is inserted at that same index, so it
 * becomes the active one without active_ changing. cell() notes which rows it handed out, and
 * autoFit() measures those rows later, once their values are in. save() leaves the model as it is:
 * it writes a temporary file through the library, corrects number texts in the finished sheet XML
 * and then renames the file over the destination.
 */
#include "platform/office/workbook.h"

#include "platform/office/placing.h"
#include "platform/office/zipentry.h"
#include "platform/vb/format.h"

#include <QFile>
#include <QHash>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace office {

Workbook::Workbook()
{
    // The first sheet has number 1, which is why added_ starts at 1 and the first sheet added
    // tries "Sheet2".
    sheets_.push_back({QStringLiteral("Sheet1"), {}, {}});
}

void Workbook::addSheet()
{
    QString name;
    // added_ goes up on every try, so a number is not used twice. If the first sheet was renamed
    // "sheet2", the first addition finds "Sheet2" taken, as case does not count, and becomes
    // "Sheet3".
    for (;;) {
        name = QStringLiteral("Sheet%1").arg(++added_);
        if (std::none_of(sheets_.begin(), sheets_.end(), [&](const WorkbookSheet &s) { return s.name.compare(name, Qt::CaseInsensitive) == 0; }))
            break;
    }
    sheets_.insert(sheets_.begin() + active_, WorkbookSheet{name, {}, {}});
}

WorkbookCell &Workbook::cell(int row, int col)
{
    // The reference is written after this returns, so the value cannot be measured here. A write
    // through a reference kept beyond the next autoFit() goes unmeasured until the cell is asked
    // for again.
    WorkbookSheet &s = sheets_[size_t(active_)];
    // The cell may be written through the reference: its width is measured again at the next fit.
    s.fits[col].handedOut.push_back(row);
    return s.cells[{row, col}];
}

namespace {

// The width of a cell's shown value in characters: its longest line, a bold one a tenth wider.
double shownWidth(const WorkbookCell &c)
{
    // An "@" format means text to the spreadsheet but is a placeholder to Format, so such a value
    // is shown without a format.
    const QString shown = c.value.isNull() || c.value.isEmpty()
                              ? QString()
                              : vb::Format(c.value, c.numberFormat == QLatin1String("@") ? QString() : c.numberFormat);
    double widest = 0;
    for (const QString &line : shown.split(QLatin1Char('\n')))
        widest = std::max(widest, line.size() * (c.bold ? 1.1 : 1.0));
    return widest;
}

} // namespace

void Workbook::autoFit(int col)
{
    WorkbookSheet &s = sheets_[size_t(active_)];
    ColumnFit &fit = s.fits[col];
    for (const int row : fit.handedOut) {
        const double w = shownWidth(s.cells.value({row, col}));
        // A row measured before keeps its place in widthOfRow and swaps its old width for the new
        // one. A row handed out twice is simply measured twice with the same result.
        const auto [at, added] = fit.widthOfRow.try_emplace(row, w);
        if (!added) {
            // Erasing through an iterator removes one entry; erasing by value would drop the equal
            // widths of other rows too.
            fit.widths.erase(fit.widths.find(at->second));
            at->second = w;
        }
        fit.widths.insert(w);
    }
    fit.handedOut.clear();
    // The multiset is sorted, so its last entry is the widest. A widest text of 10 characters
    // gives a column of 12.5, and 255 is the widest column a spreadsheet takes. A column that
    // shows nothing keeps the width it had.
    const double widest = fit.widths.empty() ? 0 : *fit.widths.rbegin();
    if (widest > 0)
        s.widths[col] = std::min(255.0, widest * 1.1 + 1.5);
}

void Workbook::nameActiveSheet(const QString &name)
{
    QString n;
    for (const QChar c : name.left(31))
        n += QStringLiteral("[]:*?/\\").contains(c) ? QLatin1Char('_') : c;
    n = n.trimmed();
    if (n.startsWith(QLatin1Char('\'')))
        n[0] = QLatin1Char('_');
    // A name of nothing but spaces leaves the sheet with its present name.
    if (n.isEmpty())
        return;
    const QString base = n;
    // Another sheet's name is compared without regard to case, while the active sheet's own name
    // does not count as taken. The suffix " (2)" has 4 characters, so the base is cut to 27 and
    // the whole stays within 31.
    for (int k = 2;; ++k) {
        bool taken = false;
        for (size_t i = 0; i < sheets_.size(); ++i)
            taken = taken || (int(i) != active_ && sheets_[i].name.compare(n, Qt::CaseInsensitive) == 0);
        if (!taken)
            break;
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        n = base.left(31 - suffix.size()) + suffix;
    }
    sheets_[size_t(active_)].name = n;
}

bool Workbook::save(const QString &path, QString *error) const
{
    QString temp;
    // temp is empty until the file has been reserved, so an earlier failure has nothing to remove.
    auto fail = [&](const QString &why) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        if (error)
            *error = why;
        return false;
    };
    QString why;
    if (!reserveBeside(path, &temp, &why))
        return fail(why);
    lxw_workbook *wb = workbook_new(QFile::encodeName(temp).constData());
    if (!wb)
        return fail(QStringLiteral("Delovnega zvezka ni mogoče pripraviti."));
    // Cells with the same bold flag and number format share one library format, which the workbook
    // owns and frees on closing. The key "B|0.00" is the bold variant of "|0.00".
    QHash<QString, lxw_format *> formats;
    auto formatOf = [&](const WorkbookCell &c) -> lxw_format * {
        if (c.numberFormat.isEmpty() && !c.bold)
            return nullptr;
        const QString key = (c.bold ? QStringLiteral("B|") : QStringLiteral("|")) + c.numberFormat;
        lxw_format *&f = formats[key];
        if (!f) {
            f = workbook_add_format(wb);
            if (c.bold)
                format_set_bold(f);
            if (!c.numberFormat.isEmpty())
                format_set_num_format(f, c.numberFormat.toUtf8().constData());
        }
        return f;
    };
    // Per sheet, the numbers whose text the library would not write exactly.
    std::vector<QHash<qint64, QByteArray>> exact(sheets_.size());
    for (size_t i = 0; i < sheets_.size(); ++i) {
        const WorkbookSheet &s = sheets_[i];
        lxw_worksheet *ws = workbook_add_worksheet(wb, s.name.toUtf8().constData());
        // A name the library refuses costs the sheet its name, not its cells: the library then
        // picks a default one.
        if (!ws)
            ws = workbook_add_worksheet(wb, nullptr);
        if (int(i) == active_)
            worksheet_activate(ws);
        for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it) {
            // Cells are kept from 1, the library counts from 0.
            const auto r = lxw_row_t(it.key().first - 1);
            const auto col = lxw_col_t(it.key().second - 1);
            const WorkbookCell &c = it.value();
            lxw_format *f = formatOf(c);
            const vb::Variant &v = c.value;
            switch (v.type()) {
            case vb::VarType::Empty:
            case vb::VarType::Null:
            case vb::VarType::Object:
                // The library skips a blank without a format, so an empty cell leaves a trace in
                // the file when it is formatted.
                worksheet_write_blank(ws, r, col, f);
                break;
            case vb::VarType::Integer:
            case vb::VarType::Long:
                worksheet_write_number(ws, r, col, double(v.intValue()), f);
                break;
            case vb::VarType::Double:
            case vb::VarType::Currency: {
                const bool money = v.type() == vb::VarType::Currency;
                const double d = money ? v.currencyValue().toDouble() : v.doubleValue();
                worksheet_write_number(ws, r, col, d, f);
                const QByteArray text = money ? exactNumberText(v.currencyValue()) : exactNumberText(d);
                if (!text.isEmpty())
                    exact[i].insert(exactCellKey(int(r), int(col)), text);
                break;
            }
            case vb::VarType::Date:
                worksheet_write_number(ws, r, col, v.dateValue().serial, f);
                break;
            case vb::VarType::Boolean:
                worksheet_write_boolean(ws, r, col, v.boolValue() ? 1 : 0, f);
                break;
            case vb::VarType::String:
                // 32767 characters is the most a spreadsheet cell holds, and the library refuses a
                // longer text.
                worksheet_write_string(ws, r, col, v.stringValue().left(32767).toUtf8().constData(), f);
                break;
            }
        }
        for (auto it = s.widths.cbegin(); it != s.widths.cend(); ++it)
            worksheet_set_column(ws, lxw_col_t(it.key() - 1), lxw_col_t(it.key() - 1), it.value(), nullptr);
    }
    // workbookRefused() reads errno as the cause, so a value left from earlier work must not
    // survive until the close.
    errno = 0;
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR)
        return fail(workbookRefused(path, e));
    // The sheet XML exists once the library has closed the file. Its parts are numbered from 1 in
    // the order the sheets were added, whatever their names, so index 0 is sheet1.xml.
    for (size_t i = 0; i < exact.size(); ++i) {
        if (exact[i].isEmpty())
            continue;
        const auto &cells = exact[i];
        if (!rewriteZipEntry(temp, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                             [&cells](const QByteArray &xml) { return withExactNumbers(xml, cells); }, &why))
            return fail(why);
    }
    // The workbook holds the firm's data: its owner's alone.
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!putInPlace(temp, path, &why))
        return fail(why);
    return true;
}

} // namespace office
