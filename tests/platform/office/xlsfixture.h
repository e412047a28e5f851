/*
 * Builds an .xls file in memory from a list of sheets, so that a test can choose each cell and the
 * kind of record it is stored in. The cells first become a stream of records, and that stream is
 * then wrapped in sectors with a header and a directory. One byte buffer type writes the fields of
 * both layers, low byte first. The input is taken as given: rows, columns and lengths must fit the
 * fields they go into.
 */
#pragma once
// A small binary (.xls, BIFF8) workbook built in the test: one compound file with a "Workbook"
// stream holding the globals (code page, date system, cell formats, sheet list, shared texts,
// going on in CONTINUE records when they pass one record) and its sheets with number, integer,
// shared and inline text, truth-value, date and formula cells, and rows of compressed numbers.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <vector>

namespace xlsfixture {

struct Cell {
    int row, col;
    // InlineText: a text of its own record; Formula: a formula whose last result is `number`
    // (or `text`, when it has one); Integers: `text` holds integers, one a column from `col`.
    enum Kind { Number, Integer, Text, Boolean, Date, InlineText, Formula, Integers } kind;
    // Read for Number, Integer (the fraction is cut off), Boolean (anything but 0 is true), Date
    // (a day serial) and a Formula without text.
    double number = 0;
    QString text;
};

struct Sheet {
    QString name;
    std::vector<Cell> cells;
};

class Bytes {
public:
    QByteArray data;
    void u8(int v) { data.append(static_cast<char>(v & 0xFF)); }
    // Low byte first: 0x0203 goes out as 03 02. Higher bits are dropped.
    void u16(int v) { u8(v); u8(v >> 8); }
    void u32(uint32_t v) { u16(static_cast<int>(v & 0xFFFF)); u16(static_cast<int>(v >> 16)); }
    // Copies the machine's own byte order, which is the file's order on a little-endian machine.
    void f64(double v) { char b[8]; std::memcpy(b, &v, 8); data.append(b, 8); }
    void utf16(const QString &s) { for (QChar c : s) u16(c.unicode()); }
};

// The length field has two bytes and nothing is split here, so a long body must be cut up before
// the call, as the shared texts are.
inline void record(Bytes &out, int type, const QByteArray &body)
{
    out.u16(type);
    out.u16(static_cast<int>(body.size()));
    out.data += body;
}

// The kind is 0x0005 for the globals and 0x0010 for a sheet; 0x0600 marks BIFF8.
inline QByteArray bof(int kind)
{
    Bytes b;
    b.u16(0x0600); b.u16(kind); b.u16(0x0DBB); b.u16(0x07CC); b.u32(0); b.u32(0x0006);
    return b.data;
}

inline QByteArray xf(int format)
{
    Bytes b;
    b.u16(0); b.u16(format); b.u16(0x0001); b.u16(0x0020); b.u32(0); b.u32(0); b.u16(0x20C0);
    return b.data;
}

// The Workbook stream: globals, then each sheet.
inline QByteArray workbookStream(const std::vector<Sheet> &sheets)
{
    // Equal texts are kept once. A Text cell stores its position in this list, so the table in the
    // globals must be written in the same order.
    QStringList texts;
    for (const Sheet &s : sheets)
        for (const Cell &c : s.cells)
            if (c.kind == Cell::Text && !texts.contains(c.text))
                texts << c.text;
    // The sheets are built before the globals, because the sheet list there needs their start
    // positions, which follow from these sizes.
    std::vector<QByteArray> bodies;
    for (const Sheet &s : sheets) {
        Bytes b;
        record(b, 0x0809, bof(0x0010));
        int rows = 0, cols = 0;
        for (const Cell &c : s.cells) {
            rows = std::max(rows, c.row + 1);
            // The size is one past the last used column: "1,2,3" from column 2 has two commas, so
            // it fills 2 to 4 and gives 5.
            cols = std::max(cols, c.col + (c.kind == Cell::Integers ? static_cast<int>(c.text.count(',')) + 1 : 1));
        }
        Bytes dim;
        dim.u32(0); dim.u32(static_cast<uint32_t>(rows)); dim.u16(0); dim.u16(cols); dim.u16(0);
        record(b, 0x0200, dim.data);
        for (const Cell &c : s.cells) {
            Bytes r;
            r.u16(c.row); r.u16(c.col);
            switch (c.kind) {
            case Cell::Number:
                r.u16(0); r.f64(c.number);
                record(b, 0x0203, r.data);
                break;
            case Cell::Date:
                r.u16(16); r.f64(c.number); // XF 16 has the date format 14
                record(b, 0x0203, r.data);
                break;
            case Cell::Integer:
                // A compressed number: bit 1 marks an integer, whose value sits in the upper 30
                // bits. 5 becomes 20 | 2 = 22. The shift is done unsigned so that negative values
                // keep their bit pattern.
                r.u16(0); r.u32((static_cast<uint32_t>(static_cast<int32_t>(c.number)) << 2) | 0x2);
                record(b, 0x027E, r.data);
                break;
            case Cell::Text:
                r.u16(0); r.u32(static_cast<uint32_t>(texts.indexOf(c.text)));
                record(b, 0x00FD, r.data);
                break;
            case Cell::Boolean:
                // The second byte, 0, says that the first is a truth value and not an error code.
                r.u16(0); r.u8(c.number != 0 ? 1 : 0); r.u8(0);
                record(b, 0x0205, r.data);
                break;
            case Cell::InlineText:
                r.u16(0); r.u16(static_cast<int>(c.text.size())); r.u8(1); r.utf16(c.text);
                record(b, 0x0204, r.data);
                break;
            case Cell::Formula: {
                r.u16(0);
                if (c.text.isEmpty()) {
                    r.f64(c.number);
                } else {
                    // A text result does not fit in the eight result bytes: 0xFFFF at their end
                    // marks it, and the text follows in a record of its own right after the
                    // formula.
                    r.u16(0); r.u16(0); r.u16(0); r.u16(0xFFFF);
                }
                // The expression is the same whatever the stored result, so a reader shows the
                // cell's value only if it takes the stored result and does not recalculate.
                r.u16(0); r.u32(0); r.u16(3); r.u8(0x1E); r.u16(1); // =1
                record(b, 0x0006, r.data);
                if (!c.text.isEmpty()) {
                    Bytes t;
                    t.u16(static_cast<int>(c.text.size())); t.u8(1); t.utf16(c.text);
                    record(b, 0x0207, t.data);
                }
                break;
            }
            case Cell::Integers: {
                const QStringList values = c.text.split(',');
                for (const QString &v : values) {
                    r.u16(0); r.u32((static_cast<uint32_t>(v.toInt()) << 2) | 0x2);
                }
                // The record ends with its last column: three values from column 2 give 4.
                r.u16(c.col + static_cast<int>(values.size()) - 1);
                record(b, 0x00BD, r.data);
                break;
            }
            }
        }
        record(b, 0x000A, {});
        bodies.push_back(b.data);
    }

    // Run twice, first without offsets to learn the size, then with the real ones. An offset takes
    // four bytes either way, so both runs have the same length.
    auto globals = [&](const std::vector<uint32_t> &offsets) {
        Bytes g;
        record(g, 0x0809, bof(0x0005));
        Bytes cp; cp.u16(1200); record(g, 0x0042, cp.data);
        Bytes dm; dm.u16(0); record(g, 0x0022, dm.data);
        // These take the indexes 0 to 15, so the date format added next becomes 16, the one Date
        // cells name.
        for (int i = 0; i < 16; ++i)
            record(g, 0x00E0, xf(0));
        record(g, 0x00E0, xf(14));
        for (size_t i = 0; i < sheets.size(); ++i) {
            Bytes bs;
            bs.u32(offsets.empty() ? 0 : offsets[i]); bs.u8(0); bs.u8(0);
            bs.u8(static_cast<int>(sheets[i].name.size())); bs.u8(1); bs.utf16(sheets[i].name);
            record(g, 0x0085, bs.data);
        }
        // The shared texts: a record holds at most 8224 bytes, the rest goes on in CONTINUE
        // records; characters that go on there are preceded by their flag byte.
        Bytes sst;
        sst.u32(static_cast<uint32_t>(texts.size())); sst.u32(static_cast<uint32_t>(texts.size()));
        int type = 0x00FC;
        for (const QString &t : texts) {
            // A text's length and flag, three bytes, must stay together: at 8222 bytes used, the
            // text starts in a new record.
            if (sst.data.size() + 3 > 8224) {
                record(g, type, sst.data);
                sst.data.clear();
                type = 0x003C;
            }
            sst.u16(static_cast<int>(t.size())); sst.u8(1);
            for (QChar ch : t) {
                // A character's two bytes are not divided either. With 8224 bytes used, the next
                // character opens a new record after a repeated flag.
                if (sst.data.size() + 2 > 8224) {
                    record(g, type, sst.data);
                    sst.data.clear();
                    type = 0x003C;
                    sst.u8(1);
                }
                sst.u16(ch.unicode());
            }
        }
        record(g, type, sst.data);
        record(g, 0x000A, {});
        return g.data;
    };
    const qsizetype globalsSize = globals({}).size();
    std::vector<uint32_t> offsets;
    uint32_t at = static_cast<uint32_t>(globalsSize);
    for (const QByteArray &b : bodies) {
        // Positions count from the start of the stream: with 700 bytes of globals and a first
        // sheet of 120, the sheets start at 700 and 820.
        offsets.push_back(at);
        at += static_cast<uint32_t>(b.size());
    }
    QByteArray stream = globals(offsets);
    for (const QByteArray &b : bodies)
        stream += b;
    return stream;
}

// A compound file of 512-byte sectors: the allocation table, the stream, the directory.
inline QByteArray compoundFile(const QByteArray &workbook)
{
    QByteArray stream = workbook;
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0')); // kept out of the small-stream area
    // Rounded up to whole sectors: 5000 bytes take 10, and the directory is then sector 11, after
    // the table in sector 0.
    const int streamSectors = static_cast<int>((stream.size() + 511) / 512);
    stream.append(QByteArray(streamSectors * 512 - stream.size(), '\0'));
    const int dirSector = 1 + streamSectors;

    Bytes h;
    h.data += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    h.data += QByteArray(16, '\0');
    h.u16(0x003E); h.u16(0x0003); h.u16(0xFFFE); h.u16(9); h.u16(6);
    h.data += QByteArray(6, '\0');
    h.u32(0); h.u32(1); h.u32(static_cast<uint32_t>(dirSector)); h.u32(0); h.u32(4096);
    h.u32(0xFFFFFFFE); h.u32(0); h.u32(0xFFFFFFFE); h.u32(0);
    h.u32(0); // the allocation table is sector 0
    for (int i = 1; i < 109; ++i)
        h.u32(0xFFFFFFFF);

    Bytes fat;
    fat.u32(0xFFFFFFFD);
    // Each entry names the next sector of the stream, and the last one holds the end mark. The
    // single table sector has 128 entries, two of them for itself and the directory, which leaves
    // 126 sectors or 64512 bytes for the stream.
    for (int i = 1; i <= streamSectors; ++i)
        fat.u32(i == streamSectors ? 0xFFFFFFFE : static_cast<uint32_t>(i + 1));
    fat.u32(0xFFFFFFFE); // the directory
    while (fat.data.size() < 512)
        fat.u32(0xFFFFFFFF);

    auto entry = [](const QString &name, int type, uint32_t child, uint32_t start, uint32_t size) {
        Bytes e;
        e.utf16(name);
        e.u16(0);
        e.data.append(QByteArray(64 - e.data.size(), '\0'));
        // The name's length in bytes with its closing zero: "Workbook" gives 18, an unused entry
        // 0.
        e.u16(name.isEmpty() ? 0 : static_cast<int>((name.size() + 1) * 2));
        e.u8(type); e.u8(1);
        e.u32(0xFFFFFFFF); e.u32(0xFFFFFFFF); e.u32(child);
        e.data.append(QByteArray(16 + 4 + 16, '\0'));
        e.u32(start); e.u32(size); e.u32(0);
        return e.data;
    };
    // Four entries of 128 bytes fill one sector. The root's child is entry 1, the stream, which
    // starts at sector 1; its size includes the zero padding.
    QByteArray dir = entry("Root Entry", 5, 1, 0xFFFFFFFE, 0)
                     + entry("Workbook", 2, 0xFFFFFFFF, 1, static_cast<uint32_t>(stream.size()))
                     + entry("", 0, 0xFFFFFFFF, 0, 0) + entry("", 0, 0xFFFFFFFF, 0, 0);
    // This order must match the sector numbers given above; the header comes before sector 0.
    return h.data + fat.data + stream + dir;
}

inline QByteArray workbook(const std::vector<Sheet> &sheets)
{
    return compoundFile(workbookStream(sheets));
}

} // namespace xlsfixture
