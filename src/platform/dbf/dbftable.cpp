/*
 * Reads a dBASE table into memory in one go and writes one record by record, both through
 * shapelib. Table::open checks the header against the file's size, then walks the records and has
 * parseField turn the raw bytes of each field into a variant, so the returned Table no longer
 * needs the open file. writeTable goes the other way: it declares the fields, has fieldBytes make
 * the bytes of each value and joins them into whole records. Both directions depend on field
 * widths that match the record layout exactly.
 */
#include "platform/dbf/dbftable.h"

#include "platform/text/codepage.h"
#include "platform/text/dospages.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/numberread.h"

#include <QFile>
#include <QFileInfo>

#include <shapefil.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace dbf {
namespace {

const QString kSource = QStringLiteral("dBASE");
constexpr long kEngineError = -2147467259; // the database layer's provider error
constexpr int kLdidCp852 = 0x64;
constexpr int kLdidCp1250 = 0xC8;

// Lets the handle close itself on each way out, including the errors thrown halfway through a
// table.
struct Closer {
    void operator()(DBFInfo *h) const { DBFClose(h); }
};
using Handle = std::unique_ptr<DBFInfo, Closer>;

QString decodeText(const QByteArray &bytes, int ldid)
{
    // Any driver byte other than 0xC8, zero included, is read as code page 852.
    return ldid == kLdidCp1250 ? text::decodeCp1250(bytes) : text::decodeCp852(bytes);
}

// A number field whose text no number holds; the reader names its record and field.
struct NumberOutOfRange {
    QString text;
};

// The value of one field from its raw bytes.
vb::Variant parseField(const FieldDef &f, const char *raw, int ldid)
{
    // The fields of a record stand side by side with no terminator, so the width alone says where
    // this one ends.
    QByteArray bytes(raw, f.width);
    switch (f.type) {
    case 'C': {
        int end = int(bytes.size());
        // Only the end is trimmed; leading blanks belong to the text. NUL bytes count as padding
        // as well as blanks.
        while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0'))
            --end;
        if (end == 0)
            return vb::Variant::null();
        return vb::Variant(decodeText(bytes.left(end), ldid));
    }
    case 'N':
    case 'F': {
        const QByteArray t = bytes.trimmed();
        // dBASE fills a number field with asterisks when the value did not fit, so there is no
        // number left to read.
        if (t.isEmpty() || t.startsWith('*'))
            return vb::Variant::null();
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            // A number no Double holds ("1E400", "NaN") is no value to pass over as blank.
            if (vb::readNumber(QString::fromLatin1(t), vb::NumberType::Double, vb::NumberSyntax::Leading).fault
                == vb::NumberFault::OutOfRange)
                throw NumberOutOfRange{QString::fromLatin1(t)};
            return vb::Variant::null();
        }
        // The width alone does not keep a value within a Long, because an exponent is short:
        // "1E12" takes four characters, fails the range test and stays a Double, while "1200"
        // becomes a Long.
        if (f.decimals == 0 && f.width < 10 && std::fabs(d) < 2147483647.0)
            return vb::Variant(static_cast<int>(d));
        return vb::Variant(d == 0 ? 0.0 : d); // "-0" is zero
    }
    case 'D': {
        const QByteArray t = bytes.trimmed();
        // Eight characters must remain after trimming, since the parts are cut out by position:
        // "20240315" gives 2024, 03 and 15.
        if (t.size() != 8 || t == "00000000")
            return vb::Variant::null();
        bool oy = false, om = false, od = false;
        const int y = t.left(4).toInt(&oy), m = t.mid(4, 2).toInt(&om), d = t.mid(6, 2).toInt(&od);
        if (!oy || !om || !od || m < 1 || m > 12 || d < 1 || d > 31)
            return vb::Variant::null();
        return vb::Variant(vb::DateSerial(y, m, d));
    }
    case 'L': {
        const char c = bytes.isEmpty() ? ' ' : bytes[0];
        if (std::strchr("TtYy", c))
            return vb::Variant(true);
        if (std::strchr("FfNn", c))
            return vb::Variant(false);
        return vb::Variant::null();
    }
    default:
        return vb::Variant::null();
    }
}

[[noreturn]] void notATable(const QString &path)
{
    throw vb::Error(kEngineError, kSource, QStringLiteral("Datoteka %1 ni tabela dBASE.").arg(path));
}

} // namespace

Table Table::open(const QString &path)
{
    // Tested before opening, because DBFOpen returns null both for a missing file and for one that
    // is no table, and the two have different error numbers.
    if (!QFileInfo(path).isFile())
        throw vb::Error(vb::err::FileNotFound, kSource, QStringLiteral("Datoteke %1 ni mogoče najti.").arg(path));
    Handle h(DBFOpen(QFile::encodeName(path).constData(), "rb"));
    if (!h)
        notATable(path);
    Table t;
    t.languageDriver_ = h->iLanguageDriver;
    const int nf = DBFGetFieldCount(h.get());
    for (int i = 0; i < nf; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(h.get(), i, name, &width, &decimals);
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = DBFGetNativeFieldType(h.get(), i);
        f.width = width;
        f.decimals = decimals;
        t.fields_.push_back(f);
    }
    // The header's record count is believed only as far as the file can hold those records: a
    // damaged or cut-off table must not make the reader reserve room for rows that are not there.
    const int nr = DBFGetRecordCount(h.get());
    const qint64 size = QFileInfo(path).size();
    const qint64 recordLength = h->nRecordLength;
    const qint64 headerLength = h->nHeaderLength;
    // The signs are tested first so that the division below never meets a zero length. With a
    // header of 97 bytes, records of 20 and a file of 298, (298 - 97) / 20 gives 10, so a count of
    // 11 is refused; the odd byte left over, such as an end-of-file mark, does no harm.
    if (nr < 0 || recordLength <= 0 || headerLength <= 0 || size < headerLength
        || qint64(nr) > (size - headerLength) / recordLength)
        throw vb::Error(kEngineError, kSource, QStringLiteral("Datoteka %1 ni tabela dBASE (poškodovana glava).").arg(path));
    t.rows_.reserve(static_cast<size_t>(nr));
    for (int r = 0; r < nr; ++r) {
        // The pointer leads into shapelib's own record buffer, which the next read overwrites, so
        // the values must be taken out before the loop goes on.
        const char *tuple = DBFReadTuple(h.get(), r);
        if (!tuple)
            notATable(path);
        if (tuple[0] == '*') // deleted
            continue;
        std::vector<vb::Variant> row;
        row.reserve(static_cast<size_t>(nf));
        for (int i = 0; i < nf; ++i) {
            try {
                // The offsets count from the start of the record, whose first byte is the deletion
                // mark, so the first field begins at 1.
                row.push_back(parseField(t.fields_[size_t(i)], tuple + h->panFieldOffset[i], t.languageDriver_));
            } catch (const NumberOutOfRange &e) {
                // parseField knows neither file nor record, so its exception is turned here into
                // the error the caller sees. The record is counted from 1 with deleted ones
                // included, as in recordNumbers_.
                throw vb::Error(vb::err::Overflow, kSource,
                                QStringLiteral("Datoteka %1, zapis %2, polje %3: %4")
                                    .arg(path)
                                    .arg(r + 1)
                                    .arg(t.fields_[size_t(i)].name, vb::outOfRangeText(e.text)));
            }
        }
        t.rows_.push_back(std::move(row));
        // Pushed together with the row so that both lists keep the same index: when the second of
        // three records is deleted, the numbers are 1 and 3.
        t.recordNumbers_.push_back(r + 1);
    }
    return t;
}

int Table::fieldIndex(const QString &name) const
{
    // When two fields share a name, the first one is found.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// ---- writer -------------------------------------------------------------------------------------

namespace {

// Makes the bytes of one value for its place in the record. Blank, text and number values are
// filled up to f.width, whereas a date is made from its digits and a logical is one letter, so the
// caller must have set the widths of those two kinds beforehand.
QByteArray fieldBytes(const FieldDef &f, const vb::Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return QByteArray(f.width, ' ');
    QByteArray out;
    switch (f.type) {
    case 'C':
        // A text too long for the field is cut without an error, unlike a number. Code page 852
        // has one byte per character, so the cut cannot split one.
        out = text::encodeCp852(vb::CStr(v)).left(f.width);
        return out + QByteArray(f.width - out.size(), ' ');
    case 'N':
    case 'F': {
        const double d = vb::CDbl(v);
        out = QByteArray::number(d, 'f', f.decimals);
        // The number is first rounded to the field's decimals, then measured: 1234.5 with two
        // decimals is "1234.50", seven characters, and is refused by a field of width 5. One that
        // fits is set to the right.
        if (out.size() > f.width)
            throw vb::Error(vb::err::Overflow, kSource,
                            QStringLiteral("Vrednost %1 ne gre v polje %2.").arg(QString::fromLatin1(out), f.name));
        return QByteArray(f.width - out.size(), ' ') + out;
    }
    case 'D': {
        const vb::Date d = vb::CDate(v);
        out = QStringLiteral("%1%2%3")
                  .arg(vb::Year(d), 4, 10, QLatin1Char('0'))
                  .arg(vb::Month(d), 2, 10, QLatin1Char('0'))
                  .arg(vb::Day(d), 2, 10, QLatin1Char('0'))
                  .toLatin1();
        return out;
    }
    case 'L':
        return QByteArray(1, vb::CBool(v) ? 'T' : 'F');
    default:
        throw vb::Error(vb::err::InvalidProcedureCall, kSource,
                        QStringLiteral("Vrste polja %1 ni mogoče zapisati.").arg(QChar::fromLatin1(f.type)));
    }
}

} // namespace

void writeTable(const QString &path, const std::vector<FieldDef> &fields,
                const std::vector<std::vector<vb::Variant>> &rows, const std::vector<bool> &deleted)
{
    auto fail = [&] {
        throw vb::Error(75, kSource, QStringLiteral("Datoteke %1 ni mogoče zapisati.").arg(path));
    };
    QFile::remove(path);
    // The 100 here is decimal for 0x64, the language driver of code page 852, and must agree with
    // the encoding used in fieldBytes.
    Handle h(DBFCreateEx(QFile::encodeName(path).constData(), "LDID/100"));
    if (!h)
        fail();
    for (const FieldDef &f : fields) {
        const QByteArray name = f.name.toUpper().toLatin1();
        if (name.isEmpty() || name.size() > XBASE_FLDNAME_LEN_WRITE)
            throw vb::Error(vb::err::InvalidProcedureCall, kSource, QStringLiteral("Neveljavno ime polja %1.").arg(f.name));
        // Dates and logicals have a fixed width in the format, whatever the caller's FieldDef
        // says; its default is 10.
        const int width = f.type == 'D' ? 8 : f.type == 'L' ? 1 : f.width;
        if (DBFAddNativeFieldType(h.get(), name.constData(), f.type, width, f.decimals) < 0)
            fail();
    }
    // The copy carries the widths just declared in the header. With the default width of 10 a Null
    // date would be written as ten blanks instead of eight, and the fields after it would shift by
    // two bytes.
    std::vector<FieldDef> defs = fields;
    for (FieldDef &f : defs)
        f.width = f.type == 'D' ? 8 : f.type == 'L' ? 1 : f.width;
    for (size_t r = 0; r < rows.size(); ++r) {
        // The leading blank is the deletion mark of a live record.
        QByteArray tuple(1, ' ');
        // A row shorter than the field list is filled up with Null; values beyond the last field
        // are ignored.
        for (size_t i = 0; i < defs.size(); ++i)
            tuple += fieldBytes(defs[i], i < rows[r].size() ? rows[r][i] : vb::Variant::null());
        if (!DBFWriteTuple(h.get(), int(r), tuple.data()))
            fail();
        // The mark is set on a record already written. Rows past the end of `deleted` stay live.
        if (r < deleted.size() && deleted[r] && !DBFMarkRecordDeleted(h.get(), int(r), 1))
            fail();
    }
}

} // namespace dbf
