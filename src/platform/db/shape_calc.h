#pragma once
// The expressions of CALC(...) in SHAPE commands: VB expressions over the fields of one row,
// with the VB/Jet functions (iif, mid, left, nz, format ...) evaluated by the VB runtime.
#include "platform/vb/variant.h"

#include <QString>

#include <functional>
#include <memory>

namespace db::shape {

struct CalcNode;

// The value of a field of the current row by name ("a" or "chapter.a"); throws when unknown.
using FieldResolver = std::function<vb::Variant(const QString &name)>;

class CalcExpression {
public:
    // Parses the text; throws vb::Error with a Slovenian description on a syntax error.
    explicit CalcExpression(const QString &text);
    ~CalcExpression();
    CalcExpression(CalcExpression &&) noexcept;
    CalcExpression &operator=(CalcExpression &&) noexcept;

    vb::Variant evaluate(const FieldResolver &fields) const;
    const QString &text() const { return text_; }

private:
    QString text_;
    std::unique_ptr<CalcNode> root_;
};

} // namespace db::shape
