/*
 * Turns the bytes of an INI file into lines that keep their own line ends, and back into bytes in
 * the same encoding. parse picks the encoding and splits the text; value answers from an index
 * built on demand, while setValue drops that index and edits the lines themselves. Reading and
 * writing must agree on which entry counts: the first match in file order, later sections of the
 * same name included.
 */
#include "platform/ini/inidocument.h"

#include "platform/text/codepage.h"

#include <algorithm>

#include <QStringDecoder>
#include <QStringEncoder>

namespace ini {
namespace {

const QString kNewLine = QStringLiteral("\r\n");

// The blanks the INI functions strip: space, tab and the other ASCII white space, and
// the end-of-file mark of old editors (code 26).
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\v' || u == '\f' || u == 0x1A;
}

// The result is a view into s, valid as long as the text behind it; callers that keep it make a
// string.
QStringView trimmed(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// enc must come from encodingOf for these same bytes: the cases with a mark cut off 3 or 2 bytes
// without checking for them.
QString decodeAs(const QByteArray &bytes, Document::Encoding enc)
{
    switch (enc) {
    case Document::Encoding::Cp1250:
        return text::decodeCp1250(bytes);
    case Document::Encoding::Utf8Bom:
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    case Document::Encoding::Utf8:
        return QString::fromUtf8(bytes);
    case Document::Encoding::Utf16LE: {
        QStringDecoder d(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return d.decode(QByteArrayView(bytes).sliced(2));
    }
    case Document::Encoding::Utf16BE: {
        QStringDecoder d(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return d.decode(QByteArrayView(bytes).sliced(2));
    }
    }
    return {};
}

Document::Encoding encodingOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Document::Encoding::Utf8Bom;
    if (bytes.startsWith("\xFF\xFE"))
        return Document::Encoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return Document::Encoding::Utf16BE;
    // Asked after the marks; plain ASCII and an empty file fail this test and count as
    // Windows-1250.
    if (Document::isUtf8WithoutMark(bytes))
        return Document::Encoding::Utf8;
    return Document::Encoding::Cp1250;
}

} // namespace

bool Document::isUtf8WithoutMark(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return false;
    // Pure ASCII reads the same either way, so it is left to the Windows-1250 default.
    if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }))
        return false;
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = d.decode(bytes);
    return !d.hasError() && !text.isEmpty();
}

QString Document::decode(const QByteArray &bytes)
{
    return decodeAs(bytes, encodingOf(bytes));
}

Document Document::parse(const QByteArray &bytes)
{
    Document doc;
    doc.encoding_ = encodingOf(bytes);
    const QString all = decodeAs(bytes, doc.encoding_);
    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype lf = all.indexOf(QLatin1Char('\n'), start);
        if (lf < 0) {
            doc.lines_.push_back({all.mid(start), QString()});
            break;
        }
        // For "a=1\r\nb", lf is 4 and end 3: the text is "a=1", the line end "\r\n", and "b"
        // becomes a last line without an end. A "\r" with no "\n" after it stays in the text.
        qsizetype end = lf;
        if (end > start && all[end - 1] == QLatin1Char('\r'))
            --end;
        doc.lines_.push_back({all.mid(start, end - start), all.mid(end, lf + 1 - end)});
        start = lf + 1;
    }
    return doc;
}

QString Document::missingCharacters(const QString &text) const
{
    QString out;
    // The other encodings are Unicode ones and have a code for every character.
    if (encoding_ != Encoding::Cp1250)
        return out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString c(text[i]);
        // A character outside the basic plane is a pair of UTF-16 units: named whole.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c += text[++i];
        if ((c.size() > 1 || text::unicodeToCp1250(c[0]) < 0) && !out.contains(c))
            out += c;
    }
    return out;
}

QByteArray Document::serialize() const
{
    QString all;
    for (const Line &l : lines_) {
        all += l.text;
        all += l.eol;
    }
    // decodeAs dropped the mark, so it is put back here; the UTF-16 encoders write none unless a
    // flag asks for it.
    switch (encoding_) {
    case Encoding::Cp1250:
        return text::encodeCp1250(all);
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + all.toUtf8();
    case Encoding::Utf8:
        return all.toUtf8();
    case Encoding::Utf16LE: {
        QStringEncoder e(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(e.encode(all));
    }
    case Encoding::Utf16BE: {
        QStringEncoder e(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(e.encode(all));
    }
    }
    return {};
}

std::optional<QString> Document::sectionOf(const QString &line)
{
    const QStringView t = trimmed(line);
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    // The last bracket closes the name: "[a]b] x" gives "a]b", and what follows is ignored. "[]"
    // is a header with an empty name, not a missing one.
    const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
    if (close < 1)
        return std::nullopt;
    return trimmed(t.mid(1, close - 1)).toString();
}

std::optional<QString> Document::keyOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A header is never an entry, even "[a=b]". A line "; a=1" does count as one, but its key is
    // "; a", so it cannot answer for "a".
    if (eq < 0 || sectionOf(line))
        return std::nullopt;
    return trimmed(QStringView(line).left(eq)).toString();
}

qsizetype Document::findEntry(const QString &section, const QString &key) const
{
    const QStringView wantedSection = trimmed(section);
    const QStringView wantedKey = trimmed(key);
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const QString &text = lines_[i].text;
        if (const auto name = sectionOf(text)) {
            // Set anew at each header, so a later section of the same name is searched too, and
            // lines before the first header never match.
            inSection = sameName(*name, wantedSection);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto k = keyOf(text); k && sameName(*k, wantedKey))
            return static_cast<qsizetype>(i);
    }
    return -1;
}

QString Document::indexKey(QStringView section, QStringView key)
{
    // The NUL between the names keeps "ab" with "c" apart from "a" with "bc"; case folding makes
    // the lookup ignore case.
    return trimmed(section).toString().toCaseFolded() + QChar(0) + trimmed(key).toString().toCaseFolded();
}

const QHash<QString, QString> &Document::index() const
{
    // The reference handed out holds until setValue resets the index.
    if (index_)
        return *index_;
    index_.emplace();
    QString section;
    bool inSection = false;
    for (const Line &line : lines_) {
        if (const auto name = sectionOf(line.text)) {
            section = *name;
            inSection = true;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.text.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The first entry of a key wins, also over later sections of the same name.
        const QString k = indexKey(section, QStringView(line.text).left(eq));
        if (!index_->contains(k))
            index_->insert(k, trimmed(QStringView(line.text).mid(eq + 1)).toString());
    }
    return *index_;
}

std::optional<QString> Document::value(const QString &section, const QString &key) const
{
    const auto &idx = index();
    const auto it = idx.constFind(indexKey(section, key));
    // A key with nothing after "=" is found and gives an empty text, not nullopt.
    if (it == idx.constEnd())
        return std::nullopt;
    return *it;
}

void Document::setValue(const QString &section, const QString &key, const QString &value)
{
    // Dropped before the lines change, or value would go on answering with the old text. The value
    // goes in as given: a line break must be cut off by the caller, as writeString does.
    index_.reset();
    const qsizetype entry = findEntry(section, key);
    if (entry >= 0) {
        // Keep the key and the blanks after "=" as they stand; only the value changes.
        QString &text = lines_[entry].text;
        // In "Port = 80" the "=" is at 5 and the value starts at 7, so setting 90 keeps "Port = "
        // and gives "Port = 90". Everything behind that point is replaced.
        qsizetype at = text.indexOf(QLatin1Char('=')) + 1;
        while (at < text.size() && isBlank(text[at]))
            ++at;
        text = text.left(at) + value;
        return;
    }

    const QString entryLine = key + QLatin1Char('=') + value;
    // The first section of the name; the new line goes after its last non-blank line.
    qsizetype header = -1, lastFilled = -1;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const QString &text = lines_[i].text;
        if (const auto name = sectionOf(text)) {
            // The next header ends the search, whatever its name. With "[A]", "x=1", "" and "[B]",
            // lastFilled is 1 and the new line goes in at 2, ahead of the blank one.
            if (header >= 0)
                break;
            if (sameName(*name, trimmed(section)))
                header = lastFilled = static_cast<qsizetype>(i);
            continue;
        }
        if (header >= 0 && !trimmed(text).isEmpty())
            lastFilled = static_cast<qsizetype>(i);
    }
    if (header >= 0) {
        // Only the last line of a file can lack an end; without one, serialize would run the new
        // entry onto it.
        if (lines_[lastFilled].eol.isEmpty())
            lines_[lastFilled].eol = kNewLine;
        lines_.insert(lines_.begin() + lastFilled + 1, Line{entryLine, kNewLine});
        return;
    }
    // The same care for the new header, which must start a line of its own to be read as one.
    if (!lines_.empty() && lines_.back().eol.isEmpty())
        lines_.back().eol = kNewLine;
    lines_.push_back({QLatin1Char('[') + section + QLatin1Char(']'), kNewLine});
    lines_.push_back({entryLine, kNewLine});
}

} // namespace ini
