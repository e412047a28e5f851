/*
 * Turns key notation into a flat list of press and release events, in two readings. parseEmulated
 * walks the text in a loop and types what it can't read as a key; parseSendKeys runs FullReader, a
 * recursive reader that knows groups and throws on malformed text. Both hand their items to
 * sendItem or typeChar: key names are looked up with namedKey, and charKey tells which modifiers a
 * single character needs. The modifiers a prefix holds travel along as Mods, so that typeChar does
 * not press them a second time.
 */
#include "platform/keys/notation.h"

#include "platform/vb/error.h"

#include <QHash>

namespace keys {
namespace {

// Built once, on first use. The names are in upper case because namedKey upper-cases the text it
// looks up. Several names may share a code: ESC and ESCAPE are both 27.
const QHash<QString, int> &keyNames()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t{
            {QStringLiteral("LBUTTON"), 1},    {QStringLiteral("RBUTTON"), 2},
            {QStringLiteral("BREAK"), 3},      {QStringLiteral("CANCEL"), 3},
            {QStringLiteral("MBUTTON"), 4},    {QStringLiteral("BACKSPACE"), 8},
            {QStringLiteral("BS"), 8},         {QStringLiteral("BKSP"), 8},
            {QStringLiteral("TAB"), 9},        {QStringLiteral("CLEAR"), 12},
            {QStringLiteral("ENTER"), 13},     {QStringLiteral("~"), 13},
            {QStringLiteral("SHIFT"), 16},     {QStringLiteral("CONTROL"), 17},
            {QStringLiteral("MENU"), 18},      {QStringLiteral("ALT"), 18},
            {QStringLiteral("PAUSE"), 19},     {QStringLiteral("CAPSLOCK"), 20},
            {QStringLiteral("ESCAPE"), 27},    {QStringLiteral("ESC"), 27},
            {QStringLiteral("SPACE"), 32},     {QStringLiteral("PGUP"), 33},
            {QStringLiteral("PGDN"), 34},      {QStringLiteral("END"), 35},
            {QStringLiteral("HOME"), 36},      {QStringLiteral("LEFT"), 37},
            {QStringLiteral("UP"), 38},        {QStringLiteral("RIGHT"), 39},
            {QStringLiteral("DOWN"), 40},      {QStringLiteral("SELECT"), 41},
            {QStringLiteral("PRTSC"), 42},     {QStringLiteral("EXECUTE"), 43},
            {QStringLiteral("SNAPSHOT"), 44},  {QStringLiteral("INSERT"), 45},
            {QStringLiteral("INS"), 45},       {QStringLiteral("DELETE"), 46},
            {QStringLiteral("DEL"), 46},       {QStringLiteral("HELP"), 47},
            {QStringLiteral("MULTIPLY"), 106}, {QStringLiteral("ADD"), 107},
            {QStringLiteral("SEPARATOR"), 108}, {QStringLiteral("SUBTRACT"), 109},
            {QStringLiteral("DECIMAL"), 110},  {QStringLiteral("DIVIDE"), 111},
            {QStringLiteral("NUMLOCK"), 144},  {QStringLiteral("SCROLLLOCK"), 145},
        };
        // NUMPAD0 to NUMPAD9 become 96 to 105; the next loop makes F1 to F16 into 112 to 127.
        for (int i = 0; i <= 9; ++i)
            t.insert(QStringLiteral("NUMPAD%1").arg(i), 96 + i);
        for (int i = 1; i <= 16; ++i)
            t.insert(QStringLiteral("F%1").arg(i), 111 + i);
        return t;
    }();
    return table;
}

// Characters typed with Shift and with AltGr (Ctrl+Alt) on the Slovenian keyboard.
const QString kShifted = QStringLiteral("!\"#$%&/()=?*>;:_¨");
const QString kAltGr = QStringLiteral("~ˇ^˘°˛`˙´˝\\|€÷×[]łŁß¤@{}§");

void press(KeyEvents &out, int code) { out.push_back({true, code, {}}); }
void release(KeyEvents &out, int code) { out.push_back({false, code, {}}); }

struct Mods {
    bool shift = false, ctrl = false, alt = false;
};

void pressMods(KeyEvents &out, const Mods &m)
{
    if (m.shift) press(out, vk::Shift);
    if (m.ctrl) press(out, vk::Control);
    if (m.alt) press(out, vk::Alt);
}

void releaseMods(KeyEvents &out, const Mods &m)
{
    if (m.shift) release(out, vk::Shift);
    if (m.ctrl) release(out, vk::Control);
    if (m.alt) release(out, vk::Alt);
}

// Types one character, holding the modifiers its key needs unless a prefix already holds them.
void typeChar(KeyEvents &out, QChar c, const Mods &held)
{
    const CharKey k = charKey(c);
    // For "%N" Alt is already held and the capital needs Shift, so extra is Shift alone: Alt down,
    // Shift down, N down, N up, Shift up, Alt up.
    const Mods extra{k.shift && !held.shift, k.ctrl && !held.ctrl, k.alt && !held.alt};
    pressMods(out, extra);
    // The unknown key goes out as code 255, without the character itself.
    if (k.vk == vk::Unknown) {
        press(out, vk::Unknown);
        release(out, vk::Unknown);
    } else {
        out.push_back({true, 0, c});
        out.push_back({false, 0, c});
    }
    releaseMods(out, extra);
}

// A brace name "NAME n" split into name and repeat count.
void splitRepeat(QString &name, int &count)
{
    // In "TAB 12" the scan goes back over the digits and stops at 4, just after the blank: the
    // name becomes "TAB" and the count 12. It never goes below 2, so that "5 3" keeps "5" as its
    // name. Without a blank before the digits, as in "F12", the name stays whole.
    int i = name.size(); // 1-based position of the character being looked at
    while (i >= 3 && name.at(i - 1).isDigit() && name.at(i - 1).unicode() < 128)
        --i;
    const int s = i;
    if (s < name.size() && s >= 2 && name.at(s - 1) == QLatin1Char(' ')) {
        bool ok = false;
        // A number above 32767 does not fit a short: the count then stays as the caller set it,
        // but the number is still cut from the name.
        const int n = name.mid(s).toShort(&ok);
        if (ok) count = n;
        name = name.left(s - 1);
    }
}

// Sends one item (a key name or text) count times with the prefixes held.
void sendItem(KeyEvents &out, const QString &item, int count, const Mods &held)
{
    // The whole item is tried as a key name first, which is how "~" becomes Enter. Otherwise its
    // characters are typed one by one: "abc" with count 2 gives "abcabc". An empty item or a count
    // of 0 adds no events.
    const auto named = namedKey(item);
    for (int r = 0; r < count; ++r) {
        if (named) {
            press(out, *named);
            release(out, *named);
        } else {
            for (QChar c : item)
                typeChar(out, c, held);
        }
    }
}

[[noreturn]] void malformed(const QString &keys)
{
    throw vb::Error(vb::err::InvalidProcedureCall, QStringLiteral("SendKeys"),
                    QStringLiteral("Neveljaven klic procedure"), keys);
}

// Reader of the platform notation with groups.
class FullReader {
public:
    explicit FullReader(const QString &text) : text_(text) {}

    KeyEvents run()
    {
        readSequence(Mods{}, false);
        // The outermost sequence comes back only at the end of the text, as a stray closing
        // parenthesis throws inside it.
        if (pos_ < text_.size()) malformed(text_);
        // The events are moved out, so a reader is good for one run.
        return std::move(out_);
    }

private:
    // Reads items until the end of the text or, inside a group, its closing parenthesis.
    void readSequence(const Mods &outer, bool inGroup)
    {
        while (pos_ < text_.size()) {
            if (text_.at(pos_) == QLatin1Char(')')) {
                if (!inGroup) malformed(text_);
                // pos_ stays on the parenthesis; readItem, which opened the group, steps over it.
                return;
            }
            readItem(outer);
        }
        if (inGroup) malformed(text_);
    }

    // Reads one item with its prefixes. In "+(ab)" Shift goes down once, a and b are typed, and
    // Shift goes up after the group; in "+(+a)" the inner "+" presses nothing, because the outer
    // group already holds Shift.
    void readItem(const Mods &outer)
    {
        Mods prefix;
        while (pos_ < text_.size()) {
            const QChar c = text_.at(pos_);
            if (c == QLatin1Char('+')) prefix.shift = true;
            else if (c == QLatin1Char('^')) prefix.ctrl = true;
            else if (c == QLatin1Char('%')) prefix.alt = true;
            else break;
            ++pos_;
        }
        // Only the modifiers not already held by an enclosing group are pressed here.
        const Mods own{prefix.shift && !outer.shift, prefix.ctrl && !outer.ctrl,
                       prefix.alt && !outer.alt};
        const Mods held{outer.shift || prefix.shift, outer.ctrl || prefix.ctrl,
                        outer.alt || prefix.alt};
        pressMods(out_, own);
        // Prefixes at the very end of the text have no item: their modifiers are pressed and
        // released with nothing between.
        if (pos_ < text_.size()) {
            const QChar c = text_.at(pos_);
            if (c == QLatin1Char('(')) {
                ++pos_;
                readSequence(held, true);
                ++pos_; // the closing parenthesis
            } else if (c == QLatin1Char('{')) {
                readBrace(held);
            } else if (c == QLatin1Char('}')) {
                malformed(text_);
            } else {
                ++pos_;
                sendItem(out_, QString(c), 1, held);
            }
        }
        releaseMods(out_, own);
    }

    void readBrace(const Mods &held)
    {
        // "{}}" and "{{}" name the brace characters themselves.
        int close = text_.indexOf(QLatin1Char('}'), pos_ + 2);
        // The search starts two places on, so that in "{{}" or "{TAB 3}" at least one character
        // belongs to the name. With "}" right after the opening brace, the closing one must come
        // directly behind it.
        if (pos_ + 1 < text_.size() && text_.at(pos_ + 1) == QLatin1Char('}')) close = pos_ + 2;
        // Catches a missing closing brace, and also "{}" and "{}a", where the place after the
        // first "}" is past the end or holds another character.
        if (close < 0 || close >= text_.size() || text_.at(close) != QLatin1Char('}'))
            malformed(text_);
        QString name = text_.mid(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        int count = 1;
        if (name.size() > 1) splitRepeat(name, count);
        // Longer text in braces must be a key name here: "{abc}" throws, while parseEmulated types
        // abc.
        if (name.isEmpty() || (name.size() > 1 && !namedKey(name))) malformed(text_);
        if (name.size() == 1) {
            // One character in braces is that character, even "~".
            for (int r = 0; r < count; ++r)
                typeChar(out_, name.at(0), held);
        } else {
            sendItem(out_, name, count, held);
        }
    }

    // A reference, not a copy: the text must outlive the reader, as it does in parseSendKeys.
    const QString &text_;
    int pos_ = 0;
    KeyEvents out_;
};

} // namespace

std::optional<int> namedKey(const QString &name)
{
    const auto it = keyNames().constFind(name.toUpper());
    if (it == keyNames().constEnd()) return std::nullopt;
    return *it;
}

CharKey charKey(QChar c)
{
    CharKey k;
    const ushort u = c.unicode();
    // Of the control characters only backspace, tab, return and escape can be typed; a line feed,
    // for one, comes out as unknown.
    if (u < 32 && u != 8 && u != 9 && u != 13 && u != 27) return {vk::Unknown, true, true, true};
    if (u == 127) return {vk::Unknown, true, true, true};
    // A character whose capital lies above 255 gets 0, which is not vk::Unknown, so typeChar still
    // types it: "č" has the capital U+010C, 268, and so gets 0.
    k.vk = c.toUpper().unicode() < 256 ? c.toUpper().unicode() : 0;
    if (c.isLetter() && c.isUpper()) k.shift = true;
    else if (kShifted.contains(c)) k.shift = true;
    else if (kAltGr.contains(c)) k.ctrl = k.alt = true;
    return k;
}

KeyEvents parseEmulated(const QString &keys)
{
    KeyEvents out;
    QString rest = keys;
    // Each turn takes at least one character off the text, a prefix or an item, so the loop ends.
    while (!rest.isEmpty()) {
        Mods prefix;
        int count = 1;
        QString item;
        int i = 0;
        for (; i < rest.size(); ++i) {
            const QChar c = rest.at(i);
            if (c == QLatin1Char('+')) prefix.shift = true;
            else if (c == QLatin1Char('^')) prefix.ctrl = true;
            else if (c == QLatin1Char('%')) prefix.alt = true;
            else break;
        }
        rest = rest.mid(i);
        if (!rest.isEmpty()) {
            const QChar c = rest.at(0);
            rest = rest.mid(1);
            // For "^{TAB 2}" the brace is cut off first and p is 5 in "TAB 2}": Ctrl goes down,
            // Tab is pressed and released twice, Ctrl goes up.
            const int p = c == QLatin1Char('{') ? rest.indexOf(QLatin1Char('}')) : -1;
            if (p >= 0) {
                item = rest.left(p);
                rest = rest.mid(p + 1);
                splitRepeat(item, count);
            } else {
                item = QString(c);
            }
        }
        pressMods(out, prefix);
        // Braces do not shield "~" in this reading: "{~}" reaches sendItem as "~" and becomes
        // Enter, where readBrace would type the character.
        sendItem(out, item, count, prefix);
        releaseMods(out, prefix);
    }
    return out;
}

KeyEvents parseSendKeys(const QString &keys) { return FullReader(keys).run(); }

} // namespace keys
