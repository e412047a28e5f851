#pragma once
// The letter templates and the hand-over of a letter to the report printer.
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace print {
class PrintSurface;
}

namespace communication {

constexpr int kMaxTemplates = 21;

// A run that prints several documents (all letters, all envelopes) on the PDF printer makes
// them one document, written to one file (`proposedName` proposed when it is asked for).
// False on other printers: each document is a print job of its own there.
bool beginJoinedRun(const QString &proposedName);
// Ends the one document of a run that printed several (all letters, all envelopes) as one:
// it goes to the printer, or to the one PDF file asked for now; `open` shows that file. A
// failure is said in the printing error box.
void endJoinedRun(print::PrintSurface &printer, bool open);

// Inserts a name into a list kept in ascending order of character codes, at most `max` long:
// a name that would come past the end of a full list is dropped, and a full list loses its
// greatest name to a smaller one.
void insertSorted(QStringList &kept, const QString &name, int max);

// The file names of the letter templates POR_DOPIS*.INI of a folder (names matched without
// regard to letter case), at most 21, in ascending order of character codes.
QStringList letterTemplates(const QString &folder);

// A folder and a file name with one separator between them.
QString inFolder(const QString &folder, const QString &name);

struct LetterHandover {
    QString reportName;                    // the template's file name without ".INI"
    std::vector<vb::Variant> params;       // 0 empty, 1 the partner's code, 2 the letter body
    QString fax;                           // the partner's fax, "" when it has none
};

LetterHandover letterHandover(const QString &templateFile, const vb::Variant &partnerCode,
                              const vb::Variant &fax, const QString &bodyFile);

} // namespace communication
