/*
 * Reads report definitions, which are INI texts, and turns what is wrong with them into errors
 * naming the file and the section. requireDefinition checks the structure of a file before its
 * use; DefinitionInMemory loads it into the shared INI cache, and the lookup functions then answer
 * from tables in EngineState that fill on first use. While no definition is held, values are read
 * through core::ReadIni instead. The number readers turn value texts into counts, whole numbers
 * and twips within range. SectionDepthGuard stops sections that call each other in a circle.
 */
#include "report/definition.h"

#include "core/cini.h"
#include "core/inifile.h"
#include "core/tols.h"
#include "platform/db/columnsums.h"
#include "platform/ini/inidocument.h"
#include "platform/ini/profile.h"
#include "platform/text/codepage.h"
#include "platform/text/textkey.h"
#include "platform/vb/convert.h"
#include "platform/vb/numberread.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <string_view>
#include <unordered_map>

namespace report {
namespace {

// No section of a definition has this many texts, pictures, parameters or columns; a count
// beyond it is a typing error that would otherwise keep the run busy for hours.
constexpr double kMaxCount = 9999;

QString where(const QString &path, const QString &section)
{
    if (section.isEmpty())
        return QStringLiteral("Definicija izpisa: %1").arg(definitionName(path));
    return QStringLiteral("Definicija izpisa: %1, sekcija [%2]").arg(definitionName(path), section);
}

[[noreturn]] void fail(long number, const QString &text, const QString &path, const QString &section)
{
    throw DefinitionError(number, text + QLatin1Char('\n') + where(path, section), path, section);
}

using text::textHash;

// The hash of a key of a section.
size_t keyHash(const QString &section, const QString &key)
{
    // Mixing in the shifted section hash makes the order count, so section A with key B and
    // section B with key A normally get different hashes. Equal hashes still prove nothing, which
    // is why the lookups also compare the stored section and key.
    const size_t hs = textHash(section);
    return hs ^ (textHash(key) + 0x9e3779b97f4a7c15ULL + (hs << 6) + (hs >> 2));
}

bool isControl(uchar u)
{
    // The byte has to be unsigned here. As a signed char, 0xE8, a letter in Windows-1250, would be
    // negative and count as a control character.
    return u < 0x20 && u != '\t' && u != '\r' && u != '\n';
}

} // namespace

DefinitionError::DefinitionError(long number, const QString &description, QString file, QString section)
    : vb::Error(number, QStringLiteral("ZEV"), description), file_(std::move(file)),
      section_(std::move(section))
{
}

QString definitionName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

void checkDefinitionFile(const QString &path, const QString &section)
{
    const QString resolved = ini::resolvePath(path);
    QFileInfo info(resolved);
    if (resolved.isEmpty() || !info.exists() || info.isDir())
        fail(deferr::FileMissing,
             QStringLiteral("Datoteke z definicijo izpisa ni mogoče najti (%1).").arg(path), path, section);
    QFile file(resolved);
    if (!file.open(QIODevice::ReadOnly))
        fail(deferr::Unreadable,
             QStringLiteral("Datoteke z definicijo izpisa ni mogoče prebrati (%1): %2.")
                 .arg(path, file.errorString()),
             path, section);
    const QByteArray bytes = file.readAll();
    // readAll does not report a failure itself. Without this test a file read only in part would
    // be judged as if it were whole.
    if (file.error() != QFileDevice::NoError)
        fail(deferr::Unreadable,
             QStringLiteral("Datoteke z definicijo izpisa ni mogoče prebrati (%1): %2.")
                 .arg(path, file.errorString()),
             path, section);

    // The structure is checked on the bytes: "[", "]", "=", ";" and the line ends are the same
    // bytes in Windows-1250 and UTF-8; a UTF-16 file is turned into UTF-8 first.
    QByteArray data;
    bool utf8 = false;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        data = ini::Document::decode(bytes).toUtf8();
        utf8 = true;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        data = bytes.mid(3);
        utf8 = true;
    } else if (ini::Document::isUtf8WithoutMark(bytes)) {
        // Saved as UTF-8 by an editor that writes no mark: read as such, never as Windows-1250.
        data = bytes;
        utf8 = true;
    } else {
        data = bytes;
    }
    auto decoded = [utf8](QByteArrayView b) {
        return utf8 ? QString::fromUtf8(b) : text::decodeCp1250(b.toByteArray());
    };
    QString current;       // section of the line being looked at
    bool anySection = false;
    int lineNo = 0;
    qsizetype pos = 0;
    const qsizetype n = data.size();
    while (pos < n) {
        // A last line without a line end runs to n; pos then becomes n + 1 and the loop stops.
        qsizetype end = data.indexOf('\n', pos);
        if (end < 0)
            end = n;
        ++lineNo;
        QByteArrayView line = QByteArrayView(data).sliced(pos, end - pos);
        pos = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // A DOS end-of-file mark closes the text.
        if (!line.isEmpty() && line.back() == '\x1A' && pos >= n)
            line.chop(1);
        // Each call ends in fail, which throws, so the first faulty line ends the check and the
        // code after a call can rely on the tested condition, such as close not being negative.
        auto bad = [&](const QString &what) {
            const QString in = current.isEmpty() ? QStringLiteral("pred prvo sekcijo")
                                                 : QStringLiteral("v sekciji [%1]").arg(current);
            fail(deferr::Malformed,
                 QStringLiteral("Definicija izpisa %1 je pokvarjena: %2, vrstica %3 %4.")
                     .arg(definitionName(path), in)
                     .arg(lineNo)
                     .arg(what),
                 path, section);
        };
        for (char c : line) {
            // A DOS end mark in any other place than the end of the text is caught here, as its
            // value is below 0x20.
            if (isControl(uchar(c)))
                bad(QStringLiteral("vsebuje nedovoljene (binarne) znake"));
        }
        const QByteArrayView t = line.trimmed();
        if (t.isEmpty() || t.front() == ';')
            continue;
        if (t.front() == '[') {
            const qsizetype close = t.indexOf(']');
            if (close < 0)
                bad(QStringLiteral("nima zaključnega oklepaja ]"));
            // The name serves only the messages of this check. Text after the bracket is not
            // looked at: "[ A ] x" gives "A".
            current = decoded(t.sliced(1, close - 1).trimmed());
            anySection = true;
            continue;
        }
        const qsizetype eq = t.indexOf('=');
        if (eq < 0)
            bad(QStringLiteral("ni niti ime sekcije niti ključ z vrednostjo"));
        if (t.first(eq).trimmed().isEmpty())
            bad(QStringLiteral("nima imena ključa"));
        if (!anySection)
            bad(QStringLiteral("ni v nobeni sekciji"));
    }
    if (!anySection)
        fail(deferr::Malformed,
             QStringLiteral("Definicija izpisa %1 je pokvarjena: nima nobene sekcije.").arg(definitionName(path)),
             path, section);
}

void requireDefinition(EngineState &st, const QString &section)
{
    if (st.definitionFile.isEmpty() || st.checkedDefinition == st.definitionFile)
        return;
    checkDefinitionFile(st.definitionFile, section);
    // Set only once the check has passed, so a faulty file is checked again at the next call. A
    // different definitionFile no longer matches and is checked as well.
    st.checkedDefinition = st.definitionFile;
}

QString defValue(const EngineState &st, const QString &section, const QString &key)
{
    if (st.definitionFile.isEmpty())
        return {};
    // The INI cache holds one file at a time. The path is compared so that values of another file
    // held there are not taken for this definition's.
    if (!st.definitionHeld || core::iniCachePath() != st.definitionFile)
        return core::ReadIni(section, key, st.definitionFile);
    // The state is const for callers, yet this table in it grows: the first request for a key
    // reads it, later ones get the stored text. Missing keys are stored too, as empty texts.
    return text::heldByHash(
               st.definitionValues, keyHash(section, key),
               [&](const EngineState::HeldKey &k) { return k.section == section && k.key == key; },
               [&] { return EngineState::HeldKey{section, key, core::ReadIni(section, key, st.definitionFile)}; })
        .value;
}

QString recordsetSql(const EngineState &st, const QString &section, int i)
{
    // With SQL11 "SELECT *" and SQL12 "FROM T", recordset 1 gives "SELECT * FROM T ". The blank
    // after each piece keeps words of neighbouring keys apart. A gap in the numbering ends the
    // statement, even if later keys exist.
    const auto joined = [&] {
        QString sql;
        for (int j = 1;; ++j) {
            const QString piece = defValue(st, section, QStringLiteral("SQL%1%2").arg(i).arg(j));
            if (piece.isEmpty())
                break;
            sql += piece + QLatin1Char(' ');
        }
        return sql;
    };
    if (!st.definitionHeld || core::iniCachePath() != st.definitionFile)
        return joined();
    // While the run holds the definition, its pieces do not change: the statement is joined once
    // and kept with the values read (under a key no line of a definition has).
    const QString key = QStringLiteral("SQL%1\n").arg(i);
    const size_t hash = keyHash(section, key);
    const auto held = st.definitionValues.constFind(hash);
    // The hash alone may belong to another entry, so the names are compared before its text is
    // used as SQL.
    if (held != st.definitionValues.constEnd() && held->section == section && held->key == key)
        return held->value;
    QString sql = joined(); // reads the pieces into the same table first
    st.definitionValues.insert(hash, EngineState::HeldKey{section, key, sql});
    return sql;
}

bool defSectionMissing(const EngineState &st, const QString &section)
{
    if (st.definitionFile.isEmpty() || !st.definitionHeld || core::iniCachePath() != st.definitionFile)
        return false;
    return !text::heldByHash(
                st.definitionSections, textHash(section),
                [&](const EngineState::HeldSection &s) { return s.name == section; },
                [&] {
                    // The section is asked for an empty key name, and only the answer
                    // SectionMissing counts as absent. A section that exists without such a key is
                    // therefore present.
                    QString name = section;
                    QString value;
                    return EngineState::HeldSection{
                        section, core::iniCache().GetINIValue(name, QString(), value) != core::Cini::SectionMissing};
                })
                .present;
}

bool defKeyExists(const EngineState &st, const QString &section, const QString &key)
{
    if (st.definitionFile.isEmpty())
        return false;
    if (!st.definitionHeld || core::iniCachePath() != st.definitionFile)
        return core::IniKeyExists(section, key, st.definitionFile);
    return text::heldByHash(
               st.definitionKeyLines, keyHash(section, key),
               [&](const EngineState::HeldKeyLine &k) { return k.section == section && k.key == key; },
               [&] { return EngineState::HeldKeyLine{section, key, core::IniKeyExists(section, key, st.definitionFile)}; })
        .present;
}

int defCount(const EngineState &st, const QString &section, const QString &key)
{
    const QString v = defValue(st, section, key);
    if (v.isEmpty())
        return 0;
    // A value no number holds ("1E400", "NaN") is as senseless a count as one past the limit.
    const vb::NumberRead n = vb::readNumber(v, vb::NumberType::Double, vb::NumberSyntax::Leading);
    // A value that cannot be read becomes infinity, so it fails the same limit test as a count
    // that is too large. "12" gives 12, and 10000 is refused.
    const double d = n.ok() ? std::nearbyint(n.number()) : HUGE_VAL;
    // The limit is on the magnitude, so a negative count down to -9999 is passed on to the caller
    // as it is.
    if (std::fabs(d) > kMaxCount)
        fail(deferr::BadCount,
             QStringLiteral("Ključ %1 ima nesmiselno vrednost %2.").arg(key, v), st.definitionFile, section);
    return int(d);
}

const QString &NumberedNames::operator()(int n)
{
    // The text for a negative number sits in a single member, so the reference returned is good
    // only until the next negative number is asked for.
    if (n < 0) {
        other_ = QLatin1String(prefix_) + QString::number(n) + QLatin1String(suffix_);
        return other_;
    }
    // Asking for 3 first makes the names 0 to 3, so the index of a name is its number. A deque is
    // needed here: push_back leaves references to its elements valid, where a vector could move
    // them.
    while (names_.size() <= size_t(n))
        names_.push_back(QLatin1String(prefix_) + QString::number(names_.size()) + QLatin1String(suffix_));
    return names_[size_t(n)];
}

const QString &numberedName(const char *prefix, int n)
{
    // The keys are views and NumberedNames keeps the bare pointer, so a prefix has to live as long
    // as the program, as a string literal does. Growth of the map does not move its elements, so
    // names already handed out stay valid.
    static std::unordered_map<std::string_view, NumberedNames> tables;
    auto it = tables.find(prefix);
    if (it == tables.end())
        it = tables.emplace(prefix, NumberedNames(prefix)).first;
    return it->second(n);
}

// NextToken shortens rest with each call, and each after-part is a copy of what was left at that
// point. "X,BOOL,Da,Ne,S" gives the format BOOL, yes "Da", no "Ne" and afterNo "S". For "X,0.00,S"
// the marker is in afterFormat, and also in yes, so the format decides which parts apply.
ValueListParts valueListParts(const QString &text)
{
    ValueListParts p;
    QString rest = text;
    p.expression = core::NextToken(rest);
    p.afterExpression = rest;
    p.format = core::NextToken(rest);
    p.afterFormat = rest;
    p.yes = core::NextToken(rest);
    p.afterYes = rest;
    p.no = core::NextToken(rest);
    p.afterNo = rest;
    return p;
}

double defNumber(const QString &text)
{
    // Most numbers of a definition are a few digits ("8", "190"), read for every row.
    if (!text.isEmpty() && text.size() <= 15) {
        double whole = 0;
        bool digits = true;
        for (const QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                digits = false;
                break;
            }
            whole = whole * 10 + (c.unicode() - '0');
        }
        if (digits)
            return whole;
    }
    return vb::numberOrRaise(text, vb::NumberType::Double).doubleValue();
}

int defWhole(const QString &text, bool truncate)
{
    const double d = defNumber(text);
    // Cutting comes before the range check, so the check sees the number that will be returned:
    // "2.7" becomes 2 and "-2.7" becomes -2.
    const double whole = truncate ? std::trunc(d) : d;
    const vb::NumberRead n = vb::checkNumber(whole, vb::NumberType::Long);
    if (!n.ok())
        throw vb::Error(vb::err::Overflow, QStringLiteral("ZEV"), vb::outOfRangeText(text));
    return int(n.value.intValue());
}

void refuseKeyValue(const QString &path, const QString &section, const QString &key, const QString &value)
{
    fail(vb::err::Overflow, QStringLiteral("Število »%1« ključa %2 je zunaj obsega.").arg(value.trimmed(), key), path,
         section);
}

double defKeyNumber(const QString &path, const QString &section, const QString &key, const QString &value)
{
    const vb::NumberRead n = vb::readNumber(value, vb::NumberType::Double, vb::NumberSyntax::Leading);
    if (!n.ok())
        refuseKeyValue(path, section, key, value);
    return n.number();
}

double defTwips(const QString &text)
{
    // "190" millimetres give 10773 twips. The check is only for the range: the result is returned
    // unrounded, so "1" gives 56.7.
    const double twips = defNumber(text) * 56.7;
    if (!vb::checkNumber(twips, vb::NumberType::Long).ok())
        throw vb::Error(vb::err::Overflow, QStringLiteral("ZEV"), vb::outOfRangeText(text));
    return twips;
}

// Call this only from inside a catch block: the bare throw below passes on the exception being
// handled, and without one the program would terminate.
void rethrowInSection(const EngineState &st, const QString &section, const vb::Error &e)
{
    // A sum of stored amounts that cannot be held is the data's fault, not the definition's: its
    // words name the column and the rows.
    if (dynamic_cast<const DefinitionError *>(&e) || dynamic_cast<const db::SumNotHeld *>(&e))
        throw;
    // The number of the error is kept, so callers that test for it still work; the text gains a
    // line naming the file and the section.
    throw DefinitionError(e.number(), e.description() + QLatin1Char('\n') + where(st.definitionFile, section),
                          st.definitionFile, section);
}

SectionDepthGuard::SectionDepthGuard(EngineState &st, const QString &section) : st_(st)
{
    // The test comes before the increment. If it throws, the object was never built and its
    // destructor does not run, so the depth stays right. Calls nested 64 deep pass, the next one
    // is refused.
    if (st_.sectionDepth >= kMaxSectionDepth)
        fail(deferr::Nesting,
             QStringLiteral("Sekcije definicije izpisa se kličejo v krogu (več kot %1 gnezdenih klicev).")
                 .arg(kMaxSectionDepth),
             st.definitionFile, section);
    ++st_.sectionDepth;
}

SectionDepthGuard::~SectionDepthGuard()
{
    // This runs also when an error unwinds through the section, so a failed run leaves no depth
    // behind.
    --st_.sectionDepth;
}

DefinitionInMemory::DefinitionInMemory(EngineState &st) : st_(st)
{
    // True only when this object loads the file itself. If the cache already has this file, the
    // destructor must leave it open for whoever opened it.
    opened_ = !st.definitionFile.isEmpty() && core::iniCachePath() != st.definitionFile;
    if (opened_) {
        core::iniCache().OpenINIFile(st.definitionFile);
        core::iniCachePath() = st.definitionFile;
    }
    // The stored entries carry section and key but not the file, so what is left from another
    // definition would be taken for this one's.
    st.definitionValues.clear();
    st.definitionSections.clear();
    st.definitionKeyLines.clear();
    // A path that does not sort after a single blank, such as a blank itself, is not treated as
    // held, and its keys are read through core::ReadIni.
    st.definitionHeld = !st.definitionFile.isEmpty() && core::iniCachePath() == st.definitionFile
                        && QString::compare(st.definitionFile, QStringLiteral(" "), Qt::CaseSensitive) > 0;
}

DefinitionInMemory::~DefinitionInMemory()
{
    // The flag and the tables go together, so no lookup after this point answers from the ended
    // run. Clearing the path below matters as well: the lookups take it as proof that the cache
    // holds that file.
    st_.definitionHeld = false;
    st_.definitionValues.clear();
    st_.definitionSections.clear();
    st_.definitionKeyLines.clear();
    if (opened_) {
        core::iniCache().CloseINIFile();
        core::iniCachePath().clear();
    }
}

} // namespace report
