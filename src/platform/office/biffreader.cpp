#include "platform/office/biffreader.h"

#include "platform/text/codepage.h"

#include <QFile>
#include <QHash>

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace office {
namespace {

// Anything that does not hold together ends the reading: the file is no workbook.
struct Damaged {};

[[noreturn]] void damaged()
{
    throw Damaged{};
}

quint16 le16(const char *p)
{
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}

quint32 le32(const char *p)
{
    return quint32(le16(p)) | quint32(le16(p + 2)) << 16;
}

double le64(const char *p)
{
    quint64 bits = quint64(le32(p)) | quint64(le32(p + 4)) << 32;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kLastSector = 0xFFFFFFF9; // above: markers, no sector

// The compound file: its table of sectors, and the one stream the workbook is.
class CompoundFile {
public:
    explicit CompoundFile(const QString &path) : file_(path) {}

    // The workbook stream's bytes are then read through read().
    void open()
    {
        if (!file_.open(QIODevice::ReadOnly))
            damaged();
        size_ = file_.size();
        char h[512];
        if (file_.read(h, 512) != 512 || std::memcmp(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            damaged();
        shift_ = le16(h + 30);
        if ((shift_ != 9 && shift_ != 12) || le16(h + 32) != 6 || le32(h + 56) != 4096)
            damaged();
        sector_ = 1 << shift_;
        const qint64 sectors = size_ / sector_ + 1;
        // The table of sectors, from the sectors the header and its extension name.
        const quint32 fatSectors = le32(h + 44);
        if (fatSectors > sectors)
            damaged();
        std::vector<quint32> fatAt;
        for (int i = 0; i < 109 && fatAt.size() < fatSectors; ++i)
            fatAt.push_back(le32(h + 76 + 4 * i));
        quint32 more = le32(h + 68);
        QByteArray block;
        for (qint64 steps = 0; fatAt.size() < fatSectors; ++steps) {
            if (more > kLastSector || steps > sectors)
                damaged();
            readSector(more, block);
            const int entries = sector_ / 4 - 1;
            for (int i = 0; i < entries && fatAt.size() < fatSectors; ++i)
                fatAt.push_back(le32(block.constData() + 4 * i));
            more = le32(block.constData() + 4 * entries);
        }
        for (quint32 s : fatAt) {
            readSector(s, block);
            for (int i = 0; i < sector_ / 4; ++i)
                fat_.push_back(le32(block.constData() + 4 * i));
        }
        // The directory: the workbook stream and the root, whose stream holds the small ones.
        const QByteArray dir = readChain(chain(fat_, le32(h + 48)));
        qint64 rootStart = -1, rootSize = 0, bookStart = -1, bookSize = 0;
        int bookRank = 0;
        for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
            const char *e = dir.constData() + at;
            const int nameBytes = std::min<int>(le16(e + 64), 64);
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(e), std::max(0, nameBytes / 2 - 1));
            const int type = quint8(e[66]);
            if (type == 5) {
                rootStart = le32(e + 116);
                rootSize = le32(e + 120);
            } else if (type == 2) {
                const int rank = name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0 ? 2
                                 : name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0   ? 1
                                                                                                   : 0;
                if (rank > bookRank) {
                    bookRank = rank;
                    bookStart = le32(e + 116);
                    bookSize = le32(e + 120);
                }
            }
        }
        if (bookRank == 0)
            damaged();
        if (bookSize < 4096) {
            // A small stream lives in 64-byte pieces inside the root's stream.
            if (rootStart < 0)
                damaged();
            const QByteArray miniStream = readChain(chain(fat_, quint32(rootStart))).left(rootSize);
            const QByteArray miniFatBytes = readChain(chain(fat_, le32(h + 60)));
            std::vector<quint32> miniFat;
            for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                miniFat.push_back(le32(miniFatBytes.constData() + i));
            for (quint32 m : chain(miniFat, quint32(bookStart))) {
                if (qint64(m) * 64 + 64 > miniStream.size())
                    damaged();
                small_ += miniStream.mid(qint64(m) * 64, 64);
            }
            if (small_.size() < bookSize)
                damaged();
            small_.truncate(bookSize);
            streamSize_ = bookSize;
            isSmall_ = true;
        } else {
            streamSectors_ = chain(fat_, quint32(bookStart));
            streamSize_ = std::min<qint64>(bookSize, qint64(streamSectors_.size()) * sector_);
        }
    }

    qint64 streamSize() const { return streamSize_; }

    // `n` bytes of the workbook stream from `pos`.
    void read(qint64 pos, char *out, qint64 n)
    {
        if (pos < 0 || n < 0 || pos + n > streamSize_)
            damaged();
        if (isSmall_) {
            std::memcpy(out, small_.constData() + pos, size_t(n));
            return;
        }
        while (n > 0) {
            const qint64 index = pos >> shift_;
            if (index != cachedIndex_) {
                readSector(streamSectors_[size_t(index)], cache_);
                cachedIndex_ = index;
            }
            const qint64 within = pos - (index << shift_);
            const qint64 take = std::min<qint64>(n, sector_ - within);
            std::memcpy(out, cache_.constData() + within, size_t(take));
            out += take;
            pos += take;
            n -= take;
        }
    }

private:
    void readSector(quint32 s, QByteArray &into)
    {
        const qint64 at = (qint64(s) + 1) << shift_;
        if (s > kLastSector || at >= size_ || !file_.seek(at))
            damaged();
        into.resize(sector_);
        const qint64 got = file_.read(into.data(), sector_);
        if (got <= 0)
            damaged();
        if (got < sector_) // a last sector cut short reads as zeros
            std::memset(into.data() + got, 0, size_t(sector_ - got));
    }

    // The sectors of a chain, a loop or a sector outside the table being damage.
    std::vector<quint32> chain(const std::vector<quint32> &table, quint32 start) const
    {
        std::vector<quint32> out;
        for (quint32 s = start; s != kEndOfChain;) {
            if (s >= table.size() || out.size() >= table.size())
                damaged();
            out.push_back(s);
            s = table[s];
        }
        return out;
    }

    QByteArray readChain(const std::vector<quint32> &sectors)
    {
        QByteArray out, block;
        for (quint32 s : sectors) {
            readSector(s, block);
            out += block;
        }
        return out;
    }

    QFile file_;
    qint64 size_ = 0;
    int shift_ = 9;
    int sector_ = 512;
    std::vector<quint32> fat_;
    std::vector<quint32> streamSectors_;
    QByteArray small_;
    bool isSmall_ = false;
    qint64 streamSize_ = 0;
    QByteArray cache_;
    qint64 cachedIndex_ = -1;
};

constexpr quint16 kBof = 0x0809, kEof = 0x000A, kContinue = 0x003C;
// The most rows and columns a sheet of these formats has.
constexpr int kMaxRows = 65536, kMaxCols = 256;

struct Record {
    quint16 type = 0;
    QByteArray body;
};

// The records of the stream, one after the other from a position.
class Records {
public:
    explicit Records(CompoundFile &file) : file_(file) {}
    void seek(qint64 pos) { pos_ = pos; }
    qint64 pos() const { return pos_; }
    bool atEnd() const { return pos_ + 4 > file_.streamSize(); }
    quint16 peekType()
    {
        char h[4];
        file_.read(pos_, h, 4);
        return le16(h);
    }
    Record next()
    {
        char h[4];
        file_.read(pos_, h, 4);
        Record r;
        r.type = le16(h);
        r.body.resize(le16(h + 2));
        file_.read(pos_ + 4, r.body.data(), r.body.size());
        pos_ += 4 + r.body.size();
        return r;
    }

private:
    CompoundFile &file_;
    qint64 pos_ = 0;
};

// Byte texts of the older format, in the workbook's code page.
class CodePage {
public:
    ~CodePage()
    {
        if (cd_ != iconv_t(-1))
            iconv_close(cd_);
    }
    void set(int page)
    {
        page_ = page;
        if (cd_ != iconv_t(-1))
            iconv_close(cd_);
        cd_ = page == 1250 || page == 1200 ? iconv_t(-1)
                                           : iconv_open("UTF-16LE", QByteArray("CP").append(QByteArray::number(page)).constData());
    }
    QString decode(const QByteArray &bytes) const
    {
        if (page_ == 1250 || cd_ == iconv_t(-1))
            return page_ == 1250 ? text::decodeCp1250(bytes) : QString::fromLatin1(bytes);
        QByteArray in = bytes, out(bytes.size() * 4 + 4, '\0');
        char *inp = in.data(), *outp = out.data();
        size_t inLeft = size_t(in.size()), outLeft = size_t(out.size());
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &inp, &inLeft, &outp, &outLeft) == size_t(-1))
            return QString::fromLatin1(bytes);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(out.constData()), qsizetype(out.size() - qsizetype(outLeft)) / 2);
    }

private:
    int page_ = 1252;
    iconv_t cd_ = iconv_t(-1);
};

// A record's body read from the front; in a record continued by CONTINUE records the reading
// goes on in them, and characters that go on there are preceded by a new flag byte.
class Body {
public:
    Body(const QByteArray &body, Records *continued = nullptr) : b_(body), more_(continued) {}
    quint8 u8()
    {
        ensure();
        return byte();
    }
    quint16 u16()
    {
        const quint8 lo = u8();
        return quint16(lo | u8() << 8);
    }
    quint32 u32()
    {
        const quint16 lo = u16();
        return quint32(lo) | quint32(u16()) << 16;
    }
    void skip(qint64 n)
    {
        while (n > 0) {
            ensure();
            const qint64 take = std::min<qint64>(n, b_.size() - at_);
            at_ += take;
            n -= take;
        }
    }
    // `count` characters, one byte each (the low bytes of UTF-16) or two.
    QString chars(int count, bool twoBytes)
    {
        QString out;
        out.reserve(std::min(count, 8224));
        while (count > 0) {
            if (at_ >= b_.size()) {
                next();
                twoBytes = byte() & 1;
            }
            const int width = twoBytes ? 2 : 1;
            const int take = std::min<int>(count, int((b_.size() - at_) / width));
            if (take == 0)
                damaged();
            const char *p = b_.constData() + at_;
            for (int i = 0; i < take; ++i)
                out += QChar(twoBytes ? le16(p + 2 * i) : quint8(p[i]));
            at_ += qsizetype(take) * width;
            count -= take;
        }
        return out;
    }
    // A text of the newer format: its length (two bytes, or one), flags, characters, and the
    // formatting runs and phonetic data behind them, skipped.
    QString unicode(bool shortLength = false)
    {
        const int count = shortLength ? u8() : u16();
        const quint8 flags = u8();
        const int runs = flags & 0x08 ? u16() : 0;
        const quint32 extra = flags & 0x04 ? u32() : 0;
        QString s = count > 0 ? chars(count, flags & 1) : QString();
        skip(qint64(runs) * 4);
        skip(extra);
        return s;
    }
    QByteArray bytes(int n)
    {
        QByteArray out;
        while (n > 0) {
            ensure();
            const int take = std::min<int>(n, int(b_.size() - at_));
            out += b_.mid(at_, take);
            at_ += take;
            n -= take;
        }
        return out;
    }

private:
    void ensure()
    {
        if (at_ >= b_.size())
            next();
    }
    // The next byte of the piece in hand; none left there is damage.
    quint8 byte()
    {
        if (at_ < 0 || at_ >= b_.size())
            damaged();
        return quint8(b_.constData()[at_++]);
    }
    // The reading goes on in the next CONTINUE record that holds anything: an empty one carries
    // nothing and is passed over.
    void next()
    {
        do {
            if (!more_ || more_->atEnd() || more_->peekType() != kContinue)
                damaged();
            b_ = more_->next().body;
            at_ = 0;
        } while (b_.isEmpty());
    }
    QByteArray b_;
    qsizetype at_ = 0;
    Records *more_;
};

// Whether a number format shows a date or a time: a letter of day, month, year, hour or
// second outside quotes, escapes and bracketed colours or currencies.
bool isDateFormat(const QString &format)
{
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i].toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype close = format.indexOf(QLatin1Char('"'), i + 1);
            i = close < 0 ? format.size() : close;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = format.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = format.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(inside[0]) == inside.size()
                && QStringLiteral("hms").contains(inside[0]))
                return true; // elapsed hours, minutes or seconds
            i = close < 0 ? format.size() : close;
        } else if (QStringLiteral("dmyhs").contains(c)) {
            return true;
        }
    }
    return false;
}

bool isBuiltInDate(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

class Workbook {
public:
    Workbook(CompoundFile &file, XlsCellSink &sink) : records_(file), sink_(sink) {}

    // Every sheet entry names a part of the stream of its own, after the globals: entries that
    // share one, or one that lies inside another, are damage (the same cells would be handed on
    // again, once for each entry).
    void read()
    {
        readGlobals();
        const qint64 globalsEnd = records_.pos();
        std::vector<quint32> starts;
        for (const Sheet &s : sheets_) {
            if (s.offset < globalsEnd)
                damaged();
            starts.push_back(s.offset);
        }
        std::sort(starts.begin(), starts.end());
        if (std::adjacent_find(starts.begin(), starts.end()) != starts.end())
            damaged();
        for (const Sheet &s : sheets_) {
            readSheet(s);
            const auto after = std::upper_bound(starts.begin(), starts.end(), s.offset);
            if (after != starts.end() && *after < records_.pos())
                damaged();
        }
    }

private:
    struct Sheet {
        QString name;
        quint32 offset = 0;
    };

    void readGlobals()
    {
        if (records_.atEnd())
            damaged();
        Record bof = records_.next();
        if (bof.type != kBof || bof.body.size() < 4)
            damaged();
        const quint16 version = le16(bof.body.constData());
        if (version != 0x0600 && version != 0x0500)
            damaged(); // older formats are not kept in a compound file
        biff8_ = version == 0x0600;
        codePage_.set(biff8_ ? 1200 : 1252);
        for (;;) {
            if (records_.atEnd())
                damaged();
            const Record r = records_.next();
            Body b(r.body, &records_);
            switch (r.type) {
            case kEof:
                return;
            case 0x0042: // the code page of byte texts
                codePage_.set(b.u16());
                break;
            case 0x0022: // the date system
                date1904_ = b.u16() == 1;
                break;
            case 0x041E: { // a number format
                const int id = b.u16();
                const QString text = biff8_ ? b.unicode() : codePage_.decode(b.bytes(b.u8()));
                dateFormats_.insert(id, isDateFormat(text));
                break;
            }
            case 0x00E0: // a cell format: its number format
                b.skip(2);
                xfFormats_.push_back(b.u16());
                break;
            case 0x0085: { // a sheet
                Sheet s;
                s.offset = b.u32();
                b.u8();
                const int kind = b.u8();
                s.name = biff8_ ? b.unicode(true) : codePage_.decode(b.bytes(b.u8()));
                if (kind == 0) // a worksheet, not a chart or macros
                    sheets_.push_back(s);
                break;
            }
            case 0x00FC: { // the shared texts, going on in CONTINUE records
                b.u32();
                const quint32 count = b.u32();
                texts_.reserve(std::min<quint32>(count, 65536));
                for (quint32 i = 0; i < count; ++i)
                    texts_.push_back(b.unicode());
                break;
            }
            default:
                break;
            }
        }
    }

    bool isDate(int xf) const
    {
        if (xf < 0 || size_t(xf) >= xfFormats_.size())
            return false;
        const int id = xfFormats_[size_t(xf)];
        const auto it = dateFormats_.constFind(id);
        return it != dateFormats_.constEnd() ? it.value() : isBuiltInDate(id);
    }

    vb::Variant number(double v, int xf) const
    {
        if (!std::isfinite(v))
            return {};
        if (isDate(xf) && v >= 0 && v < 2958466) {
            if (date1904_)
                v += 1462;
            else if (v >= 1 && v < 60)
                v += 1; // the day the spreadsheet counts for 29 February 1900
            return vb::Variant(vb::Date{v});
        }
        return vb::Variant(v);
    }

    vb::Variant rk(quint32 raw, int xf) const
    {
        double v;
        if (raw & 0x02) {
            const qint32 whole = qint32(raw) >> 2;
            if (!(raw & 0x01) && !isDate(xf))
                return vb::Variant(int(whole));
            v = whole;
        } else {
            const quint64 bits = quint64(raw & 0xFFFFFFFC) << 32;
            std::memcpy(&v, &bits, 8);
        }
        if (raw & 0x01)
            v /= 100;
        return number(v, xf);
    }

    // A cell past the format's last row or column, or one handed on twice in a sheet, is damage:
    // a sheet never holds more cells than the format has.
    void put(int row, int col, const vb::Variant &v)
    {
        if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
            damaged();
        if (v.isEmpty())
            return;
        std::vector<bool>::reference seen = seen_[size_t(row) * kMaxCols + size_t(col)];
        if (seen)
            damaged();
        seen = true;
        anySeen_ = true;
        rows_ = std::max(rows_, row + 1);
        cols_ = std::max(cols_, col + 1);
        sink_.cell(row, col, v);
    }

    QString byteText(Body &b) { return codePage_.decode(b.bytes(b.u16())); }

    void readSheet(const Sheet &s)
    {
        records_.seek(s.offset);
        if (records_.atEnd())
            damaged();
        const Record bof = records_.next();
        if (bof.type != kBof || bof.body.size() < 4)
            damaged();
        if (le16(bof.body.constData() + 2) != 0x0010)
            return; // no worksheet after all
        sink_.sheet(s.name);
        rows_ = cols_ = 0;
        if (anySeen_)
            std::fill(seen_.begin(), seen_.end(), false);
        anySeen_ = false;
        int depth = 1;
        int formulaRow = -1, formulaCol = -1; // a formula whose text result follows
        while (depth > 0) {
            if (records_.atEnd())
                damaged();
            const Record r = records_.next();
            if (r.type == kBof) {
                ++depth; // a chart inside the sheet
                continue;
            }
            if (r.type == kEof) {
                --depth;
                continue;
            }
            if (depth != 1 || r.body.size() < 4)
                continue;
            Body b(r.body, &records_);
            const int row = b.u16();
            const int col = b.u16();
            switch (r.type) {
            case 0x0200: { // the extent
                Body d(r.body);
                // Rows and columns claimed past the format are damage.
                quint32 lastRow = 0;
                if (biff8_) {
                    d.u32();
                    lastRow = d.u32();
                    d.u16();
                } else {
                    d.u16();
                    lastRow = d.u16();
                    d.u16();
                }
                const int lastCol = d.u16();
                if (lastRow > quint32(kMaxRows) || lastCol > kMaxCols)
                    damaged();
                rows_ = std::max(rows_, int(lastRow));
                cols_ = std::max(cols_, lastCol);
                break;
            }
            case 0x0203: { // a number
                const int xf = b.u16();
                put(row, col, number(le64(b.bytes(8).constData()), xf));
                break;
            }
            case 0x027E: { // a compressed number
                const int xf = b.u16();
                put(row, col, rk(b.u32(), xf));
                break;
            }
            case 0x00BD: { // compressed numbers of a row
                const int cells = int((r.body.size() - 6) / 6);
                for (int i = 0; i < cells; ++i) {
                    const int xf = b.u16();
                    put(row, col + i, rk(b.u32(), xf));
                }
                break;
            }
            case 0x00FD: { // a shared text
                b.u16();
                const quint32 index = b.u32();
                if (index >= texts_.size())
                    damaged();
                put(row, col, vb::Variant(texts_[index]));
                break;
            }
            case 0x0204: // a text
            case 0x00D6: // a formatted text
                b.u16();
                put(row, col, vb::Variant(biff8_ ? b.unicode() : byteText(b)));
                break;
            case 0x0205: { // a truth value or an error
                b.u16();
                const int value = b.u8();
                if (b.u8() == 0)
                    put(row, col, vb::Variant(value != 0 ? 1 : 0));
                break;
            }
            case 0x0006: { // a formula: its last result
                const int xf = b.u16();
                const QByteArray result = b.bytes(8);
                if (le16(result.constData() + 6) != 0xFFFF) {
                    put(row, col, number(le64(result.constData()), xf));
                } else if (result[0] == 0) {
                    formulaRow = row;
                    formulaCol = col;
                } else if (result[0] == 1) {
                    put(row, col, vb::Variant(result[2] != 0 ? 1 : 0));
                } else if (result[0] == 3) {
                    put(row, col, vb::Variant(QString()));
                }
                break;
            }
            case 0x0207: { // the text a formula gave
                if (formulaRow < 0)
                    break;
                Body t(r.body, &records_);
                put(formulaRow, formulaCol, vb::Variant(biff8_ ? t.unicode() : byteText(t)));
                formulaRow = formulaCol = -1;
                break;
            }
            default:
                break;
            }
        }
        sink_.sheetEnd(rows_, cols_);
    }

    Records records_;
    XlsCellSink &sink_;
    bool biff8_ = true;
    bool date1904_ = false;
    CodePage codePage_;
    QHash<int, bool> dateFormats_;
    std::vector<int> xfFormats_;
    std::vector<Sheet> sheets_;
    std::vector<QString> texts_;
    int rows_ = 0, cols_ = 0;
    // The cells of the sheet in hand that were handed on, one bit each.
    std::vector<bool> seen_ = std::vector<bool>(size_t(kMaxRows) * kMaxCols);
    bool anySeen_ = false;
};

} // namespace

bool readBiffWorkbook(const QString &path, XlsCellSink &sink)
{
    try {
        CompoundFile file(path);
        file.open();
        Workbook(file, sink).read();
        return true;
    } catch (const Damaged &) {
        return false;
    }
}

} // namespace office
