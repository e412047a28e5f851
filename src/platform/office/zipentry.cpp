/*
 * Replaces one entry of a zip file by rebuilding the whole archive in memory, and works out the
 * exact decimal texts of numbers for a sheet's XML. rewriteZipEntry walks the zip's directory into
 * Entry values, passes the plain bytes of the named one through the caller's `change`, then writes
 * headers, data, directory and end record anew. The number half stands apart from it:
 * exactNumberText gives a text only where the library's differs, and withExactNumbers puts such
 * texts into their cells.
 */
#include "platform/office/zipentry.h"

#include <QFile>
#include <QLocale>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace office {
namespace {

uint32_t le32(const QByteArray &b, qsizetype at)
{
    // An offset outside the buffer reads as 0, which matches no zip signature, so a wrong offset
    // fails the caller's signature check instead of reading past the end.
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    // The top byte is widened before its shift, as shifting it as an int could reach the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t le16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void put16(QByteArray &b, uint32_t v)
{
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void put32(QByteArray &b, uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// Succeeds only when the stream ends and has filled exactly `size` bytes, so a wrong size in the
// directory counts as a failure.
bool inflateRaw(const QByteArray &in, qsizetype size, QByteArray &out)
{
    out = QByteArray(size, '\0');
    z_stream z{};
    // Negative window bits mean raw deflate without zlib's header and checksum, the form zip
    // entries hold.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END && z.total_out == static_cast<uLong>(size);
}

bool deflateRaw(const QByteArray &in, QByteArray &out)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound gives the worst-case size for these settings, so it must follow deflateInit2;
    // with that much room a single Z_FINISH call completes the stream.
    out = QByteArray(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(in.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

// One entry between reading and writing. `crc` and `usize` describe the uncompressed contents, so
// they must change together with `data`.
struct Entry {
    QByteArray name;
    uint16_t method = 0;
    uint16_t time = 0, date = 0;
    uint32_t crc = 0;
    uint32_t usize = 0;
    QByteArray data; // compressed as stored
    uint32_t externalAttributes = 0;
};

// The shortest decimal that reads back as `value`, without an exponent in the range money and
// counts take.
QByteArray shortestText(double value)
{
    const double a = std::abs(value);
    // Zero is tested by itself because it lies below the 1e-5 limit. 8709.45 takes 'f'; 1e15 is
    // already past the range and becomes "1e+15".
    const char form = a == 0 || (a >= 1e-5 && a < 1e15) ? 'f' : 'g';
    return QString::number(value, form, QLocale::FloatingPointShortest).toLatin1();
}

// The text the library writes for a number (it prints 16 significant digits).
QByteArray libraryText(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16G", value);
    return QByteArray(buf);
}

} // namespace

QByteArray exactNumberText(double value)
{
    const QByteArray exact = shortestText(value);
    // Case is ignored because only the exponent letter may differ: 1e20 gives "1e+20" here and
    // "1E+20" from the library, which needs no replacement.
    return exact.compare(libraryText(value), Qt::CaseInsensitive) != 0 ? exact : QByteArray();
}

QByteArray exactNumberText(vb::Currency value)
{
    // `raw` counts ten-thousandths, so the text comes from integer arithmetic alone and no digit
    // passes through a double.
    const bool negative = value.raw < 0;
    // The magnitude as unsigned: the smallest Currency has no positive twin.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value.raw) : uint64_t(value.raw);
    QByteArray text = QByteArray::number(qulonglong(magnitude / 10000));
    if (const uint64_t fraction = magnitude % 10000) {
        // Padding keeps the fraction's leading zeros: raw 10050 has whole part 1 and fraction 50,
        // which becomes "0050", then "005", giving "1.005".
        QByteArray digits = QByteArray::number(qulonglong(fraction)).rightJustified(4, '0');
        while (digits.endsWith('0'))
            digits.chop(1);
        text += '.' + digits;
    }
    if (negative)
        text.prepend('-');
    return text.compare(libraryText(value.toDouble()), Qt::CaseInsensitive) != 0 ? text : QByteArray();
}

// The sheet's XML with the value of every cell named in `exact` replaced by its text there.
QByteArray withExactNumbers(const QByteArray &xml, const QHash<qint64, QByteArray> &exact)
{
    QByteArray out;
    out.reserve(xml.size());
    qsizetype from = 0;
    for (;;) {
        // Each round copies the text from `from` up to a cell and moves `from` on, so everything
        // outside replaced values passes through unchanged.
        const qsizetype cell = xml.indexOf("<c r=\"", from);
        if (cell < 0)
            break;
        const qsizetype refAt = cell + 6;
        const qsizetype refEnd = xml.indexOf('"', refAt);
        if (refEnd < 0)
            break;
        // Letters are base-26 digits with A as 1: "AB12" gives column 1 * 26 + 2 = 28 and row 12.
        // The key counts from 0, hence row 11 and column 27.
        int col = 0, row = 0;
        qsizetype i = refAt;
        for (; i < refEnd && xml[i] >= 'A' && xml[i] <= 'Z'; ++i)
            col = col * 26 + (xml[i] - 'A' + 1);
        for (; i < refEnd && xml[i] >= '0' && xml[i] <= '9'; ++i)
            row = row * 10 + (xml[i] - '0');
        const auto it = exact.constFind(exactCellKey(row - 1, col - 1));
        const qsizetype cellEnd = xml.indexOf("</c>", refEnd);
        const qsizetype v = xml.indexOf("<v>", refEnd);
        const qsizetype vEnd = v < 0 ? -1 : xml.indexOf("</v>", v);
        // A <v> found beyond this cell's end belongs to a later cell and must not be touched.
        // Going on from refEnd lets the next search find the following cell.
        if (it == exact.constEnd() || cellEnd < 0 || v < 0 || vEnd < 0 || v > cellEnd) {
            out.append(xml.constData() + from, refEnd - from);
            from = refEnd;
            continue;
        }
        out.append(xml.constData() + from, v + 3 - from);
        out.append(it.value());
        // The old digits are skipped by resuming at the closing tag, which is copied with the next
        // stretch.
        from = vEnd;
    }
    out.append(xml.constData() + from, xml.size() - from);
    return out;
}


// All reading, checking and compressing is done before the file is opened for writing, so a zip
// refused on the way is not touched.
bool rewriteZipEntry(const QString &path, const QString &name, const std::function<QByteArray(const QByteArray &)> &change,
                     QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    const QByteArray z = in.readAll();
    in.close();

    // The end record stands after all entries, so the search runs from the back. Its two disk
    // numbers must be 0, since an archive split over several disks is not read.
    const qsizetype eocd = z.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0 || le16(z, eocd + 4) != 0 || le16(z, eocd + 6) != 0)
        return fail(QStringLiteral("Datoteka ni zapis zip, ki bi ga bilo mogoče prebrati."));
    const int count = le16(z, eocd + 10);
    qsizetype at = le32(z, eocd + 16);
    std::vector<Entry> entries;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        if (le32(z, at) != 0x02014b50)
            return fail(QStringLiteral("Kazalo zapisa zip je poškodovano."));
        Entry e;
        e.method = le16(z, at + 10);
        e.time = le16(z, at + 12);
        e.date = le16(z, at + 14);
        e.crc = le32(z, at + 16);
        const uint32_t csize = le32(z, at + 20);
        e.usize = le32(z, at + 24);
        const int n = le16(z, at + 28), x = le16(z, at + 30), c = le16(z, at + 32);
        e.externalAttributes = le32(z, at + 38);
        const qsizetype local = le32(z, at + 42);
        e.name = z.mid(at + 46, n);
        // A size of all ones is zip64's sign that the real size stands in an extra field, which is
        // not read here.
        if (csize == 0xffffffffu || e.usize == 0xffffffffu || le32(z, local) != 0x04034b50)
            return fail(QStringLiteral("Zapisa zip ni mogoče prebrati."));
        // The local header has its own name and extra lengths, and its extra field may differ from
        // the directory's, so the data's start is taken from there: 30 fixed bytes plus both.
        const qsizetype data = local + 30 + le16(z, local + 26) + le16(z, local + 28);
        if (data + qsizetype(csize) > z.size())
            return fail(QStringLiteral("Zapis zip je prekratek."));
        e.data = z.mid(data, csize);
        if (QString::fromUtf8(e.name) == name) {
            QByteArray plain;
            if (e.method == 0)
                plain = e.data;
            else if (e.method != 8 || !inflateRaw(e.data, e.usize, plain))
                return fail(QStringLiteral("Vsebine %1 ni mogoče razširiti.").arg(name));
            const QByteArray changed = change(plain);
            if (!deflateRaw(changed, e.data))
                return fail(QStringLiteral("Vsebine %1 ni mogoče stisniti.").arg(name));
            // The changed entry is deflated even if it was stored before, so the method must be
            // set along with the new size and checksum.
            e.method = 8;
            e.usize = static_cast<uint32_t>(changed.size());
            e.crc = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef *>(changed.constData()),
                                                static_cast<uInt>(changed.size())));
            found = true;
        }
        entries.push_back(std::move(e));
        // A directory record is 46 fixed bytes followed by name, extra field and comment; all
        // three lengths are needed to land on the next record.
        at += 46 + n + x + c;
    }
    if (!found)
        return fail(QStringLiteral("V zapisu zip ni %1.").arg(name));

    QByteArray out;
    QByteArray directory;
    for (const Entry &e : entries) {
        // Taken before the header is appended, because the directory must point at the local
        // header's first byte.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0); // sizes and checksum in the header, no data descriptor
        put16(out, e.method);
        put16(out, e.time);
        put16(out, e.date);
        put32(out, e.crc);
        put32(out, static_cast<uint32_t>(e.data.size()));
        put32(out, e.usize);
        put16(out, static_cast<uint32_t>(e.name.size()));
        put16(out, 0);
        out.append(e.name).append(e.data);

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, e.method);
        put16(directory, e.time);
        put16(directory, e.date);
        put32(directory, e.crc);
        put32(directory, static_cast<uint32_t>(e.data.size()));
        put32(directory, e.usize);
        put16(directory, static_cast<uint32_t>(e.name.size()));
        // Four empty fields: extra length, comment length, starting disk and internal attributes.
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, e.externalAttributes);
        put32(directory, offset);
        directory.append(e.name);
    }
    const uint32_t directoryAt = static_cast<uint32_t>(out.size());
    out.append(directory);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The count is written twice, for this disk and for the whole archive, which are the same with
    // one disk.
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(directory.size()));
    put32(out, directoryAt);
    put16(out, 0);

    // In place, keeping the file's permissions: the workbook stays its owner's alone.
    QFile f(path);
    // The flush brings a failure of the buffered write to light here, while it can still be
    // reported.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size() || !f.flush())
        return fail(f.errorString());
    return true;
}

} // namespace office
