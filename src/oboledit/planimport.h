#pragma once
// The annual plan from the workbook PLAN.XLS in the program folder. Each sheet holds the cost
// centres in its first row from column C on, the kinds in column A, and in the cells between
// them the yearly amounts. The cells are read as the spreadsheet shows them under the regional
// settings: a kind counts when its code is a number of exactly 4 characters, a cost centre when
// its code is a number of at least 4 characters, an amount when it is a number above 0.
//
// The workbook is read whole before the plan is touched; the old plan is then replaced by the
// new rows in one transaction, so a missing, damaged or empty workbook leaves the plan as it was.
// An amount above 0 that does not fit an amount of money refuses the workbook, naming its sheet,
// row, column and value.
#include "platform/vb/variant.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Connection;
}

namespace oboledit {

struct PlanRow {
    QString strm, vsp;
    vb::Currency znesek;
    bool operator==(const PlanRow &o) const { return strm == o.strm && vsp == o.vsp && znesek == o.znesek; }
};

struct PlanWorkbook {
    bool ok = false;
    QString error; // the message for the user when not ok
    std::vector<PlanRow> rows;
};

// The workbook PLAN.XLS of the program folder (any letter case of the name).
QString planWorkbookPath();

// The text a cell shows (a number in the general form of the regional settings).
QString cellText(const vb::Variant &cell);

// Reads every sheet of the workbook into plan rows, in sheet, row and column order. `waiting`
// is told while the workbook is read (see office::XlsReader::open) and may stop the reading.
PlanWorkbook readPlanWorkbook(const QString &path, const std::function<bool()> &waiting = {});

// The word that ends a good import: the plan now holds `rows` items read from the workbook `path`.
QString planImportedMessage(const QString &path, int rows);

// Replaces every row of the plan by `rows` in one transaction on `cn`; `bracketed` names the
// table "[plan]" (SQL Server, or index seeks switched off). `step` runs after each row. A
// failure rolls back (the old plan stays) and reaches the caller.
void replacePlan(const std::shared_ptr<db::Connection> &cn, const std::vector<PlanRow> &rows, bool bracketed,
                 const std::function<void()> &step = {});

} // namespace oboledit
