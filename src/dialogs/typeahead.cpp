#include "dialogs/typeahead.h"

#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"
#include "platform/vb/convert.h"

namespace dialogs {

QString TypeAhead::criterion(const QString &field, const QString &prefix)
{
    // What was typed is the beginning of a value: its wildcards and quotes stand for themselves.
    return field + QStringLiteral(" LIKE '") + db::likeText(prefix) + QStringLiteral("*' ");
}

bool TypeAhead::type(QChar ch, double now, db::Recordset &rs, const QString &field)
{
    if (now - static_cast<double>(lastKey_) <= 1.0 && buffer_ != QStringLiteral(" "))
        buffer_ += ch;
    else
        buffer_ = QString(ch);
    bool found = false;
    vb::Variant mark;
    bool marked = false;
    try {
        if (!rs.EOF() && !rs.BOF()) {
            mark = rs.Bookmark();
            marked = true;
        }
    } catch (const vb::Error &) {
    }
    try {
        rs.MoveFirst();
        rs.Find(criterion(field, buffer_), 0, db::adSearchForward);
        found = !rs.EOF() && !rs.BOF();
    } catch (const vb::Error &) {
        // A criterion the list cannot search counts as no match.
        found = false;
    }
    if (!found && marked) {
        try {
            rs.setBookmark(mark);
        } catch (const vb::Error &) {
        }
    }
    lastKey_ = static_cast<long>(vb::Round(now));
    return found;
}

} // namespace dialogs
