// A field is found by its name whatever the case, with blanks around it and in brackets; a name
// already upper-cased is looked up as it is first, which must find the same field or none.
#include "platform/db/recordset.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

ColumnDef column(const char *name, const char *table = "", bool hidden = false)
{
    ColumnDef c;
    c.name = QString::fromUtf8(name);
    c.baseTable = QString::fromUtf8(table);
    c.baseColumn = c.name;
    c.hidden = hidden;
    return c;
}

TEST(FieldLookup, FindsTheFieldOfANameInAnyForm)
{
    // Fields: 0 Opis, 1 ZNESEK, 2 šifra, 3 Opis partnerja, 4 A.ID, 5 B.ID (the hidden rowid is none).
    auto rs = Recordset::fromRows({column("Opis"), column("ZNESEK"), column("šifra"), column("Opis partnerja"),
                                   column("rowid", "A", true), column("ID", "A"), column("ID", "B")},
                                  {{vb::Variant("x"), vb::Variant(1), vb::Variant("s"), vb::Variant("p"), vb::Variant(1),
                                    vb::Variant(2), vb::Variant(3)}});
    const struct {
        const char *name;
        int field;
    } cases[] = {
        {"OPIS", 0}, {"Opis", 0}, {"opis", 0}, {" OPIS", 0}, {"OPIS ", 0}, {"\tOPIS\n", 0},
        {"[OPIS]", 0}, {"[opis]", 0}, {" [Opis] ", 0}, {"[ OPIS]", -1}, {"[OPIS", -1},
        {"ZNESEK", 1}, {"ŠIFRA", 2}, {"šifra", 2}, {"OPIS PARTNERJA", 3}, {"[Opis partnerja]", 3},
        {"OPIS  PARTNERJA", -1}, {"ID", 4}, {"a.id", 4}, {"B.ID", 5}, {"ROWID", -1}, {"", -1}, {"[]", -1},
        {" ", -1}, {"X", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rs->fieldIndex(QString::fromUtf8(c.name)), c.field) << '"' << c.name << '"';
}

} // namespace
