#pragma once
// Plan workbooks of many cells for the import's tests: the sheets are written by xlsfixture,
// into a compound file of 4096-byte sectors whose table of sectors may take all 109 sectors the
// header names (about 450 MB of stream), so that a whole sheet of the format fits.
//
// Each sheet holds the cost centres 5000, 5001, ... in its first row from column C, a kind in
// column A of each further row and an amount in every cell between them.
#include "oboledit/planimport.h"
#include "platform/office/xlsfixture.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace bigworkbook {

struct SheetSize {
    int rows = 0;        // rows of kinds and amounts below the row of cost centres
    int centres = 254;   // columns C onwards
};

inline int kindOf(int sheet, int row) { return 1000 + (row * 7 + sheet) % 9000; }
inline int centreOf(int col) { return 5000 + col; }
inline int amountOf(int sheet, int row, int col) { return 1 + (sheet * 131 + row * 254 + col) % 99991; }

// The sheets; with `reversed` each sheet's rows are written from the last to the first (its
// cost centres last), as no spreadsheet program writes them.
inline std::vector<xlsfixture::Sheet> sheets(const std::vector<SheetSize> &sizes, bool reversed = false)
{
    using xlsfixture::Cell;
    std::vector<xlsfixture::Sheet> out;
    for (size_t s = 0; s < sizes.size(); ++s) {
        xlsfixture::Sheet sheet{QStringLiteral("List%1").arg(s + 1), {}};
        QStringList centres;
        for (int k = 0; k < sizes[s].centres; ++k)
            centres << QString::number(centreOf(k));
        sheet.cells.push_back({0, 2, Cell::Integers, 0, centres.join(QLatin1Char(','))});
        for (int r = 1; r <= sizes[s].rows; ++r) {
            QStringList amounts;
            for (int k = 0; k < sizes[s].centres; ++k)
                amounts << QString::number(amountOf(int(s), r, k));
            sheet.cells.push_back({r, 0, Cell::Integer, double(kindOf(int(s), r)), {}});
            sheet.cells.push_back({r, 2, Cell::Integers, 0, amounts.join(QLatin1Char(','))});
        }
        if (reversed)
            std::reverse(sheet.cells.begin(), sheet.cells.end());
        out.push_back(std::move(sheet));
    }
    return out;
}

// The plan rows those sheets give, as "Strm|vsp|znesek", sorted.
inline QStringList planOf(const std::vector<SheetSize> &sizes)
{
    QStringList out;
    for (size_t s = 0; s < sizes.size(); ++s)
        for (int r = 1; r <= sizes[s].rows; ++r)
            for (int k = 0; k < sizes[s].centres; ++k)
                out << QStringLiteral("%1|%2|%3").arg(centreOf(k)).arg(kindOf(int(s), r)).arg(amountOf(int(s), r, k));
    out.sort();
    return out;
}

inline QByteArray compoundFile(QByteArray stream)
{
    constexpr int kSector = 4096, kEntries = kSector / 4;
    stream.append(QByteArray(int((kSector - stream.size() % kSector) % kSector), '\0'));
    const qint64 streamSectors = stream.size() / kSector;
    qint64 fatSectors = 1;
    while (fatSectors * kEntries < fatSectors + streamSectors + 1)
        ++fatSectors;
    const auto dirSector = uint32_t(fatSectors + streamSectors);

    xlsfixture::Bytes h;
    h.data += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    h.data += QByteArray(16, '\0');
    h.u16(0x003E); h.u16(0x0004); h.u16(0xFFFE); h.u16(12); h.u16(6);
    h.data += QByteArray(6, '\0');
    h.u32(0); h.u32(uint32_t(fatSectors)); h.u32(dirSector); h.u32(0); h.u32(4096);
    h.u32(0xFFFFFFFE); h.u32(0); h.u32(0xFFFFFFFE); h.u32(0);
    for (int i = 0; i < 109; ++i)
        h.u32(i < fatSectors ? uint32_t(i) : 0xFFFFFFFF);
    h.data.append(QByteArray(kSector - h.data.size(), '\0'));

    xlsfixture::Bytes fat;
    for (qint64 i = 0; i < fatSectors; ++i)
        fat.u32(0xFFFFFFFD);
    for (qint64 i = 0; i < streamSectors; ++i)
        fat.u32(i + 1 == streamSectors ? 0xFFFFFFFE : uint32_t(fatSectors + i + 1));
    fat.u32(0xFFFFFFFE); // the directory
    fat.data.append(QByteArray(int(fatSectors * kSector - fat.data.size()), '\xFF'));

    auto entry = [](const QString &name, int type, uint32_t child, uint32_t start, uint32_t size) {
        xlsfixture::Bytes e;
        e.utf16(name);
        e.u16(0);
        e.data.append(QByteArray(64 - e.data.size(), '\0'));
        e.u16(name.isEmpty() ? 0 : int((name.size() + 1) * 2));
        e.u8(type); e.u8(1);
        e.u32(0xFFFFFFFF); e.u32(0xFFFFFFFF); e.u32(child);
        e.data.append(QByteArray(16 + 4 + 16, '\0'));
        e.u32(start); e.u32(size); e.u32(0);
        return e.data;
    };
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0)
                     + entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, uint32_t(fatSectors), uint32_t(stream.size()));
    while (dir.size() < kSector)
        dir += entry({}, 0, 0xFFFFFFFF, 0, 0);
    return h.data + fat.data + stream + dir;
}

inline QByteArray workbook(const std::vector<SheetSize> &sizes, bool reversed = false)
{
    return compoundFile(xlsfixture::workbookStream(sheets(sizes, reversed)));
}

} // namespace bigworkbook
