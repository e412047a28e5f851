#pragma once
// The criteria languages of the recordset: the Filter grammar, the single-clause Find
// criterion and the Sort text, evaluated on the rows of a client-side recordset.
//
// Filter: clauses "field op value" joined by AND / OR with parentheses; op is one of
// = <> < > <= >= LIKE; a value is 'text' ('' inside for a quote), "text", a number
// (point or comma as decimal separator), #date# (d.m.yyyy, m/d/yyyy, yyyy-mm-dd, with an
// optional time; #true# and #false# as Booleans), TRUE, FALSE or NULL. Field names are
// bare or [bracketed]. Texts compare without regard to case in Slovenian order; LIKE takes
// * and % as "any characters", anywhere in the pattern; one character in brackets ("[%]") is
// that character; every other character is literal.
// A literal is converted to the type of the field it is compared with.
//
// Errors are vb::Error: 3001 for bad syntax or a literal of the wrong kind, 3265 for a
// field the recordset does not have.
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db {

// ADO error numbers raised by the criteria languages.
namespace filtererr {
constexpr long BadArguments = 3001;  // wrong type, out of range or conflicting arguments
constexpr long ItemNotFound = 3265;  // no field of that name
} // namespace filtererr

// The fields and the current values of one row, as the criteria see them.
class RowView {
public:
    virtual ~RowView() = default;
    virtual int fieldIndex(const QString &name) const = 0; // -1 when unknown; any letter case
    virtual vb::Variant fieldValue(int index) const = 0;
    virtual int fieldType(int index) const = 0;             // ADO type number (for comparing literals)
};

namespace filterimpl {
struct Node;
struct Clause;
} // namespace filterimpl

class FilterExpression {
public:
    FilterExpression() = default; // empty: every row matches

    // Parses an ADO filter text; an empty or blank text gives the empty expression.
    // Throws vb::Error 3001 on bad syntax.
    static FilterExpression parse(const QString &filter);

    // True when the row meets the expression. Field names are looked up on the row (3265 when
    // unknown) unless the expression was bound; a literal that does not convert to the
    // field's type raises 3001.
    bool matches(const RowView &row) const;
    bool isEmpty() const;

    // A copy with every field name resolved and every literal converted to its field's type,
    // for evaluating many rows of one recordset. `fields` is only asked for names and types.
    // Throws 3265 for an unknown field and 3001 for a literal of the wrong kind.
    FilterExpression bound(const RowView &fields) const;

    // The text as given to parse().
    QString text() const { return text_; }
    // The field names the expression mentions, in order of appearance (duplicates kept once).
    QStringList fieldNames() const;
    // A bound expression as a Jet SQL condition on the columns of its fields (bracketed names),
    // for a recordset that leaves the filtering to the database: the same rows, texts compared
    // by the columns' collation. Empty for the empty expression.
    QString jetCondition() const;

private:
    QString text_;
    std::shared_ptr<const filterimpl::Node> root_;
};

class FindCriterion {
public:
    FindCriterion() = default;

    // One clause "col op literal" (op as in the filter; LIKE with * or % wildcards).
    // After the operator an unquoted value that is no number is taken whole as typed, so
    // "datum = 1.2.2010" or "znesek = 12,5" read as the field's type at comparison.
    // Throws vb::Error 3001 on bad syntax.
    static FindCriterion parse(const QString &criterion);

    bool matches(const RowView &row) const;
    QString field() const;

    // As FilterExpression::bound.
    FindCriterion bound(const RowView &fields) const;

    // Of a bound criterion: the index of its field (-1 when not bound), and whether a value of
    // that field meets it (what matches() answers for a row holding the value). For scans
    // that read the values in place.
    int boundIndex() const;
    bool matchesValue(const vb::Variant &value) const;
    // True when the bound criterion would read the same whenever its text is bound again to
    // the same fields, so that it may be kept for the next search: a date read from text
    // depends on today (a missing year), every other literal does not.
    bool readsAlike() const;
    // As FilterExpression::jetCondition, of a bound criterion.
    QString jetCondition() const;

private:
    std::shared_ptr<const filterimpl::Clause> clause_;
};

struct SortKey {
    QString field;
    bool descending = false;
};

// "a ASC, b DESC", names bare or [bracketed]; an empty text gives no keys.
// Throws vb::Error 3001 when a name is empty or a direction is neither ASC nor DESC.
std::vector<SortKey> parseSort(const QString &sort);

// Order of two values for Sort: Null (and Empty) first, then by value; numbers, currency,
// dates and Booleans by value, texts without regard to case in Slovenian order.
// Returns <0, 0 or >0.
int compareForSort(const vb::Variant &a, const vb::Variant &b);

// A value made ready for the many comparisons of a sort: its kind, its number and the
// characters of its text, read once, so that comparing needs neither the variant nor the
// row it lives in. The text is borrowed from the variant, which must outlive the key.
// compareSortKeys(SortKeyValue(a), SortKeyValue(b)) is compareForSort(a, b).
struct SortKeyValue {
    SortKeyValue() : raw(0) {}
    explicit SortKeyValue(const vb::Variant &v);

    union {
        int64_t raw;           // Currency: its ten-thousandths
        double number;         // another number: its value
        const char16_t *text;  // a text: its characters
    };
    qsizetype size = 0;        // a text: its length
    uint8_t rank = 0;          // Null and Empty, numbers, texts, anything else (0 to 3)
    bool currency = false;
};

int compareSortKeys(const SortKeyValue &a, const SortKeyValue &b);

} // namespace db
