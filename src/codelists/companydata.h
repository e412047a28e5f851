#pragma once
// The company's files and rules apart from its form: the name block Firma.txt (Windows-1250,
// CR LF between lines, nothing after the last line), the files of the working folder found
// without regard to letter case, the postal-code pickers' filter and sort for what was typed,
// and the home currency a new firm starts with.
#include <QDate>
#include <QString>

class QTextCursor;
class QColor;

namespace codelists {

// The path of a company file in the folder: an existing file of that name in any letter case,
// else the name as given.
QString companyFile(const QString &folder, const QString &name);

// The text of Firma.txt as the box shows it (line feeds only); empty when missing or unreadable.
QString readFirmaTxt(const QString &path);
// Writes the box's text: CR LF between the lines, Windows-1250, nothing added at the end.
// False with the message for the user (the file and the reason) when the file cannot be
// written; the old file then stays as it was.
bool writeFirmaTxt(const QString &path, const QString &text, QString *error);

// The filter and sort of the postal-code list for the text typed in the postal-code box
// (byPlace: the place box).
struct PostalPick {
    QString filter; // empty: all rows
    QString sort;
};
PostalPick postalPick(const QString &typed, bool byPlace);

// "EUR" from 1 January 2007 on, "SIT" before.
QString homeCurrencyFor(const QDate &day);

// The colours of the text editor's list.
QColor editorColour(int index);
int editorColourIndex(const QColor &c); // -1 for a colour not in the list

// The format of a text selection as far as it is the same throughout; unset where it is mixed.
struct SelectionFormat {
    bool sizeSame = false, familySame = false, colourSame = false, boldSame = false, underlineSame = false;
    double size = 0;
    QString family;
    unsigned int rgb = 0;
    bool bold = false, underline = false;
};
SelectionFormat selectionFormat(const QTextCursor &cursor);

} // namespace codelists
