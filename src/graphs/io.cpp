/*
 * Keeps the program's single chart definition and fills it from pairs of keyword and value text.
 * SetGraphItem finds the keyword's handler, which turns the text into a number, a word code, a
 * title or list entries; the SetItem and Append functions store the result and mark it in
 * graphItemFlags. List texts are split by listTokens, and a number list may first be read from a
 * data file. List entries go in after the count already in the flags, so ResetGraphDefinition has
 * to run before a new chart is filled. The quoting functions and GraphTypeWord serve the opposite
 * direction, from stored value to text.
 */
#include "graphs/io.h"

#include "platform/text/codepage.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/numberread.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRegularExpression>

#include <array>
#include <functional>

namespace graphs {

// ---- ValueArray ------------------------------------------------------------------------------

void ValueArray::resetList(int last)
{
    // A former table becomes a list here and its values are dropped, not converted. A last of 10
    // gives 11 empty slots, positions 0 to 10.
    table_ = false;
    rows_ = cols_ = 0;
    v_.assign(static_cast<size_t>(std::max(0, last + 1)), vb::Variant());
}

void ValueArray::checkList() const
{
    if (table_)
        vb::raise(vb::err::SubscriptOutOfRange);
}

void ValueArray::checkTable() const
{
    if (!table_)
        vb::raise(vb::err::SubscriptOutOfRange);
}

int ValueArray::lastPosition() const
{
    checkList();
    return static_cast<int>(v_.size()) - 1;
}

void ValueArray::extendList(int last)
{
    checkList();
    // The test lets the list only grow, so a smaller or negative last never reaches the cast to
    // size_t. Added slots start empty.
    if (last + 1 > static_cast<int>(v_.size()))
        v_.resize(static_cast<size_t>(last + 1));
}

vb::Variant &ValueArray::at(int i)
{
    checkList();
    // Position 0 is valid, although the entries appended from a list text start at position 1.
    if (i < 0 || i >= static_cast<int>(v_.size()))
        vb::raise(vb::err::SubscriptOutOfRange);
    return v_[static_cast<size_t>(i)];
}

// The cast holds only as long as the other overload does nothing but check and return a reference;
// it must not come to change the array.
const vb::Variant &ValueArray::at(int i) const { return const_cast<ValueArray *>(this)->at(i); }

void ValueArray::makeTable(int last1, int last2)
{
    // Earlier contents, list or table, are lost. Slots lie row after row: makeTable(3, 5) gives 4
    // rows of 6, 24 slots, with (i, j) at i * 6 + j.
    table_ = true;
    rows_ = std::max(0, last1 + 1);
    cols_ = std::max(0, last2 + 1);
    v_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), vb::Variant());
}

int ValueArray::last1() const
{
    checkTable();
    return rows_ - 1;
}

int ValueArray::last2() const
{
    checkTable();
    return cols_ - 1;
}

void ValueArray::extendTable(int last2)
{
    checkTable();
    const int cols = last2 + 1;
    if (cols <= cols_)
        return;
    // A wider row shifts the place of each later row, so a plain resize would mix the values up:
    // going from 4 to 6 columns, (1, 2) moves from slot 6 to slot 8. The values are therefore
    // moved one by one under the new width, and cols_ changes only afterwards because the loop
    // still reads by the old one.
    std::vector<vb::Variant> v(static_cast<size_t>(rows_) * static_cast<size_t>(cols));
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < cols_; ++j)
            v[static_cast<size_t>(i * cols + j)] = std::move(v_[static_cast<size_t>(i * cols_ + j)]);
    v_ = std::move(v);
    cols_ = cols;
}

vb::Variant &ValueArray::at(int i, int j)
{
    checkTable();
    // Each index is checked on its own, since a product check would let a pair through that
    // belongs to another row: with 6 columns, (0, 6) would land on (1, 0).
    if (i < 0 || i >= rows_ || j < 0 || j >= cols_)
        vb::raise(vb::err::SubscriptOutOfRange);
    return v_[static_cast<size_t>(i * cols_ + j)];
}

const vb::Variant &ValueArray::at(int i, int j) const { return const_cast<ValueArray *>(this)->at(i, j); }

// ---- the definition ----------------------------------------------------------------------------

namespace {

// Created on first use. References handed out stay valid for the whole run, because resetting and
// clearing assign into this same object.
GraphDefinition &instance()
{
    static GraphDefinition g;
    return g;
}

// With this item number the setters store the value but leave the flags alone.
constexpr int kNoItem = 0;

// The leading number of a text as an integer item; error 6 naming the text when none holds it.
int16_t integerOfText(const QString &text)
{
    return static_cast<int16_t>(vb::numberOrRaise(text, vb::NumberType::Integer).intValue());
}

// A word list: entry i is the word(s) whose digit form is i, and the code it stores.
struct Word {
    // The order matters: all words are accepted on reading, but GraphTypeWord writes the first
    // one.
    std::vector<const char *> words;
    int code; // -1: the item gets no value
};
using WordList = std::vector<Word>;

// The code of a value (upper-cased) in a word list: its words or its index written plainly.
std::optional<int> lookUp(const WordList &list, const QString &value)
{
    const QString v = vb::UCase(value);
    for (size_t i = 0; i < list.size(); ++i) {
        // The digits are the entry's index, not its code: for chart types "6" is the LINE entry
        // and gives code 3. The comparison is with the plain decimal form, so "06" or " 6" does
        // not match.
        if (v == QString::number(i))
            return list[i].code;
        for (const char *w : list[i].words)
            if (v == QLatin1String(w))
                return list[i].code;
    }
    return std::nullopt;
}

// Each word gets its own position as its code, so inserting or reordering words changes the stored
// numbers: in the grid list, "BOTH" is 3.
WordList plain(std::initializer_list<const char *> words)
{
    WordList l;
    int i = 0;
    for (const char *w : words)
        l.push_back({{w}, i++});
    return l;
}

const WordList &monoColour() { static const WordList l = plain({"MONO", "COLOR"}); return l; }
const WordList &palettes() { static const WordList l = plain({"SOLID", "PASTEL", "GREYSCALE"}); return l; }
const WordList &printStyles() { static const WordList l = plain({"MONO", "COLOR", "MONOB", "COLORB"}); return l; }
const WordList &grids() { static const WordList l = plain({"NONE", "HORIZONTAL", "VERTICAL", "BOTH"}); return l; }
const WordList &onOff() { static const WordList l = plain({"OFF", "ON", "X", "Y"}); return l; }
const WordList &families() { static const WordList l = plain({"ROMAN", "SWISS", "MODERN"}); return l; }
// The positions are the style codes that FontStyleLetters turns back into letters, so the two must
// change together.
const WordList &styles()
{
    static const WordList l = plain({"N", "B", "I", "BI", "U", "UI", "UB", "UBI"});
    return l;
}
// Here index and code differ, and several entries share a code: "PIE", "3DPIE" and the digit "1"
// all store 14. For a shared code the earlier entry decides the word that is written back, so 14
// becomes "2DPIE" and 0 becomes "NONE".
const WordList &graphTypes()
{
    static const WordList l = {
        {{"NONE"}, 0},   {{"2DPIE", "PIE"}, 14}, {{"3DPIE"}, 14}, {{"2DBAR", "BAR"}, 1},
        {{"3DBAR"}, 0},  {{"GANTT"}, 7},         {{"LINE"}, 3},   {{"LOG/LIN"}, -1},
        {{"AREA"}, 4},   {{"SCATTER"}, 6},       {{"POLAR"}, 16}, {{"HLC"}, 2},
    };
    return l;
}

void setWord(vb::Variant &slot, int item, const WordList &list, const QString &value)
{
    // An unknown word leaves slot and flag untouched. A word with code -1, such as "LOG/LIN",
    // empties the slot yet still sets the item's flag.
    if (const auto code = lookUp(list, value))
        SetItemValue(slot, item, *code < 0 ? vb::Variant() : vb::Variant(*code));
}

// "2,5" as "2.5": one comma between digits is a decimal comma; any other text stays.
QString decimalPoint(const QString &text)
{
    // The whole text must be one number, so ",5" becomes ".5" while "1,2,3" and "1.000,5" pass
    // through unchanged.
    static const QRegularExpression commaNumber(QStringLiteral("^\\s*[-+]?\\d*,\\d+\\s*$"));
    if (!commaNumber.match(text).hasMatch())
        return text;
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

int16_t room16(int16_t a, int16_t b)
{
    // The product is formed in int so that it can be tested before narrowing: 200 series of 200
    // points give 40000, which raises the overflow error instead of wrapping to a negative room.
    const int p = int(a) * int(b);
    if (p < -32768 || p > 32767)
        vb::raise(vb::err::Overflow);
    return static_cast<int16_t>(p);
}

// Runs a step of a number list; its errors are skipped.
template <typename F>
void skipOnError(F &&f)
{
    // Only vb::Error is swallowed; other exceptions, such as a failed allocation, still reach the
    // caller.
    try {
        f();
    } catch (const vb::Error &) {
    }
}

} // namespace

GraphDefinition &graph() { return instance(); }

// Goes further than ResetGraphDefinition: all members return to their initial values, so series
// and point counts are 0 and the lists have no positions at all.
void clearGraphDefinition() { instance() = GraphDefinition{}; }

const vb::Variant &GraphDefinition::value(int s, int p) const
{
    // A negative series count means a table indexed by series from 0 and point from 1; it is
    // tested first, so it wins when both counts are negative. A negative point count means the
    // table is turned, with points in the first index. Otherwise the values are one list, series
    // after series from position 1: with 12 points, series 2 point 3 is at position 15. If graphGD
    // does not have the matching form, at raises error 9.
    if (graphNS < 0)
        return graphGD.at(s - 1, p);
    if (graphNP < 0)
        return graphGD.at(p - 1, s);
    return graphGD.at((s - 1) * std::abs(int(graphNP)) + p);
}

PrintTitleFont startPrintTitleFont()
{
    // The members are in the order face, style, size: style 1 is "B" in the style list, and the
    // size is 8.
    return {QStringLiteral("Arial CE"), 1, 8};
}

void ResetGraphDefinition()
{
    GraphDefinition &g = instance();
    // Only the flags are cleared for colours, settings, titles, fonts and axis limits; their slots
    // keep the former values, so a reader must look at the flag before using them. For lists the
    // cleared flag also restarts the count, so the next entry goes to position 1.
    for (int i = 1; i <= 51; ++i)
        g.graphItemFlags[i] = 0;
    g.graphNS = 1;
    g.graphNP = 1;
    for (ValueArray *l : {&g.graphGD, &g.graphCD, &g.graphED, &g.graphPD, &g.graphSD, &g.graphXD})
        l->resetList(10);
    // Positions 0 to 10, the same start as the number lists; graphLA2 starts with position 0 alone
    // and grows with its first entry.
    g.graphLA.assign(11, QString());
    g.graphLG.assign(11, QString());
    g.graphLA2.assign(1, QString());
    g.graphPTT.clear();
    g.graphPBT.clear();
    const PrintTitleFont font = startPrintTitleFont();
    g.graphPTTF = g.graphPBTF = font.face;
    g.graphPTTFS = g.graphPBTFS = font.size;
    g.graphPTTFT = g.graphPBTFT = font.style;
    g.graphSFROMAN.clear();
    g.graphSFMODERN.clear();
    g.graphSFSWISS.clear();
    g.graphSaved = true;
}

void SetItemValue(vb::Variant &slot, int item, const vb::Variant &value)
{
    slot = value;
    if (item != kNoItem)
        instance().graphItemFlags[item] = 1;
}

void SetItemValue(int16_t &slot, int item, const vb::Variant &value)
{
    // An empty value is stored as 0, yet the item still counts as set.
    slot = value.isEmpty() ? int16_t(0) : value.toInteger();
    if (item != kNoItem)
        instance().graphItemFlags[item] = 1;
}

void SetItemNumber(vb::Variant &slot, int item, const QString &text)
{
    // The conversion runs before the setter, so a text it refuses leaves both the slot and the
    // flag as they were.
    SetItemValue(slot, item, vb::numberOrRaise(text, vb::NumberType::Double));
}

void SetItemNumber(int16_t &slot, int item, const QString &text)
{
    const int16_t v = integerOfText(text); // an overflow leaves slot and flag as they were
    slot = v;
    if (item != kNoItem)
        instance().graphItemFlags[item] = 1;
}

void SetItemText(QString &slot, int item, const QString &text)
{
    // One surrounding pair of quotes is removed, which undoes what QuotedTextValue adds.
    slot = StripQuotes(text);
    if (item != kNoItem)
        instance().graphItemFlags[item] = 1;
}

std::vector<QString> listTokens(const QString &text, int limit, int *total)
{
    std::vector<QString> out;
    int count = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool more = n > 0;
    const QChar dq = QLatin1Char('"');
    const QChar ap = QLatin1Char('\'');
    // One pass reads one token. An empty text gives no token at all, while "1,,3" gives three with
    // an empty one in the middle, and "1," gives just one.
    while (more) {
        QString token;
        QChar quote; // the character that opened the quoted part, or none
        for (; i < n; ++i) {
            const QChar c = text[i];
            // A separator counts only outside quotes, and i stays on it so that the code after the
            // loop can tell "," from ";". A quote left open makes the rest of the text part of
            // this token.
            if (quote.isNull() && (c == QLatin1Char(';') || c == QLatin1Char(',')))
                break;
            if (quote == dq) {
                // The doubled quote must be tested before the closing one, or "5"" x" would end
                // its quoting after the 5 instead of giving 5" x.
                if (c == dq && i + 1 < n && text[i + 1] == dq) {
                    token += dq;
                    ++i;
                    continue;
                }
                if (c == dq) {
                    quote = QChar();
                    continue;
                }
            } else if (c == ap || c == dq) {
                // Reached outside quotes and inside apostrophes, so a part opened by an apostrophe
                // is closed by either kind of quote.
                quote = quote.isNull() ? c : QChar();
                continue;
            }
            token += c.unicode() == 1 ? dq : c;
        }
        ++count;
        if (limit < 0 || static_cast<int>(out.size()) < limit)
            out.push_back(std::move(token));
        // A "," that is not the last character leads to a further token; ";", the end of the
        // text, or a "," at its very end end the list.
        if (i < n - 1 && text[i] == QLatin1Char(',')) {
            ++i;
            // Blanks are skipped only here, so those before a "," stay in the token. If nothing
            // but blanks follows the ",", no further token is made.
            while (i < n && text[i] == QLatin1Char(' '))
                ++i;
            more = i < n;
        } else {
            more = false;
        }
    }
    if (total)
        *total = count;
    return out;
}

QString QuotedListEntry(const QString &entry)
{
    // An entry that itself begins and ends with a double quote would lose that pair to the
    // keyword language: it gets one pair more.
    const bool ownPair = entry.size() > 1 && entry.startsWith(QLatin1Char('"')) && entry.endsWith(QLatin1Char('"'));
    // The extra pair is for StripQuotes, which AppendTextList applies after listTokens has already
    // removed the outer quoting.
    const QString text = ownPair ? QLatin1Char('"') + entry + QLatin1Char('"') : entry;
    bool plainEnough = !text.isEmpty() && !text.startsWith(QLatin1Char(' ')) && !text.endsWith(QLatin1Char(' '));
    for (const QChar c : text)
        if (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\'')
            || c.unicode() == 1)
            plainEnough = false;
    if (plainEnough)
        return text;
    QString quoted = text;
    // Doubling must come before the outer pair is added, or that pair would be doubled too. The
    // entry 5" becomes "5""" and reads back as 5", while an empty entry becomes "" and so still
    // counts as an entry.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    quoted.replace(QChar(1), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString QuotedTextValue(const QString &value)
{
    // Inner quotes are not doubled, because a title is not split by listTokens and loses just its
    // outer pair. The title A;B is written as "A;B", where StripComment sees no ";" after the last
    // quote.
    const bool needs = value.contains(QLatin1Char(';')) || value.startsWith(QLatin1Char(' '))
                       || value.endsWith(QLatin1Char(' '))
                       || (value.size() > 1 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')));
    return needs ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

void AppendNumberList(ValueArray &list, int room, int item, const QString &text)
{
    GraphDefinition &g = instance();
    // When the list is in table form, lastPosition raises error 9; it is skipped here and again
    // when storing, so the entries are counted but the table's values stay as they are.
    skipOnError([&] {
        if (list.lastPosition() < room)
            list.extendList(room);
    });
    QString t = text;
    // A leading "&" makes the rest of the text the path of a data file. If that file cannot be
    // read the text is empty, and the list gains no entries.
    if (!t.isEmpty() && t[0] == QLatin1Char('&'))
        t = ReadDataFileAsList(t.mid(1));
    const int start = g.graphItemFlags[item];
    // Room left under the limit after earlier calls: with 31990 entries present only 9 more are
    // taken, and further tokens are dropped without an error.
    const int wanted = std::max(0, kMaxNumberListEntries - start);
    int total = 0;
    const std::vector<QString> tokens = listTokens(t, wanted, &total);
    for (const QString &token : tokens) {
        const int count = g.graphItemFlags[item] + 1;
        // The count moves on before the number is read, so when a text is refused the flag already
        // includes its position, and the entries before it stay stored.
        g.graphItemFlags[item] = static_cast<int16_t>(count);
        skipOnError([&] {
            // Growing by 10 beyond the need avoids a resize for each entry: entry 11 of a list
            // ending at 10 extends it to position 21. The entry count must therefore come from the
            // flag, not from lastPosition.
            if (count > list.lastPosition())
                list.extendList(count + 10);
        });
        // A number no Double holds ("1E400", "NaN") stops the list with its text named.
        const vb::Variant value = vb::numberOrRaise(token, vb::NumberType::Double);
        skipOnError([&] { list.at(count) = value; });
    }
}

void AppendTextList(TextList &list, int room, int item, const QString &text)
{
    GraphDefinition &g = instance();
    // A negative room, as with a negative point count, never passes this test, so no negative size
    // reaches resize.
    if (static_cast<int>(list.size()) - 1 < room)
        list.resize(static_cast<size_t>(room + 1));
    for (const QString &token : listTokens(text)) {
        const int count = g.graphItemFlags[item] + 1;
        // Tested before the flag is written, as the flag is 16 bits wide and would wrap. Entries
        // stored up to then remain.
        if (count > 32767)
            vb::raise(vb::err::Overflow);
        g.graphItemFlags[item] = static_cast<int16_t>(count);
        if (count > static_cast<int>(list.size()) - 1)
            list.resize(static_cast<size_t>(count + 11));
        // listTokens has already dropped the quoting; a pair still present came from doubled
        // quotes or from character 1, and QuotedListEntry allows for its loss.
        list[static_cast<size_t>(count)] = StripQuotes(token);
    }
}

QString ReadDataFileAsList(const QString &path)
{
    QFile f(path);
    // The path must name a regular file, so a directory is reported like a missing file.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        ui::prompter().msgBox(QStringLiteral("MANJKA PODATKOVA DATOTEKA: ") + path, ui::vbExclamation,
                              QStringLiteral("GRAF"));
        return {};
    }
    const QString all = text::decodeCp1250(f.readAll());
    QString out;
    qsizetype start = 0;
    const qsizetype n = all.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && all[end] != QLatin1Char('\r') && all[end] != QLatin1Char('\n'))
            ++end;
        // Comments have to go line by line, because in the joined text the first ";" would make
        // listTokens end the whole list.
        const QString line = vb::UCase(StripComment(all.mid(start, end - start)));
        // CR followed by LF is passed as one line end; a lone CR or a lone LF also ends a line.
        if (end < n && all[end] == QLatin1Char('\r') && end + 1 < n && all[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
        if (line.isEmpty())
            continue;
        // A line end separates numbers unless a "," already stands on either side: the lines
        // "1,2", "3 ; note" and ",4" give "1,2,3,4".
        if (!out.isEmpty() && !out.endsWith(QLatin1Char(',')) && !line.startsWith(QLatin1Char(',')))
            out += QLatin1Char(',');
        out += line;
    }
    return out;
}

bool IsFontInstalled(const QString &face)
{
    // The name must match exactly, including case. Qt's font database needs the GUI application
    // object to exist.
    return QFontDatabase::families().contains(face, Qt::CaseSensitive);
}

QString FontStyleLetters(int style)
{
    QString s;
    // The codes are not plain bit flags: 5 is "UI" and 6 is "UB", while 1 is "B" and 2 is "I". A
    // test of single bits would swap bold and italic for 5 and 6, hence the listed values.
    if (style > 3)
        s += QLatin1Char('U');
    if (style == 1 || style == 3 || style == 6 || style == 7)
        s += QLatin1Char('B');
    if (style == 2 || style == 3 || style == 5 || style == 7)
        s += QLatin1Char('I');
    return s.isEmpty() ? QStringLiteral("N") : s;
}

QString GraphTypeWord(const vb::Variant &stored)
{
    if (!stored.isEmpty() && !stored.isNull()) {
        const double code = vb::CDbl(stored);
        // Entries without a value are passed over, so a stored -1 is written as a number and not
        // as "LOG/LIN".
        for (const Word &w : graphTypes())
            if (w.code >= 0 && w.code == code)
                return QLatin1String(w.words.front());
    }
    return vb::CStr(stored);
}

QString StripQuotes(const QString &text)
{
    // The size test keeps a single quote character, which both begins and ends the text, from
    // being cut; two quotes alone give the empty text.
    if (text.size() > 1 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

QString StripComment(const QString &line)
{
    const QString t = vb::Trim(line);
    if (t.startsWith(QLatin1Char(';')))
        return {};
    // The search for ";" starts after the last double quote, so one inside a quoted value is kept:
    // TT="A;B" ; note becomes TT="A;B".
    const qsizetype lastQuote = t.lastIndexOf(QLatin1Char('"'));
    const qsizetype cut = t.indexOf(QLatin1Char(';'), lastQuote < 0 ? 0 : lastQuote + 1);
    if (cut < 0)
        return t;
    return vb::RTrim(t.left(cut));
}

// ---- the keyword language ----------------------------------------------------------------------

void SetGraphItem(const QString &key, const QString &value)
{
    GraphDefinition &g = instance();
    using Handler = std::function<void()>;
    // The handlers hold references to value, numberText and the definition. That works because
    // they are built anew for each call and run before it returns; they must not be kept longer.
    struct Keyword {
        const char *key;
        Handler apply;
    };
    // A single number may carry a decimal comma (files written under Slovenian settings).
    const QString numberText = decimalPoint(value);
    auto number = [&](vb::Variant &slot, int item) {
        return [&slot, item, &numberText] { SetItemNumber(slot, item, numberText); };
    };
    auto integer = [&](int16_t &slot, int item) {
        return [&slot, item, &numberText] { SetItemNumber(slot, item, numberText); };
    };
    auto words = [&](vb::Variant &slot, int item, const WordList &list) {
        return [&slot, item, &list, &value] { setWord(slot, item, list, value); };
    };
    auto family = [&](int item) {
        return [item, &value, &g] {
            if (const auto code = lookUp(families(), value))
                SetItemValue(g.graphFontItems[item], item, vb::Variant(*code));
        };
    };
    auto style = [&](int item) {
        return [item, &value, &g] {
            if (const auto code = lookUp(styles(), value))
                SetItemNumber(g.graphFontItems[item], item, QString::number(*code));
        };
    };
    auto title = [&](int item) { return [item, &value, &g] { SetItemText(g.graphTitles[item], item, value); }; };
    // The room is passed as a function and worked out only when the handler runs. Computed while
    // the table is built, too large a product of series and points would raise an overflow for
    // unrelated keywords as well.
    auto numbers = [&](ValueArray &list, int item, std::function<int()> room) {
        return [&list, item, room, &value] { AppendNumberList(list, room(), item, value); };
    };
    auto texts = [&](TextList &list, int item) {
        return [&list, item, &value, &g] { AppendTextList(list, g.graphNP, item, value); };
    };
    // A face that is not installed is ignored and the former one stays. These members have no item
    // number, so no flag records the change.
    auto screenFont = [&](QString &face) {
        return [&face, &value] {
            if (IsFontInstalled(value))
                face = value;
        };
    };
    auto printStyle = [&](int16_t &slot) {
        return [&slot, &value] {
            if (const auto code = lookUp(styles(), value))
                slot = static_cast<int16_t>(*code);
        };
    };
    // Repeated keywords build up lines: "A" and then "B" give A, a line break and B.
    // ResetGraphDefinition empties the title again.
    auto printTitle = [&](QString &title) {
        return [&title, &value] { title = title.isEmpty() ? value : title + QStringLiteral("\r\n") + value; };
    };
    auto nsnp = [&g] { return int(room16(g.graphNS, g.graphNP)); };
    auto np = [&g] { return int(g.graphNP); };
    auto ns = [&g] { return int(g.graphNS); };

    // The number beside a member is its index in graphItemFlags and, for the array members, also
    // its slot, so both must agree with the array sizes in GraphDefinition.
    const Keyword table[] = {
        {"BG", number(g.graphColourItems[1], 1)},
        {"FG", number(g.graphColourItems[2], 2)},
        {"DS", words(g.graphColourItems[3], 3, monoColour())},
        {"LS", words(g.graphColourItems[4], 4, monoColour())},
        {"PA", words(g.graphColourItems[5], 5, palettes())},
        {"PS", words(g.graphColourItems[6], 6, printStyles())},
        {"TT", title(7)},
        {"BT", title(8)},
        {"LT", title(9)},
        {"GS", number(g.graphSettingItems[10], 10)},
        {"GT", words(g.graphSettingItems[11], 11, graphTypes())},
        {"GR", words(g.graphSettingItems[12], 12, grids())},
        {"NP", integer(g.graphNP, 13)},
        {"NS", integer(g.graphNS, 14)},
        {"LE", number(g.graphSettingItems[15], 15)},
        {"LB", words(g.graphSettingItems[16], 16, onOff())},
        {"LN", number(g.graphSettingItems[17], 17)},
        {"PL", number(g.graphSettingItems[18], 18)},
        {"TE", number(g.graphSettingItems[20], 20)},
        {"TI", words(g.graphSettingItems[21], 21, onOff())},
        {"YPOS", number(g.graphSettingItems[22], 22)},
        {"YST", number(g.graphSettingItems[23], 23)},
        {"FF", family(25)},
        {"FS", integer(g.graphFontItems[26], 26)},
        {"FT", style(27)},
        {"FFTT", family(28)},
        {"FSTT", integer(g.graphFontItems[29], 29)},
        {"FTTT", style(30)},
        {"FFBT", family(31)},
        {"FSBT", integer(g.graphFontItems[32], 32)},
        {"FTBT", style(33)},
        {"FFLB", family(34)},
        {"FSLB", integer(g.graphFontItems[35], 35)},
        {"FTLB", style(36)},
        {"FFLG", family(37)},
        {"FSLG", integer(g.graphFontItems[38], 38)},
        {"FTLG", style(39)},
        {"CD", numbers(g.graphCD, 40, np)},
        {"ED", numbers(g.graphED, 41, np)},
        {"GD", numbers(g.graphGD, 42, nsnp)},
        {"LA", texts(g.graphLA, 43)},
        {"LG", texts(g.graphLG, 44)},
        {"PD", numbers(g.graphPD, 45, np)},
        {"SD", numbers(g.graphSD, 46, ns)},
        {"XD", numbers(g.graphXD, 47, nsnp)},
        {"YMIN", number(g.graphYMIN, 48)},
        {"YMAX", number(g.graphYMAX, 49)},
        {"YTI", number(g.graphYTI, 50)},
        {"LA2", texts(g.graphLA2, 51)},
        {"SFROMAN", screenFont(g.graphSFROMAN)},
        {"SFMODERN", screenFont(g.graphSFMODERN)},
        {"SFSWISS", screenFont(g.graphSFSWISS)},
        {"PTTF", [&g, &value] { g.graphPTTF = value; }},
        {"PTTFT", printStyle(g.graphPTTFT)},
        {"PTTFS", [&g, &value] { g.graphPTTFS = integerOfText(value); }},
        {"PTT", printTitle(g.graphPTT)},
        {"PBTF", [&g, &value] { g.graphPBTF = value; }},
        {"PBTFT", printStyle(g.graphPBTFT)},
        {"PBTFS", [&g, &value] { g.graphPBTFS = integerOfText(value); }},
        {"PBT", printTitle(g.graphPBT)},
    };
    for (const Keyword &k : table) {
        // Keys are compared exactly, so the caller has to pass them in upper case and without
        // blanks.
        if (key == QLatin1String(k.key)) {
            k.apply();
            return;
        }
    }
}

} // namespace graphs
