/*
 * Turns RTF bytes into the blocks and runs of a QTextDocument in one forward pass. parse() keeps a
 * stack of group states; control words change the innermost one, while text gathers in a buffer
 * until its format changes, a brace comes or the paragraph ends. The font and colour tables are
 * looked up when the buffer is flushed, so they have to stand before the text that uses them. A
 * paragraph gets its format when it ends, which is why run() finishes the last one itself.
 * setFace() and faceName() keep a font's RTF name beside its layout family.
 */
#include "platform/rtf/rtf.h"

#include "platform/fonts/facenames.h"
#include "platform/text/codepage.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <array>
#include <vector>

namespace rtf {
namespace {

// Groups deeper than this are read as if flat: a deliberately nested file cannot exhaust memory.
constexpr int kMaxDepth = 512;

// Windows-1252 bytes 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// In 1252 the bytes from 0xA0 up equal their Unicode numbers, so only 0x80..0x9F go through the
// table and its index stays within 0..31. Every other page number decodes as Windows-1250: 0xE8 is
// "č" there but "è" in 1252.
QChar decodeByte(unsigned char b, int codePage)
{
    if (b < 0x80)
        return QChar(b);
    if (codePage == 1252)
        return b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    return text::cp1250ToUnicode(b);
}

// Where the bytes of a group go. A nested group starts with its parent's destination, and the
// parent's is back in force at the closing brace.
enum class Dest { Text, Skip, FontTable, ColourTable };

// The defaults are what \plain returns to. Font -1 stands for the \deff font and is resolved only
// at use; colour 0 means none set. appendText() compares whole states to find the end of a run,
// and the defaulted operator takes in any field added here.
struct CharState {
    int font = -1;
    double size = 12;
    bool bold = false, italic = false, underline = false, strike = false;
    int colour = 0;
    bool operator==(const CharState &) const = default;
};

// Lengths stay in twips until applyParagraph(); tab positions are converted at once. \par does not
// reset this state, so it carries over to the next paragraph until \pard or the end of the group.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType nextTabKind = QTextOption::LeftTab;
};

struct GroupState {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
};

struct Font {
    QString name;
    int charset = 1;
};

// These destinations are recognised without \*; their text would otherwise run into the document.
// Names match exactly, case included. fldinst is listed and fldrslt is not, so a field shows its
// result and not its instruction.
const QSet<QString> &skippedDestinations()
{
    static const QSet<QString> list = {
        QStringLiteral("author"),    QStringLiteral("buptim"),     QStringLiteral("comment"),
        QStringLiteral("creatim"),   QStringLiteral("doccomm"),    QStringLiteral("footer"),
        QStringLiteral("footerf"),   QStringLiteral("footerl"),    QStringLiteral("footerr"),
        QStringLiteral("footnote"),  QStringLiteral("ftncn"),      QStringLiteral("ftnsep"),
        QStringLiteral("ftnsepc"),   QStringLiteral("header"),     QStringLiteral("headerf"),
        QStringLiteral("headerl"),   QStringLiteral("headerr"),    QStringLiteral("info"),
        QStringLiteral("keywords"),  QStringLiteral("operator"),   QStringLiteral("pict"),
        QStringLiteral("printim"),   QStringLiteral("private1"),   QStringLiteral("revtim"),
        QStringLiteral("rxe"),       QStringLiteral("stylesheet"), QStringLiteral("subject"),
        QStringLiteral("tc"),        QStringLiteral("title"),      QStringLiteral("txe"),
        QStringLiteral("xe"),        QStringLiteral("fldinst"),    QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"), QStringLiteral("revtbl"), QStringLiteral("rsidtbl"),
        QStringLiteral("filetbl"),   QStringLiteral("object"),     QStringLiteral("objdata"),
        QStringLiteral("nonshppict"), QStringLiteral("shp"),       QStringLiteral("shpinst"),
        QStringLiteral("template"),  QStringLiteral("generator"),  QStringLiteral("pn"),
        QStringLiteral("listtext"),  QStringLiteral("pntext"),     QStringLiteral("latentstyles"),
        QStringLiteral("themedata"), QStringLiteral("colorschememapping"), QStringLiteral("datastore"),
        QStringLiteral("xmlnstbl"),  QStringLiteral("mmathPr"),    QStringLiteral("docvar"),
    };
    return list;
}

class Reader {
public:
    Reader(const QByteArray &in, QTextDocument &doc) : in_(in), doc_(doc), cursor_(&doc) {}

    ReadResult run()
    {
        ReadResult r;
        qsizetype start = 0;
        while (start < in_.size() && isWhite(in_.at(start)))
            ++start;
        // Tested before clear(), so refused input leaves the document as it was.
        if (!in_.mid(start, 5).startsWith("{\\rtf")) {
            r.error = QStringLiteral("Datoteka ni v obliki RTF.");
            return r;
        }
        doc_.clear();
        cursor_ = QTextCursor(&doc_);
        pos_ = start;
        parse();
        // Text after the last \par is still in the buffer and its block has no format yet. Input
        // ending in "a\par}" gives two blocks, "a" and an empty one.
        flushText();
        applyParagraph();
        // The last paragraph's formats are set after its text; a view showing the document
        // keeps that block without lines (its text there but not drawn) unless the layout is
        // told the whole text changed.
        doc_.markContentsDirty(0, doc_.characterCount());
        r.ok = true;
        r.complete = closed_;
        if (!closed_)
            r.error = QStringLiteral("Datoteka RTF je nepopolna: prebran je le njen začetek.");
        return r;
    }

private:
    static bool isWhite(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

    // The state of the innermost open group; after the last group closed, its state.
    GroupState &st() { return stack_.empty() ? last_ : stack_.back(); }

    // groupStart holds from '{' to the first control word, symbol or text byte; \* and line ends
    // leave it standing, so the word after "{\*" still counts as the group's first. run() has
    // checked that the first byte is '{', so the stack is filled before anything reads it. Bytes
    // after the outermost group are not looked at.
    void parse()
    {
        int flatDepth = 0; // groups opened beyond kMaxDepth
        bool groupStart = false;
        bool starred = false;
        while (pos_ < in_.size()) {
            const char c = in_.at(pos_++);
            if (c == '{') {
                // Nothing is saved for such a group: its changes fall on the group at depth 512.
                // flatDepth makes its '}' pop nothing, so the outer braces still pair up.
                if (static_cast<int>(stack_.size()) >= kMaxDepth) {
                    ++flatDepth;
                    continue;
                }
                flushText();
                stack_.push_back(stack_.empty() ? GroupState{} : stack_.back());
                groupStart = true;
                starred = false;
                skip_ = 0;
                continue;
            }
            if (c == '}') {
                if (flatDepth > 0) {
                    --flatDepth;
                    continue;
                }
                endGroup();
                if (stack_.empty()) {
                    closed_ = true;
                    return;
                }
                groupStart = false;
                continue;
            }
            if (c == '\\') {
                if (pos_ >= in_.size())
                    return;
                const char n = in_.at(pos_);
                if (isLetter(n)) {
                    QByteArray word;
                    while (pos_ < in_.size() && isLetter(in_.at(pos_)) && word.size() < 32)
                        word += in_.at(pos_++);
                    while (pos_ < in_.size() && isLetter(in_.at(pos_)))
                        ++pos_; // an over-long word: the rest is dropped
                    bool hasParam = false;
                    bool negative = false;
                    long long param = 0;
                    if (pos_ < in_.size() && in_.at(pos_) == '-' && pos_ + 1 < in_.size()
                        && isDigit(in_.at(pos_ + 1))) {
                        negative = true;
                        ++pos_;
                    }
                    int digits = 0;
                    while (pos_ < in_.size() && isDigit(in_.at(pos_))) {
                        // Only the first ten digits count, which long long holds with ease.
                        // 9999999999 is then capped at 2147483647, whose negative also fits an
                        // int.
                        if (digits++ < 10)
                            param = param * 10 + (in_.at(pos_) - '0');
                        ++pos_;
                        hasParam = true;
                    }
                    // One blank belongs to the control word; a second one is text, so "\b  x"
                    // gives " x" in bold.
                    if (pos_ < in_.size() && in_.at(pos_) == ' ')
                        ++pos_;
                    if (param > 2147483647LL)
                        param = 2147483647LL;
                    const int value = static_cast<int>(negative ? -param : param);
                    const QString w = QString::fromLatin1(word);
                    // Set before controlWord() runs, so the unknown word is already ignored there.
                    // The groupStart test keeps a \* in mid-group from hiding the rest of the
                    // group.
                    if (groupStart && starred && !knownDestination(w))
                        st().dest = Dest::Skip;
                    groupStart = false;
                    starred = false;
                    controlWord(w, hasParam, value);
                } else {
                    ++pos_;
                    if (n == '*') {
                        starred = true;
                        continue;
                    }
                    groupStart = false;
                    controlSymbol(n);
                }
                continue;
            }
            if (c == '\r' || c == '\n')
                continue;
            groupStart = false;
            plainByte(static_cast<unsigned char>(c));
        }
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static bool knownDestination(const QString &w)
    {
        return w == QLatin1String("fldrslt") || w == QLatin1String("fonttbl")
               || w == QLatin1String("colortbl");
    }

    // An entry such as "{\f0 Arial}" without its ';' is stored when its group closes. Group and
    // parent must both be in the font table: a skipped group inside an entry must not end that
    // entry early. After a ';' the call finds no open number and stores nothing.
    void endGroup()
    {
        flushText();
        const Dest closing = st().dest;
        if (closing == Dest::FontTable && stack_.size() >= 2 && stack_[stack_.size() - 2].dest == Dest::FontTable)
            finishFont();
        // run() still needs the character and paragraph state after the last pop.
        if (stack_.size() == 1)
            last_ = stack_.back();
        stack_.pop_back();
        skip_ = 0;
    }

    // ansiCodePage_ holds 1250 or 1252 and nothing else, so charset 238 forces 1250 and every
    // other charset follows the document. A font missing from the table counts as charset 1.
    int codePageOf(int font) const
    {
        const auto it = fonts_.constFind(font);
        const int charset = it == fonts_.constEnd() ? 1 : it->charset;
        switch (charset) {
        case 238:
            return 1250;
        case 0:
        case 1:
            return ansiCodePage_;
        default:
            return ansiCodePage_ == 1252 ? 1252 : 1250;
        }
    }

    void plainByte(unsigned char b)
    {
        switch (st().dest) {
        case Dest::Skip:
            return;
        case Dest::FontTable:
            if (b == ';')
                finishFont();
            else
                fontName_ += decodeByte(b, ansiCodePage_);
            return;
        case Dest::ColourTable:
            // A ';' ends an entry even without components. In ";\red0\green0\blue255;" the first
            // gives an invalid colour at index 0, meaning the default, and the second gives blue
            // at index 1, which \cf1 picks.
            if (b == ';') {
                colours_.push_back(colourSet_ ? colour_ : QColor());
                colour_ = QColor(0, 0, 0);
                colourSet_ = false;
            }
            return;
        case Dest::Text:
            break;
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        appendText(QString(decodeByte(b, codePageOf(currentFont()))));
    }

    int currentFont() { return st().ch.font < 0 ? defaultFont_ : st().ch.font; }

    // Stores the open entry under its number, replacing an earlier one with that number. With none
    // open it only clears what was gathered.
    void finishFont()
    {
        if (fontNumber_ >= 0) {
            Font f;
            f.name = fontName_.trimmed();
            f.charset = fontCharset_;
            fonts_.insert(fontNumber_, f);
        }
        fontName_.clear();
        fontNumber_ = -1;
        fontCharset_ = 1;
    }

    void controlSymbol(char n)
    {
        switch (n) {
        case '\'': {
            // Fewer than two bytes are left: moving to the end stops parse() with the group still
            // open, so the result counts as incomplete.
            if (pos_ + 2 > in_.size()) {
                pos_ = in_.size();
                return;
            }
            bool ok = false;
            const int b = QByteArray(in_.constData() + pos_, 2).toInt(&ok, 16);
            pos_ += 2;
            if (!ok)
                return;
            if (st().dest == Dest::FontTable) {
                fontName_ += decodeByte(static_cast<unsigned char>(b), ansiCodePage_);
                return;
            }
            if (st().dest != Dest::Text)
                return;
            if (skip_ > 0) {
                --skip_;
                return;
            }
            appendText(QString(decodeByte(static_cast<unsigned char>(b), codePageOf(currentFont()))));
            return;
        }
        case '\\':
        case '{':
        case '}':
            textChar(QChar::fromLatin1(n));
            return;
        case '~':
            textChar(QChar::Nbsp);
            return;
        case '_':
            textChar(QChar(0x2011));
            return;
        // A backslash before a line end acts as \par. With CR LF the CR makes the paragraph and
        // parse() drops the LF, so it counts once.
        case '\r':
        case '\n':
            if (st().dest == Dest::Text)
                paragraph();
            return;
        default:
            // "\-" (optional hyphen), "\:" and the like carry no text.
            return;
        }
    }

    // Unlike special(), this also feeds font names, in which an escaped brace or backslash can
    // stand.
    void textChar(QChar c)
    {
        if (st().dest == Dest::FontTable) {
            fontName_ += c;
            return;
        }
        if (st().dest != Dest::Text)
            return;
        if (skip_ > 0) {
            --skip_;
            return;
        }
        appendText(QString(c));
    }

    void special(QChar c)
    {
        if (st().dest != Dest::Text)
            return;
        if (skip_ > 0) {
            --skip_;
            return;
        }
        appendText(QString(c));
    }

    // The order of the tests matters: \bin first, then skipping, then the tables, whose branches
    // return so that \f in the font table defines a font instead of selecting one. Past them the
    // destination is Text. s refers into stack_, which must not grow or shrink in here.
    void controlWord(const QString &w, bool hasParam, int value)
    {
        GroupState &s = st();
        // The binary data of \bin is skipped wherever it stands.
        if (w == QLatin1String("bin")) {
            // Done even in a skipped group, because the data can hold bytes that look like braces.
            // A length past the end stops at the end.
            if (hasParam && value > 0)
                pos_ = std::min<qsizetype>(in_.size(), pos_ + value);
            return;
        }
        if (skippedDestinations().contains(w)) {
            s.dest = Dest::Skip;
            return;
        }
        // No later word leads out of a skipped group; nested groups inherit the skip, and it ends
        // with the closing brace.
        if (s.dest == Dest::Skip)
            return;
        if (w == QLatin1String("fonttbl")) {
            s.dest = Dest::FontTable;
            return;
        }
        if (w == QLatin1String("colortbl")) {
            s.dest = Dest::ColourTable;
            colour_ = QColor(0, 0, 0);
            colourSet_ = false;
            return;
        }
        if (s.dest == Dest::FontTable) {
            if (w == QLatin1String("f") && hasParam) {
                fontNumber_ = value;
                fontName_.clear();
            } else if (w == QLatin1String("fcharset") && hasParam) {
                fontCharset_ = value;
            }
            return;
        }
        if (s.dest == Dest::ColourTable) {
            const int v = std::clamp(value, 0, 255);
            if (w == QLatin1String("red")) {
                colour_.setRed(v);
                colourSet_ = true;
            } else if (w == QLatin1String("green")) {
                colour_.setGreen(v);
                colourSet_ = true;
            } else if (w == QLatin1String("blue")) {
                colour_.setBlue(v);
                colourSet_ = true;
            }
            return;
        }
        // Document settings.
        if (w == QLatin1String("ansicpg")) {
            ansiCodePage_ = value == 1252 ? 1252 : 1250;
            return;
        }
        if (w == QLatin1String("deff")) {
            defaultFont_ = value;
            return;
        }
        // Unicode.
        if (w == QLatin1String("uc")) {
            s.uc = std::clamp(hasParam ? value : 1, 0, 16);
            return;
        }
        if (w == QLatin1String("u") && hasParam) {
            const int code = value < 0 ? value + 65536 : value;
            if (skip_ > 0)
                skip_ = 0;
            if (code >= 0 && code <= 0xFFFF)
                appendText(QString(QChar(static_cast<char16_t>(code))));
            skip_ = s.uc;
            return;
        }
        // Characters.
        const bool on = !hasParam || value != 0;
        CharState &ch = s.ch;
        if (w == QLatin1String("plain")) {
            ch = CharState{};
        } else if (w == QLatin1String("b")) {
            ch.bold = on;
        } else if (w == QLatin1String("i")) {
            ch.italic = on;
        } else if (w == QLatin1String("ul")) {
            ch.underline = on;
        } else if (w == QLatin1String("ulnone")) {
            ch.underline = false;
        } else if (w == QLatin1String("strike")) {
            ch.strike = on;
        } else if (w == QLatin1String("fs")) {
            // The size comes in half points: \fs21 is 10.5. Zero and negative values leave the
            // size alone, and the cap holds it at 1638 points.
            if (hasParam && value > 0)
                ch.size = std::min(value, 3276) / 2.0;
        } else if (w == QLatin1String("f")) {
            if (hasParam)
                ch.font = value;
        } else if (w == QLatin1String("cf")) {
            ch.colour = hasParam ? value : 0;
        }
        // Paragraphs.
        else if (w == QLatin1String("pard")) {
            s.para = ParaState{};
        } else if (w == QLatin1String("ql")) {
            s.para.align = Qt::AlignLeft;
        } else if (w == QLatin1String("qr")) {
            s.para.align = Qt::AlignRight;
        } else if (w == QLatin1String("qc")) {
            s.para.align = Qt::AlignHCenter;
        } else if (w == QLatin1String("qj")) {
            s.para.align = Qt::AlignJustify;
        } else if (w == QLatin1String("li")) {
            s.para.li = value;
        } else if (w == QLatin1String("ri")) {
            s.para.ri = value;
        } else if (w == QLatin1String("fi")) {
            s.para.fi = value;
        } else if (w == QLatin1String("sb")) {
            s.para.sb = value;
        } else if (w == QLatin1String("sa")) {
            s.para.sa = value;
        } else if (w == QLatin1String("tqr")) {
            s.para.nextTabKind = QTextOption::RightTab;
        } else if (w == QLatin1String("tqc")) {
            s.para.nextTabKind = QTextOption::CenterTab;
        } else if (w == QLatin1String("tqdec")) {
            s.para.nextTabKind = QTextOption::DelimiterTab;
        } else if (w == QLatin1String("tx") || w == QLatin1String("tb")) {
            // A kind word serves one stop: "\tqr\tx9000" is a right tab at 600 pixels, and the
            // next \tx is a left one again. A decimal tab lines up on the comma.
            QTextOption::Tab tab(value / kTwipsPerPixel, s.para.nextTabKind);
            if (s.para.nextTabKind == QTextOption::DelimiterTab)
                tab.delimiter = QLatin1Char(',');
            s.para.tabs.append(tab);
            s.para.nextTabKind = QTextOption::LeftTab;
        }
        // Text.
        else if (w == QLatin1String("par") || w == QLatin1String("sect") || w == QLatin1String("page")
                 || w == QLatin1String("row")) {
            // With \row as a paragraph end and \cell as a tab, a table comes in as tabbed
            // paragraphs.
            if (s.dest == Dest::Text)
                paragraph();
        } else if (w == QLatin1String("line")) {
            special(QChar::LineSeparator);
        } else if (w == QLatin1String("tab") || w == QLatin1String("cell")) {
            special(QLatin1Char('\t'));
        } else if (w == QLatin1String("emdash")) {
            special(QChar(0x2014));
        } else if (w == QLatin1String("endash")) {
            special(QChar(0x2013));
        } else if (w == QLatin1String("bullet")) {
            special(QChar(0x2022));
        } else if (w == QLatin1String("lquote")) {
            special(QChar(0x2018));
        } else if (w == QLatin1String("rquote")) {
            special(QChar(0x2019));
        } else if (w == QLatin1String("ldblquote")) {
            special(QChar(0x201C));
        } else if (w == QLatin1String("rdblquote")) {
            special(QChar(0x201D));
        }
        // Anything else is a word this reader does not need.
    }

    // A font number without a name leaves the family unset, and a colour that is 0, out of range
    // or an empty entry leaves the foreground unset, so the document's own defaults show.
    QTextCharFormat charFormat(const CharState &ch) const
    {
        QTextCharFormat f;
        const int font = ch.font < 0 ? defaultFont_ : ch.font;
        const auto it = fonts_.constFind(font);
        if (it != fonts_.constEnd() && !it->name.isEmpty())
            setFace(f, it->name);
        f.setFontPointSize(ch.size);
        f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(ch.italic);
        f.setFontUnderline(ch.underline);
        f.setFontStrikeOut(ch.strike);
        if (ch.colour > 0 && ch.colour < static_cast<int>(colours_.size()) && colours_[ch.colour].isValid())
            f.setForeground(colours_[ch.colour]);
        return f;
    }

    // Words that change the format and change it back with no text between do not split a run. The
    // state is noted with the first character and used at the flush, when st() may already differ.
    void appendText(const QString &s)
    {
        if (!pending_.isEmpty() && !(pendingState_ == st().ch))
            flushText();
        if (pending_.isEmpty())
            pendingState_ = st().ch;
        pending_ += s;
    }

    void flushText()
    {
        if (pending_.isEmpty())
            return;
        cursor_.insertText(pending_, charFormat(pendingState_));
        pending_.clear();
    }

    // Uses the state in force as the paragraph ends, so a \qc in mid-paragraph, in the same group,
    // centres all of it. \li720 gives 48 pixels. The block's character format is that of the
    // paragraph mark, and the writer writes it out again.
    void applyParagraph()
    {
        const ParaState p = st().para;
        QTextBlockFormat b;
        b.setAlignment(p.align);
        b.setLeftMargin(p.li / kTwipsPerPixel);
        b.setRightMargin(p.ri / kTwipsPerPixel);
        b.setTextIndent(p.fi / kTwipsPerPixel);
        b.setTopMargin(p.sb / kTwipsPerPixel);
        b.setBottomMargin(p.sa / kTwipsPerPixel);
        if (!p.tabs.isEmpty())
            b.setTabPositions(p.tabs);
        cursor_.setBlockFormat(b);
        cursor_.setBlockCharFormat(charFormat(st().ch));
    }

    // The text goes in and the block gets its format before insertBlock() moves the cursor on. The
    // new block starts with a copy of that format, replaced when its own paragraph ends. Fallback
    // characters still awaited do not reach into the next paragraph.
    void paragraph()
    {
        if (skip_ > 0)
            skip_ = 0;
        flushText();
        applyParagraph();
        cursor_.insertBlock();
    }

    // Held by reference, so the bytes and the document have to outlive the reader; both last
    // through the call to read().
    const QByteArray &in_;
    QTextDocument &doc_;
    QTextCursor cursor_;
    qsizetype pos_ = 0;
    std::vector<GroupState> stack_;
    GroupState last_;
    bool closed_ = false;
    int skip_ = 0; // fallback characters still to drop after \u

    int ansiCodePage_ = 1250;
    int defaultFont_ = 0;
    QHash<int, Font> fonts_;
    int fontNumber_ = -1;
    int fontCharset_ = 1;
    QString fontName_;
    std::vector<QColor> colours_;
    QColor colour_{0, 0, 0};
    // Tells an empty entry, the default colour, from one that spells out black.
    bool colourSet_ = false;

    QString pending_;
    CharState pendingState_;
};

} // namespace

ReadResult read(const QByteArray &rtf, QTextDocument &document)
{
    Reader reader(rtf, document);
    return reader.run();
}

ReadResult readFile(const QString &path, QTextDocument &document)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ReadResult r;
        r.error = QStringLiteral("Datoteke %1 ni mogoče odpreti: %2").arg(path, f.errorString());
        return r;
    }
    return read(f.readAll(), document);
}

void setFace(QTextCharFormat &format, const QString &faceName)
{
    format.setFontFamilies(QStringList{fonts::family(faceName)});
    format.setProperty(kFaceNameProperty, faceName);
}

// The stored name counts only while the first family is still the one it maps to. Once the family
// has been changed by other means, the old name no longer fits and the new family is returned.
// Without any family the result is empty.
QString faceName(const QTextCharFormat &format)
{
    const QStringList families = format.fontFamilies().toStringList();
    const QString face = format.stringProperty(kFaceNameProperty);
    if (!face.isEmpty() && !families.isEmpty() && families.first() == fonts::family(face))
        return face;
    return families.isEmpty() ? QString() : families.first();
}

} // namespace rtf
