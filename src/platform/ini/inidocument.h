#pragma once
// An INI file as a list of lines, kept exactly as read so that a write changes only the
// lines it must. Files are Windows-1250; a file that starts with a UTF-8 or UTF-16 byte
// order mark, or whose bytes form valid UTF-8 with at least one character of several bytes
// (a file saved as UTF-8 by an editor that writes no mark), is read and written back in that
// encoding.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace ini {

class Document {
public:
    enum class Encoding { Cp1250, Utf8Bom, Utf16LE, Utf16BE, Utf8 };

    struct Line {
        QString text; // without the line end
        QString eol;  // "\r\n", "\n" or "" (the last line of a file without a final line end)
    };

    static Document parse(const QByteArray &bytes);
    // The text of a file's bytes: Windows-1250, or the Unicode encoding its byte order mark
    // names (the mark itself dropped), or UTF-8 where its bytes are (see isUtf8WithoutMark).
    static QString decode(const QByteArray &bytes);
    // Bytes without a byte order mark that are valid UTF-8 and hold at least one character of
    // several bytes. Text in Windows-1250 with a Slovenian letter almost never is: a letter's
    // byte is then followed by a letter, not by the continuation bytes UTF-8 asks.
    static bool isUtf8WithoutMark(const QByteArray &bytes);
    QByteArray serialize() const;

    Encoding encoding() const { return encoding_; }

    // The characters of `text` the file's encoding has no code for, each once in the order of
    // the text; empty when it holds them all. Only a Windows-1250 file lacks any: the settings
    // are read by other programs in that code page, so such a text is refused, never written
    // with "?" in place of what it cannot hold.
    QString missingCharacters(const QString &text) const;
    const std::vector<Line> &lines() const { return lines_; }

    // The value of the first entry of the key in the section (both without regard to case,
    // sections of the same name counted in file order), blanks around it removed;
    // nullopt when the section or the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;

    // Sets the key's value: the first entry's value is replaced in place; a missing key gets a
    // line after the last non-blank line of its section; a missing section is added at the end.
    void setValue(const QString &section, const QString &key, const QString &value);

    // The name inside "[...]" when the line is a section header.
    static std::optional<QString> sectionOf(const QString &line);
    // The key of an entry line (the text before the first "=", blanks removed).
    static std::optional<QString> keyOf(const QString &line);

private:
    // The first value of every section and key, built on the first read after a change.
    const QHash<QString, QString> &index() const;
    static QString indexKey(QStringView section, QStringView key);

    // Index of the first entry line of the key in the section, or -1.
    qsizetype findEntry(const QString &section, const QString &key) const;

    Encoding encoding_ = Encoding::Cp1250;
    std::vector<Line> lines_;
    mutable std::optional<QHash<QString, QString>> index_;
};

} // namespace ini
