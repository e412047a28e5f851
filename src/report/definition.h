#pragma once
// Reading the definition file of a run: keys, counts, and the soundness check that turns a
// missing, unreadable or malformed file into a message naming the file and the section.
#include "report/engine.h"
#include "platform/vb/error.h"

#include <QString>

#include <deque>

namespace report {

// Error numbers of the definition checks (VB's own where one fits).
namespace deferr {
constexpr long FileMissing = 53;   // file not found
constexpr long Unreadable = 75;    // path/file access error
constexpr long Malformed = 30001;  // not an INI text
constexpr long Nesting = 28;       // out of stack space: sections calling each other
constexpr long BadCount = 30002;   // a count key beyond any sensible size
} // namespace deferr

// An error of a run that names the definition file and the section where it arose.
class DefinitionError : public vb::Error {
public:
    DefinitionError(long number, const QString &description, QString file, QString section);
    const QString &file() const { return file_; }
    const QString &section() const { return section_; }

private:
    QString file_;
    QString section_;
};

// Throws DefinitionError when the file does not exist, cannot be read, or is not an INI text
// (binary content, a line that is neither a section, a comment nor key=value, no section at
// all). `section` is the section about to be executed, named in the message.
void checkDefinitionFile(const QString &path, const QString &section);
// The same, once per run and file (remembered in the state). Nothing when no file is set.
void requireDefinition(EngineState &st, const QString &section);

// The value of a key of the definition (trimmed, quotes removed; "" when missing).
QString defValue(const EngineState &st, const QString &section, const QString &key);
// The query of recordset `i` in `section`: the keys SQL<i>1, SQL<i>2, … up to the first empty
// one, each followed by a blank ("" when there is none).
QString recordsetSql(const EngineState &st, const QString &section, int i);
// True when the definition the run holds in memory has no section of that name: every key
// of it reads empty. False when it has one, or the definition is read from its file.
bool defSectionMissing(const EngineState &st, const QString &section);
// True when the key line exists, also with an empty value.
bool defKeyExists(const EngineState &st, const QString &section, const QString &key);
// A count key: the leading number of the value, rounded to a whole number; 0 when missing or
// not a number. A count beyond what any definition holds raises DefinitionError.
int defCount(const EngineState &st, const QString &section, const QString &key);

// "<prefix><n><suffix>", made once for each number: the names of the sections and keys that a
// run reads with every record or row. A name handed out stays where it is.
class NumberedNames {
public:
    explicit NumberedNames(const char *prefix, const char *suffix = "") : prefix_(prefix), suffix_(suffix) {}
    const QString &operator()(int n);

private:
    const char *prefix_;
    const char *suffix_;
    std::deque<QString> names_;
    QString other_; // a negative number's, made again every time
};
// "<prefix><n>", from one table of names for each prefix kept for the program's life.
const QString &numberedName(const char *prefix, int n);

// A column's value list (P<i>D of POLJA<n>): "expression[,format[,sum marker]]", or for a BOOL
// column "expression,BOOL,text for true,text for false[,sum marker]", taken apart token by token
// as core::NextToken takes them; each part is empty where the text ran out. The print run and the
// exports decide from the parts what a column writes.
struct ValueListParts {
    QString expression;
    QString afterExpression; // the text after the expression
    QString format;          // the next token, as written
    QString afterFormat;
    QString yes, afterYes;   // the two tokens after it: a BOOL column's texts
    QString no, afterNo;
};
ValueListParts valueListParts(const QString &text);

// The leading number of a value of the definition (as Val reads it: "12,5" is 12, "abc" is 0);
// error 6 naming the value when no Double holds it ("1E400", "NaN"), which the run reports with
// the file and the section.
double defNumber(const QString &text);
// The same as a whole number, rounded half to even, or cut toward zero when `truncate`; error 6
// naming the value when it is past a whole number of 32 bits.
int defWhole(const QString &text, bool truncate = false);

// The leading number of a value of key `key` in section `section` of the definition `path`, as
// defNumber reads it; error 6 naming the value, the key, the file and the section when no Double
// holds it. For the keys read outside a run (the print window's copies, page height and font).
double defKeyNumber(const QString &path, const QString &section, const QString &key, const QString &value);
// Raises error 6 naming the value, the key, the definition `path` and the section.
[[noreturn]] void refuseKeyValue(const QString &path, const QString &section, const QString &key, const QString &value);
// The value of key `key` of `section` read by `read` (defNumber, defWhole, defTwips …); a value
// it cannot hold is refused naming the value, the key, the file and the section.
template <class Read>
auto keyNumber(const EngineState &st, const QString &section, const QString &key, Read read)
{
    const QString value = defValue(st, section, key);
    try {
        return read(value);
    } catch (const vb::Error &e) {
        if (e.number() != vb::err::Overflow)
            throw;
        refuseKeyValue(st.definitionFile, section, key, value);
    }
}

// Millimetres of the definition in twips (56.7 to the millimetre); error 6 naming the value when
// the twips are past a whole number of 32 bits.
double defTwips(const QString &text);

// Rethrows a vb::Error that arose while section `section` ran as a DefinitionError naming the
// file and the section (an error that already names them is passed on unchanged).
[[noreturn]] void rethrowInSection(const EngineState &st, const QString &section, const vb::Error &e);

// Counts nested section calls; more than kMaxSectionDepth raises the nesting error.
constexpr int kMaxSectionDepth = 64;
class SectionDepthGuard {
public:
    SectionDepthGuard(EngineState &st, const QString &section);
    ~SectionDepthGuard();
    SectionDepthGuard(const SectionDepthGuard &) = delete;
    SectionDepthGuard &operator=(const SectionDepthGuard &) = delete;

private:
    EngineState &st_;
};

// The file name without its folder, as messages show it.
QString definitionName(const QString &path);

// Holds the run's definition in memory while the object lives, as a print run reads it: values
// of any length (a statement split over SQL<i><j> keys may run to hundreds of characters a
// key), each read once. A definition another caller already holds stays that caller's.
class DefinitionInMemory {
public:
    explicit DefinitionInMemory(EngineState &st);
    ~DefinitionInMemory();
    DefinitionInMemory(const DefinitionInMemory &) = delete;
    DefinitionInMemory &operator=(const DefinitionInMemory &) = delete;

private:
    EngineState &st_;
    bool opened_ = false;
};

} // namespace report
