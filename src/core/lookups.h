#pragma once
// Keyed lookups: positioning a recordset on a key by the index seek where the database offers
// it, else by a search on the columns of the recordset's ORDER BY or of its index (read once
// from the catalogue and kept in settings().indexColumnCache), and the lookups of one table
// each, which reopen the caller's recordset on a one-row query when the database is on SQL
// Server or the settings forbid index seeks (mdbIndex).
//
// Values put into criteria and queries have their single quotes doubled, so a code or a name
// with an apostrophe is found like any other.
#include "platform/vb/variant.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

namespace db {
class Connection;
class Recordset;
} // namespace db

namespace core {

// A lookup key: one value, or an array of values (at most 11 parts) in key-column order.
class SeekKey {
public:
    SeekKey(const vb::Variant &value) : parts_{value} {}
    SeekKey(const QString &text) : parts_{vb::Variant(text)} {}
    SeekKey(const char *text) : parts_{vb::Variant(text)} {}
    SeekKey(int value) : parts_{vb::Variant(value)} {}
    static SeekKey array(std::vector<vb::Variant> parts)
    {
        SeekKey k(vb::Variant{});
        k.parts_ = std::move(parts);
        k.array_ = true;
        return k;
    }
    static SeekKey array(std::initializer_list<vb::Variant> parts)
    {
        return array(std::vector<vb::Variant>(parts));
    }

    bool isArray() const { return array_; }
    // Upper bound of an array (-1 when empty); 0 for a single value.
    int upperBound() const { return static_cast<int>(parts_.size()) - 1; }
    const vb::Variant &part(int i) const { return parts_[static_cast<size_t>(i)]; }
    const std::vector<vb::Variant> &parts() const { return parts_; }
    // The empty text (or Empty) given as a single value: no key at all.
    bool isNoKey() const;

private:
    std::vector<vb::Variant> parts_;
    bool array_ = false;
};

// Positions on the first record whose key columns equal the key; true when it stands on one.
bool SeekEqual(db::Recordset &rs, const SeekKey &key);
// Positions on the first record at or after the key; true when it stands on one.
bool SeekAtLeast(db::Recordset &rs, const SeekKey &key);

// The emulation by the columns of the source's ORDER BY (errors give false).
bool FindByOrderKey(db::Recordset &rs, const SeekKey &key);
// The same for "at or after" (errors reach the caller).
bool FindByOrderKeyAtLeast(db::Recordset &rs, const SeekKey &key);
// The emulation by the given comma-separated columns (of the index); errors reach the caller.
bool FindByColumns(db::Recordset &rs, const SeekKey &key, const QString &columns);
bool FindByColumnsAtLeast(db::Recordset &rs, const SeekKey &key, const QString &columns);

// The literal of key part `index` for a search criterion: a text between single quotes (its
// quotes doubled), a date between "#" in the regional short form, other values in the regional
// general form; the empty text for an index beyond an array's end.
QString SqlLiteral(const SeekKey &key, int index);

// The lookups of one table each. The key's parts: FindVsp kind; FindPlan kind, optional cost
// centre; FindBySkonto kind, optional cost centre, in `table`; FindNalog cost centre;
// FindUser user name, optional program code; FindAccount account.
bool FindVsp(db::Recordset &rs, const SeekKey &key);
bool FindPlan(db::Recordset &rs, const SeekKey &key);
bool FindBySkonto(db::Recordset &rs, const SeekKey &key, const QString &table);
bool FindNalog(db::Recordset &rs, const SeekKey &key);
bool FindUser(db::Recordset &rs, const SeekKey &key);
bool FindPostCode(db::Recordset &rs, const QString &postCode);
bool FindAccount(db::Recordset &rs, const SeekKey &key);

// True when the connection's database has a table (or linked table, view) of that name, in
// any letter case.
bool TableExists(const std::shared_ptr<db::Connection> &connection, const QString &table);

} // namespace core
