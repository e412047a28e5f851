#pragma once
// The analytic project plan: the five line tables (material, services, labour, machinery,
// indirect costs), their grids' columns and editing rules, the loading of one project's lines
// and sums, the refresh of one sum after a line is written, the completion of a typed date and
// the lookup lists of the line checks. Nothing here knows a window; the plan window reads its
// grids and calls these.
#include "platform/vb/variant.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Connection;
class Recordset;
} // namespace db

namespace planning {

// The kinds of lines, numbered as the window numbers its grids (1 to 5).
constexpr int kLineKinds = 5;

// The lists a grid looks codes up in.
enum class CodeList { None, Katalog, Partner, Prodm, Meh };

struct LineColumn {
    const char *caption;
    const char *field;
    bool visible = true;
    bool button = false;
};

// Everything that differs between the five line grids.
struct LineKind {
    int number;                  // 1 to 5
    QString table;               // porabamateriala ...
    QString tab;                 // the tab's caption
    QString grid, dataControl, toolbar, sumLabel, sumFrame;
    std::vector<LineColumn> columns;
    // Value of a line: vrednost = kolicina x cena after an update of either; -1 when typed.
    int cenaCol = -1, kolicinaCol = -1;
    // The code (2) and unit columns: Down while editing opens their lookup; -1 none.
    int unitCol = -1;
    bool downLookup = true;
    std::vector<int> upperCols;  // typed letters upper-cased
    std::vector<int> numberCols; // "." typed becomes ","
    int lengthLast = 4;          // the length rule covers columns 1 to lengthLast
    // Defaults of a new line besides nalog.
    std::vector<std::pair<QString, QString>> defaults;
    // The code check of column 2.
    CodeList codeList = CodeList::None;
    QString codeMessage;                                 // the code is not in the list
    std::vector<std::pair<QString, QString>> codeCopies; // line field <- list field
    QString dpMessage;
    // The code lookup: its list fields, and the target columns with their list fields.
    QString codeField, descriptionField;
    std::vector<std::pair<int, QString>> lookupTargets;

    int columnCount() const { return static_cast<int>(columns.size()); }
    bool isUpper(int col) const;
    bool isNumber(int col) const;
};

// The five kinds, in the order material, services, labour, machinery, indirect costs.
const std::array<LineKind, kLineKinds> &lineKinds();
// Kind 1 to 5.
const LineKind &lineKind(int number);

// The value text of a single-quoted SQL literal: quotes doubled.
QString quoteSql(const QString &value);

// "shape {Select * from <table> where nalog = '<code>'} "
QString lineSql(const QString &table, const QString &projectCode);
// "shape {Select sum(vrednost) as vsota from <table> where nalog = '<code>'} "
QString sumSql(const QString &table, const QString &projectCode);

// "shape {Select dp, sum(vrednost) as vsota from <table> where nalog = '<code>' group by dp} ":
// the planned ("P") and the actual ("D") lines apart.
QString splitSumSql(const QString &table, const QString &projectCode);

// A sum as the labels show it: "###,##0.00".
QString formatSum(const vb::Variant &value);

// The lines and sums of the project on screen. Loading replaces all ten recordsets.
class AnalyticLines {
public:
    // Opens the five line and the five sum recordsets of `projectCode` on `cn` (client side,
    // static, optimistic); a Null sum reads as 0.
    void load(const std::shared_ptr<db::Connection> &cn, const QString &projectCode);
    // Requeries sum `kind` (1 to 5); its label then shows the sum as it is (a Null sum as the
    // empty text), the total counts every sum as last read, Null as 0.
    void refreshSum(int kind);

    const std::shared_ptr<db::Recordset> &lines(int kind) const { return lines_.at(size_t(kind - 1)); }
    const std::shared_ptr<db::Recordset> &sum(int kind) const { return sums_.at(size_t(kind - 1)); }
    // The tab's total ("Material skupaj", ...): its planned lines, so that the five add up to
    // "Stroški skupaj"; the actual lines are totalled apart.
    const QString &sumText(int kind) const { return sumTexts_.at(size_t(kind - 1)); }
    // The sum of the planned lines ("P") and of the actual lines ("D") of a kind, read with it.
    const QString &plannedText(int kind) const { return plannedTexts_.at(size_t(kind - 1)); }
    const QString &actualText(int kind) const { return actualTexts_.at(size_t(kind - 1)); }
    // "Stroški skupaj": the total of the planned lines of the five kinds; and of the actual ones.
    const QString &totalText() const { return totalText_; }
    const QString &actualTotalText() const { return actualTotalText_; }
    // Whether sum `kind` and the total, as last read, still hold an amount when a line's value
    // goes from `before` to `after`. Sums that are no amount already cannot be judged: true.
    bool sumsHold(int kind, vb::Currency before, vb::Currency after) const;
    bool loaded() const { return loaded_; }
    const QString &projectCode() const { return code_; }

private:
    void updateTotal();
    void readSplit(int kind);
    std::array<std::shared_ptr<db::Recordset>, kLineKinds> lines_;
    std::array<std::shared_ptr<db::Recordset>, kLineKinds> sums_;
    std::array<std::shared_ptr<db::Recordset>, kLineKinds> splits_;
    std::array<QString, kLineKinds> sumTexts_;
    std::array<QString, kLineKinds> plannedTexts_;
    std::array<QString, kLineKinds> actualTexts_;
    std::array<vb::Variant, kLineKinds> plannedSums_;
    std::array<vb::Variant, kLineKinds> actualSums_;
    QString totalText_;
    QString actualTotalText_;
    QString code_;
    bool loaded_ = false;
};

// Completes a typed date with today's month and year: a day alone (one or two characters),
// ddmm, or ddmmyy / ddmmyyyy without points; any other text comes back trimmed.
QString GDatum(const QString &Tdatum, const QDate &today);
QString GDatum(const QString &Tdatum);

// The lookup lists of the line checks and pickers, opened once per window in this order.
struct AnalyticLookups {
    std::shared_ptr<db::Recordset> rsNalogi, seekNalogi, rsKatalog, seekKatalog, rsEnote, rsProdm, seekProdm, rsMeh,
        seekMehNalogi, rsPartner, seekPartner;

    // tol: the code lists; gax: the stock database, or nullptr when the firm has none (the
    // material and unit lists are then empty); part: the partners.
    void open(const std::shared_ptr<db::Connection> &tol, const std::shared_ptr<db::Connection> &gax,
              const std::shared_ptr<db::Connection> &part);
    // The keyed list of a code check and the list of its lookup.
    std::shared_ptr<db::Recordset> keyedFor(CodeList list) const;
    std::shared_ptr<db::Recordset> listFor(CodeList list) const;
};

// vrednost = kolicina x cena in currency arithmetic; each factor is first a currency amount
// (Null or unconvertible gives 0). A product beyond the currency range raises error 6.
vb::Currency lineValue(const vb::Variant &kolicina, const vb::Variant &cena);

// The grid's data errors as the line grids see them: a missing current row reads as 7007, a
// write refused by a handler as 7011; others keep their number.
int lineGridError(int layerNumber);

} // namespace planning
