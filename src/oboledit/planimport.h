#pragma once
// The annual plan from the workbook PLAN.XLS in the program folder. Each sheet holds the cost
// centres in its first row from column C on, the kinds in column A, and in the cells between
// them the yearly amounts. The cells are read as the spreadsheet shows them under the regional
// settings: a kind counts when its code is a number of exactly 4 characters, a cost centre when
// its code is a number of at least 4 characters, an amount when it is a number above 0.
//
// The import writes as it reads: the old plan is deleted and the rows are written in batches as
// the reading child hands on the cells, all in one transaction that is committed only when the
// whole workbook was read and every row written. A missing, damaged or empty workbook, a stop or
// a failed write rolls it back, so the plan is either wholly the workbook's or the old one. Only
// the row in hand and the cost centres of its sheet are held, so the import's memory does not
// grow with the workbook; a workbook whose cells come out of the order of rows (no spreadsheet
// program writes one) is read a second time holding each sheet's amounts, at most 524,288 of
// them. An amount above 0 that does not fit an amount of money refuses the workbook, naming
// its sheet, row, column and value; a workbook with more amounts than the plan can have (one for
// every kind row and cost-centre column of a sheet: 65536 x 254) is refused as damaged.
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

// Whether the plan may be replaced by the workbook `path`: true at once for a plan without rows;
// else the user is asked, with the items and the sum the plan holds.
bool planReplaceConfirmed(const std::shared_ptr<db::Connection> &cn, bool bracketed, const QString &path);

// The word that ends a good import: the plan now holds `rows` items read from the workbook `path`.
QString planImportedMessage(const QString &path, long long rows);

// Replaces every row of the plan by `rows` in one transaction on `cn`; `bracketed` names the
// table "[plan]" (SQL Server, or index seeks switched off). `step` runs after each row. A
// failure rolls back (the old plan stays) and reaches the caller.
void replacePlan(const std::shared_ptr<db::Connection> &cn, const std::vector<PlanRow> &rows, bool bracketed,
                 const std::function<void()> &step = {});

struct PlanImport {
    bool ok = false;
    QString error;      // the message for the user when not ok (the old plan stayed)
    long long rows = 0; // the rows written
};

// The import of the workbook `path` into the plan of `cn`, written as it is read (see above).
// `waiting` is told the rows written so far when the reading starts and then about every 50 ms
// while it goes on; false stops the import, which then leaves the old plan.
PlanImport importPlanWorkbook(const QString &path, const std::shared_ptr<db::Connection> &cn, bool bracketed,
                              const std::function<bool(long long rows)> &waiting = {});

// The most amounts a workbook may give the plan (one for every kind row and cost-centre column of
// a sheet); the tests lower it. A workbook with more is refused as damaged.
long long maxPlanRows();
void setMaxPlanRows(long long rows);

} // namespace oboledit
