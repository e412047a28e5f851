#include "graphs/graffile.h"

#include "graphs/io.h"

#include "platform/chart/propertysink.h"
#include "platform/files/replacefile.h"
#include "platform/text/codepage.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/str.h"
#include "platform/vb/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace graphs {
namespace {

const QString kTitle = QStringLiteral("GRAF");
const QString kCrLf = QStringLiteral("\r\n");
// A line break inside a value (a label or title of several lines) cannot stand in a file of
// lines: a carriage return is written as character 30 and a line feed as character 31, which
// no text of a definition holds otherwise.
constexpr char16_t kWrittenCr = 30;
constexpr char16_t kWrittenLf = 31;

QString withoutLineBreaks(QString text)
{
    text.replace(QLatin1Char('\r'), QChar(kWrittenCr));
    text.replace(QLatin1Char('\n'), QChar(kWrittenLf));
    return text;
}

QString withLineBreaks(QString text)
{
    text.replace(QChar(kWrittenCr), QLatin1Char('\r'));
    text.replace(QChar(kWrittenLf), QLatin1Char('\n'));
    return text;
}

// A title or font name as a key line's value: quoted where the file's rules would change it,
// and a set but empty one as a pair of quotes, so that it reads back set.
QString textValue(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("\"\"") : QuotedTextValue(value);
}

// A line of a print title as a value line: quoted when read plainly it would come back
// otherwise (empty, blanks at an end, a ";", a leading point, its own pair of quotes).
QString printTitleLine(const QString &line)
{
    const bool plain = !line.isEmpty() && vb::Trim(line) == line && !line.startsWith(QLatin1Char('.'))
                       && !line.contains(QLatin1Char(';'))
                       && !(line.size() > 1 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')));
    return plain ? line : QLatin1Char('"') + line + QLatin1Char('"');
}

// The lines of a file: CR LF, CR or LF end a line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        lines << text.mid(start, end - start);
        if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return lines;
}

// A key line: the point, the key, and the value behind a blank, or behind "=" when the value
// holds one (the reader splits a key line at its first "=").
QString keyLine(const QString &key, const QString &value)
{
    const QChar separator = value.contains(QLatin1Char('=')) ? QLatin1Char('=') : QLatin1Char(' ');
    return QLatin1Char('.') + key + separator + value;
}

// A single number with a point as its decimal separator, whatever the regional settings, so
// that it reads back whole.
QString numberText(const vb::Variant &value)
{
    if (value.isEmpty() || value.isNull() || value.type() == vb::VarType::String)
        return vb::CStr(value);
    return vb::Trim(vb::Str(value));
}

QStringList numberEntries(const ValueArray &list, int count)
{
    QStringList out;
    if (list.isTable())
        return out;
    const int last = std::min(count, list.lastPosition());
    for (int i = 1; i <= last; ++i)
        out << vb::Str(list.at(i));
    return out;
}

QStringList textEntries(const TextList &list, int count)
{
    QStringList out;
    const int last = std::min(count, static_cast<int>(list.size()) - 1);
    for (int i = 1; i <= last; ++i)
        out << QuotedListEntry(list[static_cast<size_t>(i)]);
    return out;
}

class Writer {
public:
    void line(const QString &text)
    {
        if (text.startsWith(QLatin1Char('.')))
            key_ = text.mid(1).section(QRegularExpression(QStringLiteral("[ =]")), 0, 0);
        for (const QChar c : text)
            if (text::unicodeToCp1250(c) < 0 && !unwritable_.contains(c)) {
                unwritable_ += c;
                if (!unwritableKeys_.contains(key_))
                    unwritableKeys_ << key_;
            }
        out_ += withoutLineBreaks(text) + kCrLf;
    }
    void single(const QString &key, const QString &value) { line(keyLine(key, value)); }
    void single(const char *key, const QString &value) { single(QLatin1String(key), value); }
    void number(const char *key, const vb::Variant &value) { single(key, numberText(value)); }
    // List lines: a line ends after the entry that takes it past 60 characters.
    void list(const QString &key, const QStringList &entries)
    {
        if (entries.isEmpty())
            return;
        QString current;
        int length = static_cast<int>(key.size()) + 2;
        for (int i = 0; i < entries.size(); ++i) {
            current += entries[i];
            if (i == entries.size() - 1)
                break;
            length += static_cast<int>(entries[i].size());
            if (length <= 60) {
                current += QStringLiteral(", ");
                length += 2;
            } else {
                line(keyLine(key, current));
                current.clear();
                length = static_cast<int>(key.size()) + 2;
            }
        }
        line(keyLine(key, current));
    }
    // A list of numbers ("GD", "CD" …) and a list of texts ("LA", "LG"), as many entries as the count.
    void WriteNumberList(const QString &key, const ValueArray &numbers, int count)
    {
        list(key, numberEntries(numbers, count));
    }
    void WriteTextList(const QString &key, const TextList &texts, int count)
    {
        list(key, textEntries(texts, count));
    }
    const QString &text() const { return out_; }
    // The letters the file's code page has no byte for, and the keys of the items holding them.
    const QString &unwritable() const { return unwritable_; }
    const QStringList &unwritableKeys() const { return unwritableKeys_; }

private:
    QString out_;
    QString key_ = QStringLiteral("GD");
    QString unwritable_;
    QStringList unwritableKeys_;
};

template <typename F>
void skipOnError(F &&f)
{
    try {
        f();
    } catch (const vb::Error &) {
    }
}

} // namespace

QString SplitKeyLine(QString &line)
{
    const QString t = vb::Trim(line.mid(1));
    qsizetype sep = t.indexOf(QLatin1Char('='));
    if (sep < 0)
        sep = t.indexOf(QLatin1Char(' '));
    if (sep <= 0) {
        line.clear();
        return vb::UCase(t);
    }
    line = vb::LTrim(t.mid(sep + 1));
    return vb::UCase(vb::RTrim(t.left(sep)));
}

void ReadGraphItems(const QStringList &lines)
{
    GraphDefinition &g = graph();
    QString key = QStringLiteral("GD");
    // Whether a print title has had a line from this file: its first line may be empty.
    bool topBegun = false, bottomBegun = false;
    for (const QString &raw : lines) {
        QString text = StripComment(raw);
        if (text.isEmpty())
            continue;
        if (text.startsWith(QLatin1Char('.')))
            key = SplitKeyLine(text);
        if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
            continue;
        text = withLineBreaks(text);
        if (key == QLatin1String("PTT") || key == QLatin1String("PBT")) {
            // Each value is a further line of the print title, quoted where it had to be.
            QString &title = key == QLatin1String("PTT") ? g.graphPTT : g.graphPBT;
            bool &begun = key == QLatin1String("PTT") ? topBegun : bottomBegun;
            const QString line = StripQuotes(text);
            title = begun || !title.isEmpty() ? title + kCrLf + line : line;
            begun = true;
        } else if (key == QLatin1String("PTTF") || key == QLatin1String("PBTF")) {
            (key == QLatin1String("PTTF") ? g.graphPTTF : g.graphPBTF) = StripQuotes(text);
        } else if (key == QLatin1String("TL")) {
            // Thick lines are written with the settings though the keyword language has no word
            // for them.
            SetItemNumber(g.graphSettingItems[19], 19, text);
        } else {
            SetGraphItem(key, text);
        }
    }
}

void LoadGraphFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            vb::raise(75, path);
        const QString text = text::decodeCp1250(f.readAll());
        ReadGraphItems(splitLines(text));
    } catch (const vb::Error &e) {
        // A number the definition cannot hold is named with the file.
        QString text = QStringLiteral("NAPAKA MED ČITANJEM DATOTEKE");
        if (e.number() == vb::err::Overflow && e.description() != vb::errorDescription(vb::err::Overflow))
            text += QLatin1Char('\n') + QDir::toNativeSeparators(path) + QStringLiteral(": ") + e.description();
        ui::prompter().msgBox(text, ui::vbExclamation, kTitle);
    }
}

void SaveGraphFile(const QString &path)
{
    const GraphDefinition &g = graph();
    auto set = [&g](int item) { return g.graphItemFlags[item] > 0; };
    Writer w;
    const char *titles[] = {"TT", "BT", "LT"};
    for (int i = 0; i < 3; ++i)
        if (set(7 + i))
            w.single(titles[i], textValue(g.graphTitles[7 + i]));
    // LOG/LIN is the type that stores no value.
    if (set(11))
        w.single("GT", g.graphSettingItems[11].isEmpty() ? QStringLiteral("LOG/LIN") : GraphTypeWord(g.graphSettingItems[11]));
    if (set(10))
        w.number("GS", g.graphSettingItems[10]);
    w.number("NS", vb::Variant::integer(g.graphNS));
    w.number("NP", vb::Variant::integer(g.graphNP));
    const struct {
        const char *key;
        int item;
        const ValueArray *numbers;
        const TextList *texts;
    } lists[] = {
        {"GD", 42, &g.graphGD, nullptr}, {"LA", 43, nullptr, &g.graphLA}, {"CD", 40, &g.graphCD, nullptr},
        {"ED", 41, &g.graphED, nullptr}, {"LG", 44, nullptr, &g.graphLG}, {"PD", 45, &g.graphPD, nullptr},
        {"SD", 46, &g.graphSD, nullptr}, {"XD", 47, &g.graphXD, nullptr},
    };
    for (const auto &l : lists) {
        const int count = g.graphItemFlags[l.item];
        if (count > 0 && l.numbers)
            w.WriteNumberList(QLatin1String(l.key), *l.numbers, count);
        else if (count > 0)
            w.WriteTextList(QLatin1String(l.key), *l.texts, count);
    }
    const struct {
        const char *key;
        int item;
    } settings[] = {{"GR", 12}, {"LE", 15}, {"LB", 16}, {"LN", 17}, {"PL", 18},
                    {"TL", 19}, {"TE", 20}, {"TI", 21}, {"YPOS", 22}, {"YST", 23}};
    for (const auto &s : settings)
        if (set(s.item))
            w.number(s.key, g.graphSettingItems[s.item]);
    const char *colours[] = {"BG", "FG", "DS", "LS", "PA", "PS"};
    for (int i = 1; i <= 6; ++i)
        if (set(i))
            w.number(colours[i - 1], g.graphColourItems[i]);
    const struct {
        const char *keys[3];
        int first;
    } fonts[] = {{{"FF", "FS", "FT"}, 25}, {{"FFLG", "FSLG", "FTLG"}, 37}, {{"FFLB", "FSLB", "FTLB"}, 34},
                 {{"FFBT", "FSBT", "FTBT"}, 31}, {{"FFTT", "FSTT", "FTTT"}, 28}};
    for (const auto &f : fonts)
        for (int i = 0; i < 3; ++i)
            if (set(f.first + i))
                w.number(f.keys[i], vb::Variant::integer(g.graphFontItems[f.first + i]));
    if (set(48))
        w.number("YMIN", g.graphYMIN);
    if (set(49))
        w.number("YMAX", g.graphYMAX);
    if (set(50))
        w.number("YTI", g.graphYTI);
    if (!g.graphSFROMAN.isEmpty())
        w.single("SFROMAN", g.graphSFROMAN);
    if (!g.graphSFMODERN.isEmpty())
        w.single("SFMODERN", g.graphSFMODERN);
    if (!g.graphSFSWISS.isEmpty())
        w.single("SFSWISS", g.graphSFSWISS);
    // A print title's font is written with its title, and without one when it is not the font a
    // reset definition starts with, so that it loads back too.
    auto printTitle = [&w](const char *prefix, const QString &face, int16_t style, int16_t size, const QString &title) {
        const PrintTitleFont start = startPrintTitleFont();
        if (title.isEmpty() && face == start.face && style == start.style && size == start.size)
            return;
        const QString p = QLatin1String(prefix);
        w.single(p + QLatin1Char('F'), textValue(face));
        w.single(p + QStringLiteral("FT"), FontStyleLetters(style));
        w.single(p + QStringLiteral("FS"), vb::CStr(vb::Variant::integer(size)));
        if (title.isEmpty())
            return;
        w.line(QLatin1Char('.') + p);
        for (const QString &l : title.split(kCrLf))
            w.line(printTitleLine(l));
    };
    printTitle("PTT", g.graphPTTF, g.graphPTTFT, g.graphPTTFS, g.graphPTT);
    printTitle("PBT", g.graphPBTF, g.graphPBTFT, g.graphPBTFS, g.graphPBT);

    // The file is Windows-1250: a letter it has no byte for would come back as "?", so the save
    // is refused naming the letters and the items that hold them.
    if (!w.unwritable().isEmpty())
        throw vb::Error(75, QStringLiteral("GRAF"),
                        QStringLiteral("Datoteke %1 ni mogoče zapisati: znakov »%2« (%3) ni v kodni tabeli Windows-1250.")
                            .arg(path, w.unwritable(), w.unwritableKeys().join(QStringLiteral(", "))));

    // Replaced whole: a save that fails (a full disk, a read-only folder) leaves the old definition.
    QString why;
    if (!files::replaceFile(path, text::encodeCp1250(w.text()), &why))
        throw vb::Error(75, QStringLiteral("GRAF"), QStringLiteral("Datoteke %1 ni mogoče zapisati: %2.").arg(path, why));
}

void ApplyToGraphControl(chart::PropertySink &control)
{
    const GraphDefinition &g = graph();
    if (int(g.graphNS) * int(g.graphNP) > 3800)
        return;
    auto set = [&control](const char *name, const vb::Variant &value) {
        skipOnError([&] { control.setProperty(QLatin1String(name), value); });
    };
    auto flag = [&g](int item) { return g.graphItemFlags[item] > 0; };
    if (g.graphNS > 0)
        set("NumSets", vb::Variant::integer(g.graphNS));
    if (g.graphNP > 1)
        set("NumPoints", vb::Variant::integer(g.graphNP));
    set("AutoInc", vb::Variant(1));
    if (!g.graphGD.isTable()) {
        const bool raise = flag(48) && vb::CDbl(g.graphYMIN) > 0;
        const int last = std::min<int>(g.graphItemFlags[42], g.graphGD.lastPosition());
        for (int i = 1; i <= last; ++i) {
            const vb::Variant &v = g.graphGD.at(i);
            if (raise && (v.isEmpty() ? 0.0 : vb::CDbl(v)) < vb::CDbl(g.graphYMIN))
                set("GraphData", vb::Variant(vb::CDbl(g.graphYMIN)));
            else
                set("GraphData", v);
        }
    }
    const struct {
        int item;
        const char *property;
        const ValueArray *numbers;
        const TextList *texts;
    } lists[] = {
        {43, "LabelText", nullptr, &g.graphLA}, {40, "ColorData", &g.graphCD, nullptr},
        {41, "ExtraData", &g.graphED, nullptr},  {44, "LegendText", nullptr, &g.graphLG},
        {45, "PatternData", &g.graphPD, nullptr}, {46, "SymbolData", &g.graphSD, nullptr},
        {47, "XPosData", &g.graphXD, nullptr},
    };
    for (const auto &l : lists) {
        const int count = g.graphItemFlags[l.item];
        if (count <= 0)
            continue;
        set("AutoInc", vb::Variant(1));
        if (l.numbers) {
            const int last = l.numbers->isTable() ? 0 : std::min(count, l.numbers->lastPosition());
            for (int i = 1; i <= last; ++i)
                set(l.property, l.numbers->at(i));
        } else {
            const int last = std::min(count, static_cast<int>(l.texts->size()) - 1);
            for (int i = 1; i <= last; ++i)
                set(l.property, vb::Variant((*l.texts)[static_cast<size_t>(i)]));
        }
    }
    const char *titleProps[] = {"GraphTitle", "BottomTitle", "LeftTitle"};
    for (int i = 0; i < 3; ++i)
        if (flag(7 + i))
            set(titleProps[i], vb::Variant(g.graphTitles[7 + i]));
    const struct {
        int item;
        const char *property;
    } settings[] = {{11, "GraphType"},      {10, "GraphStyle"},  {12, "GridStyle"}, {15, "LabelEvery"},
                    {16, "Labels"},         {17, "LineStats"},   {18, "PatternedLines"}, {19, "ThickLines"},
                    {20, "TickEvery"},      {21, "Ticks"},       {22, "YAxisPos"},  {23, "YAxisStyle"}};
    for (const auto &s : settings)
        if (flag(s.item))
            set(s.property, g.graphSettingItems[s.item]);
    const char *colourProps[] = {"Background", "Foreground", "DrawStyle", "LegendStyle", "Palette", "PrintStyle"};
    for (int i = 1; i <= 6; ++i)
        if (flag(i))
            set(colourProps[i - 1], g.graphColourItems[i]);
    const struct {
        int first;
        int use;
    } fontGroups[] = {{25, 4}, {37, 3}, {34, 2}, {31, 1}, {28, 0}};
    for (const auto &f : fontGroups) {
        if (!flag(f.first) && !flag(f.first + 1) && !flag(f.first + 2))
            continue;
        set("FontUse", vb::Variant(f.use));
        const char *props[] = {"FontFamily", "FontSize", "FontStyle"};
        for (int i = 0; i < 3; ++i)
            if (flag(f.first + i))
                set(props[i], vb::Variant::integer(g.graphFontItems[f.first + i]));
    }
    if (flag(48))
        set("YAxisMin", g.graphYMIN);
    if (flag(49))
        set("YAxisMax", g.graphYMAX);
    if (flag(50))
        set("YAxisTicks", g.graphYTI);
}

void SwitchGraphFile(const QString &path, chart::PropertySink &control)
{
    GraphDefinition &g = graph();
    if (!g.graphSaved
        && ui::prompter().msgBox(QStringLiteral("Shrani ") + g.currentGraphFile, ui::vbYesNo | ui::vbQuestion, kTitle) == ui::vbYes) {
        SaveGraphFile(g.currentGraphFile);
        g.graphSaved = true;
    }
    g.currentGraphFile = path;
    ResetGraphDefinition();
    LoadGraphFile(g.currentGraphFile);
    ApplyToGraphControl(control);
}

} // namespace graphs
