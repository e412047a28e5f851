#pragma once
// Reading back what an .xlsx file holds, for tests: the zip entries (stored or deflated, read
// with zlib), the sheet names, the cells of a sheet with their type, value and number format,
// and the column widths. Header only.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cstdint>

namespace testsupport {

namespace detail {

inline uint32_t le32(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t le16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline QByteArray inflateRaw(const QByteArray &in, qsizetype outSize)
{
    QByteArray out(outSize, '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// A text of the workbook's XML as a spreadsheet shows it: "_xHHHH_" stands for the character of
// that code (how a carriage return or another control character is written into the file).
inline QString decodeXstring(const QString &t)
{
    if (!t.contains(QLatin1String("_x")))
        return t;
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('_') && i + 6 < t.size() && t[i + 1] == QLatin1Char('x') && t[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = t.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += t[i];
    }
    return out;
}

} // namespace detail

// The entries of a zip file by name (empty when the file is no zip).
inline QHash<QString, QByteArray> zipEntries(const QString &path)
{
    QHash<QString, QByteArray> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray z = f.readAll();
    const qsizetype eocd = z.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0)
        return out;
    const int count = detail::le16(z, eocd + 10);
    qsizetype at = detail::le32(z, eocd + 16);
    for (int i = 0; i < count && detail::le32(z, at) == 0x02014b50; ++i) {
        const int method = detail::le16(z, at + 10);
        const qsizetype csize = detail::le32(z, at + 20);
        const qsizetype usize = detail::le32(z, at + 24);
        const int n = detail::le16(z, at + 28), e = detail::le16(z, at + 30), c = detail::le16(z, at + 32);
        const qsizetype local = detail::le32(z, at + 42);
        const QString name = QString::fromUtf8(z.mid(at + 46, n));
        const qsizetype data = local + 30 + detail::le16(z, local + 26) + detail::le16(z, local + 28);
        const QByteArray raw = z.mid(data, csize);
        out.insert(name, method == 0 ? raw : detail::inflateRaw(raw, usize));
        at += 46 + n + e + c;
    }
    return out;
}

struct XlsxCell {
    QString type;   // "s" shared text, "n" number, "b" truth value, "str"/"inlineStr" text
    QString value;  // the text itself for texts, else the stored value
    QString format; // the number format of its style ("" for General)
    bool bold = false;
};

struct XlsxSheet {
    bool valid = false;
    QStringList sheetNames;
    QMap<QString, XlsxCell> cells; // by reference, such as "AB12"
    QMap<int, double> widths;      // by column number from 1
};

// A sheet of the workbook, by its place from 1 (the first unless told).
inline XlsxSheet readXlsx(const QString &path, int sheet = 1)
{
    XlsxSheet out;
    const QHash<QString, QByteArray> z = zipEntries(path);
    const QString sheetEntry = QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet);
    if (!z.contains(sheetEntry))
        return out;
    out.valid = true;
    {
        QXmlStreamReader x(z.value("xl/workbook.xml"));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet"))
                out.sheetNames << x.attributes().value("name").toString();
        }
    }
    QStringList shared;
    {
        QXmlStreamReader x(z.value("xl/sharedStrings.xml"));
        QString cur;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                cur.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                cur += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                shared << detail::decodeXstring(cur);
                inSi = false;
            }
        }
    }
    QHash<int, QString> numFmts = {{14, "m/d/yyyy"}};
    QList<int> xfFormats;
    QList<int> xfFonts;
    QList<bool> fontBold;
    {
        QXmlStreamReader x(z.value("xl/styles.xml"));
        bool inCellXfs = false, inFonts = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("numFmt"))
                    numFmts.insert(x.attributes().value("numFmtId").toInt(), x.attributes().value("formatCode").toString());
                else if (x.name() == QLatin1String("cellXfs"))
                    inCellXfs = true;
                else if (x.name() == QLatin1String("fonts"))
                    inFonts = true;
                else if (x.name() == QLatin1String("font") && inFonts)
                    fontBold << false;
                else if (x.name() == QLatin1String("b") && inFonts && !fontBold.isEmpty())
                    fontBold.last() = true;
                else if (x.name() == QLatin1String("xf") && inCellXfs) {
                    xfFormats << x.attributes().value("numFmtId").toInt();
                    xfFonts << x.attributes().value("fontId").toInt();
                }
            } else if (x.isEndElement()) {
                if (x.name() == QLatin1String("cellXfs"))
                    inCellXfs = false;
                else if (x.name() == QLatin1String("fonts"))
                    inFonts = false;
            }
        }
    }
    QXmlStreamReader x(z.value(sheetEntry));
    QString ref;
    XlsxCell cell;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("col")) {
            const int min = x.attributes().value("min").toInt(), max = x.attributes().value("max").toInt();
            for (int c = min; c <= max; ++c)
                out.widths.insert(c, x.attributes().value("width").toDouble());
        } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value("r").toString();
            cell = XlsxCell{};
            cell.type = x.attributes().hasAttribute("t") ? x.attributes().value("t").toString() : QStringLiteral("n");
            const int s = x.attributes().value("s").toInt();
            if (s < xfFormats.size())
                cell.format = numFmts.value(xfFormats.at(s));
            if (s < xfFonts.size() && xfFonts.at(s) < fontBold.size())
                cell.bold = fontBold.at(xfFonts.at(s));
        } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
            cell.value = x.readElementText();
            if (cell.type == QLatin1String("s"))
                cell.value = shared.value(cell.value.toInt());
            else if (cell.type != QLatin1String("n") && cell.type != QLatin1String("b"))
                cell.value = detail::decodeXstring(cell.value);
        } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
            out.cells.insert(ref, cell);
        }
    }
    return out;
}

// The sheet's values row by row from row 1, each row's cells from column A on ("" where a cell
// is missing, none after the row's last cell); a row without cells is an empty list.
inline QList<QStringList> sheetRows(const XlsxSheet &sheet)
{
    QList<QStringList> rows;
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
        int col = 0, at = 0;
        const QString &ref = it.key();
        for (; at < ref.size() && ref.at(at).isLetter(); ++at)
            col = col * 26 + (ref.at(at).toUpper().unicode() - 'A' + 1);
        const int row = ref.mid(at).toInt();
        if (row < 1 || col < 1)
            continue;
        while (rows.size() < row)
            rows.append(QStringList{});
        QStringList &r = rows[row - 1];
        while (r.size() < col)
            r.append(QString());
        r[col - 1] = it->value;
    }
    return rows;
}

} // namespace testsupport
