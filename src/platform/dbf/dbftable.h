#pragma once
// dBASE III tables (.dbf), read-only, through shapelib's DBF reader; and a small writer for test
// fixtures and sample data.
//
// Reading follows what the old DOS programs' data need:
//  - records marked deleted are skipped;
//  - C (text): trailing blanks dropped; a blank field reads as Null;
//  - N and F (numbers): Double (Long for a whole-number field narrower than 10); blank, or a text
//    that is no number, is Null; one past a Double refuses the table;
//  - D (date yyyymmdd): Date; blank or zero is Null;
//  - L (logical): True for T/t/Y/y, False for F/f/N/n, else Null;
//  - other kinds (memo and the like): Null.
// Text is decoded from code page 852, or from Windows-1250 when the header's language driver
// says so (0xC8).
//
//   dbf::Table t = dbf::Table::open("/data/obol/promets.dbf");
//   for (const auto &row : t.rows()) { QString vs = row[t.fieldIndex("vs")].toString(); }
#include "platform/vb/variant.h"

#include <QString>

#include <vector>

namespace dbf {

struct FieldDef {
    QString name;      // as stored (dBASE writes names upper-case)
    char type = 'C';   // C, N, F, D, L, ...
    int width = 10;
    int decimals = 0;
};

class Table {
public:
    // Reads the whole table. Throws vb::Error 53 when the file is missing, 3343-like engine error
    // (EngineError of the database layer, -2147467259) when it is not a dBASE table, 6 (overflow)
    // naming the file, the record and the field when a number field holds a number no Double
    // holds ("1E400", "NaN").
    static Table open(const QString &path);

    const std::vector<FieldDef> &fields() const { return fields_; }
    // Index of a field by name, any letter case; -1 when none.
    int fieldIndex(const QString &name) const;
    // Live records (deleted ones skipped), one value per field.
    const std::vector<std::vector<vb::Variant>> &rows() const { return rows_; }
    // The number of each live record in the file (from 1, deleted ones counted), as rows().
    const std::vector<int> &recordNumbers() const { return recordNumbers_; }
    // The language driver byte of the header.
    int languageDriver() const { return languageDriver_; }

private:
    std::vector<FieldDef> fields_;
    std::vector<std::vector<vb::Variant>> rows_;
    std::vector<int> recordNumbers_;
    int languageDriver_ = 0;
};

// Writes a dBASE III table with the given fields and rows (values converted to the field's kind;
// Null or Empty written blank). Text goes out in code page 852 (language driver 0x64).
// `deleted`, when given, marks rows (by index) as deleted. Throws vb::Error when the file cannot
// be written or a field does not fit the format.
void writeTable(const QString &path, const std::vector<FieldDef> &fields,
                const std::vector<std::vector<vb::Variant>> &rows, const std::vector<bool> &deleted = {});

} // namespace dbf
