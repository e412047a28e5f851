#pragma once
// Rich text in RTF, read into and written from a QTextDocument.
//
// Read: groups, the font and colour tables, \b \i \ul \strike \fs \f \cf \plain, the paragraph
// alignments \ql \qr \qc \qj, indents \li \ri \fi, spacing \sb \sa, tab stops (\tx with \tqr,
// \tqc, \tqdec), \tab \par \line \page, \'xx in the code page of the font or the document
// (Windows-1250 unless said otherwise), \uN with \ucN fallback characters, field results.
// Unknown control words are skipped, unknown destinations marked \* are skipped whole, headers,
// footers, pictures and the like are passed over. A damaged file never stops the reader: a file
// cut short gives what was read up to the cut (ReadResult::complete is false), a file that is
// not RTF at all gives an error.
//
// Written: Windows-1250 with \'xx, \uN for characters outside it, one font table entry per
// family used, a colour table, character runs with their font, size, bold, italic, underline,
// strike-out and colour, paragraphs with their alignment, indents, spacing and tab stops, and
// optionally page numbers in the footer.
//
// Lengths in the document (indents, spacing, tab positions) are in pixels at 96 dots per inch,
// 15 twips each; font sizes are in points.
#include <QByteArray>
#include <QString>

class QTextCharFormat;
class QTextDocument;

namespace rtf {

constexpr double kTwipsPerPixel = 15.0;

// A run read from RTF lays out in the installed family that stands for its font table name
// (fonts::family: "Arial" in Liberation Sans); the name itself stays in the character format
// under this property, and the writer writes it back.
constexpr int kFaceNameProperty = 0x100000 + 0x5a1; // a user property of QTextFormat

// Gives a run the font `faceName` as the rich-text reader does: the family of our font table to
// lay out in, the name itself to show and to write.
void setFace(QTextCharFormat &format, const QString &faceName);
// The face name of a run: the name it was given, else its family.
QString faceName(const QTextCharFormat &format);

struct ReadResult {
    bool ok = false;       // the input is RTF and its text is in the document
    bool complete = false; // false when the input ended inside an open group (cut short)
    QString error;         // why nothing or only a part could be read
};

// Replaces the document's content with the RTF's.
ReadResult read(const QByteArray &rtf, QTextDocument &document);
ReadResult readFile(const QString &path, QTextDocument &document);

struct WriteOptions {
    bool pageNumbers = false;         // a page number field at the right of each page's footer
    bool noNumberOnFirstPage = false; // ... but none on the first page
};

QByteArray write(const QTextDocument &document, const WriteOptions &options = {});
// Writes through a temporary file that replaces `path` only when complete; false with the
// reason in words for the user in `error` when the file cannot be written (a full disk, a
// read-only folder); whatever was at `path` then stays as it was.
bool writeFile(const QString &path, const QTextDocument &document, const WriteOptions &options,
               QString *error = nullptr);

} // namespace rtf
