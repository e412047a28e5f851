#pragma once
// A workbook of several sheets built in memory and written as an .xlsx file at the end, so that
// sheets can be added before the active one and named late, as a spreadsheet program allows:
// cells with a value, a number format and bold, and columns fitted to their longest value.
#include "platform/vb/variant.h"

#include <QMap>
#include <QString>

#include <map>
#include <set>
#include <vector>

namespace office {

struct WorkbookCell {
    vb::Variant value;
    QString numberFormat; // empty: General; "@" text
    bool bold = false;
};

// The shown widths of a column's cells, kept up to date as a fit asks for them: a report fits its
// columns after every partner, and measuring the whole sheet each time grew with the square of
// its rows.
struct ColumnFit {
    std::map<int, double> widthOfRow;
    std::multiset<double> widths;
    std::vector<int> handedOut; // rows of cells handed out for writing since the last fit
};

struct WorkbookSheet {
    QString name;
    QMap<std::pair<int, int>, WorkbookCell> cells; // by (row, column), both from 1
    QMap<int, double> widths;                      // fitted columns, in characters
    std::map<int, ColumnFit> fits;                 // by column
};

class Workbook {
public:
    // A new workbook holds one sheet, "Sheet1", which is active.
    Workbook();

    // Adds a sheet before the active one and makes it active.
    void addSheet();
    int activeSheet() const { return active_; }
    const std::vector<WorkbookSheet> &sheets() const { return sheets_; }

    // Cells of the active sheet; rows and columns from 1.
    WorkbookCell &cell(int row, int col);
    // Fits the width of the active sheet's column to its longest shown value.
    void autoFit(int col);
    // Names the active sheet. A name a spreadsheet refuses ([]:*?/\ or a name another sheet
    // has) is made acceptable: the characters become "_", the name is cut to 31 characters.
    void nameActiveSheet(const QString &name);

    // Writes the file; false with the reason in `error` when it cannot be written.
    bool save(const QString &path, QString *error = nullptr) const;

private:
    std::vector<WorkbookSheet> sheets_;
    int active_ = 0;
    int added_ = 1;
};

} // namespace office
