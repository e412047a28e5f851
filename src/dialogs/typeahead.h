#pragma once
// Type-ahead of the pickers: the letters typed within a second of each other make a prefix,
// and the first row of the list whose value in the searched field begins with it becomes
// current. A prefix that no row has (or that the list cannot search) leaves the row that was
// current.
#include <QString>

#include <memory>

namespace db {
class Recordset;
}

namespace dialogs {

class TypeAhead {
public:
    // Forgets the letters typed (a control key, or a fresh picker).
    void clear() { buffer_ = QStringLiteral(" "); }
    // A fresh picker: no letters and no last key.
    void reset()
    {
        clear();
        lastKey_ = 0;
    }
    const QString &buffer() const { return buffer_; }
    long lastKey() const { return lastKey_; }

    // A typed character at `now` seconds since midnight: extends or restarts the prefix and
    // searches `field` of the recordset from its first row. Returns true when a row matched.
    bool type(QChar ch, double now, db::Recordset &rs, const QString &field);

    // The criterion searched for a prefix: "<field> LIKE '<prefix>*' " (quotes doubled).
    static QString criterion(const QString &field, const QString &prefix);

private:
    QString buffer_ = QStringLiteral(" ");
    long lastKey_ = 0; // whole seconds since midnight
};

} // namespace dialogs
