#pragma once
// The graph definition as a text file (Windows-1250, CR LF): key lines ".KEY value" or
// ".KEY=value" and value lines for the current key (GD at the top), ";" comments. Written in a
// fixed order, read back through the keyword language, and pushed into the older graph
// control property by property. What the save writes loads back as the same definition: text
// values and lines of the print titles are put in double quotes where the file's rules would
// change them (a set but empty title is a pair of quotes), and a line break inside a value is
// written as character 30 (CR) or 31 (LF).
#include <QString>
#include <QStringList>

namespace chart {
class PropertySink;
}

namespace graphs {

// Reads the file into the current definition (without resetting it first). A missing file
// does nothing; an error while reading shows "NAPAKA MED ČITANJEM DATOTEKE" and keeps the items
// read so far.
void LoadGraphFile(const QString &path);
// Writes every set item of the definition, replacing the file whole; errors (vb::Error) reach the
// caller, and the old file then stays as it was.
void SaveGraphFile(const QString &path);
// Pushes the definition into the older graph control; a set the control refuses is skipped.
void ApplyToGraphControl(chart::PropertySink &control);

// The items of a file's lines (already decoded), applied one after the other.
void ReadGraphItems(const QStringList &lines);
// A key line without its point: the upper-cased key; `line` keeps the value.
QString SplitKeyLine(QString &line);

// Switches to another definition file: asks to save the current one when it is not saved
// ("Shrani " and its path), then loads the chosen file into a reset definition and pushes it.
void SwitchGraphFile(const QString &path, chart::PropertySink &control);

} // namespace graphs
